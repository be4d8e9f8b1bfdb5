#pragma once
// How an engine reports its progress and learns that the user wants it to stop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdint>

namespace qb {

class Progress {
public:
    virtual ~Progress() = default;
    // Called after every line with the totals so far; true means stop now (the user cancelled).
    virtual bool Update(std::int64_t lines, std::int64_t records) = 0;
    // Called once at the end of a run that was not stopped.
    virtual void Finish(std::int64_t lines, std::int64_t records) { Update(lines, records); }
};

// For engines run without a window (benchmarks, tests).
class NoProgress : public Progress {
public:
    bool Update(std::int64_t, std::int64_t) override { return false; }
};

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
        QCoreApplication::processEvents();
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
