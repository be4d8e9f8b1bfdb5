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

// The copiers' reader: a record file opened once for reading, positioned at each record's start byte and read
// line by line through that one descriptor (the one RaiseIfResized watches). Records taken in file order are
// read on without seeking.
class RecordLines {
public:
    // ndxPath: the index the entries come from, named in the refusal of a record out of its place.
    RecordLines(const std::string& ndxPath, const std::string& proPath,
                std::size_t bufferBytes = std::size_t{256} << 10);

    // The byte the next line is read from.
    std::int64_t Position() const { return reader_.Position(); }
    // The record file's size when it was opened.
    std::int64_t Size() const { return watch_.Size(); }

    // Calls onLine with each of the record's lines (without their line ends) and returns how many there were.
    // The record must fit (HoldsItsLabel, LinesEndWithBytes): IndexMismatch otherwise, before onLine sees a
    // line when a record other than record 1 does not start with its label or a line before a filter's
    // record 1 label is not empty, after the last line when record 1 has no label or the lines and bytes
    // disagree; 62 instead when the file's size has changed since it was opened.
    std::int64_t Read(const RecordSpan& span, const std::function<void(std::string_view line)>& onLine);
    std::int64_t Read(const NdxRec& e, const std::function<void(std::string_view line)>& onLine) {
        return Read(RecordSpan::Of(e), onLine);
    }

    // True when bytes [from, to) of the file are all CR or LF (none at all when from >= to). Read on from the
    // record read last when from is where its bytes end: its last line end is already read, and the reading
    // goes on to the next record's start, so the text between records costs no read of its own.
    bool LineEndsOnly(std::int64_t from, std::int64_t to);

    // Raises 62 when the record file's size is no longer what it was when the reader opened it
    // (RecordFileWatch). A reader calls it after each pass over the file, before its commit.
    void RaiseIfResized() const { watch_.RaiseIfResized(); }

private:
    void MoveTo(std::int64_t start);
    // Raises 62 when the file's size has changed since it was opened, else IndexMismatch.
    [[noreturn]] void Mismatch() const;

    std::string ndxPath_;
    std::string proPath_;
    RecordFileWatch watch_;
    LineReader reader_;
    std::int64_t readOnLimit_;
    // Where the record read last ends, as its entry says and as its lines were read.
    std::int64_t lastSpanEnd_ = -1;
    std::int64_t lastReadEnd_ = -1;
};

} // namespace qb
