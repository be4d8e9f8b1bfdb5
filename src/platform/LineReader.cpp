#include "platform/LineReader.h"

#include "platform/RunTimeError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qb {

namespace {
std::size_t gDefaultBufferBytes = std::size_t{4} << 20;
}

std::size_t LineReader::DefaultBufferBytes() {
    return gDefaultBufferBytes;
}
void LineReader::SetDefaultBufferBytes(std::size_t bytes) {
    gDefaultBufferBytes = bytes < 2 ? 2 : bytes;
}

LineReader::LineReader(const std::string& path, std::size_t bufferBytes)
    : buf_(bufferBytes < 2 ? 2 : bufferBytes) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        RaiseFromErrno(errno, kErrPathFileAccess);
}

LineReader::~LineReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool LineReader::Fill() {
    if (eof_)
        return false;
    bufferOffset_ += static_cast<std::int64_t>(len_);
    pos_ = 0;
    len_ = 0;
    for (;;) {
        ssize_t n = ::read(fd_, buf_.data(), buf_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseFromErrno(errno, kErrDeviceIO);
        len_ = static_cast<std::size_t>(n);
        if (n == 0)
            eof_ = true;
        return n > 0;
    }
}

bool LineReader::AtEnd() {
    return pos_ == len_ && !Fill();
}

void LineReader::Seek(std::int64_t offset) {
    if (::lseek(fd_, offset, SEEK_SET) < 0)
        RaiseFromErrno(errno, kErrBadRecordNumber);
    bufferOffset_ = offset;
    pos_ = len_ = 0;
    eof_ = false;
}

bool LineReader::Next(std::string& line) {
    line.clear();
    lineStart_ = Position();
    bool any = false;
    for (;;) {
        if (pos_ == len_ && !Fill()) {
            if (any)
                ++linesRead_;
            return any;
        }
        const char* b = buf_.data() + pos_;
        const std::size_t n = len_ - pos_;
        const char* lf = static_cast<const char*>(std::memchr(b, '\n', n));
        const std::size_t limit = lf ? static_cast<std::size_t>(lf - b) : n;
        const char* cr = static_cast<const char*>(std::memchr(b, '\r', limit));
        const char* end = cr ? cr : lf;
        if (!end) {
            line.append(b, n);
            pos_ = len_;
            any = true;
            continue;
        }
        line.append(b, static_cast<std::size_t>(end - b));
        pos_ += static_cast<std::size_t>(end - b) + 1;
        if (*end == '\r' && (pos_ < len_ || Fill()) && buf_[pos_] == '\n')
            ++pos_;
        ++linesRead_;
        return true;
    }
}

} // namespace qb
