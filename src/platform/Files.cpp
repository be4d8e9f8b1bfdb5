/*
 * Buffers writes to an owned descriptor: the buffer starts at no more than 64 KB and doubles up to
 * the requested size as output grows, and a piece too big even for the full buffer is flushed past
 * and written straight through. Close reports flush and close errors, while the destructor
 * swallows them. Drop and TakeBuffer let the next output reuse the buffer.
 */
#include "platform/Files.h"

#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qb {

// ---- OutputFile

OutputFile::OutputFile(int fd, const std::string& path, std::size_t bufferBytes, OutputBuffer reuse)
    : path_(path), fd_(fd), bufBytes_(std::min<std::size_t>(bufferBytes ? bufferBytes : 1, 64 << 10)),
      maxBufBytes_(bufferBytes ? bufferBytes : 1) {
    // Example: bufferBytes 1 MB starts at 64 KB, so a reused 256 KB buffer is kept at its own
    // size.
    if (reuse.bytes && reuse.size >= bufBytes_ && reuse.size <= maxBufBytes_) {
        buf_ = std::move(reuse.bytes);
        bufBytes_ = reuse.size;
    } else {
        buf_ = std::make_unique_for_overwrite<char[]>(bufBytes_);
    }
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        try {
            Flush();
        } catch (...) {
        }
        ::close(fd_);
    }
}

void OutputFile::Write(std::string_view bytes, std::string_view more) {
    if (fd_ < 0)
        RaiseError(kErrBadFileName);
    const std::size_t n = bytes.size() + more.size();
    // Counts bytes as accepted, so it includes those still buffered.
    written_ += static_cast<std::int64_t>(n);
    if (used_ + n > bufBytes_ && bufBytes_ < maxBufBytes_) {
        // Example: 64 KB buffer, 60 KB used, 10 KB more gives max(128 KB, 70 KB) = 128 KB, capped
        // at maxBufBytes_.
        const std::size_t grown = std::min(maxBufBytes_, std::max(bufBytes_ * 2, used_ + n));
        auto bigger = std::make_unique_for_overwrite<char[]>(grown);
        std::memcpy(bigger.get(), buf_.get(), used_);
        buf_ = std::move(bigger);
        bufBytes_ = grown;
    }
    if (used_ + n > bufBytes_) {
        Flush();
        // A piece no smaller than the full buffer skips the copy.
        if (n >= bufBytes_) {
            WriteAll(fd_, bytes);
            if (!more.empty())
                WriteAll(fd_, more);
            return;
        }
    }
    if (!bytes.empty())
        std::memcpy(buf_.get() + used_, bytes.data(), bytes.size());
    if (!more.empty())
        std::memcpy(buf_.get() + used_ + bytes.size(), more.data(), more.size());
    used_ += n;
}

void OutputFile::Flush() {
    const std::size_t used = used_;
    // Cleared before writing, so after a failed write a later Flush does not send the same bytes
    // again.
    used_ = 0;
    WriteAll(fd_, std::string_view(buf_.get(), used));
}

void OutputFile::Close() {
    if (fd_ < 0)
        return;
    int fd = fd_;
    try {
        Flush();
    } catch (...) {
        // Marked closed first, so the destructor does not close it a second time.
        fd_ = -1;
        ::close(fd);
        throw;
    }
    fd_ = -1;
    if (::close(fd) != 0)
        RaiseFromErrno(errno, kErrDeviceIO);
}

void OutputFile::Drop() {
    used_ = 0;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

OutputBuffer OutputFile::TakeBuffer() {
    Drop();
    OutputBuffer taken{std::move(buf_), bufBytes_};
    bufBytes_ = 0;
    return taken;
}

void TreatFileSizeLimitAsFullDisk() {
    std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG
}

} // namespace qb
