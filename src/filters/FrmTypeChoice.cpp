/*
 * Runs the two choice-and-progress windows of the Dialog specified-types filters. FrmTypeChoice
 * holds what both share: the count box, the five type rows with their odometers, the line and
 * record odometers, the bar, and one event filter for Enter, focus, key and mouse-hint handling.
 * FrmPikTypes and FrmSepTypes lay out their own widgets in twips and wire their buttons. Each key
 * release in the count box runs CountCheck, which shows that many rows. Begin checks the whole
 * choice again, disables the boxes and dispatches a filter command; the run then feeds
 * ShowProgress, ShowTypeCounts and ShowResult, and Okay or Cancel resets the window, gives the
 * main window back and hides it.
 */
#include "filters/FrmTypeChoice.h"

#include "filters/FilterEngine.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "run/RunState.h"
#include "run/SharedDialogs.h"
#include "widgets/FormParts.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qb {

namespace {

// Row names that build the widgets' object names, e.g. "txtFirstType" or "pnlSecondTypeOdom".
const char* const kRowNames[kDialogTypeSlots] = {"First", "Second", "Third", "Fourth", "Fifth"};

// The box's text in the byte form that the count and choice checks and TypeTexts take.
std::string BoxBytes(const QLineEdit* box) {
    return TypedBytes(box->text());
}

// A typed key's text when every character of it is printable.
bool PrintableText(const QString& text) {
    // Keys such as Shift or the arrows bring no text, so they are not printable and reach the box
    // unchanged.
    if (text.isEmpty())
        return false;
    // A single control code (below 32) or DEL (127) makes the whole text unprintable; any higher
    // code point passes.
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

bool IsEnter(const QKeyEvent* event) {
    // Both the main Return key and the keypad Enter count.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Both windows are loaded, hidden, with the main window, like the filters' other progress windows.
WindowSlot<FrmPikTypes> gPik(Loading::WithMainWindow);
WindowSlot<FrmSepTypes> gSep(Loading::WithMainWindow);

} // namespace

// ---- What both windows share

FrmTypeChoice::FrmTypeChoice(const char* name, const QString& caption, Texts texts)
    : ProgressWindow(Qt::Dialog, {.interruptible = true, .okayWhenIdle = false}), texts_(std::move(texts)) {
    setObjectName(name);
    setWindowTitle(caption);
    UseDesignFont(this);
    // Mouse tracking lets MouseMove events arrive with no button held, which the move hints need.
    setMouseTracking(true);
    installEventFilter(this);
}

Panel3D* FrmTypeChoice::AddPanel(QWidget* parent, const QString& name, Panel3D::Bevel bevel, TwipsBox twips,
                                 const QString& caption) {
    // Panels get mouse tracking but not the event filter.
    Panel3D* p = MakePanel(parent, name, bevel, twips, caption);
    p->setMouseTracking(true);
    return p;
}

QLineEdit* FrmTypeChoice::AddBox(QWidget* parent, const QString& name, TwipsBox twips) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMouseTracking(true);
    // Every box goes through eventFilter first, so the count, type and file boxes all get the
    // Enter refusal and the focus and key rules there.
    box->installEventFilter(this);
    PlaceTwips(box, twips);
    return box;
}

QPushButton* FrmTypeChoice::AddButton(QWidget* parent, const char* name, const QString& caption,
                                      TwipsBox twips) {
    QPushButton* b = MakeButton(parent, name, caption);
    b->setMouseTracking(true);
    // Buttons are filtered for their move hints; their key presses fall through, since they are
    // not line edits.
    b->installEventFilter(this);
    PlaceTwips(b, twips);
    return b;
}

// All five boxes are read, hidden rows included; the checks decide how many the count takes.
TypeTexts FrmTypeChoice::Types() const {
    TypeTexts types;
    for (std::size_t k = 0; k < kDialogTypeSlots; ++k)
        types[k] = BoxBytes(txtType[k]);
    return types;
}

void FrmTypeChoice::ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) {
    pnlLineOdom->setCaption(Panel3D::OdometerText(lines));
    if (records > 0) // the odometer stays empty until the first header
        pnlRecOdom->setCaption(Panel3D::OdometerText(records));
    // The line odometer and the bar change on every call, even before the first record.
    pnlProgress->setFloodPercent(ProgressPercent(lines, lineCount));
}

