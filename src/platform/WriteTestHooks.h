#pragma once
// Tests and the headless runner's stop points only: stand-ins for the system calls of the write path
// (platform/RawIO.h, platform/PendingFile.h), to fail them or to act between them at will, and for the reads
// of a file, to count them. Each null puts the system's call back.
#include <cstddef>
#include <sys/types.h>

namespace qb {

// The write that WriteAll makes.
using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t count);
void SetWriteCallForTests(WriteCall call);

// The rename that gives an output its final name.
using RenameCall = int (*)(const char* from, const char* to);
void SetRenameCallForTests(RenameCall call);

// copy_file_range, for the copy of an appended file's earlier content.
using CopyRangeCall = ssize_t (*)(int from, off_t* fromAt, int to, off_t* toAt, std::size_t bytes, unsigned);
void SetCopyRangeCallForTests(CopyRangeCall call);

// The open that creates a temporary file: of an anonymous file in a folder (flags hold O_TMPFILE) or of a
// new name (flags hold O_CREAT | O_EXCL).
using OpenCall = int (*)(const char* path, int flags, mode_t mode);
void SetTemporaryOpenCallForTests(OpenCall call);

// The flock that locks a new temporary file, called between its creation and its lock.
using LockCall = int (*)(int fd, int operation);
void SetTemporaryLockCallForTests(LockCall call);

// The fchown that gives a new keep file the group of the file it replaces.
using ChownCall = int (*)(int fd, uid_t owner, gid_t group);
void SetChownCallForTests(ChownCall call);

// flock, as every lock of the program takes it (platform/FileLocks.h), to answer as a network or lockless
// file system does.
using FlockCall = int (*)(int fd, int operation);
void SetFlockCallForTests(FlockCall call);

// The link that keeps an earlier file under a second name while the commit replaces it.
using LinkCall = int (*)(const char* from, const char* to);
void SetLinkCallForTests(LinkCall call);

// pread, as every reader of a file reads it (ReadAt, and the line reader through it).
using ReadAtCall = ssize_t (*)(int fd, void* into, std::size_t count, off_t offset);
void SetReadAtCallForTests(ReadAtCall call);

// mmap, as a file is mapped for reading (ReadOnlyMapping).
using MapCall = void* (*)(void* at, std::size_t bytes, int protection, int flags, int fd, off_t offset);
void SetMapCallForTests(MapCall call);

} // namespace qb
