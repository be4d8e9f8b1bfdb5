/*
 * Turns the rank window's boxes into prepared terms and weights, weighs each indexed record by the
 * fields that match each term, orders the entries by weight and writes the records in that order,
 * plus a text table. WeighRecords and WriteRankedRecords each make one pass, through
 * ReadIndexedRecords or WriteRecordsInOrder, and can share the caller's mapping of the record
 * file. OrderRankEntries must run between them, since the writing copies records in the order the
 * entries stand. RankTableText reads the same boxes again, so the table shows the terms and
 * weights the weighing used.
 */
#include "content/RankEngine.h"

#include "commit/PendingFile.h"
#include "content/GapOrder.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/IndexFile.h"
#include "records/IndexedRecords.h"
#include "records/RecordCopy.h"
#include "records/RecordSpan.h"

#include <QDateTime>
#include <QLocale>
#include <climits>
#include <optional>

namespace qb {

namespace {

// The printable ASCII characters that are neither letters, digits nor the blank: codes 33 to 126
// less 48 to 57, 65 to 90 and 97 to 122.
bool IsPunctuation(unsigned char c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

RankRefusal FieldNavigation() {
    return {"Field Navigation Error", "Use TAB key to advance from this field."};
}

// The table's number field: a blank for the sign, the digits, one blank.
std::string NumberField(std::int64_t n) {
    // A negative number brings its own minus sign, so only the others get the leading blank: 5
    // gives " 5 ", -5 gives "-5 ".
    return (n < 0 ? "" : " ") + std::to_string(n) + " ";
}

// Moves to column (from 1): pads with blanks, or, past it already, starts a new line indented to it.
void ToColumn(std::string& text, std::size_t& lineStart, std::size_t column) {
    // used counts the characters since the row began, and a break moves lineStart so later calls
    // on the row measure from the new line. For example, used 4 and column 7 give two blanks,
    // while used 8 and column 7 give CR LF and six blanks.
    const std::size_t used = text.size() - lineStart;
    if (used > column - 1) {
        text += "\r\n";
        lineStart = text.size();
        text.append(column - 1, ' ');
    } else {
        text.append(column - 1 - used, ' ');
    }
}

} // namespace

std::optional<RankRefusal> RankTermKeyRefusal(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code == 13)
        return FieldNavigation();
    if (code == ' ')
        return RankRefusal{
            "Rank Term Error",
            "The <space> key was pressed.  At this time, the Rank command does not support ranking "
            "by phrases.  Only single terms are supported."};
    // Every other punctuation mark is refused, and the message names the key; the asterisk and the
    // hyphen pass.
    if (IsPunctuation(code) && c != '*' && c != '-')
        return RankRefusal{
            "Rank Term Error",
            std::string("The character key just pressed, ") + c +
                ", is one the Rank command uses as a delimiter between terms in the records, and thus is not "
                "valid as part of a ranking term.\r\n\r\nThe delimiters are:  \r\n"
                "` ~ ! @ # $ % ^ & ( ) _ = + [ ] { } ; : ' , . < > / ? \\ |"
                "\r\n\r\nThe hyphen, -, is valid, and thus you would be able to rank by the term, CD-ROM, "
                "for "
                "example.\r\n\r\nThe asterisk, *, can be used for right truncation, e.g., cost* will add "
                "weight to "
                "a record for cost, costs, costly, cost-effective, etc."};
    return std::nullopt;
}

std::optional<RankRefusal> RankWeightKeyRefusal(char c) {
    if (c == 13)
        return FieldNavigation();
    if (c >= '0' && c <= '9')
        return std::nullopt;
    return RankRefusal{"Term Weight Error", "Valid weights are the numerals 0 through 9"};
}

std::optional<RankRefusal> RankBeginRefusal(const std::string& term1, const std::string& weight1) {
    if (term1.empty())
        return RankRefusal{
            "Ranking Term Error",
            "The first term has been left blank.  glExist should be at least one term for ranking."};
    if (weight1.empty())
        return RankRefusal{"Term Weight Error", "The weight for the first term has been left blank."};
    return std::nullopt;
}

WordTerm PrepareRankTerm(const std::string& box) {
    std::string_view term = box;
    // Only one trailing asterisk is taken off; an asterisk anywhere else stays in the text handed
    // to TypedWordTerm.
    const bool truncated = !term.empty() && term.back() == '*';
    if (truncated)
        term.remove_suffix(1);
    return TypedWordTerm(term, truncated);
}

std::int32_t RankWeight(const std::string& box) {
    // The value is built in 64 bits and checked after each digit, so a value past INT32_MAX raises
    // before it can wrap. An empty box gives 0, and any non-digit raises a type mismatch.
    std::int64_t value = 0;
    for (const char c : box) {
        if (c < '0' || c > '9')
            RaiseError(kErrTypeMismatch);
        value = value * 10 + (c - '0');
        if (value > INT32_MAX)
            RaiseError(kErrOverflow);
    }
    return static_cast<std::int32_t>(value);
}

std::vector<RankEntry> WeighRecords(const std::string& ndxPath, const std::string& proPath,
                                    const RankBoxes& boxes, Progress& progress, bool& cancelled,
                                    RankCounts* counts, const MappedRecordLines* records) {
    // Terms and weights are prepared once, before the pass, so a bad weight box raises before any
    // record is read.
    std::array<WordTerm, kRankTerms> terms;
    std::array<std::int64_t, kRankTerms> weights{};
    for (std::size_t t = 0; t < kRankTerms; ++t) {
        terms[t] = PrepareRankTerm(boxes.terms[t]);
        weights[t] = RankWeight(boxes.weights[t]);
    }
    RankCounts local;
    RankCounts& live = counts ? *counts : local;
    std::vector<RankEntry> entries;
    entries.reserve(static_cast<std::size_t>(IndexEntryCount(ndxPath)));
    std::string raw;   // the record's lines, each with CR LF
    std::string upper; // the same, upper-cased (both buffers reused from record to record)
    std::optional<MappedRecordLines> own;
    // The mapping is made here only when the caller passes none, and own keeps it alive for the
    // whole pass.
    cancelled =
        !ReadIndexedRecords(ndxPath, proPath, progress, live, records ? *records : own.emplace(proPath),
                            [&](std::int64_t k, const MappedRecordLines& mapped, const RecordSpan& span) {
                                raw.clear();
                                const LinesRead read = mapped.AppendTo(span, raw);
                                // The prepared terms are upper-cased, so they are counted in the
                                // upper-cased copy; raw supplies that copy and the lines read.
                                UpperCaseText(raw, upper);
                                std::int64_t total = 0;
                                for (std::size_t t = 0; t < kRankTerms; ++t)
                                    if (!terms[t].text.empty())
                                        total += CountTermFields(upper, terms[t]) * weights[t];
                                entries.push_back({Narrow<std::int32_t>(k), Narrow<std::int32_t>(total)});
                                return read;
                            });
    // A stopped weighing hands back no entries, so nothing can be ordered or written from part of
    // the file.
    if (cancelled)
        entries.clear();
    return entries;
}

void OrderRankEntries(std::vector<RankEntry>& entries) {
    // Larger weight first; records of equal weight keep whatever order GapOrder leaves them in.
    GapOrder(entries, [](const RankEntry& a, const RankEntry& b) { return a.weight > b.weight; });
}

RankWritten WriteRankedRecords(const std::string& ndxPath, const std::string& proPath,
                               const std::string& rnkPath, const std::vector<RankEntry>& entries,
                               Progress& progress, PendingOutputs& outputs, RankCounts* counts,
                               const MappedRecordLines* records) {
    RankCounts local;
    RankCounts& live = counts ? *counts : local;
    // Starting true drops empty lines at the head, and an empty line that follows another is
    // skipped, so a run of them is written once.
    bool previousEmpty = true; // the output never starts with an empty line
    const RecordsWritten written = WriteRecordsInOrder(
        ndxPath, proPath, rnkPath, entries.size(), [&entries](std::size_t i) { return entries[i].recNum; },
        progress, live,
        [&previousEmpty](OutputFile& out, std::string_view line) {
            if (!line.empty() || !previousEmpty)
                out.WriteLine(line);
            previousEmpty = line.empty();
        },
        [](OutputFile&, const RecordSpan&) {}, outputs, records);
    return {written.lines, written.bytes, written.cancelled};
}

std::string RankTableText(const std::string& baseName, const std::string& dateTime, const RankBoxes& boxes,
                          const std::vector<RankEntry>& entries) {
    std::string text =
        "Rank Table for " + baseName + ".RNK\r\n" + dateTime + "\r\n\r\nWts   Terms\r\n---   -----\r\n";
    for (std::size_t t = 0; t < kRankTerms; ++t) {
        // Term 1 is always listed. A later box is skipped when its prepared term is empty, the
        // same test the weighing uses.
        if (t > 0 && PrepareRankTerm(boxes.terms[t]).text.empty())
            continue;
        std::size_t lineStart = text.size();
        // RankWeight reads the box again, so the table shows the number the weighing used; an
        // empty box shows 0.
        text += NumberField(RankWeight(boxes.weights[t]));
        ToColumn(text, lineStart, 7);
        text += boxes.terms[t] + "\r\n";
    }
    text += "\r\nRank    Input   Total\r\nOrder   Order   Weight\r\n-----   -----   ------\r\n";
    std::int64_t position = 0;
    for (const RankEntry& entry : entries) {
        std::size_t lineStart = text.size();
        // Each row holds the position from 1, the record number from column 9 and the total from
        // column 17, each after a blank. For position 1 of record 42 with weight 7: " 1 " padded
        // to eight characters, then " 42" padded to sixteen, then " 7".
        text += NumberField(++position);
        ToColumn(text, lineStart, 9);
        text += " " + std::to_string(entry.recNum);
        ToColumn(text, lineStart, 17);
        text += " " + std::to_string(entry.weight) + "\r\n";
    }
    text += "\r\n";
    return text;
}

std::string RankTableDateTime() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return (locale.toString(now.date(), QLocale::ShortFormat) + "   " +
            locale.toString(now.time(), QLocale::LongFormat))
        .toStdString();
}

void WriteRankTable(const std::string& tblPath, const std::string& text, PendingOutputs& outputs) {
    // The file is created in outputs, written whole and closed; committing it or throwing it away
    // is left to the caller, with the ranked record file.
    outputs.Create(tblPath).Write(text);
    outputs.Close(tblPath);
}

} // namespace qb