void FrmTypeChoice::ShowTypeCounts(const DialogRules& rules) {
    // Kept is numbered from 1, so slot k shows Kept(k + 1). A type with no record yet keeps its
    // empty odometer instead of showing zero.
    for (std::size_t k = 0; k < kDialogTypeSlots; ++k)
        if (rules.Kept(k + 1) > 0)
            pnlTypeOdom[k]->setCaption(Panel3D::OdometerText(rules.Kept(k + 1)));
}

void FrmTypeChoice::StartRun() {
    setPhase(Phase::Running);
}

void FrmTypeChoice::ShowZeroRecords() {
    Prompt().Message(kZeroTypesMessage, "Zero Records", MsgIcon::Exclamation);
}

void FrmTypeChoice::ShowRows(int n) {
    // Starting at 1 keeps row 0 always visible. Row k shows when k < n, so n = 3 shows rows 0 to 2
    // and hides 3 and 4; n of 0 or less hides all but row 0. Hidden rows keep their texts.
    for (std::size_t k = 1; k < kDialogTypeSlots; ++k) {
        const bool shown = static_cast<int>(k) < n;
        // A row is its label, type box, the subclass's extras (the file box in frmSepTypes) and
        // its odometer.
        std::vector<QWidget*> row = {pnlType[k], txtType[k]};
        for (QWidget* extra : RowExtras(k))
            row.push_back(extra);
        row.push_back(pnlTypeOdom[k]);
        for (QWidget* w : row)
            w->setVisible(shown);
    }
}

int FrmTypeChoice::CountCheck() {
    // A refused count is shown, the box is emptied, and the count is read as an empty box would
    // be.
    TypeCount count = ReadTypeCount(BoxBytes(txtHowManyTypes));
    if (const auto refusal = CountRefusal(count)) {
        Prompt().Message(TypedText(refusal->text), TypedText(refusal->title), MsgIcon::Exclamation);
        txtHowManyTypes->clear();
        count = TypeCount{}; // checked again: the box is empty now
    }
    // Only a valid count changes which rows show and moves the focus to the first type box; an
    // incomplete count leaves the rows as they are.
    if (count.state == TypeCount::State::Valid) {
        ShowRows(count.n);
        txtType[0]->setFocus();
    }
    // Redraws at once, so the rows change while the user is still typing.
    repaint();
    return count.n;
}

void FrmTypeChoice::Refuse(const ChoiceRefusal& refusal, QWidget* focusTo) {
    Prompt().Message(TypedText(refusal.text), TypedText(refusal.title), MsgIcon::Exclamation);
    // The count box is read again and emptied only when the count itself is refused, so a refused
    // type or file name leaves the count as typed.
    if (CountRefusal(ReadTypeCount(BoxBytes(txtHowManyTypes))))
        txtHowManyTypes->clear();
    (focusTo ? focusTo : txtHowManyTypes)->setFocus();
}

bool FrmTypeChoice::SequenceCheck(const QString& text) {
    // A filled count box leaves the focus where it is and shows nothing.
    if (!txtHowManyTypes->text().isEmpty())
        return false;
    // The focus moves first, so that the box closing the message hands it back to the count box.
    txtHowManyTypes->setFocus();
    Prompt().Message(text, "Sequence Error", MsgIcon::Exclamation);
    return true;
}

void FrmTypeChoice::ClearCounts() {
    // The path panels are not touched here; each window clears its own.
    for (Panel3D* odometer : pnlTypeOdom)
        odometer->setCaption("");
    pnlLineOdom->setCaption("");
    pnlRecOdom->setCaption("");
    pnlProgress->setFloodPercent(0);
}

bool FrmTypeChoice::IsTypeBox(QObject* o) const {
    // Compares the pointer with the five type boxes only, so the count and file boxes are not type
    // boxes.
    for (const QLineEdit* box : txtType)
        if (o == box)
            return true;
    return false;
}

