#pragma once
// The sifter's own order of the records: moving a record to another position, and the reordered record file
// (base name + ".ORD") that holds every record in that order. No widgets here.
#include "commit/PendingFile.h"
#include "platform/Progress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

class MappedRecordLines;

// Moves record to position target (1 to the number of records) in order, whose slots 1 to numRecs hold
// record numbers (slot 0 and the slot after the last unused): the record leaves its slot, the records from
// the target on shift up by one, and the record takes the target. Returns its new position.
std::int32_t MoveRecordInOrder(std::vector<std::int32_t>& order, std::int32_t record, std::int32_t target);

struct ReorderedWritten {
    // ordPath names the record file or its index: refused with kOwnInputTitle and kOwnInputText, nothing
    // written.
    bool ownInput = false;
    std::int64_t records = 0;
    std::int64_t lines = 0;
    std::int64_t bytes = 0;
};

// Writes all records of proPath, in the order of slots 1 to numRecs, each copied through its index entry,
// with one empty line after the record whose number is 1 and one more CR LF at the end. ordPath is one of
// outputs: it takes its name when the caller commits, so an error leaves an earlier file as it was. The
// record file is mapped once, before the entries are read, and every pass reads it: the entries are checked
// against its size as they are read (ForEachFittingEntry), each record and the text after it as the record is
// read (ReadFittingRecord), so each byte of the file is read once whatever the order; a record file whose
// size changed during the run raises 62. Progress: lines of the record in hand, records written. Raises
// RunTimeError. Given mapped, the record file mapped earlier (by the index's build, or held by the sifter,
// which has checked that it still maps proPath), the run reads through it instead of a mapping of its own.
ReorderedWritten WriteReorderedRecordFile(const std::string& ndxPath, const std::string& proPath,
                                          const std::vector<std::int32_t>& order, std::int32_t numRecs,
                                          const std::string& ordPath, Progress& progress,
                                          PendingOutputs& outputs, const MappedRecordLines* mapped = nullptr);

} // namespace qb
