/*
 * Builds the ad hoc marker dialog and keeps its state in step. Each showing refills both marker
 * lists with the keyword offers and the punctuation characters, empties the texts and starts in
 * begin-only mode. The mode buttons show or hide the ending marker, and edits resize the boxes and
 * the dialog to the widest marker. OK and Cancel leave the outcome in giCancel, which the caller
 * reads after the modal exec returns.
 */
#include "filters/FrmFltAdHoc.h"

#include "platform/Paths.h"
#include "run/Placement.h"
#include "run/ProgressWindow.h"
#include "run/RunState.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace qb {

namespace {

QComboBox* MakeMarkerBox(QWidget* parent, const char* name, TwipsBox at) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // Markers of the user's own may be typed; they are not added to the list.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A fixed-pitch face, so that one-character markers are told apart at a glance.
    QFont face = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    face.setPointSize(9);
    box->setFont(face);
    PlaceTwips(box, at);
    return box;
}

QRadioButton* MakeOption(QWidget* parent, const char* name, const char* caption, TwipsBox at) {
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(name);
    PlaceTwips(option, at);
    return option;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, TwipsBox at) {
    // The qualified name reaches the shared three-argument MakeButton rather than this
    // four-argument one.
    QPushButton* button = qb::MakeButton(parent, name, caption);
    PlaceTwips(button, at);
    return button;
}

constexpr int kFormWidth = 5520;
constexpr int kFormHeight = 3360;

WindowSlot<FrmFltAdHoc>& Slot() {
    static WindowSlot<FrmFltAdHoc> slot;
    return slot;
}

} // namespace

QStringList AdHocMarkerCharacters() {
    QStringList characters;
    // The loop runs from '!' (33) to '~' (126) and drops the 10 digits and 52 letters, which
    // leaves 32 one-character markers; it stops at 126, so c never passes 127.
    for (char c = 33; c <= 126; ++c) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!digit && !letter)
            characters << QString(QLatin1Char(c));
    }
    return characters;
}

FrmFltAdHoc::FrmFltAdHoc() : QDialog(nullptr) {
    setObjectName("frmFltAdHoc");
    setWindowTitle("Select Ad Hoc Filter Record Markers");
    setFixedSize(TwipsToPixelsX(kFormWidth), TwipsToPixelsY(kFormHeight));

    pnlBackground = MakePanel(this, "pnlBackground", Panel3D::Bevel::Raised, {0, 0, kFormWidth, kFormHeight});
    SSPanel1 = MakePanel(this, "SSPanel1", Panel3D::Bevel::Inset, {120, 120, 5280, 2370});
    Panel3D4 = MakePanel(this, "Panel3D4", Panel3D::Bevel::None, {240, 240, 2400, 315}, "Beginning Marker");
    cboBM = MakeMarkerBox(this, "cboBM", {240, 600, 2400, 360});
    pnlEM = MakePanel(this, "pnlEM", Panel3D::Bevel::None, {2880, 240, 2400, 315}, "Ending Marker");
    cboEM = MakeMarkerBox(this, "cboEM", {2880, 600, 2400, 360});
    optBMandEM = MakeOption(this, "optBMandEM", "Beginning and Ending Marker", {240, 1320, 4920, 330});
    optBMOnly = MakeOption(this, "optBMOnly", "Beginning Marker Only", {240, 1800, 4920, 330});
    cmdOkay = MakeButton(this, "cmdOkay", "OK", {1320, 2700, 1200, 405});
    cmdOkay->setDefault(true);
    cmdCancel = MakeButton(this, "cmdCancel", "Cancel", {3000, 2700, 1200, 405});

    // Any way of choosing a mode (click, keys) shows or hides the ending marker.
    connect(optBMandEM, &QRadioButton::toggled, this, [this](bool on) {
        // Only optBMandEM's signal is connected: the two radio buttons are exclusive, so checking
        // optBMOnly fires it with on set to false.
        if (on)
            optBMandEM_Click();
        else
            optBMOnly_Click();
    });
    connect(cmdOkay, &QPushButton::clicked, this, &FrmFltAdHoc::cmdOkay_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmFltAdHoc::cmdCancel_Click);
    // Typing in either box can widen both, since the two boxes share one width.
    connect(cboBM, &QComboBox::editTextChanged, this, &FrmFltAdHoc::FitMarkerBoxes);
    connect(cboEM, &QComboBox::editTextChanged, this, &FrmFltAdHoc::FitMarkerBoxes);
}

int FrmFltAdHoc::MarkerBoxWidth() const {
    const int screenWidth = screen()->availableGeometry().width();
    // Two boxes side by side, with the dialog's edges and the gap between them.
    const int available = (screenWidth - TwipsToPixelsX(3 * 240 + 2 * 120)) / 2;
    int width = 0;
    for (const QComboBox* box : {cboBM, cboEM}) {
        const QFontMetrics metrics(box->font());
        BoxTextWidths text;
        for (int i = 0; i < box->count(); ++i)
            text.value = std::max(text.value, metrics.horizontalAdvance(box->itemText(i)));
        // The typed text counts too, so a long marker of the user's own widens the box.
        text.value = std::max(text.value, metrics.horizontalAdvance(box->currentText()));
        // The frame, the drop-down button and a character's room for the text cursor.
        text.margins = 4 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                       box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * metrics.averageCharWidth();
        // The wider result of the two boxes wins, so both get one width. BoxWidthForText is given
        // the design width of 2400 twips and the available share.
        width = std::max(width, BoxWidthForText(text, TwipsToPixelsX(2400), available));
    }
    return width;
}