// Typed letters become capitals; pasted text keeps its case.
bool FrmTypeChoice::TypeBoxKey(QLineEdit* box, QKeyEvent* event) {
    // Returning false lets the box take the key as usual. Ctrl and Alt chords pass, so shortcuts
    // still work.
    const QString text = event->text();
    if (!PrintableText(text) || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QString upper = text.toUpper();
    // Text that is already capital (digits, commas, capitals) goes through untouched. E.g. 'a'
    // inserts "A" and the original key is dropped; '3' passes.
    if (upper == text)
        return false;
    box->insert(upper);
    return true;
}

void FrmTypeChoice::closeEvent(QCloseEvent* event) {
    // A run that has read its input goes through; the close box then acts on its result.
    if (phase() == Phase::Ending) {
        ProgressWindow::closeEvent(event);
        return;
    }
    // The close box never leaves the main window disabled: it presses the live exit button.
    event->ignore();
    // With no live exit button the close is still ignored, and the window stays.
    if (QPushButton* exit = LiveExitButton())
        exit->click();
}

void FrmTypeChoice::keyPressEvent(QKeyEvent* event) {
    // Esc in a box passes the filter, so it can reach here; close() then takes closeEvent's route
    // to the live exit button.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FrmTypeChoice::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only line edits are handled. Tab and Backtab keep the focus moving, and Escape is left
        // for keyPressEvent.
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (!box || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
            key->key() == Qt::Key_Escape)
            break;
        // Enter is refused in every box, with the navigation message, and never reaches the box.
        if (IsEnter(key)) {
            ShowFieldNavigationError();
            return true;
        }
        // A type box's key is dropped only when TypeBoxKey inserted its capital.
        if (IsTypeBox(box))
            return TypeBoxKey(box, key);
        // The count box's keys fall through to the box; any other box is the subclass's to judge.
        if (box != txtHowManyTypes)
            return OwnBoxKey(box, key);
        break;
    }
    case QEvent::KeyRelease:
        // Auto-repeated releases are skipped, so a held key is checked once, at its real release.
        if (watched == txtHowManyTypes && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            CountCheck();
        break;
    case QEvent::FocusIn:
        // A box the user moves into; not the focus handed back when the window is activated again.
        if (!isVisible() || static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason ||
            static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            break;
        if (IsTypeBox(watched)) {
            // With the count box empty the focus is sent back there with the message; otherwise
            // the type hint is shown.
            if (!SequenceCheck(texts_.typeSequence))
                SetStatusHint(this, texts_.typeFocusHint);
        } else if (auto* box = qobject_cast<QLineEdit*>(watched); box && box != txtHowManyTypes) {
            OwnBoxFocus(box);
        }
        break;
    case QEvent::MouseMove:
    case QEvent::Enter:
        // All type boxes share one hint; other objects use their registered hint, and an object
        // without one leaves the status hint as it was.
        if (IsTypeBox(watched)) {
            SetStatusHint(this, texts_.typeMoveHint);
        } else if (const auto it = moveHints_.find(watched); it != moveHints_.end()) {
            SetStatusHint(this, it->second);
        }
        break;
    default:
        break;
    }
    // No case above but the early returns drops the event; everything else goes on to its target.
    return QWidget::eventFilter(watched, event);
}

// ---- frmPikTypes

namespace {
const char* const kPikRowCaptions[kDialogTypeSlots] = {"First Type  .........", "Second Type  ...",
                                                       "Third Type  .......", "Fourth Type  .....",
                                                       "Fifth Type  ........."};
// Row and label tops in twips; the rows lie 330 twips apart.
constexpr int kPikRowTops[kDialogTypeSlots] = {465, 795, 1125, 1455, 1785};
constexpr int kPikLabelTops[kDialogTypeSlots] = {540, 870, 1200, 1530, 1830};
} // namespace

// The three texts are, in order, the sequence message, the focus hint and the mouse hint for the
// type boxes.
FrmPikTypes::FrmPikTypes()
    : FrmTypeChoice(
          "frmPikTypes", "Specified Dialog Types to One File",
          {"It is necessary to specify the number of types \r\nbefore going on to which types they are.",
           " Up to ten characters specifying a Dialog online type, e.g. '3,AB'.",
           "Up to ten characters specifying a Dialog online type, e.g. '3,AB'."}) {
    // A client area of 4995 by 5775 twips, split into three inset bands: the choice, the progress
    // and the result.
    SetClientTwips(this, 4995, 5775);
    using B = Panel3D::Bevel;
    Panel3D* back = AddPanel(this, "pnlBackground", B::Raised, {0, 0, 4995, 5775});
    Panel3D* choice = AddPanel(back, "SSPanel1", B::Inset, {0, 0, 4980, 2370});
    Panel3D* progress = AddPanel(back, "SSPanel2", B::Inset, {0, 2310, 4980, 1545});
    Panel3D* result = AddPanel(back, "SSPanel3", B::Inset, {0, 3795, 4980, 1980});

    AddPanel(choice, "Panel3D8", B::None, {150, 150, 1815, 225}, "How many Types (1 to 5):");
    txtHowManyTypes = AddBox(choice, "txtHowManyTypes", {2040, 120, 255, 285});
    AddPanel(choice, "Panel3D7", B::None, {3150, 180, 675, 225}, "Records");
    // Each row is a label, a type box and a record odometer, all on the row's own top.
    for (std::size_t k = 0; k < kDialogTypeSlots; ++k) {
        const QString row = kRowNames[k];
        pnlType[k] = AddPanel(choice, "pnl" + row + "Type", B::None, {150, kPikLabelTops[k], 1215, 225},
                              kPikRowCaptions[k]);
        txtType[k] = AddBox(choice, "txt" + row + "Type", {1440, kPikRowTops[k], 1485, 285});
        pnlTypeOdom[k] =
            AddPanel(choice, "pnl" + row + "TypeOdom", B::Inset, {2985, kPikRowTops[k], 915, 285});
    }
    cmdBegin = AddButton(choice, "cmdBegin", "Begin", {4080, 465, 750, 810});
    cmdCancel[0] = AddButton(choice, "cmdCancel", "Cancel", {4080, 1290, 750, 810});

    pnlProgress = AddPanel(progress, "pnlProgress", B::Inset, {150, 210, 3765, 255});
    pnlProgress->setFloodMode(true);
    AddPanel(progress, "Panel3D2", B::None, {150, 630, 1665, 225}, "Processing Line  .........");
    pnlLineOdom = AddPanel(progress, "pnlLineOdom", B::Inset, {1830, 630, 1035, 255});
    AddPanel(progress, "Panel3D3", B::None, {150, 990, 1665, 225}, "Processing Record  ....");
    pnlRecOdom = AddPanel(progress, "pnlRecOdom", B::Inset, {1830, 990, 1035, 255});
    // Okay and Cancel (1) take the same place; raise() decides which one is seen.
    cmdOkay = AddButton(progress, "cmdOkay", "Okay", {4080, 450, 750, 825});
    cmdCancel[1] = AddButton(progress, "cmdCancel", "Cancel", {4080, 450, 750, 810});
    // The two Cancel buttons share the object name "cmdCancel"; the Index property tells them
    // apart.
    cmdCancel[0]->setProperty("Index", 0);
    cmdCancel[1]->setProperty("Index", 1);

    AddPanel(result, "Panel3D4", B::None, {150, 120, 3735, 225}, "Search file unaltered");
    pnlInFile = AddPanel(result, "pnlInFile", B::Inset, {150, 360, 3735, 255});
    AddPanel(result, "Panel3D5", B::None, {150, 660, 3735, 225}, "Records saved to");
    pnlProFile = AddPanel(result, "pnlProFile", B::Inset, {150, 930, 3735, 255});
    AddPanel(result, "Panel3D6", B::None, {150, 1260, 3735, 225}, "Index saved to");
    pnlIndexFile = AddPanel(result, "pnlIndexFile", B::Inset, {150, 1500, 3735, 255});
    // The three result panels show paths.
    for (Panel3D* path : {pnlInFile, pnlProFile, pnlIndexFile})
        path->setShowsPath(true);

    // In this window only Begin has a move hint of its own.
    SetMoveHint(cmdBegin, "When number of types specified filled in, begin filtering.");
    // Tab runs from the count box through the five type boxes, then Begin, Cancel (0), Cancel (1)
    // and Okay.
    QWidget::setTabOrder(txtHowManyTypes, txtType[0]);
    for (std::size_t k = 1; k < kDialogTypeSlots; ++k)
        QWidget::setTabOrder(txtType[k - 1], txtType[k]);
    QWidget::setTabOrder(txtType[4], cmdBegin);
    QWidget::setTabOrder(cmdBegin, cmdCancel[0]);
    QWidget::setTabOrder(cmdCancel[0], cmdCancel[1]);
    QWidget::setTabOrder(cmdCancel[1], cmdOkay);

    connect(cmdBegin, &QPushButton::clicked, this, &FrmPikTypes::cmdBegin_Click);
    // Both Cancel buttons lead to one handler, which branches on the index.
    connect(cmdCancel[0], &QPushButton::clicked, this, [this] { cmdCancel_Index_Click(0); });
    connect(cmdCancel[1], &QPushButton::clicked, this, [this] { cmdCancel_Index_Click(1); });
    connect(cmdOkay, &QPushButton::clicked, this, &FrmPikTypes::cmdOkay_Click);
    FitCaptionsAcross(this);
    // The window starts in the entry state.
    ResetFields();
}

void FrmPikTypes::ResetFields() {
    txtHowManyTypes->clear();
    // All five rows are shown again before their boxes are emptied.
    ShowRows(static_cast<int>(kDialogTypeSlots));
    for (QLineEdit* box : txtType)
        box->clear();
    txtHowManyTypes->setEnabled(true);
    for (QLineEdit* box : txtType)
        box->setEnabled(true);
    // Before a run only Begin and Cancel (0) are live; Okay and Cancel (1) are disabled.
    cmdBegin->setEnabled(true);
    cmdCancel[0]->setEnabled(true);
    cmdCancel[1]->setEnabled(false);
    ClearCounts();
    for (Panel3D* path : {pnlProFile, pnlIndexFile, pnlInFile})
        path->setCaption("");
    cmdOkay->setEnabled(false);
    cmdCancel[1]->raise(); // Okay and Cancel (1) share their place: the enabled one is in front
    txtHowManyTypes->setFocus();
}

void FrmPikTypes::ResetForActivation() {
    if (!isHidden())
        return; // a window that shows a choice or a result keeps it
    // Only the texts and the buttons are reset here; the boxes and Begin keep their enabled state.
    for (QLineEdit* box : txtType)
        box->clear();
    txtHowManyTypes->clear();
    for (Panel3D* odometer : pnlTypeOdom)
        odometer->setCaption("");
    for (Panel3D* panel : {pnlInFile, pnlProFile, pnlRecOdom, pnlLineOdom})
        panel->setCaption("");
    cmdBegin->setVisible(true);
    cmdCancel[0]->setEnabled(true);
    cmdCancel[1]->setEnabled(false);
    cmdOkay->setEnabled(false);
}

QPushButton* FrmPikTypes::LiveExitButton() const {
    // Checked in the order Okay, Cancel (1), Cancel (0), so the first enabled one wins: Okay after
    // a result, Cancel (1) during a run, Cancel (0) before one. Null when none is enabled.
    for (QPushButton* b : {cmdOkay, cmdCancel[1], cmdCancel[0]})
        if (b->isEnabled())
            return b;
    return nullptr;
}

void FrmPikTypes::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window's general hint is shown each time it appears.
    SetStatusHint(this, " Choose which Dialog online TYPES to include in a cleaned-up file.");
}

