#pragma once
// The record file's size watched over a run: a file that another program cuts or extends while a reader
// runs ends the run before its outputs take their names.
#include "platform/RawIO.h"

#include <fcntl.h>

#include <cstdint>
#include <functional>
#include <string>

namespace qb {

// The record file held open from the start of a run, with the size it had then: the one descriptor every
// pass of a reader reads through (directly or through a mapping of it). A cut within the last page
// of a mapped file brings no SIGBUS: the missing bytes read as zeros; a read file cut or extended under a
// reader gives lines that are not the ones the run began with.
class RecordFileWatch {
public:
    // A file larger than a record file may be is refused here, before any of it is read
    // (RaiseIfPastRecordFileLimit).
    explicit RecordFileWatch(const std::string& proPath);

    const OpenedFile& File() const { return file_; }
    std::int64_t Size() const { return file_.Size(); }
    // Raises 62 when the open file's size is no longer the size it had at the start: nothing read since may
    // be written. Called by a reader after each pass over the file, the last one before its outputs are
    // committed.
    void RaiseIfResized() const;
    // The same without the test hook: for a reading that finds the records do not fit their index, which is
    // a file changed under the run (62) when its size changed, not an index that does not fit.
    void RaiseIfSizeChanged() const;

private:
    OpenedFile file_;
};

// Tests: runs in RaiseIfResized before the size is looked at, to cut, extend or replace the file between a
// reader's passes, or between its last read and its commit. An empty hook removes it.
void SetRecordFileCheckHook(std::function<void()> hook);

} // namespace qb
