#pragma once
// How the program holds its one-of-a-kind windows.
#include <QPointer>
#include <QWidget>

namespace qb {

// What every slot is to the list of slots that UnloadEveryWindow goes through.
class WindowSlotBase {
public:
    WindowSlotBase(const WindowSlotBase&) = delete;
    WindowSlotBase& operator=(const WindowSlotBase&) = delete;

protected:
    WindowSlotBase();
    virtual ~WindowSlotBase();

private:
    virtual QWidget* Loaded() const = 0;
    virtual void Forget() = 0;
    friend void UnloadEveryWindow();
};

// One window of a kind, loaded at its first use and held until it is deleted.
template <class W> class WindowSlot final : public WindowSlotBase {
public:
    WindowSlot() = default;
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
    QPointer<W> window_;
};

// Deletes the window of every slot, so that the next use of each loads a fresh one (tests: no test sees a
// window, its fields or its font, that an earlier one left).
void UnloadEveryWindow();

} // namespace qb