void FrmPikTypes::cmdBegin_Click() {
    SetStatusHint(this, " Quillbrook is filtering a search.");
    // The count and the types are checked here too: a pasted count has passed no key check.
    if (const auto refusal = PikChoiceRefusal(BoxBytes(txtHowManyTypes), Types())) {
        Refuse(*refusal);
        return;
    }
    // Once the choice is accepted it is frozen, Cancel (1) becomes the live button in front of
    // Okay, and the filter command is dispatched.
    txtHowManyTypes->setEnabled(false);
    for (QLineEdit* box : txtType)
        box->setEnabled(false);
    cmdBegin->setEnabled(false);
    cmdCancel[0]->setEnabled(false);
    cmdCancel[1]->setEnabled(true);
    cmdCancel[1]->raise();
    DoCommand(kCmdFilterDialogPik);
}

void FrmPikTypes::cmdCancel_Index_Click(int index) {
    // Cancel (1) hands the interrupt to the progress window's cancel.
    if (index == 1) {
        cmdCancel_Click();
        return;
    }
    // Cancel (0) gives up before any run: the window resets, the main window is enabled again and
    // the window hides.
    ResetFields();
    EnableMainWindow(true);
    hide();
}

void FrmPikTypes::cmdOkay_Click() {
    ResetFields();
    // The window goes back to idle before it hides, so a later close is not treated as a run's
    // end.
    setPhase(Phase::Idle);
    EnableMainWindow(true);
    hide();
}

