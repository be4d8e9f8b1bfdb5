#pragma once
// Tests and the headless runner's stop points only: a stand-in for the write that every output makes
// (platform/RawIO.h), to fail it or to act around it at will. A null puts the system's call back. The
// commit layer's own stand-ins are in commit/CommitTestHooks.h.
#include <cstddef>
#include <sys/types.h>

namespace qb {

// The write that WriteAll makes.
using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t count);
void SetWriteCallForTests(WriteCall call);

// The positioned write that WriteAt makes (pwrite): a field rewritten in place, a mark cleared.
using WriteAtCall = ssize_t (*)(int fd, const void* bytes, std::size_t count, off_t offset);
void SetWriteAtCallForTests(WriteAtCall call);

} // namespace qb
