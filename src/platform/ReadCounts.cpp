/*
 * Counts the bytes that pread and mmap deliver for one file. It does this by installing hooks that
 * make the real system call and then add to file-scope totals. The file is identified by the
 * device and inode that CountReadsOf captured, so reads through any path or descriptor of it
 * count.
 */
#include "platform/ReadCounts.h"

#include "platform/WriteTestHooks.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

struct stat gCounted {};
ReadCounts gCounts;

bool IsCounted(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_dev == gCounted.st_dev && st.st_ino == gCounted.st_ino;
}

ssize_t ReadAtCounting(int fd, void* into, std::size_t count, off_t offset) {
    const ssize_t r = ::pread(fd, into, count, offset);
    // Only positive returns add to the total; failures and end of file add nothing.
    if (r > 0 && IsCounted(fd))
        gCounts.read += r;
    return r;
}

void* MapCounting(void* at, std::size_t bytes, int protection, int flags, int fd, off_t offset) {
    void* map = ::mmap(at, bytes, protection, flags, fd, offset);
    // A successful map adds its full requested length, whether or not its pages are ever touched.
    if (map != MAP_FAILED && IsCounted(fd))
        gCounts.mapped += static_cast<long long>(bytes);
    return map;
}

} // namespace

void CountReadsOf(const std::string& path) {
    if (::stat(path.c_str(), &gCounted) != 0)
        gCounted = {};
    // Totals are reset before the hooks go in, so nothing counted for an earlier file carries
    // over.
    gCounts = ReadCounts{};
    gCounts.size = static_cast<long long>(gCounted.st_size);
    SetReadAtCallForTests(ReadAtCounting);
    SetMapCallForTests(MapCounting);
}

ReadCounts CountedReads() {
    return gCounts;
}

void StopCountingReads() {
    SetReadAtCallForTests(nullptr);
    SetMapCallForTests(nullptr);
}

} // namespace qb