void FrmPikTypes::ShowResult() {
    const RunState& rs = Rs();
    // The record file, the index file and the input file, from the run state.
    pnlProFile->setCaption(ShownPath(rs.gsProFile));
    pnlIndexFile->setCaption(ShownPath(rs.gsNdxFile));
    pnlInFile->setCaption(ShownPath(rs.gsInFile));
    // Enabling and raising Okay and disabling Cancel (1) makes Okay the live exit button and the
    // one shown.
    cmdOkay->setEnabled(true);
    cmdCancel[1]->setEnabled(false);
    cmdOkay->raise();
    TakeFocusOn(cmdOkay);
}

// ---- frmSepTypes

namespace {
const char* const kSepRowCaptions[kDialogTypeSlots] = {"First  ........", "Second  ..", "Third  ......",
                                                       "Fourth  ...", "Fifth  ......."};
// Tops in twips of the row labels, the boxes and the odometers, about 330 twips apart.
constexpr int kSepLabelTops[kDialogTypeSlots] = {750, 1080, 1410, 1740, 2070};
constexpr int kSepBoxTops[kDialogTypeSlots] = {690, 1025, 1360, 1695, 2030};
constexpr int kSepOdomTops[kDialogTypeSlots] = {675, 1010, 1345, 1680, 2025};
// The hint shown when a file box gets the focus, and over most file boxes.
constexpr const char* kFileHint = "The gsBaseName (up to 8 characters) of the file for the adjacent type.";
} // namespace

