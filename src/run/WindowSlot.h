#pragma once
// How the program holds its one-of-a-kind windows: every slot is in one list, through which the windows are
// unloaded at once, loaded with the main window, or reset on its activation.
#include <QPointer>
#include <QWidget>
#include <vector>

namespace qb {

// When a slot loads its window: at its first use, or hidden, with the main window (at its activation).
enum class Loading { AtFirstUse, WithMainWindow };

// What every slot is to the list of slots.
class WindowSlotBase {
public:
    WindowSlotBase(const WindowSlotBase&) = delete;
    WindowSlotBase& operator=(const WindowSlotBase&) = delete;

protected:
    explicit WindowSlotBase(Loading loading);
    virtual ~WindowSlotBase();

private:
    virtual QWidget* Loaded() const = 0;
    virtual void Load() = 0;
    virtual void Forget() = 0;
    Loading loading_;
    friend void UnloadEveryWindow();
    friend void LoadWindowsWithMainWindow();
    friend std::vector<QPointer<QWidget>> LoadedWindows();
};

// One window of a kind, loaded at its first use (or with the main window) and held until it is deleted.
template <class W> class WindowSlot final : public WindowSlotBase {
public:
    explicit WindowSlot(Loading loading = Loading::AtFirstUse) : WindowSlotBase(loading) {}
    W& Get() {
        if (!window_)
            window_ = new W;
        return *window_;
    }
    W* IfLoaded() const { return window_.data(); }
    // The next Get loads a fresh window (the old one deletes itself).
    void Forget() override { window_ = nullptr; }

private:
    QWidget* Loaded() const override { return window_.data(); }
    void Load() override { Get(); }
    QPointer<W> window_;
};

// The window of every slot that has one loaded, in the order of the slots.
std::vector<QPointer<QWidget>> LoadedWindows();

// Loads, hidden, the window of every slot that loads with the main window and has none yet.
void LoadWindowsWithMainWindow();

// Deletes the window of every slot, so that the next use of each loads a fresh one (tests: no test sees a
// window, its fields or its font, that an earlier one left).
void UnloadEveryWindow();

} // namespace qb
