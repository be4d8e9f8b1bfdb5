/*
 * Gives the Qt event loop a turn during long work, and keeps one process-wide default yield
 * interval, 30 ms until it is set.
 */
#include "platform/YieldingProgress.h"

#include <QCoreApplication>

namespace qb {

void YieldToEventLoop() {
    QCoreApplication::processEvents();
}

namespace {
int gIntervalMs = 30;
}

int YieldingProgress::DefaultIntervalMs() {
    return gIntervalMs;
}
void YieldingProgress::SetDefaultIntervalMs(int ms) {
    gIntervalMs = ms;
}

} // namespace qb