FrmSepTypes::FrmSepTypes()
    : FrmTypeChoice(
          "frmSepTypes", "Specified DIALOG Types to Separate Files",
          {"It is necessary to specify the number of types before going on to which types they are.",
           "Up to ten characters specifying a Dialog online type, e.g. '3,AB'.",
           "Up to ten characters specifying a Dialog online type, e.g. '3,AB'."}) {
    // A client area of 7455 by 4515 twips, in the same three bands.
    SetClientTwips(this, 7455, 4515);
    using B = Panel3D::Bevel;
    Panel3D* back = AddPanel(this, "pnlBackground", B::Raised, {0, 0, 7455, 4515});
    Panel3D* choice = AddPanel(back, "SSPanel1", B::Inset, {0, 0, 7455, 2535});
    Panel3D* progress = AddPanel(back, "SSPanel2", B::Inset, {0, 2490, 7455, 1245});
    Panel3D* result = AddPanel(back, "SSPanel3", B::Inset, {0, 3690, 7455, 825});

    AddPanel(choice, "Panel3D2", B::None, {150, 150, 1815, 225}, "How many Types (1 to 5):");
    txtHowManyTypes = AddBox(choice, "txtHowManyTypes", {2040, 120, 225, 285});
    AddPanel(choice, "Panel3D5", B::None, {1485, 420, 1095, 225}, "Types");
    AddPanel(choice, "Panel3D4", B::None, {3345, 420, 1500, 225}, "Separate Files");
    AddPanel(choice, "Panel3D3", B::None, {5505, 390, 900, 225}, "Records");
    for (std::size_t k = 0; k < kDialogTypeSlots; ++k) {
        const QString row = kRowNames[k];
        pnlType[k] = AddPanel(choice, "pnl" + row + "Type", B::None, {150, kSepLabelTops[k], 855, 225},
                              kSepRowCaptions[k]);
        txtType[k] = AddBox(choice, "txt" + row + "Type", {1020, kSepBoxTops[k], 1425, 285});
        // The row's file box lies between its type box and its odometer.
        txtFile[k] = AddBox(choice, "txt" + row + "File", {2580, kSepBoxTops[k], 2685, 285});
        pnlTypeOdom[k] =
            AddPanel(choice, "pnl" + row + "TypeOdom", B::Inset, {5370, kSepOdomTops[k], 915, 300});
        QLineEdit* file = txtFile[k];
        // Each file box reports its own changes, so the length check knows which box to cut.
        connect(file, &QLineEdit::textChanged, this, [this, file] { FileBoxChanged(file); });
        // The third and fourth rows (k of 2 and 3) get a variant of the hint.
        SetMoveHint(file, k == 2 || k == 3
                              ? "The gsBaseName (up to 8 characters) of the file for  the adjacent types."
                              : kFileHint);
    }
    cmdBegin = AddButton(choice, "cmdBegin", "Begin", {6480, 675, 750, 825});
    cmdCancel = AddButton(choice, "cmdCancel", "Cancel", {6480, 1510, 750, 825});

    pnlProgress = AddPanel(progress, "pnlProgress", B::Inset, {1020, 180, 4245, 255});
    pnlProgress->setFloodMode(true);
    AddPanel(progress, "Panel3D6", B::None, {1020, 510, 1845, 225}, "Processing record  .......");
    pnlRecOdom = AddPanel(progress, "pnlRecOdom", B::Inset, {2895, 510, 1035, 255});
    AddPanel(progress, "Panel3D7", B::None, {1020, 810, 1845, 225}, "Processing line  ............");
    pnlLineOdom = AddPanel(progress, "pnlLineOdom", B::Inset, {2895, 810, 1035, 255});
    cmdCancel2 = AddButton(progress, "cmdCancel2", "Cancel", {5550, 180, 750, 825});
    // Cancel2 and Okay share one place; visibility, not stacking, decides which is seen.
    cmdOkay = AddButton(progress, "cmdOkay", "Okay", {5550, 180, 750, 825});

    AddPanel(result, "Panel3D8", B::None, {1020, 150, 4245, 225}, "Search file unaltered");
    pnlUnalteredFileName = AddPanel(result, "pnlUnalteredFileName", B::Inset, {1020, 390, 4245, 255});
    pnlUnalteredFileName->setShowsPath(true);

    // The window and its background have empty hints, so the mouse over them clears the last hint.
    SetMoveHint(this, "");
    SetMoveHint(back, "");
    SetMoveHint(txtHowManyTypes, "Choose to recognize from 1 to 5 Dialog online types.");
    SetMoveHint(cmdBegin,
                "When all of the specified number of types and files are filled in, begin this filtering.");
    SetMoveHint(cmdCancel, "Abandon this filtering.");
    SetMoveHint(cmdCancel2, "Interrupt and abandon this filtering.");

    // Tab goes from the count box through each row's type box and then its file box, then Begin,
    // Cancel, Cancel2 and Okay.
    QWidget* previous = txtHowManyTypes;
    for (std::size_t k = 0; k < kDialogTypeSlots; ++k)
        for (QWidget* w : {static_cast<QWidget*>(txtType[k]), static_cast<QWidget*>(txtFile[k])}) {
            QWidget::setTabOrder(previous, w);
            previous = w;
        }
    for (QWidget* w : {static_cast<QWidget*>(cmdBegin), static_cast<QWidget*>(cmdCancel),
                       static_cast<QWidget*>(cmdCancel2), static_cast<QWidget*>(cmdOkay)}) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }

    connect(cmdBegin, &QPushButton::clicked, this, &FrmSepTypes::cmdBegin_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmSepTypes::cmdCancelBefore_Click);
    connect(cmdCancel2, &QPushButton::clicked, this, &FrmSepTypes::cmdCancel_Click);
    // Cancel2 is the progress window's interrupt button.
    SetInterruptButton(cmdCancel2);
    connect(cmdOkay, &QPushButton::clicked, this, &FrmSepTypes::cmdOkay_Click);
    FitCaptionsAcross(this);
    ResetFields();
}

