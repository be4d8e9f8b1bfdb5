/*
 * Builds the modal Replace Record Labels dialog and reports what the user chose. Each showing
 * resets it to Single mode with empty boxes. The radio buttons swap between the single text and
 * the two marker boxes, which share one area. Replace accepts the dialog, while Cancel, Esc and
 * the close box set giCancel to 1. ShowReplaceLabelsDialog turns that flag into its false result
 * and clears it, and Choice then reads the mode and texts.
 */
#include "polish/FrmReplaceLabels.h"

#include "platform/Paths.h"
#include "run/Help.h"
#include "run/MainFace.h"
#include "run/Placement.h"
#include "run/RunState.h"
#include "run/WindowSlot.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qb {

namespace {

// One instance, loaded at first use and kept hidden between showings.
WindowSlot<FrmReplaceLabels> gForm;

// The Replace entry of the Label Changes menu.
constexpr int kHelpReplaceLabels = 130;

Panel3D* MakeCaption(QWidget* parent, const char* name, const QString& caption) {
    auto* p = new Panel3D(parent, Panel3D::Bevel::None);
    p->setObjectName(name);
    p->setCaption(caption);
    return p;
}

QLineEdit* MakeTextBox(FrmReplaceLabels* dialog, QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // Every text box reports to the dialog's eventFilter, which acts only on Enter in the
    // beginning marker.
    box->installEventFilter(dialog);
    return box;
}

// Return on the main keyboard and Enter on the keypad both count.
bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

FrmReplaceLabels::FrmReplaceLabels() : QDialog(nullptr) {
    setObjectName("frmReplaceLabels");
    setWindowTitle("Replace Record Labels");
    setWindowFlags(kDialogFrame);
    // cmdHelp_Click reads its topic through HelpTopicOf, from this dialog when no widget has
    // focus.
    setProperty(kHelpTopicProperty, kHelpReplaceLabels);
    UseDesignFont(this);

    pnlBackground = new Panel3D(this, Panel3D::Bevel::Raised);
    pnlBackground->setObjectName("pnlBackground");
    PlaceTwips(pnlBackground, 0, 0, 6300, 2640);

    Frame3D1 = new QGroupBox(" Replacement Mode ", pnlBackground);
    Frame3D1->setObjectName("Frame3D1");
    PlaceTwips(Frame3D1, 150, 120, 2640, 1680);
    optSingle = new QRadioButton("Single Replacement", Frame3D1);
    optSingle->setObjectName("optSingle");
    PlaceTwips(optSingle, 150, 330, 2400, 300);
    optDouble = new QRadioButton("Double Replacement", Frame3D1);
    optDouble->setObjectName("optDouble");
    PlaceTwips(optDouble, 150, 750, 2400, 300);
    optSurround = new QRadioButton("Surround Record Label", Frame3D1);
    optSurround->setObjectName("optSurround");
    PlaceTwips(optSurround, 150, 1170, 2400, 300);

    SSPanel2 = new Panel3D(pnlBackground, Panel3D::Bevel::Inset);
    SSPanel2->setObjectName("SSPanel2");
    PlaceTwips(SSPanel2, 2940, 180, 3210, 1620);
    // The single caption and box sit in the same area as the marker rows; ShowMarkers keeps only
    // one set visible.
    pnlSingleReplacement = MakeCaption(SSPanel2, "pnlSingleReplacement", "Replace \"Record - \" with:");
    PlaceTwips(pnlSingleReplacement, 120, 300, 2970, 285);
    txtSingleReplacement = MakeTextBox(this, SSPanel2, "txtSingleReplacement");
    PlaceTwips(txtSingleReplacement, 120, 630, 2970, 330);
    pnlBeginningMarker = MakeCaption(SSPanel2, "pnlBeginningMarker", "Beginning record marker:");
    PlaceTwips(pnlBeginningMarker, 120, 90, 2970, 285);
    txtBeginningMarker = MakeTextBox(this, SSPanel2, "txtBeginningMarker");
    PlaceTwips(txtBeginningMarker, 120, 390, 2970, 330);
    pnlEndingMarker = MakeCaption(SSPanel2, "pnlEndingMarker", "Ending record marker:");
    PlaceTwips(pnlEndingMarker, 120, 840, 2970, 285);
    txtEndingMarker = MakeTextBox(this, SSPanel2, "txtEndingMarker");
    PlaceTwips(txtEndingMarker, 120, 1140, 2970, 330);

    cmdReplace = MakeButton(pnlBackground, "cmdReplace", "Replace");
    PlaceTwips(cmdReplace, 2940, 2010, 1000, 420);
    cmdHelp = MakeButton(pnlBackground, "cmdHelp", "Help");
    PlaceTwips(cmdHelp, 4045, 2010, 1000, 420);
    cmdCancel = MakeButton(pnlBackground, "cmdCancel", "Cancel");
    PlaceTwips(cmdCancel, 5150, 2010, 1000, 420);

    connect(optSingle, &QRadioButton::clicked, this, &FrmReplaceLabels::optSingle_Click);
    connect(optDouble, &QRadioButton::clicked, this, &FrmReplaceLabels::optDouble_Click);
    connect(optSurround, &QRadioButton::clicked, this, &FrmReplaceLabels::optSurround_Click);
    connect(cmdReplace, &QPushButton::clicked, this, &FrmReplaceLabels::cmdReplace_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmReplaceLabels::cmdHelp_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmReplaceLabels::cmdCancel_Click);
    // Enter in the single text and in the ending marker acts as Replace, which is then drawn as the default.
    PressOnReturn(txtSingleReplacement, cmdReplace);
    PressOnReturn(txtEndingMarker, cmdReplace);

    // Fixed size, so that PositionForm can place the dialog before it is first shown.
    SetClientTwips(this, 6300, 2640);
    // Starts in Single mode with empty boxes, as every showing does.
    Reset();
}

void FrmReplaceLabels::Reset() {
    optSingle->setChecked(true);
    ShowMarkers(false);
    for (QLineEdit* box : {txtSingleReplacement, txtBeginningMarker, txtEndingMarker})
        box->clear();
}

void FrmReplaceLabels::ShowMarkers(bool markers) {
    // With markers true, both marker captions and boxes show and the single set hides; false does
    // the reverse.
    txtSingleReplacement->setVisible(!markers);
    pnlSingleReplacement->setVisible(!markers);
    for (QWidget* w : {static_cast<QWidget*>(pnlBeginningMarker), static_cast<QWidget*>(pnlEndingMarker),
                       static_cast<QWidget*>(txtBeginningMarker), static_cast<QWidget*>(txtEndingMarker)})
        w->setVisible(markers);
}

void FrmReplaceLabels::optSingle_Click() {
    optSingle->setChecked(true);
    ShowMarkers(false);
    // The caret goes to the first box the chosen mode uses.
    txtSingleReplacement->setFocus();
    repaint();
}

void FrmReplaceLabels::optDouble_Click() {
    optDouble->setChecked(true);
    ShowMarkers(true);
    txtBeginningMarker->setFocus();
    repaint();
}

void FrmReplaceLabels::optSurround_Click() {
    optSurround->setChecked(true);
    // Surround shows the same boxes as Double; only the mode that Choice reports differs.
    ShowMarkers(true);
    txtBeginningMarker->setFocus();
    repaint();
}

void FrmReplaceLabels::cmdReplace_Click() {
    // giCancel is left untouched. ShowReplaceLabelsDialog looks only at that flag, not at exec's
    // result, so it returns true.
    accept();
}

void FrmReplaceLabels::cmdCancel_Click() {
    // The flag reaches ShowReplaceLabelsDialog once exec returns, which is why the reject override
    // routes Esc and the close box through here.
    Rs().giCancel = 1;
    EnableMainWindow(true);
    QDialog::reject();
}

void FrmReplaceLabels::cmdHelp_Click() {
    // The focused widget's topic is asked for first, so Help can follow the box or button in use.
    ShowHelpTopic(HelpTopicOf(focusWidget() ? focusWidget() : this));
}

Replacement FrmReplaceLabels::Choice() const {
    Replacement r;
    // For example, Double with "<<" and ">>" gives mode Double with those two markers, and the
    // single text is not read.
    if (optSingle->isChecked()) {
        r.mode = ReplaceMode::Single;
        r.single = TypedBytes(txtSingleReplacement->text());
        return r;
    }
    r.mode = optDouble->isChecked() ? ReplaceMode::Double : ReplaceMode::Surround;
    r.beginning = TypedBytes(txtBeginningMarker->text());
    r.ending = TypedBytes(txtEndingMarker->text());
    return r;
}

void FrmReplaceLabels::showEvent(QShowEvent* event) {
    // The reset runs on every showing, so texts typed last time are never offered again.
    Reset();
    txtSingleReplacement->setFocus();
    QDialog::showEvent(event);
}

void FrmReplaceLabels::keyPressEvent(QKeyEvent* event) {
    // Enter that no focused push button takes is swallowed, so QDialog's default-button handling
    // never runs.
    if (IsEnter(event)) {
        // A focused button takes Enter as a click; nothing else in the dialog does.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FrmReplaceLabels::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the beginning marker is stopped before the box sees it, so it neither triggers
    // Replace nor reaches keyPressEvent.
    if (IsEnter(event) && watched == txtBeginningMarker)
        return true;
    return QDialog::eventFilter(watched, event);
}

FrmReplaceLabels& ReplaceLabelsForm() {
    return gForm.Get();
}

FrmReplaceLabels* LoadedReplaceLabelsForm() {
    return gForm.IfLoaded();
}

void ResetReplaceLabelsForm() {
    ReplaceLabelsForm().Reset();
}

bool ShowReplaceLabelsDialog() {
    FrmReplaceLabels& f = ReplaceLabelsForm();
    // The dialog is placed before exec shows it.
    PositionForm(&f);
    f.exec();
    if (Rs().giCancel == 1) {
        // The flag goes back to 0 so that a later command does not see this cancel.
        Rs().giCancel = 0;
        return false;
    }
    return true;
}

} // namespace qb
