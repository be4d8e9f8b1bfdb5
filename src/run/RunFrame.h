#pragma once
// The run frame every tool kind goes through: it owns the progress window's run state, the
// processing-time panels, the throttled progress sink, the cancel flag, the catching of run-time errors
// and of out-of-memory, and the run's pending outputs: they take their names when the run succeeds and
// are thrown away otherwise, so no earlier file of those names is lost. A tool kind's entry procedure
// (filters, line tools, the index builder, the content tools, the sifter's writers, the cover writers)
// supplies its window, its choices and its engine call; the frame does the rest the same way for all of them.
#include "commit/PendingFile.h"
#include "platform/Progress.h"
#include "platform/RunTimeError.h"
#include "run/Dispatcher.h"
#include "run/ProgressWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace qb {

class RunFrame {
public:
    struct Options {
        // AsShown: an entry form whose run starts from its own button is already shown where the user has
        // it, so the window step leaves its place alone. OverWindow: over the window the user works in
        // (over), in front of it.
        enum class Placement { OverPane, Centred, AsShown, OverWindow };
        Placement placement = Placement::OverPane;
        QWidget* over = nullptr;
        // The main window is disabled for the run (the sifter's writers leave the hidden one alone).
        bool disableMain = true;
        // The sink stops the engine when giCancel is set (a writer without an interrupt runs to its end).
        bool interruptible = true;
    };

    explicit RunFrame(ProgressWindow& window) : RunFrame(window, Options{}) {}
    RunFrame(ProgressWindow& window, Options options);
    ~RunFrame();
    RunFrame(const RunFrame&) = delete;
    RunFrame& operator=(const RunFrame&) = delete;

    ProgressWindow& Window() { return window_; }

    // The window step: placed, shown, the main window disabled, repainted; giCancel 0, the window Running.
    void ShowWindow();
    // The processing-time panels of a run over input: emptied, then the file size and the start time, and
    // with countLines the line count (also glLineCount, and the denominator of the bar).
    void StartPanels(const std::string& input, bool countLines);
    // The same with the line count given: the one the run's own reader of input counted (LineCounter, over
    // a mapping of the file), so that the panels read none of it themselves.
    void StartPanelsWithLines(const std::string& input, std::int64_t lines);
    // The input's line count (glLineCount, and the denominator of the bar) for a run that fills no
    // processing-time panels.
    void CountLines(const std::string& input);
    // The progress sink of the run. The engine reports every line; the sink repaints the window and runs
    // alsoAtYield when about 30 ms have passed, yields to the event loop, and then reads giCancel.
    Progress& Sink();
    void AlsoAtYield(std::function<void()> repaint) { alsoAtYield_ = std::move(repaint); }
    // The run's outputs: a tool asks here for each file it writes (PendingOutputs::Create, or Append for a
    // keep file). They take their names only when the run succeeds (CommitOutputs, ShowFinished); cancel,
    // error, refusal and zero records throw them away (Abandon).
    PendingOutputs& Outputs() { return outputs_; }
    // The run went through: its outputs take their names. A failure raises, for the run's error path.
    void CommitOutputs() { outputs_.Commit(); }

    // The run ends at its sink's Finish, once its input is read: from there the window is Ending and its
    // close box, no longer an interrupt, waits for the result (ResultShown) to act as its Okay.
    void EndAtFinish() { endAtFinish_ = true; }
    // The tool has shown the result of a run that went through (after ShowFinished).
    void ResultShown() { window_.CloseIfClosedWhileEnding(); }

    // The user pressed the interrupt (also during the run's last repaint, before the result was shown).
    bool Interrupted() const;
    // A run in phases, only some of which may be stopped: from here on the sink and Interrupted() read
    // giCancel only when interruptible.
    void SetInterruptible(bool interruptible) { options_.interruptible = interruptible; }
    // While the run waits (for a file another program holds) its steps come tens of milliseconds apart:
    // the sink then looks at the clock at every step, so that the window is painted and its keys read
    // as often as during the run, not only every few hundred steps.
    void SetWaiting(bool waiting);
    // The finish time and the elapsed time of a run that went through.
    void FinishPanels();
    // The run went through: its outputs take their names (CommitOutputs), and the window shows its result
    // and waits for its Okay.
    void ShowFinished();
    // The window hidden and idle, the main window given back.
    void HideWindow();
    // Abandons the run: giCancel 0 (unless keepCancelFlag), this run's outputs thrown away (an earlier file
    // of their names stays as it was), the window back in its entry state and hidden, the main window given
    // back. Returns the errno of a removal that failed, or 0.
    int Abandon(bool keepCancelFlag = false);

    // Runs body. A run-time error or out-of-memory is recorded in the run state, cleanup runs (which
    // abandons the run), and the error is raised again (out-of-memory as error 7); a failure inside the
    // cleanup does not hide the error that ended the run. It needs no run: a tool's steps before its run
    // (choosing its input, showing its entry form) are guarded the same way. An error that finds, part way
    // through a run, what the checks before it refuse (an index that does not fit its record file) ends
    // the run as that check does: after cleanup the check's message box, then the cancel error (32755), so
    // the command ends without the error-recovery window.
    template <typename Body, typename Cleanup> static void Guard(Body&& body, Cleanup&& cleanup);

private:
    class ThrottledSink;
    static void ShowRefusal(const Refusal& refusal);

    // glLineCount, the denominator of the bar and, with panel, the main window's panel of lines.
    void SetLineCount(std::int32_t lines, bool panel);

    ProgressWindow& window_;
    Options options_;
    PendingOutputs outputs_;
    std::int64_t lineCount_ = 0;
    bool endAtFinish_ = false;
    std::function<void()> alsoAtYield_;
    std::unique_ptr<ThrottledSink> sink_;
};

// Tests: runs at every yield of a run with the lines read so far, after the window is repainted and
// before the cancel flag is read.
void SetRunYieldHook(std::function<void(std::int64_t lines)> hook);

template <typename Body, typename Cleanup> void RunFrame::Guard(Body&& body, Cleanup&& cleanup) {
    std::optional<RunTimeError> failure;
    try {
        body();
        return;
    } catch (const RunTimeError& e) {
        failure = e;
    } catch (const std::bad_alloc&) {
        failure = RunTimeError(kErrOutOfMemory);
    }
    const Refusal* refusal = failure->refusal();
    if (!refusal)
        RecordError(*failure);
    try {
        cleanup();
    } catch (const RunTimeError&) {
        // The error that ended the run is the one to report.
    } catch (const std::bad_alloc&) {
    }
    if (refusal) {
        ShowRefusal(*refusal);
        RaiseError(kErrCancel);
    }
    throw *failure;
}

} // namespace qb