void FrmSepTypes::ResetFields() {
    txtHowManyTypes->clear();
    txtHowManyTypes->setEnabled(true);
    for (std::size_t k = 0; k < kDialogTypeSlots; ++k) {
        txtType[k]->setEnabled(true);
        txtFile[k]->setEnabled(true);
        txtType[k]->clear();
        txtFile[k]->clear();
    }
    // All five rows are shown again, with their file boxes.
    ShowRows(static_cast<int>(kDialogTypeSlots));
    cmdBegin->setEnabled(true);
    cmdCancel->setEnabled(true);
    // Before a run Cancel2 is shown but disabled and Okay is hidden.
    cmdCancel2->setVisible(true);
    cmdCancel2->setEnabled(false);
    cmdOkay->setVisible(false);
    ClearCounts();
    pnlUnalteredFileName->setCaption("");
    // The rows from the last run are dropped.
    chosen_.clear();
    txtHowManyTypes->setFocus();
}

void FrmSepTypes::ResetSepTypesForm() {
    ResetFields();
    setPhase(Phase::Idle);
    EnableMainWindow(true);
    hide();
}

std::vector<QWidget*> FrmSepTypes::RowExtras(std::size_t k) const {
    // The file box is shown and hidden with its row.
    return {txtFile[k]};
}

