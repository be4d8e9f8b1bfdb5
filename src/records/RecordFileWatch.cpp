// The record file's size watched over a run.
#include "records/RecordFileWatch.h"

#include "platform/RunTimeError.h"
#include "records/RecordFileLimit.h"

#include <sys/stat.h>
#include <utility>

namespace qb {

namespace {
// A function-local static: one hook serves every watch and exists before its first use.
std::function<void()>& CheckHook() {
    static std::function<void()> hook;
    return hook;
}
} // namespace

RecordFileWatch::RecordFileWatch(const std::string& proPath) : file_(proPath, O_RDONLY) {
    // The size is taken once, at opening. A file past the limit throws here, so no watch is
    // constructed for it.
    RaiseIfPastRecordFileLimit(file_.Size(), proPath, RecordFileSide::Read);
}

void SetRecordFileCheckHook(std::function<void()> hook) {
    CheckHook() = std::move(hook);
}

void RecordFileWatch::RaiseIfResized() const {
    // The hook runs before the check, so a change a test makes to the file is seen by it.
    if (CheckHook())
        CheckHook()();
    RaiseIfSizeChanged();
}

void RecordFileWatch::RaiseIfSizeChanged() const {
    struct stat st {};
    // A failed fstat is treated as a changed size and raises the same error.
    if (::fstat(file_.Descriptor(), &st) != 0 || static_cast<std::int64_t>(st.st_size) != file_.Size())
        RaiseError(kErrInputPastEnd);
}

} // namespace qb