void FrmFltAdHoc::FitMarkerBoxes() {
    // The boxes as wide as the widest marker they offer or hold, side by side; the dialog grows with them
    // and keeps its buttons centred.
    const int width = MarkerBoxWidth();
    const int edge = TwipsToPixelsX(240);
    const int endLeft = edge + width + edge;
    // The dialog only grows: its width is three edges plus two boxes, or the design width if that
    // is wider. Say the design width is 368 pixels, the edge 16 and each box 200: 48 + 400 = 448,
    // so the dialog is 448 wide and shift is 40.
    const int formWidth = std::max(TwipsToPixelsX(kFormWidth), endLeft + width + edge);
    const int shift = (formWidth - TwipsToPixelsX(kFormWidth)) / 2;
    for (QWidget* w : {static_cast<QWidget*>(Panel3D4), static_cast<QWidget*>(cboBM)})
        w->setGeometry(edge, w->y(), width, w->height());
    for (QWidget* w : {static_cast<QWidget*>(pnlEM), static_cast<QWidget*>(cboEM)})
        w->setGeometry(endLeft, w->y(), width, w->height());
    pnlBackground->resize(formWidth, pnlBackground->height());
    SSPanel1->resize(formWidth - 2 * TwipsToPixelsX(120), SSPanel1->height());
    cmdOkay->move(TwipsToPixelsX(1320) + shift, cmdOkay->y());
    cmdCancel->move(TwipsToPixelsX(3000) + shift, cmdCancel->y());
    setFixedSize(formWidth, TwipsToPixelsY(kFormHeight));
}

AdHocMarkers FrmFltAdHoc::Markers() const {
    // The ending marker's text is returned in begin-only mode too; the mode flag says whether it
    // applies.
    return {TypedBytes(cboBM->currentText()), TypedBytes(cboEM->currentText()), optBMandEM->isChecked()};
}

void FrmFltAdHoc::showEvent(QShowEvent* event) {
    cboBM->clear();
    cboEM->clear();
    const QStringList characters = AdHocMarkerCharacters();
    cboBM->addItems(QStringList{"-begin-", "-text-"} + characters);
    cboEM->addItems(QStringList{"-end-"} + characters);
    // The texts are emptied after filling, since adding items to an empty editable box makes the
    // first item current and shows it.
    cboBM->setEditText("");
    cboEM->setEditText("");
    // The boxes are fitted while the texts are empty, so the width comes from the offered items
    // alone.
    FitMarkerBoxes();
    optBMOnly->setChecked(true);
    // The ending marker is hidden here as well, because setChecked on an optBMOnly that is already
    // checked emits no toggled signal.
    cboEM->hide();
    pnlEM->hide();
    cboBM->setFocus();
    QDialog::showEvent(event);
}

void FrmFltAdHoc::optBMandEM_Click() {
    cboEM->show();
    pnlEM->show();
}

void FrmFltAdHoc::optBMOnly_Click() {
    cboEM->hide();
    pnlEM->hide();
    update();
}

void FrmFltAdHoc::cmdOkay_Click() {
    // An empty marker would make every empty line a record (or the end of one).
    const AdHocMarkerRefusal refusal = CheckAdHocMarkers(Markers());
    if (refusal.refused()) {
        Prompt().Message(TypedText(refusal.text), TypedText(refusal.title), MsgIcon::Exclamation);
        (refusal.endingMarker ? cboEM : cboBM)->setFocus();
        return;
    }
    // FilterAdHoc reads giCancel after the dialog closes, and a 0 there runs the filter.
    Rs().giCancel = 0;
    accept();
}

void FrmFltAdHoc::cmdCancel_Click() {
    Rs().giCancel = 1;
    // This calls the base reject, since the override below calls this method and would otherwise
    // loop.
    QDialog::reject();
    cboBM->clear();
    cboEM->clear();
    cboBM->setEditText("");
    cboEM->setEditText("");
}

void FrmFltAdHoc::reject() {
    // So Esc and the close box set giCancel to 1 and empty the boxes just as Cancel does.
    cmdCancel_Click();
}

FrmFltAdHoc& frmFltAdHoc() {
    return Slot().Get();
}

FrmFltAdHoc* LoadedAdHocDialog() {
    return Slot().IfLoaded();
}

bool ShowAdHocMarkerDialog() {
    FrmFltAdHoc& dialog = frmFltAdHoc();
    PositionForm(&dialog);
    dialog.exec();
    // Returns true whatever the user chose; the choice is in giCancel.
    return true;
}

} // namespace qb
