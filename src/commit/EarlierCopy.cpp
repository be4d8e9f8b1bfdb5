#include "commit/EarlierCopy.h"

#include "commit/CommitTestHooks.h"
#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

CopyRangeCall gCopyRange = nullptr; // tests' stand-in for copy_file_range

ssize_t CopyRange(int from, off_t* fromAt, int to, std::size_t bytes) {
    return gCopyRange ? gCopyRange(from, fromAt, to, nullptr, bytes, 0)
                      : ::copy_file_range(from, fromAt, to, nullptr, bytes, 0);
}

// The errors on which the copy goes on through a buffer: the file system cannot copy in the kernel here
// (EIO from network file systems, EPERM from a container's filter).
bool CopyRangeUnsupported(int err) {
    return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == EIO || err == EPERM;
}

} // namespace

void CopyEarlierContent(int from, int to, std::int64_t bytes, std::int64_t toAt, std::int64_t fromAt) {
    if (::lseek(to, static_cast<off_t>(toAt), SEEK_SET) < 0)
        RaiseFromErrno(errno, kErrDeviceIO);
    const auto end = static_cast<off_t>(fromAt + bytes);
    off_t at = static_cast<off_t>(fromAt);
    bool buffered = false;
    while (at < end && !buffered) {
        const ssize_t n = CopyRange(from, &at, to, static_cast<std::size_t>(end - at));
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && !CopyRangeUnsupported(errno))
            RaiseFromErrno(errno, kErrDeviceIO);
        if (n == 0 && at != fromAt)
            break; // cut short under us: found below
        buffered = true;
    }
    if (buffered) {
        std::string block(std::size_t{1} << 20, '\0');
        while (at < end) {
            const std::size_t got =
                ReadAt(from, block.data(), std::min(block.size(), static_cast<std::size_t>(end - at)), at);
            if (got == 0)
                break;
            WriteAll(to, std::string_view(block.data(), got));
            at += static_cast<off_t>(got);
        }
    }
    struct stat copied {};
    if (at != end || ::fstat(to, &copied) != 0 || copied.st_size != toAt + bytes)
        RaiseError(kErrDeviceIO);
}

void SetCopyRangeCallForTests(CopyRangeCall call) {
    gCopyRange = call;
}

} // namespace qb
