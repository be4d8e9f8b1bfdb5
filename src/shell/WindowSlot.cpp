#include "shell/WindowSlot.h"

#include <algorithm>
#include <vector>

namespace qb {

namespace {

std::vector<WindowSlotBase*>& Slots() {
    static std::vector<WindowSlotBase*> every;
    return every;
}

} // namespace

WindowSlotBase::WindowSlotBase() {
    Slots().push_back(this);
}

WindowSlotBase::~WindowSlotBase() {
    std::erase(Slots(), this);
}

void UnloadEveryWindow() {
    // A window may own another slot's window (deleting it deletes that one too): each slot is asked afresh.
    const std::vector<WindowSlotBase*> every = Slots();
    for (WindowSlotBase* slot : every)
        if (QWidget* window = slot->Loaded()) {
            slot->Forget();
            delete window;
        }
}

} // namespace qb
