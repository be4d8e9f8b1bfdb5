#include "shell/MainFace.h"

#include "platform/Clock.h"
#include "platform/Routines.h"
#include "shell/Dispatcher.h"
#include "shell/ProgressWindow.h"
#include "shell/RunState.h"

#include <QTime>
#include <QWidget>

namespace qb {

namespace {
MainFace* gMain = nullptr;
} // namespace

void SetMainFace(MainFace* face) {
    gMain = face;
}
MainFace* Main() {
    return gMain;
}

void EnableMainWindow(bool enabled) {
    if (!gMain)
        return;
    QWidget* w = gMain->Widget();
    w->setEnabled(enabled);
    if (enabled && w->isVisible()) {
        w->activateWindow();
        w->setFocus();
    }
    if (enabled)
        MainWindowHandedBack();
}

void MainWindowHandedBack() {
    // Never while a run is under way: its progress window is reset only once the command is over.
    if (CommandRunning() || !gMain)
        return;
    const QWidget* w = gMain->Widget();
    if (!w->isVisible() || !w->isEnabled())
        return;
    ResetProgressWindows();
}

void SetStatusHint(const QString& text) {
    SetMainPanel(MainFace::Panel::StatusMsg, text);
}

void SetMainPanel(MainFace::Panel panel, const QString& text) {
    if (gMain)
        gMain->SetPanelText(panel, text);
}

void ClearStatusPanels() {
    for (auto p : {MainFace::Panel::StartTime, MainFace::Panel::FinishTime, MainFace::Panel::Elapsed,
                   MainFace::Panel::FileSize, MainFace::Panel::FileLines})
        SetMainPanel(p, "");
}

QString TimeOfDayText() {
    return ClockText(CurrentTimeOfDay());
}

void ShowElapsedTime() {
    RunState& rs = Rs();
    // The panels hold the time of day as the tools wrote it; read back as "hh:mm:ss".
    auto reformat = [](const QString& text) {
        const QString t = text.trimmed();
        QTime time = QTime::fromString(t, "H:m:s");
        if (!time.isValid())
            time = QTime::fromString(t, "H:m");
        return time.isValid() ? ClockText(time).toStdString() : t.toStdString();
    };
    rs.gsStartTime = reformat(gMain ? gMain->PanelText(MainFace::Panel::StartTime) : QString());
    rs.glStartSecs = Time2Num(rs.gsStartTime);
    rs.gsFinishTime = reformat(gMain ? gMain->PanelText(MainFace::Panel::FinishTime) : QString());
    rs.glFinishSecs = Time2Num(rs.gsFinishTime);
    if (rs.glStartSecs < 0 || rs.glFinishSecs < 0) {
        // A panel without a time (cleared by a Cancel): no elapsed time rather than a wrong one.
        rs.glElapsedSecs = 0;
        SetMainPanel(MainFace::Panel::Elapsed, "");
        return;
    }
    rs.glElapsedSecs = rs.glFinishSecs - rs.glStartSecs;
    // A run that crosses midnight finishes "before" it started.
    if (rs.glElapsedSecs < 0)
        rs.glElapsedSecs += 24 * 60 * 60;
    SetMainPanel(MainFace::Panel::Elapsed, QString::fromStdString(Num2Time(rs.glElapsedSecs)));
}

} // namespace qb
