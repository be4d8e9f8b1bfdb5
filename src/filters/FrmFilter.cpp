/*
 * Builds and drives the filter progress window. The constructor lays out the panels and buttons in
 * twips, ShowProgress moves the odometers and the bar during a run, and ShowFinished swaps Cancel
 * for OK once results exist. Cancel and OK share one position, so the reset methods and
 * ShowFinished keep just one of them visible. Event handlers set the main window's status hint
 * while the window is shown and clear it when it is hidden.
 */
#include "filters/FrmFilter.h"

#include "filters/FilterEngine.h"
#include "platform/Progress.h"
#include "run/MainFace.h"
#include "run/RunState.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Screen.h"

#include <QEvent>
#include <QPushButton>

namespace qb {

namespace {

// Label panels: the texts beside the panels, right-aligned against them.
void MakeLabel(QWidget* parent, const char* name, TwipsBox at, const QString& caption) {
    MakePanel(parent, name, Panel3D::Bevel::None, at, caption)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// The design size in twips, converted to pixels when the form's size is fixed.
constexpr int kFormWidth = 7200;
constexpr int kFormHeight = 3780;

// The slot of the one form; frmFilter reaches the form through it.
WindowSlot<FrmFilter> gForm(Loading::WithMainWindow);

} // namespace

FrmFilter::FrmFilter() : ProgressWindow(Qt::Dialog, {.interruptible = true, .okayWhenIdle = true}) {
    setObjectName("frmFilter");
    setWindowTitle("Filtering");
    setFixedSize(TwipsToPixelsX(kFormWidth), TwipsToPixelsY(kFormHeight));
    // Mouse tracking delivers moves made with no button held, which the event filter needs in
    // order to switch the status hint.
    setMouseTracking(true);
    installEventFilter(this);

    MakePanel(this, "pnlBackground", Panel3D::Bevel::Raised, {0, 0, kFormWidth, kFormHeight});
    MakePanel(this, "SSPanel1", Panel3D::Bevel::Inset, {120, 120, 6960, 1350});
    MakePanel(this, "SSPanel2", Panel3D::Bevel::Inset, {120, 1590, 6960, 1500});

    MakeLabel(this, "Panel3D5", {240, 240, 2040, 315}, "Search File Unaltered:");
    pnlInFile = MakePathPanel(this, "pnlInFile", {2340, 240, 4620, 315});
    MakeLabel(this, "Panel3D6", {240, 660, 2040, 315}, "Records Saved To:");
    pnlProFile = MakePathPanel(this, "pnlProFile", {2340, 660, 4620, 315});
    MakeLabel(this, "Panel3D8", {240, 1080, 2040, 315}, "Index Saved To:");
    pnlIndexFile = MakePathPanel(this, "pnlIndexFile", {2340, 1080, 4620, 315});

    MakeLabel(this, "Panel3D2", {240, 1710, 2040, 315}, "Processing Line:");
    pnlLineOdom = MakePanel(this, "pnlLineOdom", Panel3D::Bevel::Inset, {2340, 1710, 1800, 315});
    MakeLabel(this, "Panel3D4", {240, 2130, 2040, 315}, "Processing Record:");
    pnlRecOdom = MakePanel(this, "pnlRecOdom", Panel3D::Bevel::Inset, {2340, 2130, 1800, 315});
    pnlProgress = MakePanel(this, "pnlProgress", Panel3D::Bevel::Inset, {240, 2580, 6720, 375});
    pnlProgress->setFloodMode(true);

    cmdCancel = MakeButton(this, "cmdCancel", "Cancel");
    PlaceTwips(cmdCancel, {3000, 3210, 1200, 405});
    // The filter is installed on the button as well, so hovering over Cancel gives that button's
    // own hint.
    cmdCancel->installEventFilter(this);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    SetInterruptButton(cmdCancel);

    cmdOkay = MakeButton(this, "cmdOkay", "OK");
    // This is the same place as cmdCancel, so only one of the two buttons is visible at a time.
    PlaceTwips(cmdOkay, {3000, 3210, 1200, 405});
    connect(cmdOkay, &QPushButton::clicked, this, [this] { cmdOkay_Click(); });

    for (QWidget* child : findChildren<QWidget*>())
        child->setMouseTracking(true);
    ResetFields();
}

void FrmFilter::ResetFields() {
    pnlLineOdom->setCaption("");
    pnlRecOdom->setCaption("");
    // repaint paints at once, so the cleared odometers show even before the event loop runs again.
    pnlLineOdom->repaint();
    pnlRecOdom->repaint();
    pnlProgress->setFloodPercent(0);
    pnlInFile->setCaption("");
    pnlProFile->setCaption("");
    pnlIndexFile->setCaption("");
    cmdCancel->setEnabled(true);
    cmdCancel->setVisible(true);
    cmdOkay->setEnabled(false);
    cmdOkay->setVisible(false);
}

// Unlike ResetFields, this leaves the path panels and the Cancel button as they are.
void FrmFilter::ResetForActivation() {
    pnlLineOdom->setCaption("");
    pnlRecOdom->setCaption("");
    pnlLineOdom->repaint();
    pnlRecOdom->repaint();
    cmdOkay->setEnabled(false);
    cmdOkay->setVisible(false);
    pnlProgress->setFloodPercent(0);
}

void FrmFilter::ShowFinished(const QString& in, const QString& pro, const QString& ndx) {
    pnlInFile->setCaption(in);
    pnlProFile->setCaption(pro);
    pnlIndexFile->setCaption(ndx);
    cmdOkay->setVisible(true);
    cmdOkay->setEnabled(true);
    cmdCancel->setVisible(false);
    TakeFocusOn(cmdOkay);
    SetStatusHint(this, ""); // the hint of a run under way, or of the Cancel button now gone
}

void FrmFilter::ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) {
    pnlLineOdom->setCaption(Panel3D::OdometerText(lines));
    if (records > 0) // the record odometer stays empty until the first record
        pnlRecOdom->setCaption(Panel3D::OdometerText(records));
    // The bar follows the lines read against the capture's line count, not the records.
    pnlProgress->setFloodPercent(ProgressPercent(lines, lineCount));
}

void FrmFilter::cmdOkay_Click() {
    // The steps run in this order: reset, idle phase, main window enabled, then hide. Hiding
    // clears the status hint through hideEvent.
    Rs().giCancel = 0;
    ResetFields();
    setPhase(Phase::Idle);
    EnableMainWindow(true);
    hide();
}

void FrmFilter::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    SetStatusHint(this, " Quillbrook is cleaning up a search.");
}

void FrmFilter::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    SetStatusHint(this, "");
}

bool FrmFilter::eventFilter(QObject* watched, QEvent* event) {
    // Enter covers the pointer's first arrival over a widget, and MouseMove keeps the hint right
    // while the pointer moves.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == cmdCancel)
            SetStatusHint(this, "Interrupt and quit this filtering.");
        else
            SetStatusHint(this, "Quillbrook is filtering a search.");
    }
    // The base call lets every event through; the filter only sets the hint.
    return QWidget::eventFilter(watched, event);
}

FrmFilter& frmFilter() {
    return gForm.Get();
}

void ResetFilterForm() {
    frmFilter().ResetFields();
}

} // namespace qb
