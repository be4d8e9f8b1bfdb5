#pragma once
// Where a record lies in its record file, as its index entry tells, and what a reading of its lines found.
#include "records/RecordIndex.h"

#include <cstdint>

namespace qb {

// Where the lines an entry counts begin: lOffset, the record's label (a filter's index), except that the
// builder stores 1 for record 1, meaning the file's first byte, and counts record 1's lines and bytes from
// there.
inline std::int64_t RecordHeadByte(const NdxRec& e) {
    return e.lRecNum == 1 && e.lOffset == 1 ? 0 : e.lOffset;
}
// Where a reader starts a record: byte 0 for the record whose number is 1, with whatever stands before its
// label (a header, a cover page, empty lines), else its head.
inline std::int64_t RecordStartByte(const NdxRec& e) {
    return e.lRecNum == 1 ? 0 : RecordHeadByte(e);
}
// The byte after the record's bytes: its head plus its length.
inline std::int64_t RecordEndByte(const NdxRec& e) {
    return RecordHeadByte(e) + e.lLength;
}
// How many lines the entry counts from its head.
inline std::int64_t RecordLineCount(const NdxRec& e) {
    return static_cast<std::int64_t>(e.lLastLine) - e.lFirstLine + 1;
}

// Where a reader finds a record's lines: kept for many records at once instead of their whole entries. A
// reader reads the lines from start to head (record 1's lines before its label, in a filter's index), then
// the entry's count of lines from head.
struct RecordSpan {
    std::int64_t start = 0;
    std::int64_t lines = 0;
    bool first = false;   // the record whose number is 1
    std::int64_t end = 0; // the byte after the record's bytes
    std::int64_t head = 0;
    static RecordSpan Of(const NdxRec& e) {
        return {RecordStartByte(e), RecordLineCount(e), e.lRecNum == 1, RecordEndByte(e), RecordHeadByte(e)};
    }
};

// What a reading of a record's lines found: how many lines in all, how many of them stood before the span's
// head and where they ended (headEnd), and where the last line ended, before its line end (textEnd) and
// after it (end).
struct LinesRead {
    std::int64_t lines = 0;
    std::int64_t textEnd = 0;
    std::int64_t end = 0;
    std::int64_t headLines = 0;
    std::int64_t headEnd = 0;
};
// True when a record's lines fit its bytes: the lines before its head end exactly there, the entry's count of
// lines follows, and the last one ends at the record's last byte, before its line end (as a filter's index
// counts) or after it (as the builder's does). Each reader checks this of every record it reads.
inline bool LinesEndWithBytes(const RecordSpan& span, const LinesRead& read) {
    return read.headEnd == span.head && read.lines - read.headLines == span.lines &&
           (read.textEnd == span.end || read.end == span.end);
}

} // namespace qb
