#pragma once
// How an engine reports its progress and learns that the user wants it to stop. The windows' sink, which
// repaints and yields to the event loop, is YieldingProgress (window side).
#include "platform/EndSignals.h"

#include <cmath>
#include <cstdint>

namespace qb {

// The progress bar's whole percent of lines read over the input's line count: the share is computed in
// floating point and rounded (halves to even), not cut off. 0 before the first line; a count that falls
// short of the lines read (or failed) fills the bar.
inline int ProgressPercent(std::int64_t lines, std::int64_t lineCount) {
    if (lines <= 0)
        return 0;
    const std::int64_t whole = lineCount > lines ? lineCount : lines;
    return static_cast<int>(std::nearbyint(static_cast<double>(lines) / static_cast<double>(whole) * 100.0));
}

class Progress {
public:
    virtual ~Progress() = default;
    // Called after every line with the totals so far; true means stop now (the user cancelled).
    virtual bool Update(std::int64_t lines, std::int64_t records) = 0;
    // Called once at the end of a run that was not stopped.
    virtual void Finish(std::int64_t lines, std::int64_t records) { Update(lines, records); }
};

// For engines run without a window (benchmarks, tests). Its yield is where a run without an event loop
// ends when the program is asked to end by a signal.
class NoProgress : public Progress {
public:
    bool Update(std::int64_t, std::int64_t) override {
        EndIfSignalled();
        return false;
    }
};

} // namespace qb
