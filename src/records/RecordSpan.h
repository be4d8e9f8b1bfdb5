#pragma once
// Where a record lies in its record file, as its index entry tells, and what a reading of its lines found.
#include "records/RecordIndex.h"

#include <cstdint>

namespace qb {

// Where a record starts: byte 0 for the record whose number is 1 (whatever its entry holds), else lOffset.
inline std::int64_t RecordStartByte(const NdxRec& e) {
    return e.lRecNum == 1 ? 0 : e.lOffset;
}
// How many lines a reader takes for a record.
inline std::int64_t RecordLineCount(const NdxRec& e) {
    return static_cast<std::int64_t>(e.lLastLine) - e.lFirstLine + 1;
}

// Where a reader finds a record's lines: kept for many records at once instead of their whole entries.
struct RecordSpan {
    std::int64_t start = 0;
    std::int64_t lines = 0;
    bool first = false;   // the record whose number is 1
    std::int64_t end = 0; // the byte after the record's bytes
    static RecordSpan Of(const NdxRec& e) {
        return {RecordStartByte(e), RecordLineCount(e), e.lRecNum == 1, RecordStartByte(e) + e.lLength};
    }
};

// What a reading of a record's lines found: how many lines, and where the last one ended, before its line
// end (textEnd) and after it (end).
struct LinesRead {
    std::int64_t lines = 0;
    std::int64_t textEnd = 0;
    std::int64_t end = 0;
};
// True when a record's lines end exactly where its bytes end: every line of its entry read, the last one
// ending at the record's last byte, before its line end (as a filter's index counts) or after it (as the
// builder's does). Each reader checks this of every record it reads.
inline bool LinesEndWithBytes(const RecordSpan& span, const LinesRead& read) {
    return read.lines == span.lines && (read.textEnd == span.end || read.end == span.end);
}

} // namespace qb
