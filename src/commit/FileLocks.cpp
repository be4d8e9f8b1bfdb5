/*
 * Sends every flock of the program through one call that tests may replace, and takes an exclusive
 * lock by polling. A non-blocking flock is tried, then the thread pauses 20 ms and tries again,
 * until the lock is held, the file system proves to lock nothing, or the deadline passes.
 */
#include "commit/FileLocks.h"

#include "commit/CommitTestHooks.h"
#include "platform/EndSignals.h"
#include "platform/RunTimeError.h"

#include <cerrno>
#include <ctime>
#include <sys/file.h>

namespace qb {

namespace {
FlockCall gFlock = nullptr; // tests' stand-in for flock
} // namespace

int Flock(int fd, int operation) {
    return gFlock ? gFlock(fd, operation) : ::flock(fd, operation);
}

void SetFlockCallForTests(FlockCall call) {
    gFlock = call;
}

bool LocksUnsupported(int err) {
    return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS;
}

void TakeLockOrRaise(int fd, const std::string& name, std::chrono::steady_clock::time_point until,
                     const LockWait& wait) {
    // told limits waitingFor to one call per wait, however many 20 ms rounds follow.
    for (bool told = false;;) {
        if (Flock(fd, LOCK_EX | LOCK_NB) == 0)
            return;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (LocksUnsupported(err))
            return;
        if (err != EWOULDBLOCK)
            RaiseFromErrno(err, kErrPathFileAccess);
        EndIfSignalled();
        if (!told && wait.waitingFor)
            wait.waitingFor(name);
        told = true;
        if (wait.whileWaiting && wait.whileWaiting())
            RaiseError(kErrCancel);
        // The deadline is checked only after a failed try, so an until already past still gives
        // one attempt before raising the already-open error.
        if (std::chrono::steady_clock::now() >= until)
            throw RunTimeError(kErrFileAlreadyOpen,
                               ErrorDescription(kErrFileAlreadyOpen) + ": \"" + name + "\"");
        const struct timespec pause { 0, 20'000'000 };
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace qb
