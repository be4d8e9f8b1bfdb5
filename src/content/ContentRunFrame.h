#pragma once
// The run frame of query by form, ranking and sorting: the throttled progress sink that repaints a tool
// window's odometers, the main window's processing-time panels at the start and end of a run, the trapping of
// run-time errors and out-of-memory around a run, and the tool window's close box and Esc.
#include "platform/YieldingProgress.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <new>
#include <string>

namespace qb {

// Repaints through a callback on the yielding clock; with cancellable, the shared cancel flag stops the run.
class ToolProgress final : public YieldingProgress {
public:
    using Repainter = std::function<void(std::int64_t lines, std::int64_t records)>;
    ToolProgress(Repainter repaint, bool cancellable);

protected:
    void Repaint() override { repaint_(lines(), records()); }

private:
    Repainter repaint_;
};

// A share of a total as a whole percent, 0 to 100 (0 when there is no total).
int ProgressPercent(std::int64_t done, std::int64_t total);

// The start of a run on the main window: processing-time panels cleared, then the input's size, its line
// count (also glLineCount; a file that cannot be counted raises 70) and the start time. Returns the line
// count.
std::int32_t BeginRunPanels(const std::string& input);
// The end of a run: finish time and elapsed time.
void EndRunPanels();

// Runs body; a run-time error (out-of-memory as error 7) is recorded in the run state, cleanup runs (its own
// errors dropped: the first error is the one to report) and the error is raised again.
template <typename Body, typename Cleanup> void TrapRunErrors(Body body, Cleanup cleanup);

// A content tool's window: its close box and Esc press the button that ends what the window is doing, so the
// main window is never left disabled.
class ToolWindow : public QDialog {
    Q_OBJECT
public:
    ToolWindow();

protected:
    // Clicks the live one of Cancel, the interrupt button and Okay; does nothing when none is live (a run
    // that cannot be interrupted).
    virtual void CloseAsButton() = 0;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

} // namespace qb

#include "platform/RunTimeError.h"
#include "shell/RunState.h"

namespace qb {

template <typename Body, typename Cleanup> void TrapRunErrors(Body body, Cleanup cleanup) {
    try {
        try {
            body();
        } catch (const std::bad_alloc&) {
            throw RunTimeError(kErrOutOfMemory);
        }
    } catch (const RunTimeError& e) {
        Rs().RecordError(e.number(), e.description());
        try {
            cleanup();
        } catch (const RunTimeError&) {
        } catch (const std::bad_alloc&) {
        }
        throw;
    }
}

} // namespace qb
