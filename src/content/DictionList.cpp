#include "content/DictionList.h"

#include "platform/Files.h"
#include "platform/LineReader.h"
#include "platform/PendingFile.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <array>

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
    for (char& c : word_)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (!omit_.empty() && omit_.find(std::string_view(word_)) != omit_.end())
        return;
    const std::string_view key = std::string_view(word_).substr(0, kDictionWordWidth);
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
    }
    const std::int64_t bytes = out.BytesWritten();
    outputs.Close(dicPath);
    return bytes;
}

bool DictionListIsItsInput(const std::string& input, const std::string& dicPath) {
    return dicPath == input || SameFile(dicPath, input);
}

DictionRun BuildDictionFile(const std::string& input, const std::string& dicPath,
                            const std::vector<std::string>& omit, const std::string& stamp,
                            Progress& progress, PendingOutputs& outputs) {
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
    run.bytes = WriteDictionList(table, dicPath, input, stamp, outputs);
    return run;
}

std::string DictionListName(const std::string& input) {
    return (FileNameHasPoint(input) ? BaseNameOf(input) : input) + ".DIC";
}

} // namespace qb
