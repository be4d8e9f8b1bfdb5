#pragma once
// The record index builder's engine: one streaming read of a processed record file, one index written.
#include "commit/PendingFile.h"
#include "content/KeepSettle.h"
#include "platform/Progress.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qb {

class MappedRecordLines;

struct IndexBuildResult {
    enum class Outcome { Built, Cancelled, TooFewLabels, IndexNameRefused };
    Outcome outcome = Outcome::Built;
    std::string refusal;     // IndexNameRefused: IndexNameRefusal's text
    std::int64_t lines = 0;  // lines of the record file read
    std::int64_t labels = 0; // label lines found; the entries written when built
    std::int64_t bytes = 0;  // bytes of the record file read
    // What became of a keep-write on the earlier index that a kill cut short (KeepSettle.h), settled before
    // the index is replaced; its marksDropped is set when the index was built.
    KeepSettleReport settled;
};

// Why no index may be written under ndxPath for proPath, as the text of a "File Open Error" box, or "" when
// it may: the name resolves to the record file itself (a copy, a link or another spelling of it), or it is
// taken by something that is not a regular file (a folder, a FIFO, a device).
std::string IndexNameRefusal(const std::string& proPath, const std::string& ndxPath);

// Reads proPath once and writes its record index to ndxPath.
//
// Entry k (k >= 2) starts at label k's real byte offset and runs to the line before label k + 1 (the last one
// to the end of the file). Entry 1 is read from byte 0 by every reader, so its line count runs from the start
// of the file through the line before label 2, less the blank separator directly before label 2, which the
// copiers write themselves; its offset field holds kFromFirstByte (RecordSpan.h). For the usual layout (label
// 1 on line 1, one blank line before every further label) the stored line numbers are those the old two-table
// builder wrote.
//
// An index name that IndexNameRefusal refuses ends the run before anything is created or read
// (IndexNameRefused); a record file past the limit of one raises the overflow error with its message
// (RecordFileLimit.h), before anything is read or written. A keep-write on the earlier index that a kill cut
// short is settled first, while its marks are there (result.settled), so that its records are in their keep
// files before the marks go. The index is one of outputs (the run's pending set): the caller commits it when
// it was Built, and throws it away after a cancel (progress.Update returned true), a refusal (fewer than two
// labels) or a run-time error, which leaves an existing file of that name untouched. Offsets and line numbers
// beyond 32 bits raise the overflow error (6).
//
// Given mapped, proPath is read through a mapping instead, made once the name is allowed and handed back in
// *mapped, for a run on the records that follows to read them through it: choosing a record file and running
// a reader on it then reads the file once. A file cut short while it was read raises 62.
IndexBuildResult WriteRecordIndex(const std::string& proPath, const std::string& ndxPath, Progress& progress,
                                  PendingOutputs& outputs,
                                  std::unique_ptr<MappedRecordLines>* mapped = nullptr);

} // namespace qb
