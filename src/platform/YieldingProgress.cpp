#include "platform/YieldingProgress.h"

namespace qb {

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
