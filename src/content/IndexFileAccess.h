#pragma once
// What the index's readers and writers in this library share: the entry size, a file descriptor that closes
// itself, and the reading of entries in blocks.
#include "filters/RecordIndex.h"
#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

constexpr std::int64_t kEntryBytes = static_cast<std::int64_t>(NdxRec::kBytes);

// A file descriptor opened for reading or for reading and writing, closed on every path.
class OpenedFile {
public:
    OpenedFile(const std::string& path, int flags) {
        fd_ = OpenRegularFile(path, flags);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            const int err = errno;
            ::close(fd_);
            RaiseFromErrno(err, kErrDeviceIO);
        }
        size_ = static_cast<std::int64_t>(st.st_size);
    }
    ~OpenedFile() { ::close(fd_); }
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

// Calls visit(k, raw entry) for entries 1 to min(limit, whole entries in the file), reading in large blocks.
void ScanEntries(const OpenedFile& file, std::int64_t limit,
                 const std::function<void(std::int64_t, std::string_view)>& visit);

} // namespace qb
