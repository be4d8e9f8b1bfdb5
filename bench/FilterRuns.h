#pragma once
// What the filter tools of the runner share: the end of an engine run as the program's filter frame ends it.
#include "BenchTools.h"

#include "commit/PendingFile.h"
#include "filters/FilterEngine.h"

namespace qbbench {

// The run's figures; its outputs take their names only when records were kept.
inline RunResult FinishFilterRun(const qb::FilterResult& r, qb::PendingOutputs& outputs) {
    RunResult out;
    out.lines = r.lines;
    out.records = r.records;
    out.bytes = r.proBytes;
    out.zeroRecords = r.records == 0;
    if (!out.zeroRecords)
        outputs.Commit();
    return out;
}

} // namespace qbbench
