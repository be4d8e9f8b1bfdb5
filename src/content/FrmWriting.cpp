#include "content/FrmWriting.h"

#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <algorithm>

namespace qb {

namespace {

WindowSlot<FrmWriting> gWriting;

} // namespace

FrmWriting::FrmWriting() : ProgressWindow(Qt::Dialog, {.interruptible = false, .okayWhenIdle = false}) {
    setObjectName("frmWriting");
    setWindowTitle(kKeptCaption);
    UseDesignFont(this);
    grid_ = new QGridLayout(this);
    Panel3D1 = MakePanel(this, "Panel3D1", Panel3D::Bevel::None, "Record ....");
    pnlRecord = MakePanel(this, "pnlRecord", Panel3D::Bevel::Inset);
    Panel3D2 = MakePanel(this, "Panel3D2", Panel3D::Bevel::None, "Line .........");
    pnlLine = MakePanel(this, "pnlLine", Panel3D::Bevel::Inset);
    Panel3D3 = MakePanel(this, "Panel3D3", Panel3D::Bevel::None, "File:");
    pnlFile = MakePathPanel(this, "pnlFile");
    for (Panel3D* odometer : {pnlRecord, pnlLine}) {
        odometer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        odometer->setMinimumWidth(TwipsToPixelsX(1500));
    }
    pnlFile->setMinimumWidth(TwipsToPixelsX(3600));
    grid_->addWidget(Panel3D1, 0, 0);
    grid_->addWidget(pnlRecord, 0, 1, Qt::AlignLeft);
    grid_->addWidget(Panel3D2, 1, 0);
    grid_->addWidget(pnlLine, 1, 1, Qt::AlignLeft);
    grid_->addWidget(Panel3D3, 2, 0);
    grid_->addWidget(pnlFile, 2, 1);
    lblLockWait = MakeWrappingLabel(this, "lblLockWait");
    lblLockWait->setVisible(false);
    grid_->addWidget(lblLockWait, kLockWaitRow, 0, 1, 2);
    grid_->setColumnStretch(1, 1); // a window grown to a long wait's text keeps the captions by their panels
    resize(TwipsToPixelsX(kOwnWidthTwips), TwipsToPixelsY(kOwnHeightTwips));
}

void FrmWriting::FitToText() {
    // A window sized by hand keeps its size when a wrapped label appears in its layout: it grows to the
    // text, as wide as its longest word needs (within the screen, its frame counted: a longer word is broken)
    // and as high as its lines need at that width, and goes back to its own size when the label goes.
    const QSize own(TwipsToPixelsX(kOwnWidthTwips), TwipsToPixelsY(kOwnHeightTwips));
    int across = own.width();
    // The room the window has beyond its rows goes under the wait's text, not into the File panel.
    grid_->setRowStretch(kLockWaitRow, lblLockWait->isVisibleTo(this) ? 1 : 0);
    if (lblLockWait->isVisibleTo(this)) {
        const QMargins margins = grid_->contentsMargins();
        for (const QString& word : lblLockWait->text().split(' ', Qt::SkipEmptyParts))
            across = std::max(across, lblLockWait->fontMetrics().horizontalAdvance(word) + margins.left() +
                                          margins.right() + 2 * lblLockWait->margin());
        if (const QScreen* shownOn = screen())
            across = std::min(across, shownOn->availableGeometry().width() -
                                          (frameGeometry().width() - geometry().width()));
    }
    grid_->activate();
    const int high = grid_->hasHeightForWidth() ? grid_->totalHeightForWidth(across) : own.height();
    resize(across, std::max(own.height(), high));
}

void FrmWriting::Begin(const QString& caption, Counts counts) {
    for (Panel3D* panel : {pnlRecord, pnlLine, pnlFile})
        panel->setCaption("");
    ShowAs(caption, counts);
    EndLockWait();
}

void FrmWriting::ShowAs(const QString& caption, Counts counts) {
    setWindowTitle(caption);
    for (Panel3D* panel : {Panel3D1, pnlRecord, Panel3D2, pnlLine})
        panel->setVisible(counts == Counts::Shown);
}

void FrmWriting::ShowCounts(long long record, long long line) {
    pnlRecord->setCaption(Panel3D::OdometerText(record));
    pnlLine->setCaption(Panel3D::OdometerText(line));
    pnlRecord->repaint();
    pnlLine->repaint();
}

void FrmWriting::ShowFile(const QString& name) {
    pnlFile->setCaption(" " + name);
    pnlFile->repaint();
}

void FrmWriting::ShowLockWait(const QString& what, const QString& path) {
    ShowFile(path);
    lblLockWait->setText("Waiting for " + what + ": another program is using it. Press Esc to stop waiting.");
    lblLockWait->setVisible(true);
    FitToText();
    repaint();
}

void FrmWriting::EndLockWait() {
    lblLockWait->setVisible(false);
    lblLockWait->clear();
    FitToText();
}

void FrmWriting::ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t) {
    ShowCounts(records, lines);
}

void FrmWriting::ResetForRun() {
    ShowAs(kKeptCaption, Counts::Shown);
}

FrmWriting& WritingWindow() {
    return gWriting.Get();
}

} // namespace qb
