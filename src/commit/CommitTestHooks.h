#pragma once
// Tests and the headless runner's stop points only: stand-ins for the system calls of the commit
// (commit/PendingFile.h, commit/TemporaryFiles.h, commit/EarlierCopy.h, commit/FileLocks.h), to fail them or
// to act between them at will. Each null puts the system's call back.
#include <cstddef>
#include <sys/types.h>

namespace qb {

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

// flock, as every lock of the program takes it (FileLocks.h), to answer as a network or lockless
// file system does.
using FlockCall = int (*)(int fd, int operation);
void SetFlockCallForTests(FlockCall call);

// The link that saves an earlier file under a second name while the commit replaces it.
using LinkCall = int (*)(const char* from, const char* to);
void SetLinkCallForTests(LinkCall call);

} // namespace qb
