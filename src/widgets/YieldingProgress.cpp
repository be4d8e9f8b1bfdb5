#include "widgets/YieldingProgress.h"

#include <QCoreApplication>

namespace qb {

void YieldToEventLoop() {
    QCoreApplication::processEvents();
    EndIfSignalled(); // a signal the event loop has not yet seen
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
