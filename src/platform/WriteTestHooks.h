#pragma once
// Tests and the headless runner's stop points only: stand-ins for the write that every output makes
// (platform/RawIO.h), to fail it or to act around it at will, and for the reads of a file, to count them.
// Each null puts the system's call back. The commit layer's own stand-ins are in commit/CommitTestHooks.h.
#include <cstddef>
#include <sys/types.h>

namespace qb {

// The write that WriteAll makes.
using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t count);
void SetWriteCallForTests(WriteCall call);

// The positioned write that WriteAt makes (pwrite): a field rewritten in place, a mark cleared.
using WriteAtCall = ssize_t (*)(int fd, const void* bytes, std::size_t count, off_t offset);
void SetWriteAtCallForTests(WriteAtCall call);

// pread, as every reader of a file reads it (ReadAt, and the line reader through it).
using ReadAtCall = ssize_t (*)(int fd, void* into, std::size_t count, off_t offset);
void SetReadAtCallForTests(ReadAtCall call);

// mmap, as a file is mapped for reading (ReadOnlyMapping).
using MapCall = void* (*)(void* at, std::size_t bytes, int protection, int flags, int fd, off_t offset);
void SetMapCallForTests(MapCall call);

} // namespace qb
