#pragma once
// Whole reads and writes on a file descriptor: retried after signals and short counts, failures raised
// as run-time errors (61 disk full, 70, 57, ...).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qb {

// Opens path with the open flags given (O_CLOEXEC added) and returns the descriptor. Only a regular file is
// opened: a folder, a FIFO or a device is refused with 75 without waiting for it (a FIFO's open would block
// until someone opened its other end). Other failures raise as RaiseFromErrno does.
int OpenRegularFile(const std::string& path, int flags);

// Reads up to count bytes at offset; fewer only at the end of the file.
std::size_t ReadAt(int fd, char* into, std::size_t count, std::int64_t offset);
// Writes every byte at offset.
void WriteAt(int fd, std::string_view bytes, std::int64_t offset);
// Writes every byte at the file's current position.
void WriteAll(int fd, std::string_view bytes);

// A file descriptor opened for reading or for reading and writing, closed on every path.
class OpenedFile {
public:
    OpenedFile(const std::string& path, int flags);
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    std::int64_t Size() const { return size_; }
    int Descriptor() const { return fd_; }

    // Reads up to count bytes at offset; fewer at the end of the file.
    std::size_t ReadAt(char* into, std::size_t count, std::int64_t offset) const {
        return qb::ReadAt(fd_, into, count, offset);
    }
    void WriteAt(std::string_view bytes, std::int64_t offset) const { qb::WriteAt(fd_, bytes, offset); }

private:
    int fd_ = -1;
    std::int64_t size_ = 0;
};

// Descriptors closed when the guard goes out of scope, but for those handed on (Release); a negative one
// (an open that failed) is passed over.
class ClosingDescriptors {
public:
    ClosingDescriptors() = default;
    explicit ClosingDescriptors(int fd) { Add(fd); }
    ~ClosingDescriptors();
    ClosingDescriptors(const ClosingDescriptors&) = delete;
    ClosingDescriptors& operator=(const ClosingDescriptors&) = delete;

    void Add(int fd) { fds_.push_back(fd); }
    // fd is no longer the guard's to close.
    void Release(int fd);

private:
    std::vector<int> fds_;
};

// The length of a file opened for reading; raises 53 (not found), 70 or 75 when it cannot be opened.
std::int64_t ReadableFileLength(const std::string& path);
// Up to maxBytes bytes of a file from offset (fewer at the end of the file).
std::string ReadFileBytes(const std::string& path, std::int64_t offset, std::int64_t maxBytes);

} // namespace qb
