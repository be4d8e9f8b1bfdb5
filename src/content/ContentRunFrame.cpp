/*
 * Implements the run frame's non-template parts: the progress sink tied to the shared cancel flag,
 * the percent helper, the main window's panels at a run's start and end, and the tool window's
 * font and close handling.
 */
#include "content/ContentRunFrame.h"

#include "platform/Routines.h"
#include "shell/Services.h"

#include <QCloseEvent>
#include <algorithm>

namespace qb {

// With nullptr in place of the cancel flag's address, the base has no flag to watch.
ToolProgress::ToolProgress(Repainter repaint, bool cancellable)
    : YieldingProgress(cancellable ? &Rs().giCancel : nullptr), repaint_(std::move(repaint)) {}

int ProgressPercent(std::int64_t done, std::int64_t total) {
    if (total <= 0)
        return 0;
    // Integer division floors before the clamp: 3 of 8 gives 37, and more done than total gives
    // 100.
    return static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100));
}

std::int32_t BeginRunPanels(const std::string& input) {
    RunState& rs = Rs();
    ClearStatusPanels();
    SetMainPanel(MainFace::Panel::FileSize, QString::number(FileSize(input)));
    rs.glLineCount = LineCount(input);
    // A count of -1 raises after the size panel is set, before the line and time panels.
    if (rs.glLineCount == -1)
        RaiseError(kErrPermissionDenied);
    SetMainPanel(MainFace::Panel::FileLines, QString::number(rs.glLineCount));
    SetMainPanel(MainFace::Panel::StartTime, TimeOfDayText());
    return rs.glLineCount;
}

void EndRunPanels() {
    SetMainPanel(MainFace::Panel::FinishTime, TimeOfDayText());
    ShowElapsedTime();
}

ToolWindow::ToolWindow() : QDialog(nullptr) {
    QFont face = font(); // laid out for an 8-point face
    face.setPointSizeF(8);
    setFont(face);
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open; the pressed button ends what the window is doing.
    event->ignore();
    CloseAsButton();
}

// Esc reaches reject, so overriding it keeps the dialog from hiding itself.
void ToolWindow::reject() {
    CloseAsButton();
}

} // namespace qb
