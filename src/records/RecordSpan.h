#pragma once
// Where a record lies in its record file, as its index entry tells, and what a reading of its lines found.
#include "records/RecordIndex.h"

#include <cstdint>

namespace qb {

// The offset the builder stores for record 1: not a byte of the file but the mark of an entry that counts
// record 1's lines and bytes from the file's first byte, so that a header or a cover page before label 1 is
// part of record 1. A filter stores record 1's label byte (0, or further on after empty lines).
inline constexpr std::int32_t kFromFirstByte = 1;
// True when the entry is record 1's with its lines counted from the file's first byte (the builder's).
inline bool CountsFromFirstByte(const NdxRec& e) {
    return e.lRecNum == 1 && e.lOffset == kFromFirstByte;
}
// Where the lines an entry counts begin: lOffset, the record's label (a filter's index), or the file's first
// byte for the builder's record 1 (kFromFirstByte).
inline std::int64_t RecordHeadByte(const NdxRec& e) {
    return CountsFromFirstByte(e) ? 0 : e.lOffset;
}
// Where a reader starts a record: byte 0 for the record whose number is 1, with whatever stands before its
// label (a header or a cover page where the entry counts from the first byte, line ends only before a
// filter's label), else its head.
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