QPushButton* FrmSepTypes::LiveExitButton() const {
    // Visibility counts as well as enabled, since Okay is hidden before a result. Checked as Okay,
    // Cancel2, Cancel.
    for (QPushButton* b : {cmdOkay, cmdCancel2, cmdCancel})
        if (b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

bool FrmSepTypes::OwnBoxKey(QLineEdit*, QKeyEvent* event) {
    // A shortcut (Ctrl+A, Ctrl+C) is the box's own, not a typed character.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    // Only a single Latin-1 character is judged; anything else goes to the box.
    if (text.size() != 1 || text[0].unicode() > 255)
        return false;
    const auto c = static_cast<unsigned char>(text[0].unicode());
    // A refused file-name character brings its message, with no title, and the key is dropped.
    if (!IsRefusedFileNameKey(c))
        return false;
    const ChoiceRefusal refusal = RefusedFileNameKey(c);
    Prompt().Message(TypedText(refusal.text), QString(), MsgIcon::None);
    return true;
}

void FrmSepTypes::OwnBoxFocus(QLineEdit*) {
    // A file box entered with an empty count sends the focus back to the count box; otherwise it
    // shows the file hint.
    if (!SequenceCheck("It is necessary to specify the number of types before naming files for them."))
        SetStatusHint(this, kFileHint);
}

void FrmSepTypes::FileBoxChanged(QLineEdit* box) {
    if (appending_)
        return;
    // A name over kMaxTypeFileName characters is cut to the limit. The setText fires this handler
    // again, which now finds the name at the limit and shows the hint.
    if (static_cast<std::size_t>(box->text().size()) > kMaxTypeFileName) {
        Prompt().Message("Your file name now has over 250 characters.", "File Specification Error",
                         MsgIcon::Exclamation);
        box->setText(box->text().left(static_cast<qsizetype>(kMaxTypeFileName)));
        return;
    }
    SetStatusHint(this, "The base file name of the file for the adjacent type.");
}

void FrmSepTypes::cmdBegin_Click() {
    RunState& rs = Rs();
    SetStatusHint(this, "Quillbrook is filtering a search.");
    TypeTexts names;
    // The file names are read once, as paths, and go both to the check and to the chosen rows.
    for (std::size_t k = 0; k < kDialogTypeSlots; ++k)
        names[k] = ToPath(txtFile[k]->text());
    int badRow = 0;
    // badRow names a file row counted from 1; 0 leaves the focus to Refuse's default, the count
    // box.
    if (const auto refusal = SepChoiceRefusal(BoxBytes(txtHowManyTypes), Types(), names, rs.gsInFile,
                                              rs.gsBaseName + ".FSC", &badRow)) {
        Refuse(*refusal, badRow > 0 ? txtFile[static_cast<std::size_t>(badRow - 1)] : nullptr);
        return;
    }
    // The count has just passed the check, so n is the valid count.
    const int n = ReadTypeCount(BoxBytes(txtHowManyTypes)).n;
    const TypeTexts types = Types();
    // The chosen rows become the run's: their record files are the names with ".PRO". Rows beyond the
    // count take no part.
    chosen_.clear();
    // The flag keeps the added ".PRO" out of the length check. The rows keep the names read above,
    // before ".PRO": with a count of 2 and "ALPHA" in the first file box, chosen_ holds "ALPHA"
    // while the box shows "ALPHA.PRO".
    appending_ = true;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        chosen_.push_back({types[k], names[k]});
        txtFile[k]->setText(txtFile[k]->text() + ".PRO");
    }
    appending_ = false;
    txtHowManyTypes->setEnabled(false);
    // All the boxes freeze; Begin and Cancel stay enabled until StartRun.
    for (std::size_t k = 0; k < kDialogTypeSlots; ++k) {
        txtType[k]->setEnabled(false);
        txtFile[k]->setEnabled(false);
    }
    DoCommand(kCmdFilterDialogSep);
}

void FrmSepTypes::cmdCancelBefore_Click() {
    // The status panels are cleared too, unlike after Okay.
    ClearStatusPanels();
    ResetSepTypesForm();
}

void FrmSepTypes::cmdOkay_Click() {
    ResetSepTypesForm();
}

void FrmSepTypes::StartRun() {
    // The base sets the running phase; then Cancel2 becomes the only live button.
    FrmTypeChoice::StartRun();
    cmdBegin->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdCancel2->setEnabled(true);
}

void FrmSepTypes::ShowResult() {
    // Only the unaltered input file is shown; Okay replaces Cancel2 and takes the focus.
    pnlUnalteredFileName->setCaption(ShownPath(Rs().gsInFile));
    cmdCancel2->setVisible(false);
    cmdOkay->setVisible(true);
    cmdOkay->setEnabled(true);
    TakeFocusOn(cmdOkay);
}

void FrmSepTypes::ResetForActivation() {
    // A shown window keeps its choice or result.
    if (isHidden())
        ResetFields();
}

// ---- The windows

FrmPikTypes& frmPikTypes() {
    // Loads the window, hidden, at its first use.
    return gPik.Get();
}

FrmSepTypes& frmSepTypes() {
    return gSep.Get();
}

FrmPikTypes* LoadedPikTypes() {
    // Null until the window has been loaded.
    return gPik.IfLoaded();
}

FrmSepTypes* LoadedSepTypes() {
    return gSep.IfLoaded();
}

} // namespace qb
