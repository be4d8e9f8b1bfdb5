#pragma once
// Ranking by weighted terms without its window: the checks on what is typed into the rank window, the
// weighing of every record, the rank order, the ranked record file (.RNK) and the rank table (.TBL).
#include "commit/PendingFile.h"
#include "content/FieldSplitter.h"
#include "platform/Progress.h"
#include "records/IndexedRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb {

inline constexpr std::size_t kRankTerms = 6;

// A message the rank window answers a key or Begin with, instead of taking it.
struct RankRefusal {
    std::string title;
    std::string text;
};
// A character typed into a term box: Enter, the blank and the punctuation the records are cut at are refused
// ("*" and "-" are taken).
std::optional<RankRefusal> RankTermKeyRefusal(char c);
// A character typed into a weight box: only the digits are taken.
std::optional<RankRefusal> RankWeightKeyRefusal(char c);
// Begin with the first term or its weight left empty.
std::optional<RankRefusal> RankBeginRefusal(const std::string& term1, const std::string& weight1);

// What the user typed: the six term boxes and the six weight boxes.
struct RankBoxes {
    std::array<std::string, kRankTerms> terms;
    std::array<std::string, kRankTerms> weights;
};

// A term box as the weighing uses it: one trailing "*" taken off (right truncation), upper-cased and folded
// as the filters fold (TypedWordTerm).
WordTerm PrepareRankTerm(const std::string& box);
// A weight box's digits as a number; 0 for an empty box. Raises 6 (overflow) beyond 32 bits.
std::int32_t RankWeight(const std::string& box);

struct RankEntry {
    std::int32_t recNum = 0;
    std::int32_t weight = 0;
};

// What the window's odometers show: the record being weighed, or the rank position being written, and the
// line within it.
using RankCounts = RecordCounts;

// Weighs every record of the index (entries 1 to its end), in index order: every field of a record line that
// counts for a term (equal to it, or for a truncated term beginning with it) adds the term's weight. A total
// beyond 32 bits raises 6 (overflow). progress.Update gets the lines read and the record number after each
// record; true stops the weighing: the result is then empty and cancelled set. records: proPath mapped by the
// caller, to be read again by the writing (WriteRankedRecords), so that both passes read the file opened
// first; null maps it here.
std::vector<RankEntry> WeighRecords(const std::string& ndxPath, const std::string& proPath,
                                    const RankBoxes& boxes, Progress& progress, bool& cancelled,
                                    RankCounts* counts = nullptr, const MappedRecordLines* records = nullptr);

// Highest total first, by the shared gap procedure (GapOrder.h).
void OrderRankEntries(std::vector<RankEntry>& entries);

struct RankWritten {
    std::int64_t lines = 0; // lines read
    std::int64_t bytes = 0; // bytes of the ranked record file
    bool cancelled = false; // stopped by progress; nothing to commit
};
// Copies every record in rank order to rnkPath: the output never starts with an empty line, a run of empty
// lines becomes one, and one more CR LF ends the file. rnkPath is one of outputs, with the rank table: the
// pair takes its names together when the caller commits, or neither does. progress.Update gets the lines
// read and the rank position after each record; true stops the writing (cancelled). records: the mapping the
// weighing read, or null to map proPath here.
RankWritten WriteRankedRecords(const std::string& ndxPath, const std::string& proPath,
                               const std::string& rnkPath, const std::vector<RankEntry>& entries,
                               Progress& progress, PendingOutputs& outputs, RankCounts* counts = nullptr,
                               const MappedRecordLines* records = nullptr);

// The rank table's text: the heading for baseName + ".RNK" with dateTime (the date, three blanks, the time of
// day), the weights and the term boxes as typed (term 1 always; terms 2 to 6 when they hold a term), and one
// row per rank position.
std::string RankTableText(const std::string& baseName, const std::string& dateTime, const RankBoxes& boxes,
                          const std::vector<RankEntry>& entries);
// The table's second line now: the date and the time of day in the system's usual forms, three blanks
// between.
std::string RankTableDateTime();
// Writes the rank table to tblPath, one of outputs (see WriteRankedRecords).
void WriteRankTable(const std::string& tblPath, const std::string& text, PendingOutputs& outputs);

} // namespace qb
