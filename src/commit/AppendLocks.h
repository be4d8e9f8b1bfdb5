#pragma once
// The locks of the files a run appends to, taken before any of them is copied or changed: by the pending
// outputs (commit/PendingFile.h) and, the same way, by the recovery that finishes a commit which appended to
// them (commit/CommitJournal.h). Names of one file (links, device and inode) are one file, and the locks are
// taken in one order (by device and inode; a missing file by its folder's lock file, so that no other run
// creates it meanwhile), so that runs waiting for each other's files cannot wait for ever. Each file is
// locked through a descriptor open for writing (a network file system locks nothing else); on a file
// system without locks the run goes on unlocked.
#include "commit/FileLocks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qb {

// A file locked with the files a run appends to, through its caller's descriptor open for writing.
struct LockAlong {
    int fd = -1;
    std::string name; // for the error that names it
};

// A file as LockFilesForAppend found and locked it.
struct AppendLock {
    std::string target; // the path with its links followed
    dev_t dev = 0;      // the file's device and inode; a missing file's: its folder's lock file's
    ino_t ino = 0;
    std::string name;               // a missing file: its name in its folder; "" for a file that is there
    std::int64_t earlierLength = 0; // its length, read under the lock
    // Where a new file under its name would not preserve it (a second name, another user's file,
    // extended attributes, an ACL among them): appended to itself at the commit.
    bool inPlace = false;
    // The descriptor that holds its lock, the caller's to let go (ReleaseAppendLock): the file, or for a
    // missing file its folder's lock file (lockPath); -1 where the lock is held already, by the caller or by
    // an earlier file of the call (one folder's lock file serves each missing file in it).
    int fd = -1;
    std::string lockPath;
};

// A file the caller holds locked already, from an earlier call: not locked again.
struct HeldAppendLock {
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name; // as AppendLock::name
};

struct AppendLocksTaken {
    std::vector<AppendLock> files;   // one for each path
    std::vector<std::size_t> firsts; // for each path, the index of the first path that names the same file
};

// Opens and locks the files paths name, and those a link among them names. A lock another run holds is
// waited for as wait says; one still held at its end raises 55 naming the file, with nothing locked. along,
// when given, is a file the caller holds open for writing that is locked with them in the same order, and
// stays locked by the caller's descriptor when the call returns (a call that raises lets it go). Where a run
// that held a lock has put a new file in a name's place meanwhile, or created it, the locks are taken again
// on what the names now hold.
AppendLocksTaken LockFilesForAppend(const std::vector<std::string>& paths, const LockWait& wait,
                                    const LockAlong& along, const std::vector<HeldAppendLock>& held);

// Lets the lock of an AppendLock go: its folder's lock file (lockPath, when given) is removed while it is
// still the file fd holds, then fd is closed.
void ReleaseAppendLock(int fd, const std::string& lockPath);

} // namespace qb
