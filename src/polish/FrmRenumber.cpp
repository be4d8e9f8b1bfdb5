/*
 * Builds and drives the progress window the line tools share, one loaded at a time in a slot.
 * RenumberForm loads it, ResetForRun puts it in its entry state, and ShowProgress fills the
 * odometers and the bar during a run. Okay takes it out of the slot and deletes it later, so the
 * next request loads a fresh window. Status hints come from pointer moves over the window and over
 * Cancel.
 */
#include "polish/FrmRenumber.h"

#include "platform/Progress.h"
#include "run/MainFace.h"
#include "widgets/FormParts.h"
#include "widgets/Screen.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace qb {

namespace {
// Holds the one loaded window; cmdOkay_Click empties it before that window is deleted.
WindowSlot<FrmRenumber> gForm;

// The window's panels follow the pointer, for the status hint.
Panel3D* TrackingPanel(QWidget* parent, const char* name, Panel3D::Bevel bevel, const QString& caption = {}) {
    // With mouse tracking on, the panel gets pointer moves even when no button is held, not only
    // drags.
    Panel3D* panel = MakePanel(parent, name, bevel, caption);
    panel->setMouseTracking(true);
    return panel;
}
} // namespace

FrmRenumber::FrmRenumber() : ProgressWindow(Qt::Tool, {.interruptible = true, .okayWhenIdle = false}) {
    setObjectName("frmRenumber");
    setWindowTitle("Renumber Record File");
    // Closing does not delete the window; cmdOkay_Click deletes it with deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);

    pnlBackground = TrackingPanel(this, "pnlBackground", Panel3D::Bevel::Raised);
    SSPanel1 = TrackingPanel(pnlBackground, "SSPanel1", Panel3D::Bevel::Inset);
    SSPanel2 = TrackingPanel(pnlBackground, "SSPanel2", Panel3D::Bevel::Inset);

    pnlRenumRecsProc =
        TrackingPanel(SSPanel1, "pnlRenumRecsProc", Panel3D::Bevel::None, "Processing record .....");
    pnlRecOdom = TrackingPanel(SSPanel1, "pnlRecOdom", Panel3D::Bevel::Inset);
    pnl3DREnumLinesProc =
        TrackingPanel(SSPanel1, "pnl3DREnumLinesProc", Panel3D::Bevel::None, "Processing line ..........");
    pnlLineOdom = TrackingPanel(SSPanel1, "pnlLineOdom", Panel3D::Bevel::Inset);
    pnlProgress = TrackingPanel(SSPanel1, "pnlProgress", Panel3D::Bevel::Inset);
    // Flood mode turns the panel into the bar that ShowProgress fills by percent.
    pnlProgress->setFloodMode(true);
    // The counts are right-aligned so that their digits line up under each other.
    for (Panel3D* odometer : {pnlRecOdom, pnlLineOdom})
        odometer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    pnlRenumFile = TrackingPanel(SSPanel2, "pnlRenumFile", Panel3D::Bevel::None, "Renumbered File:");
    pnlFileName = TrackingPanel(SSPanel2, "pnlFileName", Panel3D::Bevel::Inset);
    pnlRenumFileUnaltered =
        TrackingPanel(SSPanel2, "pnlRenumFileUnaltered", Panel3D::Bevel::None, "Record File Unaltered:");
    pnlUnalteredFileName = TrackingPanel(SSPanel2, "pnlUnalteredFileName", Panel3D::Bevel::Inset);
    for (Panel3D* path : {pnlFileName, pnlUnalteredFileName})
        path->setShowsPath(true);

    cmdCancel = MakeButton(pnlBackground, "cmdCancel", "Cancel");
    // The filter lets eventFilter set and clear Cancel's status hint.
    cmdCancel->installEventFilter(this);
    cmdOkay = MakeButton(pnlBackground, "cmdOkay", "Okay");
    // Okay starts hidden, and both resets hide it again.
    cmdOkay->hide();
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdOkay, &QPushButton::clicked, this, &FrmRenumber::cmdOkay_Click);

    auto* counts = new QGridLayout(SSPanel1);
    counts->addWidget(pnlRenumRecsProc, 0, 0);
    counts->addWidget(pnlRecOdom, 0, 1);
    counts->addWidget(pnl3DREnumLinesProc, 1, 0);
    counts->addWidget(pnlLineOdom, 1, 1);
    counts->addWidget(pnlProgress, 2, 0, 1, 2);
    // The labels get three fifths of the width and the odometers two fifths; the bar in row 2
    // spans both columns.
    counts->setColumnStretch(0, 3);
    counts->setColumnStretch(1, 2);

    auto* paths = new QGridLayout(SSPanel2);
    paths->addWidget(pnlRenumFile, 0, 0);
    paths->addWidget(pnlFileName, 1, 0);
    paths->addWidget(pnlRenumFileUnaltered, 2, 0);
    paths->addWidget(pnlUnalteredFileName, 3, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOkay);
    buttons->addStretch();

    auto* inside = new QVBoxLayout(pnlBackground);
    inside->addWidget(SSPanel1);
    inside->addWidget(SSPanel2);
    inside->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    // No margins, so the raised background fills the whole window.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlBackground);

    // Fixed size, so that PositionForm can place the window before it is first shown.
    setFixedSize(TwipsToPixelsX(6300), TwipsToPixelsY(4200));
}

