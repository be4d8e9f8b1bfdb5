#include "run/WindowSlot.h"

#include <algorithm>
#include <vector>

namespace qb {

namespace {

std::vector<WindowSlotBase*>& Slots() {
    static std::vector<WindowSlotBase*> every;
    return every;
}

} // namespace

WindowSlotBase::WindowSlotBase(Loading loading) : loading_(loading) {
    Slots().push_back(this);
}

WindowSlotBase::~WindowSlotBase() {
    std::erase(Slots(), this);
}

std::vector<QPointer<QWidget>> LoadedWindows() {
    std::vector<QPointer<QWidget>> windows;
    for (const WindowSlotBase* slot : Slots())
        if (QWidget* window = slot->Loaded())
            windows.emplace_back(window);
    return windows;
}

void LoadWindowsWithMainWindow() {
    // A copy: loading a window may make a slot of its own.
    const std::vector<WindowSlotBase*> every = Slots();
    for (WindowSlotBase* slot : every)
        if (slot->loading_ == Loading::WithMainWindow)
            slot->Load();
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
