#pragma once
// The copiers' reader of a record file: records reached by position and read line by line.
#include "platform/LineReader.h"
#include "records/RecordFileWatch.h"
#include "records/RecordIndex.h"
#include "records/RecordSpan.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qb {

// The copiers' reader: a record file opened for reading, positioned at each record's start byte and read line
// by line. Records taken in file order are read on without seeking.
class RecordLines {
public:
    // ndxPath: the index the entries come from, named in the refusal of a record out of its place.
    RecordLines(const std::string& ndxPath, const std::string& proPath,
                std::size_t bufferBytes = std::size_t{256} << 10);

    // The byte the next line is read from.
    std::int64_t Position() const { return reader_.Position(); }

    // Calls onLine with each of the record's lines (without their line ends) and returns how many there were.
    // The record must fit (HoldsItsLabel, LinesEndWithBytes): IndexMismatch otherwise, before onLine sees a
    // line when a record other than record 1 does not start with its label, after the last line when record
    // 1 has no label or the lines and bytes disagree.
    std::int64_t Read(const NdxRec& e, const std::function<void(std::string_view line)>& onLine);

    // Raises 62 when the record file's size is no longer what it was when the reader opened it
    // (RecordFileWatch). A reader calls it after its last read, before its commit.
    void RaiseIfResized() const { watch_.RaiseIfResized(); }

private:
    void MoveTo(std::int64_t start);

    std::string ndxPath_;
    std::string proPath_;
    RecordFileWatch watch_;
    LineReader reader_;
    std::int64_t readOnLimit_;
};

} // namespace qb
