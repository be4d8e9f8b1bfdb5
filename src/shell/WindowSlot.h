#pragma once
// How the program holds its one-of-a-kind windows.
#include <QPointer>

namespace qb {

// One window of a kind, loaded at its first use and held until it is deleted.
template <class W> class WindowSlot {
public:
    W& Get() {
        if (!window_)
            window_ = new W;
        return *window_;
    }
    W* IfLoaded() const { return window_.data(); }
    // The next Get loads a fresh window (the old one deletes itself).
    void Forget() { window_ = nullptr; }

private:
    QPointer<W> window_;
};

} // namespace qb
