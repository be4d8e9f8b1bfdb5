#pragma once
// What every tool's progress window shares: whether a run is under way, what its close box and Esc do,
// its interrupt, and what the main window's activation resets.
#include "run/WindowSlot.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QEventLoop;
class QPushButton;

namespace qb {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    // Idle: reset or hidden. Running: a run owns the window. Ending: the run has read its input and puts its
    // outputs in place; the close box no longer interrupts it but stands for the Okay of its result.
    // Finished: the result is shown, Okay waits.
    enum class Phase { Idle, Running, Ending, Finished };
    struct Behaviour {
        // The close box and Esc interrupt a run (a writer without an interrupt ignores them).
        bool interruptible = true;
        // The close box stands for Okay also when no run is shown.
        bool okayWhenIdle = false;
    };

    ProgressWindow(Qt::WindowFlags flags, Behaviour behaviour);
    ~ProgressWindow() override;

    // A run in phases, only some of which may be stopped: whether the close box and Esc interrupt it now.
    void SetInterruptible(bool interruptible) { behaviour_.interruptible = interruptible; }

    Phase phase() const { return phase_; }
    void setPhase(Phase p);
    bool Running() const { return phase_ == Phase::Running; }

    // The interrupt: giCancel to 1 and the processing-time panels emptied; the run stops after its
    // next yield.
    void cmdCancel_Click();
    // Okay of a finished run (also the close box then): by default the window is hidden and idle.
    virtual void cmdOkay_Click();
    // The result is shown: a close box pressed while the run was ending acts now, as it does on a shown
    // result (the Okay).
    void CloseIfClosedWhileEnding();

    // The odometers and bar at a yield of the run; lineCount is the input's line count (0: unknown).
    virtual void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) = 0;
    // The entry state a run starts from and an abandoned run returns to.
    virtual void ResetForRun() {}
    // What the main window's activation resets (ResetProgressWindows).
    virtual void ResetForActivation() {}

    // An entry form's showing: application-modal, with an event loop of its own that returns once the
    // window is hidden (as a modal dialog's exec does), so that its command ends with the window.
    void ShowModal();
    void setVisible(bool visible) override;

protected:
    // The interrupt button, where the window has one: the close box acts as it only while it is enabled.
    void SetInterruptButton(QPushButton* button) { interrupt_ = button; }
    // An entry form's Cancel (the user types, then starts the run from the window): while no run is shown,
    // the close box and Esc press it, while it is shown and enabled.
    void SetEntryCancelButton(QPushButton* button) { entryCancel_ = button; }
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool EntryCancelLive() const;

    Behaviour behaviour_;
    Phase phase_ = Phase::Idle;
    bool closedWhileEnding_ = false;
    QPushButton* interrupt_ = nullptr;
    QPushButton* entryCancel_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
};

// Resets the progress window of every slot that has one loaded (ResetForActivation), after loading, hidden,
// the windows of the slots that load with the main window.
void ResetProgressWindows();

} // namespace qb
