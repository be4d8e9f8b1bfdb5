#include "content/DictionList.h"

#include "commit/PendingFile.h"
#include "platform/Clock.h"
#include "platform/EndSignals.h"
#include "platform/FileText.h"
#include "platform/Files.h"
#include "platform/LineReader.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <array>
#include <functional>

namespace qb {

namespace {

constexpr std::string_view kLabelText = "Record - ";

const std::array<bool, 256>& DelimiterTable() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (char c : kDictionDelimiters)
            t[static_cast<unsigned char>(c)] = true;
        return t;
    }();
    return table;
}

// Length of the character at word[at]: a valid UTF-8 sequence, else one byte.
std::size_t CharacterLength(std::string_view word, std::size_t at) {
    char32_t c;
    const std::size_t n =
        DecodeUtf8(reinterpret_cast<const unsigned char*>(word.data()) + at, word.size() - at, c);
    return n ? n : 1;
}

// The word's first kDictionWordWidth characters, for a word that holds bytes above 127.
std::string_view CutToWidth(std::string_view word) {
    std::size_t at = 0;
    for (std::size_t chars = 0; at < word.size() && chars < kDictionWordWidth; ++chars)
        at += static_cast<unsigned char>(word[at]) < 0x80 ? 1 : CharacterLength(word, at);
    return word.substr(0, at);
}

// True when the word is valid UTF-8 and Unicode case rules may lower one of its characters beyond ASCII
// (its ASCII letters are lowered already): only then is it worth a conversion. A capital whose lower case
// is more than one character (U+0130) has no one-character mapping, so capitals count by their category.
bool HasUpperBeyondAscii(std::string_view word) {
    const auto* p = reinterpret_cast<const unsigned char*>(word.data());
    bool upper = false;
    for (std::size_t at = 0; at < word.size();) {
        if (p[at] < 0x80) {
            ++at;
            continue;
        }
        char32_t c;
        const std::size_t n = DecodeUtf8(p + at, word.size() - at, c);
        if (n == 0)
            return false;
        upper = upper || QChar::toLower(c) != c || QChar::isUpper(c) || QChar::isTitleCase(c);
        at += n;
    }
    return upper;
}

} // namespace

DictionTable::DictionTable(const std::vector<std::string>& omit) : omit_(omit.begin(), omit.end()) {}

void DictionTable::AddLine(std::string_view line) {
    // Each "--" becomes one blank, left to right, so "---" leaves one hyphen to start the next word.
    if (line.find("--") != std::string_view::npos) {
        spaced_.clear();
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '-' && i + 1 < line.size() && line[i + 1] == '-') {
                spaced_ += ' ';
                ++i;
            } else {
                spaced_ += line[i];
            }
        }
        line = spaced_;
    }
    line = QPTrimView(line);
    if (line.empty() || line.find(kLabelText) != std::string_view::npos)
        return;
    const std::array<bool, 256>& delimiter = DelimiterTable();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && delimiter[static_cast<unsigned char>(line[i])])
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !delimiter[static_cast<unsigned char>(line[i])])
            ++i;
        if (i > start)
            AddWord(line.substr(start, i - start));
    }
}

void DictionTable::AddWord(std::string_view word) {
    word_.assign(word);
    unsigned char bits = 0;
    for (char& c : word_) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        bits |= static_cast<unsigned char>(c);
    }
    // Most words are ASCII; only the others pay for Unicode case rules and for counting characters.
    const bool beyondAscii = (bits & 0x80) != 0;
    if (beyondAscii && HasUpperBeyondAscii(word_)) {
        // Decoded as it stands: a byte-order mark that begins the word stays one of its characters.
        const QString text = ShownText(word_);
        // The capital sigma is the one letter whose lower case hangs on the letters around it (final
        // where it ends a word); the locale-free rules of the library's case mapping apply them.
        static const QLocale kNoLanguage = QLocale::c();
        constexpr QChar kCapitalSigma(0x03A3);
        word_ = (text.contains(kCapitalSigma) ? kNoLanguage.toLower(text) : text.toLower()).toStdString();
    }
    if (!omit_.empty() && omit_.find(std::string_view(word_)) != omit_.end())
        return;
    const std::string_view key =
        beyondAscii ? CutToWidth(word_) : std::string_view(word_).substr(0, kDictionWordWidth);
    if (auto it = counts_.find(key); it != counts_.end())
        ++it->second;
    else
        counts_.emplace(std::string(key), 1);
}

std::vector<std::pair<std::string, std::int64_t>> DictionTable::Ordered() const {
    std::vector<std::pair<std::string, std::int64_t>> words(counts_.begin(), counts_.end());
    std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first; // std::string compares bytes as unsigned characters
    });
    return words;
}

std::vector<std::string> ReadOmitList(const std::string& path) {
    std::vector<std::string> lines;
    LineReader reader(path);
    std::string line;
    while (reader.Next(line))
        lines.push_back(line);
    return lines;
}

std::string DictionStamp() {
    return (QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")) + "   " +
            ClockText(CurrentTimeOfDay()))
        .toStdString();
}

std::int64_t WriteDictionList(const DictionTable& table, const std::string& dicPath,
                              const std::string& inputAsChosen, const std::string& stamp,
                              PendingOutputs& outputs) {
    OutputFile& out = outputs.Create(dicPath);
    out.WriteLine("Diction List for " + inputAsChosen);
    out.WriteLine(stamp);
    out.WriteLine("");
    out.WriteLine("Unique Words:  " + std::to_string(table.UniqueWords()));
    out.WriteLine("");
    std::string line;
    for (const auto& [word, count] : table.Ordered()) {
        // The count with a blank either side, blanks up to column 8, the word from column 9.
        line = " " + std::to_string(count) + " ";
        if (line.size() < 8)
            line.append(8 - line.size(), ' ');
        line += word;
        out.WriteLine(line);
        EndIfSignalled(); // the list is written after the run's last yield
    }
    const std::int64_t bytes = out.BytesWritten();
    outputs.Close(dicPath);
    return bytes;
}

bool DictionListIsItsInput(const std::string& input, const std::string& dicPath) {
    return dicPath == input || SameFile(dicPath, input);
}

DictionRun BuildDictionFile(const std::string& input, const std::string& dicPath,
                            const std::vector<std::string>& omit, Progress& progress, PendingOutputs& outputs,
                            const std::function<std::string()>& stamp) {
    DictionRun run;
    if (DictionListIsItsInput(input, dicPath)) {
        run.ownInput = true;
        return run;
    }
    DictionTable table(omit);
    {
        LineReader reader(input);
        std::string_view line;
        while (reader.NextView(line)) {
            table.AddLine(line);
            ++run.lines;
            if (progress.Update(run.lines, table.UniqueWords())) {
                run.cancelled = true;
                run.words = table.UniqueWords();
                return run;
            }
        }
    }
    run.words = table.UniqueWords();
    progress.Finish(run.lines, run.words);
    run.bytes = WriteDictionList(table, dicPath, input, stamp(), outputs);
    return run;
}

std::string DictionListName(const std::string& input) {
    return (FileNameHasPoint(input) ? BaseNameOf(input) : input) + ".DIC";
}

} // namespace qb
