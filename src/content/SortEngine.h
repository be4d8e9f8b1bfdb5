#pragma once
// Sorting on a tagged field without its window: the key of each record (the text after the tag on the
// record's last line that starts with it), the order of the keys, and the sorted record file (.SRT).
#include "commit/PendingFile.h"
#include "platform/Progress.h"
#include "records/IndexedRecords.h"
#include "records/MappedRecordLines.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// Characters of a key taken from a tagged line.
inline constexpr std::size_t kSortKeyLength = 75;

// The key of a line that starts with the tag: the text after the tag cut to its first 75 characters, every
// "^" and "|" made a blank, blanks removed at both ends. Lines are used as read.
std::string SortKeyOf(std::string_view line, std::string_view tag);

struct SortEntry {
    std::int32_t recNum = 0;
    bool tagged = false;
    std::string key; // without its padding blanks; only for a tagged record
    // The key the order compares: a record without a tagged line has 75 characters of code 0, so it sorts
    // after the empty key and before every other.
    std::string_view Key() const;
};

// What the window's odometers show: the record being read, or the output position being written, and the
// line within it.
using SortCounts = RecordCounts;

// Reads every record of the index (entries 1 to its end) through the index and takes its key: a line is
// tagged when it starts with the tag as typed or as a filter writes it (CleanedText), so that a tag typed
// beyond ASCII finds the filtered records too. progress.Update gets the lines read and the record number
// after every record; true stops the reading: the result is then empty and cancelled set. records: proPath
// mapped, to be kept for WriteSortedRecords so that the file is mapped once for both; null to map it for
// this reading alone.
std::vector<SortEntry> ReadSortKeys(const std::string& ndxPath, const std::string& proPath,
                                    std::string_view tag, Progress& progress, bool& cancelled,
                                    SortCounts* counts = nullptr, const MappedRecordLines* records = nullptr);

// Ascending order of the keys by character code, by the shared gap procedure (GapOrder.h).
void OrderSortEntries(std::vector<SortEntry>& entries);

struct SortWritten {
    std::int64_t lines = 0; // lines copied
    std::int64_t bytes = 0;
    bool cancelled = false; // stopped by progress; nothing to commit
};
// Writes every record in the entries' order to srtPath: each record copied through the index, one empty line
// after the record whose number is 1 wherever it lands, and one more empty line at the end. srtPath is one of
// outputs: it takes its name when the caller commits, so a failure leaves an earlier file of that name as it
// was. progress.Update gets the lines written and the output position after each record; true stops the
// writing (cancelled). records: proPath mapped (the one ReadSortKeys read), or null to map it here.
SortWritten WriteSortedRecords(const std::string& ndxPath, const std::string& proPath,
                               const std::string& srtPath, const std::vector<SortEntry>& entries,
                               Progress& progress, PendingOutputs& outputs, SortCounts* counts = nullptr,
                               const MappedRecordLines* records = nullptr);

} // namespace qb
