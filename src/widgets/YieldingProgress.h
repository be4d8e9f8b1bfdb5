#pragma once
// The progress sink of the windows: it yields to the event loop, so it lives on the window side.
#include "platform/Progress.h"

#include <QElapsedTimer>

namespace qb {

// The program's one yield to the event loop: the progress sink's, and that of every step that must let the
// windows repaint before it goes on. It takes the user's input too, everywhere the same: a run's interrupt
// is a click, and what must not start during a run is kept out by the windows that the run disables, not by
// the yield. What only needs painting is repainted (QWidget::repaint) without a yield. A signal that asks
// the program to end is acted on here too, once the event loop has run.
void YieldToEventLoop();

// Stores the numbers on every call; repaints and yields to the event loop when the interval has
// passed since the last yield, and once more at the end. The cancel flag is read after each yield.
class YieldingProgress : public Progress {
public:
    explicit YieldingProgress(const std::int32_t* cancelFlag, int intervalMs = DefaultIntervalMs())
        : cancel_(cancelFlag), intervalMs_(intervalMs) {
        clock_.start();
    }
    bool Update(std::int64_t lines, std::int64_t records) final {
        lines_ = lines;
        records_ = records;
        if (intervalMs_ > 0 && clock_.elapsed() < intervalMs_)
            return false;
        return Yield();
    }
    void Finish(std::int64_t lines, std::int64_t records) final {
        lines_ = lines;
        records_ = records;
        Yield();
    }
    std::int64_t lines() const { return lines_; }
    std::int64_t records() const { return records_; }

    // Tests set 0 so that every line yields and "cancel at line N" is exact.
    static int DefaultIntervalMs();
    static void SetDefaultIntervalMs(int ms);

protected:
    // Repaints odometers and bar from lines() and records().
    virtual void Repaint() = 0;

private:
    bool Yield() {
        Repaint();
        YieldToEventLoop();
        clock_.restart();
        return cancel_ && *cancel_ != 0;
    }
    const std::int32_t* cancel_;
    int intervalMs_;
    QElapsedTimer clock_;
    std::int64_t lines_ = 0;
    std::int64_t records_ = 0;
};

} // namespace qb
