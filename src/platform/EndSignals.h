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

// What must be undone before the program ends on a signal (the commit layer discards its pending outputs);
// one step, set by the layer that owns what it undoes, so that this layer calls nothing above it.
void SetEndOnSignalCleanup(void (*cleanup)());

// The signal that asks the program to end, or 0.
inline int EndSignalPending() {
    return detail::gEndSignal;
}

// The cleanup step run (every pending output of the program discarded), then the program ended by the signal
// received (its usual exit status). Called where a run yields, never inside the handler.
[[noreturn]] void EndOnSignal();

inline void EndIfSignalled() {
    if (detail::gEndSignal != 0)
        EndOnSignal();
}

} // namespace qb
