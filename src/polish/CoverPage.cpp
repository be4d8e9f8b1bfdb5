/*
 * Models the header or cover page without any widgets. CoverKeys maps each stored key to one
 * member of CoverFields, so reading and storing walk one table in the same order, and Select keeps
 * each option group to at most one true option while reading. CoverWriterFor and CoverSaveFor turn
 * the selected options into a writer and a save choice. CoverHeaderText builds the CR LF page,
 * wrapping the two long fields with WordWrapped, and WriteCoverFile writes that page alone or in
 * front of a record file's lines.
 */
#include "polish/CoverPage.h"

#include "commit/PendingFile.h"
#include "platform/FileText.h"
#include "platform/LineReader.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/RecordFileLimit.h"

#include <QString>
#include <vector>

namespace qb {

namespace {

// Labelled pads labels to this width, so a label of up to eleven characters is followed by at
// least one blank; a label of twelve or more gets no padding and the value touches it.
constexpr std::size_t kValueColumn = 12; // values start in column 13
constexpr std::string_view kCrLf = "\r\n";

// An empty string, or one of blanks only, counts as unfilled, and such a field adds nothing to the
// header.
bool Filled(const std::string& text) {
    return text.find_first_not_of(' ') != std::string::npos;
}

// A label and blanks up to the value column, then the value.
std::string Labelled(std::string_view label, const std::string& value) {
    std::string line(label);
    // Example: Labelled("Date:", v) gives "Date:" followed by seven blanks, then v.
    if (line.size() < kValueColumn)
        line.append(kValueColumn - line.size(), ' ');
    return line + value;
}

// The option keys of one group, selected as the cover window's option buttons are.
void Select(CoverFields& fields, bool CoverFields::*option, bool value) {
    // Rows are the To, From and Save groups. The To group has only two options, so its third slot
    // is null and is skipped when clearing.
    static const std::array<std::array<bool CoverFields::*, 3>, 3> groups = {{
        {&CoverFields::toRequester, &CoverFields::toClient, nullptr},
        {&CoverFields::fromLibrary, &CoverFields::fromSearcher, &CoverFields::fromFirm},
        {&CoverFields::savePrefix, &CoverFields::savePrefixWithBreak, &CoverFields::saveSepFile},
    }};
    // Only a true value clears the rest of its group. A false value touches no other member, so a
    // group can end up with none selected.
    if (value)
        for (const auto& group : groups)
            for (bool CoverFields::*member : group)
                if (member == option)
                    for (bool CoverFields::*other : group)
                        if (other)
                            fields.*other = false;
    fields.*option = value;
}

// A value of blanks only adds nothing, heading included. Otherwise each line holds at most 70
// characters after three blanks, WordWrapped's defaults.
void AddLongField(std::string& text, std::string_view heading, const std::string& value) {
    if (!Filled(value))
        return;
    text.append(heading).append(kCrLf).append(kCrLf);
    text += WordWrapped(value);
    text.append(kCrLf);
}

} // namespace

// Built on first call. Each entry has exactly one non-null member pointer, and readers tell
// options from texts by which one it is.
const std::array<CoverKey, 16>& CoverKeys() {
    static const std::array<CoverKey, 16> keys = {{
        {"ToRequester", &CoverFields::toRequester, nullptr},
        {"ToClient", &CoverFields::toClient, nullptr},
        {"FromLibrary", &CoverFields::fromLibrary, nullptr},
        {"FromSearcher", &CoverFields::fromSearcher, nullptr},
        {"FromFirm", &CoverFields::fromFirm, nullptr},
        {"SavePrefix", &CoverFields::savePrefix, nullptr},
        {"SavePrefixWithBreak", &CoverFields::savePrefixWithBreak, nullptr},
        {"SaveSepFile", &CoverFields::saveSepFile, nullptr},
        {"To", nullptr, &CoverFields::to},
        {"From_1", nullptr, &CoverFields::from1},
        {"From_2", nullptr, &CoverFields::from2},
        {"From_3", nullptr, &CoverFields::from3},
        {"Subject", nullptr, &CoverFields::subject},
        {"JobNo", nullptr, &CoverFields::jobNo},
        {"Database", nullptr, &CoverFields::database},
        {"Memo", nullptr, &CoverFields::memo},
    }};
    return keys;
}

CoverFields CoverFieldsFromStore(const std::function<std::optional<std::string>(const char* key)>& lookup) {
    // defaults supplies an option's value when its stored text is absent or neither word. fields
    // starts from the same defaults, so each Select call acts on the state left by the keys before
    // it.
    const CoverFields defaults;
    CoverFields fields;
    for (const CoverKey& key : CoverKeys()) {
        const std::optional<std::string> stored = lookup(key.key);
        if (key.option) {
            // Read in any case, as the store's other Booleans are: a hand-edited "true" is True.
            const QString text = stored ? QString::fromStdString(*stored).trimmed() : QString();
            bool value = defaults.*key.option;
            if (text.compare("True", Qt::CaseInsensitive) == 0)
                value = true;
            else if (text.compare("False", Qt::CaseInsensitive) == 0)
                value = false;
            // Example: ToRequester stored False with ToClient absent leaves both false, since
            // ToClient's default is false; both stored True leaves only toClient, the later key.
            Select(fields, key.option, value);
        } else {
            fields.*key.text = stored.value_or(std::string());
        }
    }
    return fields;
}

void StoreCoverFields(const CoverFields& fields,
                      const std::function<void(const char* key, const std::string& value)>& store) {
    // Texts are trimmed by QPTrim before storing; the date has no key, so it is never stored.
    for (const CoverKey& key : CoverKeys())
        store(key.key, key.option ? (fields.*key.option ? "True" : "False") : QPTrim(fields.*key.text));
}

std::string WordWrapped(std::string_view text, std::size_t width, std::size_t indent) {
    // Positions count characters as text is shown: a valid UTF-8 sequence is one, any other byte one.
    std::vector<std::size_t> starts; // the byte where each character begins, then the end
    starts.reserve(text.size() + 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        char32_t c;
        // ASCII bytes count as one character without decoding. A zero length from DecodeUtf8 is
        // taken as a single byte, so the loop always advances.
        const std::size_t n = bytes[i] < 0x80 ? 0 : DecodeUtf8(bytes + i, text.size() - i, c);
        i += n ? n : 1;
    }
    // n counts characters. The sentinel pushed next lets starts[end] give the byte end of a line
    // that runs to the last character.
    const std::size_t n = starts.size();
    starts.push_back(text.size());
    auto blank = [&](std::size_t c) { return text[starts[c]] == ' '; };
    std::string lines;
    std::size_t start = 0; // 0-based: the first character of the next line
    do {
        std::size_t end; // one past the line's last character
        std::size_t next;
        // The rest fits, so this is the last line; next is set past n so the loop ends. An empty
        // text still yields one line of indent blanks.
        if (n <= start + width) {
            end = n;
            next = n + 1;
        } else {
            // The last blank within the next width + 1 characters ends the line and is dropped. Only that
            // reach is searched, so a long text without blanks wraps in time proportional to its length.
            std::size_t after = start + width + 1;
            // Example, width 5 on "aaa bbb": after starts at 6 and steps back over the b's at 5
            // and 4 to 4. The blank at 3 ends the line, giving "aaa", and the next line starts at
            // 4 with "bbb".
            while (after > start && !blank(after - 1))
                --after;
            if (after > start) {
                end = after - 1;
                next = after;
            } else {
                end = start + width; // no blank: split the run at the width
                next = end;
            }
        }
        lines.append(indent, ' ')
            .append(text.substr(starts[start], starts[end] - starts[start]))
            .append(kCrLf);
        start = next;
        // Blanks after a break are skipped, so no line starts with one, and blanks that end the
        // text after a break add no empty line.
        while (start < n && blank(start))
            ++start;
    } while (start < n);
    return lines;
}

std::optional<CoverWriter> CoverWriterFor(const CoverFields& fields) {
    // Searcher shares the library writer; CoverHeaderText tells the two apart by the Library or
    // Searcher label.
    if (fields.fromLibrary || fields.fromSearcher)
        return CoverWriter::Library;
    if (fields.fromFirm)
        return CoverWriter::Firm;
    return std::nullopt;
}

std::optional<CoverSave> CoverSaveFor(const CoverFields& fields) {
    if (fields.savePrefix)
        return CoverSave::Prefix;
    if (fields.savePrefixWithBreak)
        return CoverSave::PrefixWithBreak;
    if (fields.saveSepFile)
        return CoverSave::SeparateFile;
    return std::nullopt;
}

std::string CoverHeaderText(const CoverFields& f, CoverWriter writer) {
    std::string text;
    const std::string* from[] = {&f.from1, &f.from2, &f.from3};
    const bool anyFrom = Filled(f.from1) || Filled(f.from2) || Filled(f.from3);

    if (writer == CoverWriter::Firm && anyFrom) {
        for (const std::string* line : from)
            if (Filled(*line))
                text.append(*line).append(kCrLf);
        text.append(kCrLf);
    }
    if (Filled(f.to)) {
        // With neither To option selected the label is empty, and Labelled alone moves the value
        // to column 13.
        const char* label = f.toRequester ? "Requester:" : f.toClient ? "Client:" : "";
        text.append(Labelled(label, f.to)).append(kCrLf).append(kCrLf);
    }
    if (writer == CoverWriter::Library && anyFrom) {
        // Only the first filled From line carries the label; later ones get blanks in its place,
        // so they line up under the first value.
        std::string_view label = f.fromLibrary ? "Library:" : "Searcher:";
        for (const std::string* line : from) {
            if (!Filled(*line))
                continue;
            text.append(Labelled(label, *line)).append(kCrLf);
            label = "";
        }
        text.append(kCrLf);
    }
    if (Filled(f.subject))
        text.append(Labelled("Subject:", f.subject)).append(kCrLf).append(kCrLf);
    // The date and job number share one line: the library writer labels the date, while the firm
    // writer writes it bare. The job number follows after five blanks, for example "Date:", seven
    // blanks, D, then "     Job No.:  J".
    if (Filled(f.date) || Filled(f.jobNo)) {
        if (Filled(f.date))
            text += writer == CoverWriter::Library ? Labelled("Date:", f.date) : f.date;
        if (Filled(f.jobNo))
            text.append("     Job No.:  ").append(f.jobNo).append(kCrLf);
        text.append(kCrLf);
    }
    AddLongField(text, "Database(s) and Date(s) Searched:", f.database);
    AddLongField(text, "Memo:", f.memo);
    return text;
}

std::string CoverDateText(int year, int month, int day) {
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    // A month outside 1 to 12 gives no name, so the text then starts with the blank before the
    // day.
    const char* name = month >= 1 && month <= 12 ? months[month - 1] : "";
    return std::string(name) + " " + std::to_string(day) + ", " + std::to_string(year);
}

CoverWritten WriteCoverFile(const std::string& header, CoverSave save, const std::string& recordFile,
                            const std::string& output, Progress& progress) {
    // Prefix and PrefixWithBreak both copy the record file; SeparateFile writes the header alone
    // and never opens recordFile.
    const bool prefix = save != CoverSave::SeparateFile;
    if (prefix && SameFile(recordFile, output))
        RaiseError(kErrPathFileAccess);
    // The page in front of a record file past the limit of one would make a larger one.
    if (prefix)
        RaiseIfPastRecordFileLimit(FileSize(recordFile), recordFile, RecordFileSide::Read);
    CoverWritten written;
    PendingFile out(output);
    out.Out().Write(header);
    if (prefix) {
        if (save == CoverSave::PrefixWithBreak)
            out.Out().WriteLine("\f");
        LineReader reader(recordFile);
        std::string_view line;
        // Progress counts copied lines only, updated after each line; its second value is always
        // 0.
        while (reader.NextView(line)) {
            out.Out().WriteLine(line);
            ++written.lines;
            progress.Update(written.lines, 0);
        }
        progress.Finish(written.lines, 0);
    }
    written.bytes = out.Out().BytesWritten();
    out.Commit();
    return written;
}

} // namespace qb
