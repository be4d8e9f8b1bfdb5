/*
 * Runs each tool's run through one frame. ShowWindow places and shows the progress window, sets it
 * Running and clears giCancel. The panel steps fill the main window's panels and record the line
 * count. Sink builds a ThrottledSink that passes every kEvery-th engine update to Repainting, a
 * YieldingProgress over giCancel that repaints the window, runs alsoAtYield and the test hook. A
 * run that goes through ends with ShowFinished, which commits its outputs; a failed one ends with
 * Abandon, which discards them, resets and hides the window.
 */
#include "run/RunFrame.h"

#include "platform/Routines.h"
#include "run/MainFace.h"
#include "run/Placement.h"
#include "run/RunState.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QString>
#include <algorithm>

namespace qb {

namespace {

// A function-local static, built on first use; Repaint skips it while it is empty.
std::function<void(std::int64_t)>& YieldHook() {
    static std::function<void(std::int64_t)> hook;
    return hook;
}

} // namespace

// Reading the clock costs more than the work on a line, so the clock is looked at once every few hundred
// lines (a few microseconds of work); when the interval is 0 (tests) every line goes through, so that a
// cancel takes effect at an exact line.
class RunFrame::ThrottledSink final : public Progress {
public:
    explicit ThrottledSink(RunFrame& frame) : frame_(frame), repaint_(frame) {}
    void SetWaiting(bool waiting) {
        every_ = waiting ? 1 : kEvery;
        // Taking the smaller value makes a switch to waiting act at the next update, not after up
        // to 255 more: a countdown of 200 becomes 1.
        countdown_ = std::min(countdown_, every_);
    }
    bool Update(std::int64_t lines, std::int64_t records) override {
        // With every_ 256, 255 updates return false and the 256th reaches the repaint; countdown_
        // starts at 1 so the very first update goes through.
        if (--countdown_ > 0)
            return false;
        countdown_ = every_;
        // Whether the cancel flag stops the engine depends on the frame's interruptible option,
        // which SetInterruptible can change mid-run.
        return repaint_.Update(lines, records) && frame_.options_.interruptible;
    }
    void Finish(std::int64_t lines, std::int64_t records) override {
        // Only a run that asked for EndAtFinish and is still Running moves to Ending.
        if (frame_.endAtFinish_ && frame_.window_.phase() == ProgressWindow::Phase::Running)
            frame_.window_.setPhase(ProgressWindow::Phase::Ending);
        repaint_.Finish(lines, records);
    }

private:
    class Repainting final : public YieldingProgress {
    public:
        // The cancel flag is always read; whether it stops this phase of the run is the frame's question.
        explicit Repainting(RunFrame& frame) : YieldingProgress(&Rs().giCancel), frame_(frame) {}

    protected:
        void Repaint() override {
            frame_.window_.ShowProgress(lines(), records(), frame_.lineCount_);
            if (frame_.alsoAtYield_)
                frame_.alsoAtYield_();
            if (YieldHook())
                YieldHook()(lines());
        }

    private:
        RunFrame& frame_;
    };

    // Declared before every_, whose initialiser reads it; moved below every_, every_ would take an
    // unset value.
    const int kEvery = YieldingProgress::DefaultIntervalMs() > 0 ? 256 : 1;
    RunFrame& frame_;
    Repainting repaint_;
    int every_ = kEvery;
    int countdown_ = 1;
};

RunFrame::RunFrame(ProgressWindow& window, Options options) : window_(window), options_(options) {}

RunFrame::~RunFrame() = default;

void RunFrame::ShowWindow() {
    switch (options_.placement) {
    case Options::Placement::OverPane:
        PositionForm(&window_);
        break;
    case Options::Placement::Centred:
        CenterForm(&window_);
        break;
    case Options::Placement::AsShown:
        break;
    case Options::Placement::OverWindow:
        PlaceOver(&window_, options_.over);
        break;
    }
    window_.setPhase(ProgressWindow::Phase::Running);
    Rs().giCancel = 0; // only a Cancel pressed during this run may stop it
    window_.show();
    if (options_.placement == Options::Placement::OverWindow)
        window_.raise();
    if (options_.disableMain)
        EnableMainWindow(false);
    // Painted at once, before the run takes the thread.
    window_.repaint();
}

void RunFrame::StartPanels(const std::string& input, bool countLines) {
    ClearStatusPanels();
    SetMainPanel(MainFace::Panel::FileSize, QString::number(FileSize(input)));
    SetMainPanel(MainFace::Panel::StartTime, TimeOfDayText());
    if (countLines)
        SetLineCount(LineCount(input), true);
}

void RunFrame::StartPanelsWithLines(const std::string& input, std::int64_t lines) {
    StartPanels(input, false);
    // The count is given by the run's own reader, so StartPanels is called without counting the
    // lines.
    SetLineCount(LineCountOf(lines), true);
}

void RunFrame::CountLines(const std::string& input) {
    SetLineCount(LineCount(input), false);
}

void RunFrame::SetLineCount(std::int32_t lines, bool panel) {
    Rs().glLineCount = lines;
    // lineCount_ is the denominator passed to ShowProgress at each repaint; 0 means unknown.
    lineCount_ = lines;
    if (panel)
        SetMainPanel(MainFace::Panel::FileLines, QString::number(lines));
}

Progress& RunFrame::Sink() {
    // The sink is built on first use, and SetWaiting goes through here too, so it always acts on
    // one.
    if (!sink_)
        sink_ = std::make_unique<ThrottledSink>(*this);
    return *sink_;
}

void RunFrame::SetWaiting(bool waiting) {
    Sink();
    sink_->SetWaiting(waiting);
}

bool RunFrame::Interrupted() const {
    // A run that is not interruptible reports no interrupt even when giCancel is 1.
    return options_.interruptible && Rs().giCancel == 1;
}

void RunFrame::FinishPanels() {
    SetMainPanel(MainFace::Panel::FinishTime, TimeOfDayText());
    ShowElapsedTime();
}

void RunFrame::ShowFinished() {
    // Committed before the phase changes: if the commit raises, the window never shows Finished
    // and the error path abandons the run.
    CommitOutputs();
    window_.setPhase(ProgressWindow::Phase::Finished);
}

void RunFrame::HideWindow() {
    window_.setPhase(ProgressWindow::Phase::Idle);
    window_.hide();
    // Gives back the main window only when ShowWindow disabled it.
    if (options_.disableMain)
        EnableMainWindow(true);
}

int RunFrame::Abandon(bool keepCancelFlag) {
    if (!keepCancelFlag)
        Rs().giCancel = 0;
    // The outputs are discarded before the window is reset and hidden; the errno of a failed
    // removal is returned.
    const int failed = outputs_.Discard();
    window_.ResetForRun();
    HideWindow();
    return failed;
}

void RunFrame::ShowRefusal(const Refusal& refusal) {
    Prompt().Message(refusal.text, refusal.title,
                     refusal.critical ? MsgIcon::Critical : MsgIcon::Exclamation);
}

void SetRunYieldHook(std::function<void(std::int64_t lines)> hook) {
    // Passing an empty function removes the hook.
    YieldHook() = std::move(hook);
}

} // namespace qb
