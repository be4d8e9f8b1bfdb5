#pragma once
// The passes over every record of a record file in index order, the index's fit checked as they read.
#include "platform/Progress.h"
#include "records/MappedRecordLines.h"
#include "records/RecordSpan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qb {

// What a window's odometers show during a run over records; kept current before each progress report.
struct RecordCounts {
    std::int64_t record = 0;     // the record being read, or the output position being written
    std::int64_t recordLine = 0; // the line within that record
};

// Reads every record of the index (entries 1 to its end) in index order: startRecord(k), onLine with each of
// its lines, endRecord(k), then progress.Update with the lines read and k; true stops the reading, and the
// result is false. progress.Finish follows a reading that went through. The index's fit is checked as it is
// read (ForEachFittingEntry: the entries, the text between records and after the last; each record's label
// and lines as RecordLines::Read checks them): IndexMismatch when it does not fit.
bool ReadIndexedRecords(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                        RecordCounts& live, const std::function<void(std::int64_t k)>& startRecord,
                        const std::function<void(std::string_view line)>& onLine,
                        const std::function<void(std::int64_t k)>& endRecord);
// As above, through records (proPath mapped, the text between records read from the mapping):
// readRecord(k, records, span) reads record k's lines (through records.ForEachLine), after its label has been
// checked (HoldsItsLabel), and returns what ForEachLine found, which must fit the record's bytes
// (LinesEndWithBytes).
bool ReadIndexedRecords(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                        RecordCounts& live, const MappedRecordLines& records,
                        const std::function<LinesRead(std::int64_t k, const MappedRecordLines& records,
                                                      const RecordSpan& span)>& readRecord);

} // namespace qb
