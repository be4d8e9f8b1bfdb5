#pragma once
// The locks by which runs stay off each other's files: flock, held by a run on its files (commit/
// PendingFile.h), waited for a bounded time.
#include "platform/Routines.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace qb {

// How a run waits for the lock another run holds on a file it would append to.
struct LockWait {
    std::chrono::milliseconds bound{10000};
    // Called about every 20 ms while the run waits (to repaint and yield); true stops the wait, and the run
    // ends with the cancel error.
    std::function<bool()> whileWaiting;
    // Told the file's name once when the run finds it held by another run and begins to wait for it.
    std::function<void(const std::string& file)> waitingFor = nullptr;
};

// True for the answers of a file system that has no locks (or none through this call): a run there goes on
// unlocked, as it would on a system without locks.
bool LocksUnsupported(int err);

// Takes the exclusive lock of fd (the file named name, open for writing: NFS locks nothing else), waiting for
// another run's as wait says, until until at the latest: when the wait ends without it, raises error 55 (the
// file already open) with the file's name. A signal that ends the program ends it here; wait.whileWaiting
// stopping the wait raises the cancel error. On a file system without locks it goes on at once.
void TakeLockOrRaise(int fd, const std::string& name, std::chrono::steady_clock::time_point until,
                     const LockWait& wait);

// flock through the program's one call of it.
int Flock(int fd, int operation);

} // namespace qb
