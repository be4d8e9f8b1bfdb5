#include "platform/EndSignals.h"

#include "platform/MappedFiles.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qb {

namespace detail {
volatile std::sig_atomic_t gEndSignal = 0;
}

namespace {

int gWakePipe[2] = {-1, -1};
void (*gCleanup)() = nullptr;

extern "C" void NoteEndSignal(int sig) {
    const int saved = errno;
    if (detail::gEndSignal == 0)
        detail::gEndSignal = sig;
    if (gWakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(gWakePipe[1], &byte, 1);
    }
    errno = saved;
}

} // namespace

void EndRunsOnSignals() {
    if (gWakePipe[0] < 0 && ::pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        gWakePipe[0] = gWakePipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal the caller ignored (SIGHUP under nohup) stays ignored, as other tools leave it.
        struct sigaction was {};
        if (::sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
            continue;
        ::sigaction(sig, &action, nullptr);
    }
    // A SIGBUS sent from outside (kill -BUS) ends a run as SIGTERM does; the mapped files' guard takes the
    // signal, so that a fault in a mapping still reads as zeros and any other fault still ends the program.
    EndSentBusSignalsWith(NoteEndSignal);
    if (gWakePipe[0] >= 0 && QCoreApplication::instance()) {
        auto* notifier =
            new QSocketNotifier(gWakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] { EndIfSignalled(); });
    }
}

void SetEndOnSignalCleanup(void (*cleanup)()) {
    gCleanup = cleanup;
}

void EndOnSignal() {
    const int sig = detail::gEndSignal;
    if (gCleanup)
        gCleanup();
    // The signal's usual end: its exit status, and a core or not as the signal has it.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

} // namespace qb
