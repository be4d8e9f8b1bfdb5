#pragma once
// A run ended from outside (a logout, `kill`, a closed terminal) leaves no temporary file: SIGTERM, SIGINT
// and SIGHUP, and a SIGBUS sent by another program (not a fault), only note the signal; the pending outputs
// are discarded in ordinary code, at the run's next yield or from the event loop, and the program then ends
// as the signal would have ended it.
#include <csignal>

namespace qb {

namespace detail {
extern volatile std::sig_atomic_t gEndSignal; // the signal received, or 0
}

// Installs the handlers, except for a signal ignored at start, which stays ignored. With an application
// object, the event loop also learns of a signal while idle or inside a dialog. Called once at start.
void EndRunsOnSignals();

// The signal that asks the program to end, or 0.
inline int EndSignalPending() {
    return detail::gEndSignal;
}

// Every pending output of the program discarded, then the program ended by the signal received (its usual
// exit status). Called where a run yields, never inside the handler.
[[noreturn]] void EndOnSignal();

inline void EndIfSignalled() {
    if (detail::gEndSignal != 0)
        EndOnSignal();
}

} // namespace qb
