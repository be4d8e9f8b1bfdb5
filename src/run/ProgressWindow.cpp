/*
 * Keeps a tool's progress window in step with its run and decides what the close box and Esc do in
 * each phase: interrupt a running run, wait for the result while it ends, stand for Okay once it
 * is shown, or press an entry form's Cancel. A close pressed while Ending only sets
 * closedWhileEnding_, which CloseIfClosedWhileEnding acts on once the phase is Finished. ShowModal
 * runs a nested event loop; hiding the window or destroying it quits that loop.
 */
#include "run/ProgressWindow.h"

#include "run/MainFace.h"
#include "run/RunState.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace qb {

ProgressWindow::ProgressWindow(Qt::WindowFlags flags, Behaviour behaviour)
    : QWidget(nullptr, flags), behaviour_(behaviour) {}

ProgressWindow::~ProgressWindow() {
    // Quitting here lets a ShowModal waiting on this window return; its alive guard then keeps it
    // from writing into the destroyed object.
    if (modalLoop_)
        modalLoop_->quit();
}

void ProgressWindow::setPhase(Phase p) {
    // A new run or a reset forgets a close pressed while an earlier run was ending, so it cannot
    // close the next result.
    if (p == Phase::Idle || p == Phase::Running)
        closedWhileEnding_ = false;
    phase_ = p;
}

void ProgressWindow::CloseIfClosedWhileEnding() {
    if (phase_ != Phase::Finished || !closedWhileEnding_)
        return;
    // Cleared first, because close() comes back through closeEvent in Finished, which hides the
    // window through cmdOkay_Click.
    closedWhileEnding_ = false;
    close();
}

void ProgressWindow::cmdCancel_Click() {
    Rs().giCancel = 1;
    ClearStatusPanels();
}

void ProgressWindow::cmdOkay_Click() {
    phase_ = Phase::Idle;
    hide();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // The close box never leaves the main window disabled: it interrupts a run, or stands for Okay.
    switch (phase_) {
    case Phase::Running:
        event->ignore();
        // With no interrupt button set, the close box always interrupts; with one, only while that
        // button is enabled.
        if (behaviour_.interruptible && (!interrupt_ || interrupt_->isEnabled()))
            cmdCancel_Click();
        return;
    case Phase::Ending:
        // The run has ended: it goes on to show its result, and the close box then acts as its Okay.
        event->ignore();
        closedWhileEnding_ = true;
        return;
    case Phase::Finished:
        event->ignore();
        cmdOkay_Click();
        return;
    case Phase::Idle:
        if (EntryCancelLive()) {
            event->ignore();
            entryCancel_->click();
            return;
        }
        event->accept();
        if (behaviour_.okayWhenIdle)
            cmdOkay_Click();
        return;
    }
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
    // In Idle, Esc closes only where the close box would do something; otherwise the key goes to
    // QWidget.
    if (event->key() == Qt::Key_Escape &&
        (phase_ != Phase::Idle || behaviour_.okayWhenIdle || EntryCancelLive())) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ProgressWindow::EntryCancelLive() const {
    return entryCancel_ && entryCancel_->isVisible() && entryCancel_->isEnabled();
}

void ProgressWindow::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    // A second ShowModal while a loop already waits does not nest another loop.
    if (!isVisible() || modalLoop_)
        return;
    QEventLoop loop;
    modalLoop_ = &loop;
    const QPointer<ProgressWindow> alive(this);
    // The window may be deleted while this loop runs, so modalLoop_ is reset only if it still
    // exists.
    loop.exec(QEventLoop::DialogExec);
    if (alive)
        modalLoop_ = nullptr;
}

void ProgressWindow::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // hide() and close() end in setVisible(false), so any way of hiding the window ends
    // ShowModal's loop.
    if (!visible && modalLoop_)
        modalLoop_->quit();
}

void ResetProgressWindows() {
    // The windows are loaded first, so each loaded progress window is reset.
    LoadWindowsWithMainWindow();
    // Guarded pointers: a reset may delete another window.
    for (const QPointer<QWidget>& window : LoadedWindows())
        if (auto* progress = qobject_cast<ProgressWindow*>(window.data()))
            progress->ResetForActivation();
}

} // namespace qb
