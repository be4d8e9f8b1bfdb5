/*
 * Wraps open, pread, pwrite and write so callers get whole transfers. Each loop retries after
 * EINTR and after short counts, and any other failure is raised as a device I/O error through
 * RaiseFromErrno. Three file-scope function pointers, set only by the SetXxxCallForTests
 * functions, replace the system read and write calls whenever they are not null. OpenRegularFile
 * is the single open path that OpenedFile, ReadableFileLength and ReadFileBytes build on.
 * OpenedFile records the size at open and closes its descriptor in its destructor.
 */
#include "platform/RawIO.h"

#include "platform/RunTimeError.h"
#include "platform/WriteTestHooks.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {
// When not null, WriteAll calls this instead of ::write; null means the system call is used.
WriteCall gWrite = nullptr;     // the stand-in for write, if any
WriteAtCall gWriteAt = nullptr; // for pwrite
ReadAtCall gReadAt = nullptr;   // and for pread
} // namespace

int OpenRegularFile(const std::string& path, int flags) {
    // O_NONBLOCK is added for the open itself, so a FIFO cannot block here; opened for writing
    // with no reader, it fails with ENXIO instead. O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        if (errno == ENXIO) // a FIFO that nobody reads, opened for writing
            RaiseError(kErrPathFileAccess);
        RaiseFromErrno(errno, kErrPathFileAccess);
    }
    struct stat st {};
    // An open that succeeds may still name a folder, FIFO or device; anything but a regular file
    // is closed and refused with the same error as an access failure.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        RaiseError(kErrPathFileAccess);
    }
    // The descriptor goes back to blocking mode unless the caller itself passed O_NONBLOCK.
    if ((flags & O_NONBLOCK) == 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::size_t ReadAt(int fd, char* into, std::size_t count, std::int64_t offset) {
    std::size_t got = 0;
    while (got < count) {
        // pread leaves the file position untouched, so the offset is advanced by the bytes already
        // read, and a short read resumes where it stopped.
        const off_t at = static_cast<off_t>(offset) + static_cast<off_t>(got);
        const ssize_t r =
            gReadAt ? gReadAt(fd, into + got, count - got, at) : ::pread(fd, into + got, count - got, at);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            RaiseFromErrno(errno, kErrDeviceIO);
        // Zero is end of file, so fewer than count bytes come back: asking for 10 bytes at offset
        // 95 of a 100-byte file returns 5.
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

void WriteAt(int fd, std::string_view bytes, std::int64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const off_t at = static_cast<off_t>(offset) + static_cast<off_t>(done);
        const ssize_t w = gWriteAt ? gWriteAt(fd, bytes.data() + done, bytes.size() - done, at)
                                   : ::pwrite(fd, bytes.data() + done, bytes.size() - done, at);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            RaiseFromErrno(errno, kErrDeviceIO);
        // After a short write, such as 4096 of 10000 bytes, done moves on and the next pwrite
        // writes the rest at offset + done.
        done += static_cast<std::size_t>(w);
    }
}

// Same retry loop as WriteAt, but through write, so each chunk lands at and advances the
// descriptor's current position.
void WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const char* from = bytes.data() + done;
        const std::size_t count = bytes.size() - done;
        const ssize_t w = gWrite ? gWrite(fd, from, count) : ::write(fd, from, count);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            RaiseFromErrno(errno, kErrDeviceIO);
        done += static_cast<std::size_t>(w);
    }
}

// If OpenRegularFile raises, no descriptor exists yet. If fstat then fails, fd_ is closed here,
// because the destructor does not run for an object whose constructor threw.
OpenedFile::OpenedFile(const std::string& path, int flags) : fd_(OpenRegularFile(path, flags)) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int err = errno;
        ::close(fd_);
        RaiseFromErrno(err, kErrDeviceIO);
    }
    size_ = static_cast<std::int64_t>(st.st_size);
}

ClosingDescriptors::~ClosingDescriptors() {
    for (const int fd : fds_)
        if (fd >= 0)
            ::close(fd);
}

// Only the first matching entry is removed, so an fd added twice is still closed once by the
// destructor.
void ClosingDescriptors::Release(int fd) {
    if (const auto it = std::find(fds_.begin(), fds_.end(), fd); it != fds_.end())
        fds_.erase(it);
}

OpenedFile::~OpenedFile() {
    ::close(fd_);
}

std::int64_t ReadableFileLength(const std::string& path) {
    return OpenedFile(path, O_RDONLY).Size();
}

std::string ReadFileBytes(const std::string& path, std::int64_t offset, std::int64_t maxBytes) {
    const OpenedFile file(path, O_RDONLY);
    // A negative maxBytes gives an empty read. The string is sized to maxBytes and then shrunk to
    // what ReadAt returned, so bytes past the end of the file never show up as zeros.
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, maxBytes)), '\0');
    bytes.resize(file.ReadAt(bytes.data(), bytes.size(), offset));
    return bytes;
}

// Each setter replaces the hook for the whole process; passing nullptr puts the system call back.
void SetWriteCallForTests(WriteCall call) {
    gWrite = call;
}

void SetReadAtCallForTests(ReadAtCall call) {
    gReadAt = call;
}

void SetWriteAtCallForTests(WriteAtCall call) {
    gWriteAt = call;
}

} // namespace qb
