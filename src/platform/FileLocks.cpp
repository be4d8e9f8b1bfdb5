/*
 * Takes an exclusive flock on the descriptor, trying every 20 ms until it holds it or the deadline
 * passes. While waiting it ends the program on a pending end signal, tells waitingFor once, and
 * raises kErrCancel when whileWaiting asks; EINTR retries at once.
 */
#include "platform/FileLocks.h"

#include "platform/EndSignals.h"
#include "platform/RunTimeError.h"

#include <cerrno>
#include <ctime>
#include <sys/file.h>

namespace qb {

bool WaitForLock(int fd, const std::string& name, std::chrono::steady_clock::time_point until,
                 const LockWait& wait) {
    for (bool told = false;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK)
            RaiseFromErrno(err, kErrPathFileAccess);
        EndIfSignalled();
        if (!told && wait.waitingFor)
            wait.waitingFor(name);
        told = true;
        if (wait.whileWaiting && wait.whileWaiting())
            RaiseError(kErrCancel);
        if (std::chrono::steady_clock::now() >= until)
            return false;
        const struct timespec pause { 0, 20'000'000 };
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace qb