void FrmRenumber::cmdOkay_Click() {
    // Unloaded: the next run loads a fresh window, also when it starts before this one is gone.
    if (gForm.IfLoaded() == this)
        gForm.Forget();
    // The window is hidden and set Idle before the main window is enabled. It is deleted only once
    // control is back in the event loop.
    hide();
    setPhase(Phase::Idle);
    EnableMainWindow(true);
    deleteLater();
}

void FrmRenumber::ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) {
    // For example, 250 lines read of 1000 gives 25.
    const int percent = ProgressPercent(lines, lineCount);
    pnlLineOdom->setCaption(Panel3D::OdometerText(lines));
    pnlRecOdom->setCaption(Panel3D::OdometerText(records));
    pnlProgress->setFloodPercent(percent);
    // repaint draws the panels at once instead of waiting for the next pass of the event loop.
    pnlLineOdom->repaint();
    pnlRecOdom->repaint();
    pnlProgress->repaint();
}

void FrmRenumber::mouseMoveEvent(QMouseEvent* event) {
    // A pointer move over the window clears the status hint, such as the one Cancel's filter set.
    SetStatusHint(this, "");
    QWidget::mouseMoveEvent(event);
}

bool FrmRenumber::eventFilter(QObject* watched, QEvent* event) {
    // Entering Cancel, and every move over it, sets its hint; leaving clears it. The event is
    // never consumed here.
    if (watched == cmdCancel && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter))
        SetStatusHint(this, "Interrupt and abandon this process.");
    else if (watched == cmdCancel && event->type() == QEvent::Leave)
        SetStatusHint(this, "");
    return QWidget::eventFilter(watched, event);
}

void FrmRenumber::ResetForRun() {
    // Everything the last run showed is cleared. The title and captions go back to the Renumber
    // wording, and the record row is shown again.
    for (Panel3D* p : {pnlLineOdom, pnlRecOdom, pnlFileName, pnlUnalteredFileName})
        p->setCaption("");
    cmdOkay->hide();
    cmdCancel->show();
    setWindowTitle("Renumber Record File");
    pnlRenumRecsProc->show();
    pnlRecOdom->show();
    pnlRenumFile->setCaption("Renumbered File");
    pnlRenumFileUnaltered->setCaption("Record File Unaltered");
    pnlProgress->setFloodPercent(0);
}

void FrmRenumber::ResetForActivation() {
    if (phase() != Phase::Idle)
        return;
    for (Panel3D* p : {pnlLineOdom, pnlRecOdom}) {
        p->setCaption("");
        // The odometers are redrawn at once so that the old counts vanish.
        p->repaint();
    }
    pnlFileName->setCaption("");
    pnlUnalteredFileName->setCaption("");
    cmdOkay->hide();
    pnlProgress->setFloodPercent(0);
}

FrmRenumber& RenumberForm() {
    return gForm.Get();
}

FrmRenumber* LoadedRenumberForm() {
    return gForm.IfLoaded();
}

void ResetRenumberForm() {
    RenumberForm().ResetForRun();
}

} // namespace qb
