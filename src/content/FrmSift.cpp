/*
 * Builds the sifter's main window, which shows a record file one record at a time, with menus, a
 * tool bar, a read-only record box and a keep-list panel. Menu items, tool buttons and keys all
 * end up in the numbered menu handlers. Each handler either sends a command code through the
 * dispatcher or runs a sifter action through RunReported. SifterWindow loads the window on first
 * use and makes it its own event filter, so key presses reach HandleKey. Closing the window first
 * asks ExitSifter and then unloads it. The view mode in the shared run state decides whether Order
 * is allowed and which colour the view-mode panel takes.
 */
#include "content/FrmSift.h"

#include "content/Sifter.h"
#include "platform/RunTimeError.h"
#include "platform/Settings.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "run/SharedDialogs.h"
#include "run/ToolBarButton.h"
#include "run/ToolWindowParts.h"
#include "run/WindowSlot.h"
#include "widgets/FontSettings.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <algorithm>

namespace qb {

namespace {

// Holds the loaded window; closeEvent forgets it, so the next SifterWindow call builds a fresh
// one.
WindowSlot<FrmSift> gSift;

// LoadSifterFont reads the record box's font from this settings section, and ChooseBoxFont stores
// it there.
constexpr const char* kFontSection = "Sifter Fonts";

// Where the record box stands in the background (twips).
constexpr ToolWindowBox kRecordBox{120, 1260, 825};

// ShowViewMode paints the view-mode panel white in .PRO view and yellow in .ORD view.
const QColor kProViewBack(255, 255, 255);
const QColor kOrdViewBack(255, 255, 128);

// Each row gives a caption, a hover hint, a glyph, and the menu name and item index the button
// stands for. For example, Next names item 0 of mnuNavigate, which mnuNavigate_Click runs as
// GoToNextRecord.
const ToolButtonDef kToolBar[FrmSift::kToolButtons] = {
    {"Jump", " Jump to a record by giving its number. ", Glyph::Jump, "mnuNavigate", 4},
    {"First", " Navigate to the first record. ", Glyph::First, "mnuNavigate", 2},
    {"Last", " Navigate to the last record. ", Glyph::Last, "mnuNavigate", 3},
    {"Prev", " Navigate to the previous record. ", Glyph::Previous, "mnuNavigate", 1},
    {"Next", " Navigate to the next record. ", Glyph::Next, "mnuNavigate", 0},
    {"Keep Exp", " Mark this record to be written to the current 'keep' file. ", Glyph::KeepExpress,
     "mnuKeep", 1},
    {"Keep", " Mark this record to be written to a 'keep' file. ", Glyph::Keep, "mnuKeep", 0},
    {"Unkeep", " Reverse the Keep command for this record. ", Glyph::Unkeep, "mnuKeep", 2},
    {"Wrt Kept", " Write the records marked for 'keeping' to the designated 'keep' files. ", Glyph::WriteKept,
     "mnuKeep", 5},
    {"Order", " Move this whole record to a different position, by number. ", Glyph::Order, "mnuOrder", 0},
    {"Ord Tog", " Switch forth and back between .ORD View and .PRO View. ", Glyph::OrderToggle, "mnuOrder",
     1},
    {"Wrt Ord", " Write a new file of the records in their new order. ", Glyph::WriteOrder, "mnuOrder", 3},
    {"Help", " Read the online documentation for the sifter. ", Glyph::Help, "mnuHelp", 0},
    {"Exit", " Quit using the sifter and return to the Quillbrook main screen. ", Glyph::Exit, "mnuFile", 3},
};

// The window was laid out in twips for an 8-point face; the record box has a font of its own.
} // namespace

QFont LoadSifterFont() {
    return LoadFontSetting(kFontSection);
}

// Shares the tool-window rule, with the record box's bottom margin of 825 twips, and passes on
// three of its results.
SifterLayoutTwips SifterResizeRule(qint64 windowWidth, qint64 windowHeight, qint64 backgroundTop,
                                   qint64 recordLeft, qint64 recordTop) {
    const ToolWindowLayoutTwips r = ToolWindowResizeRule(windowWidth, windowHeight, backgroundTop, recordLeft,
                                                         recordTop, kRecordBox.bottomMargin);
    return {r.backgroundHeight, r.boxWidth, r.boxHeight};
}

// The run state's view mode and the panel are both set to .PRO view before the stored font is
// applied. The layout is applied once after the initial 10800 by 7825 twip size.
FrmSift::FrmSift() : QMainWindow(nullptr) {
    setObjectName("frmSift");
    setWindowTitle("Quillbrook Sifter");
    UseDesignFont(this);
    BuildMenus();
    BuildPanels();
    BuildToolButtons(cmdTB, pnlTB_Background, kToolBar, this);
    // Form load: file order, and the record box's font from the settings.
    Rs().gsViewMode = kProView;
    ShowViewMode(kProView);
    txtRecord->setFont(LoadSifterFont());
    resize(TwipsToPixelsX(10800), TwipsToPixelsY(7825));
    ApplyLayout();
}

// A nullptr entry is a separator that still takes an index. That is why Exit is item 3 of File and
// Write Kept Records is item 5 of Keep, matching the code tables in the click handlers.
void FrmSift::BuildMenus() {
    const auto to = [this](void (FrmSift::*handler)(int)) { return ItemHandler(this, handler); };
    const NumberedMenu menus[] = {
        {"&File",
         "mnuFile",
         {"&Open", "&DOS", nullptr, "E&xit Sifter"},
         kHelpSifter,
         to(&FrmSift::mnuFile_Click)},
        {"&Edit", "mnuEdit", {"&Copy"}, kHelpSifter, to(&FrmSift::mnuEdit_Click)},
        {"&Navigate",
         "mnuNavigate",
         {"N    &Next", "P    &Previous", "F    &First", "L    &Last", "J    &Jump"},
         kHelpSifter,
         to(&FrmSift::mnuNavigate_Click)},
        {"Kee&p",
         "mnuKeep",
         {"&Keep                         K", "Keep E&xpress            Alt-K",
          "&Unkeep                     Ctrl-U", "Keep &List                   Ctrl-L", nullptr,
          "&Write Kept Records   Ctrl-K"},
         kHelpKeep,
         to(&FrmSift::mnuKeep_Click)},
        {"Or&der",
         "mnuOrder",
         {"&Order                O", "Order &Toggle    Alt-O", nullptr, "&Write Order      Ctrl-O"},
         kHelpOrder,
         to(&FrmSift::mnuOrder_Click)},
        {"&Search",
         "mnuSearch",
         {"&Find Text", "&Repeat Search"},
         kHelpSifter,
         to(&FrmSift::mnuSearch_Click)},
        {"Op&tions", "mnuOptions", {"&Font"}, kHelpSifter, to(&FrmSift::mnuOptions_Click)},
        {"&Help", "mnuHelp", {"&Sifter Help", "&About"}, kHelpSifterMenu, to(&FrmSift::mnuHelp_Click)},
    };
    QMenu** const into[] = {&mnuFile,  &mnuEdit,   &mnuNavigate, &mnuKeep,
                            &mnuOrder, &mnuSearch, &mnuOptions,  &mnuHelp};
    AddNumberedMenus(this, menus, into);
    // Only these items get real shortcuts. The Keep and Order keys named in captions (K, Alt-K,
    // Ctrl-U and the rest) are handled by HandleKey instead.
    const ItemShortcut shortcuts[] = {
        {"mnuFile", 0, Qt::CTRL | Qt::Key_O}, {"mnuFile", 1, Qt::CTRL | Qt::Key_F1},
        {"mnuFile", 3, Qt::Key_F7},           {"mnuEdit", 0, Qt::CTRL | Qt::Key_C},
        {"mnuSearch", 0, Qt::Key_F2},         {"mnuSearch", 1, Qt::Key_F3},
    };
    SetItemShortcuts(this, shortcuts);
    // ShowKeepList keeps this check mark in step with whether the panel is visible.
    MenuItem("mnuKeep", 3)->setCheckable(true);
}

void FrmSift::BuildPanels() {
    const ToolWindowPanels panels = MakeToolWindowPanels(this, "pnlBackground");
    pnlTB_Background = panels.strip;
    pnlBackground = panels.background;
    QWidget* bg = pnlBackground;

    Label1 = MakeLabel(bg, "Label1", "Record file being sifted:");
    PlaceTwips(Label1, 120, 90, 2100, 285);
    pnlProFileName = MakePathPanel(bg, "pnlProFileName");
    PlaceTwips(pnlProFileName, 2250, 60, 7500, 315);

    lblRecNumCap = MakeLabel(bg, "lblRecNumCap", "Record:");
    PlaceTwips(lblRecNumCap, 120, 480, 700, 285);
    pnlRecToView = MakePanel(bg, "pnlRecToView");
    PlaceTwips(pnlRecToView, 840, 450, 1100, 315);
    lblRecOfRecs = MakeLabel(bg, "lblRecOfRecs", "of");
    PlaceTwips(lblRecOfRecs, 2030, 480, 300, 285);
    pnlTotRecs = MakePanel(bg, "pnlTotRecs");
    PlaceTwips(pnlTotRecs, 2370, 450, 1100, 315);
    Label3 = MakeLabel(bg, "Label3", "Order:");
    PlaceTwips(Label3, 3650, 480, 700, 285);
    pnlOrder = MakePanel(bg, "pnlOrder");
    PlaceTwips(pnlOrder, 4350, 450, 1100, 315);
    pnlViewMode = MakePanel(bg, "pnlViewMode");
    pnlViewMode->setAlignment(Qt::AlignCenter);
    pnlViewMode->setAutoFillBackground(true);
    PlaceTwips(pnlViewMode, 5650, 450, 1300, 315);
    pnlPartialDisplay = MakePanel(bg, "pnlPartialDisplay");
    pnlPartialDisplay->setCaption("Long Record Partially Displayed");
    pnlPartialDisplay->setAlignment(Qt::AlignCenter);
    PlaceTwips(pnlPartialDisplay, 7010, 450, 2740, 315);
    pnlPartialDisplay->hide();

    lblCurKeepFlName = MakeLabel(bg, "lblCurKeepFlName", "Current Keep File:");
    PlaceTwips(lblCurKeepFlName, 120, 870, 1600, 285);
    pnlCurrentKeepFile = MakePathPanel(bg, "pnlCurrentKeepFile");
    PlaceTwips(pnlCurrentKeepFile, 1750, 840, 3000, 315);
    Label2 = MakeLabel(bg, "Label2", "Kept to:");
    PlaceTwips(Label2, 4950, 870, 800, 285);
    pnlKeptFileName = MakePathPanel(bg, "pnlKeptFileName");
    PlaceTwips(pnlKeptFileName, 5750, 840, 4000, 315);

    txtRecord = new QPlainTextEdit(bg);
    txtRecord->setObjectName("txtRecord");
    txtRecord->setReadOnly(true);
    // A vertical scroll bar only: lines wider than the box wrap rather than run out of sight.
    txtRecord->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtRecord->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtRecord->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtRecord->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtRecord->setProperty(kHelpTopicProperty, kHelpSifter);
    // The filter is installed on both the box and its viewport: keys arrive at the box, and mouse
    // moves arrive at the viewport because it tracks the mouse.
    txtRecord->installEventFilter(this);
    txtRecord->viewport()->setMouseTracking(true);
    txtRecord->viewport()->installEventFilter(this);

    pnlKeepList = MakePanel(bg, "pnlKeepList", Panel3D::Bevel::Raised);
    PlaceTwips(pnlKeepList, 8100, kRecordBox.top, 1650, 3300);
    pnlKeepListCaption = MakePanel(pnlKeepList, "pnlKeepListCaption", Panel3D::Bevel::None);
    pnlKeepListCaption->setCaption("Keep List");
    pnlKeepListCaption->setAlignment(Qt::AlignCenter);
    PlaceTwips(pnlKeepListCaption, 60, 60, 1530, 285);
    Panel3D2 = MakePanel(pnlKeepList, "Panel3D2");
    PlaceTwips(Panel3D2, 60, 390, 1530, 2850);
    lstKeepList = new QListWidget(Panel3D2);
    lstKeepList->setObjectName("lstKeepList");
    lstKeepList->installEventFilter(this);
    PlaceTwips(lstKeepList, 30, 30, 1470, 2790);
    // The panel starts hidden; KeepListShown reads its hidden flag.
    pnlKeepList->hide();
}

QAction* FrmSift::MenuItem(const QString& menu, int index) const {
    return NumberedMenuItem(this, menu, index);
}

void FrmSift::ApplyLayout() {
    ApplyToolWindowLayout(this, pnlTB_Background, pnlBackground, txtRecord, kRecordBox);
}

void FrmSift::ShowFileInfo(const QString& proFile, long long numRecs) {
    pnlProFileName->setCaption(proFile);
    pnlTotRecs->setCaption(Panel3D::OdometerText(numRecs));
}

void FrmSift::ShowRecord(const QString& text, bool partial, const QString& keptTo, long long recToView,
                         long long order) {
    // The partial flag shows or hides the "Long Record Partially Displayed" notice.
    pnlPartialDisplay->setVisible(partial);
    txtRecord->setPlainText(text);
    ShowKeptTo(keptTo);
    ShowRecToView(recToView);
    ShowOrder(order);
}

void FrmSift::ShowRecToView(long long n) {
    pnlRecToView->setCaption(Panel3D::OdometerText(n));
}

void FrmSift::ShowOrder(long long n) {
    pnlOrder->setCaption(Panel3D::OdometerText(n));
}

void FrmSift::ShowViewMode(const QString& mode) {
    pnlViewMode->setCaption(mode);
    QPalette palette = pnlViewMode->palette();
    palette.setColor(QPalette::Window, mode == kOrdView ? kOrdViewBack : kProViewBack);
    pnlViewMode->setPalette(palette);
    pnlViewMode->update();
}

void FrmSift::ShowKeptTo(const QString& keepFile) {
    pnlKeptFileName->setCaption(keepFile);
    pnlKeptFileName->update();
}

void FrmSift::ShowCurrentKeepFile(const QString& name) {
    pnlCurrentKeepFile->setCaption(name);
    pnlCurrentKeepFile->update();
}

bool FrmSift::KeepListShown() const {
    return !pnlKeepList->isHidden();
}

// The list is filled each time the panel opens and emptied when it closes, so it is rebuilt on
// every showing.
void FrmSift::ShowKeepList(bool shown) {
    if (shown) {
        FillKeepList();
        pnlKeepList->show();
        pnlKeepList->raise();
    } else {
        pnlKeepList->hide();
        lstKeepList->clear();
    }
    MenuItem("mnuKeep", 3)->setChecked(shown);
}

void FrmSift::mnuFile_Click(int index) {
    // The index selects the code. When SendItemCode sends nothing, item 3, Exit, runs ExitSifter.
    static const int codes[] = {kCmdOpenSifter, kCmdDos};
    if (!SendItemCode(codes, index) && index == 3)
        RunReported(ExitSifter);
}

void FrmSift::mnuEdit_Click(int index) {
    if (index == 0)
        CopyRecordSelection();
}

void FrmSift::mnuNavigate_Click(int index) {
    switch (index) {
    case 0:
        RunReported(GoToNextRecord);
        break;
    case 1:
        RunReported(GoToPreviousRecord);
        break;
    case 2:
        RunReported(GoToFirstRecord);
        break;
    case 3:
        RunReported(GoToLastRecord);
        break;
    case 4:
        DoCommand(kCmdJumpToRecord);
        break;
    }
}

void FrmSift::mnuKeep_Click(int index) {
    // The zeros at 3 and 4 stand for Keep List, toggled here, and the separator.
    static const int codes[] = {kCmdKeepRecord,      kCmdKeepExpress, kCmdUnkeepRecord, 0, 0,
                                kCmdWriteKeptRecords};
    if (!SendItemCode(codes, index) && index == 3)
        RunReported([this] { ShowKeepList(!KeepListShown()); });
}

void FrmSift::mnuOrder_Click(int index) {
    switch (index) {
    case 0:
        // Order is refused in .ORD view with a message, and no command is sent.
        if (Rs().gsViewMode == kOrdView)
            Prompt().Message("This command not available in .ORD View", "Command Not Available",
                             MsgIcon::Exclamation);
        else
            DoCommand(kCmdReorderRecord);
        break;
    case 1:
        ToggleOrderView();
        break;
    case 3:
        DoCommand(kCmdWriteReorderedRecords);
        break;
    }
}

void FrmSift::mnuSearch_Click(int index) {
    // Any index other than 0 repeats the last search.
    DoCommand(index == 0 ? kCmdFindTextInRecord : kCmdRepeatFindInRecord);
}

void FrmSift::mnuOptions_Click(int index) {
    if (index == 0)
        ChooseFont();
}

void FrmSift::mnuHelp_Click(int index) {
    if (index == 0) {
        // The focused widget takes the menu's help topic. The next mouse move outside the keep
        // list sets the record box back to kHelpSifter.
        if (QWidget* focus = focusWidget())
            focus->setProperty(kHelpTopicProperty, kHelpSifterMenu);
        ShowHelpTopicOfFocus();
    } else {
        ShowAboutBox(this);
    }
}

void FrmSift::CopyRecordSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared first, so with no selection it ends up empty as well as showing the
    // message.
    clipboard->clear();
    const QTextCursor cursor = txtRecord->textCursor();
    if (cursor.hasSelection())
        clipboard->setText(cursor.selection().toPlainText());
    else
        Prompt().Message("No text has been selected for the copy command.", "Copy Error",
                         MsgIcon::Exclamation);
}

void FrmSift::ChooseFont() {
    RunReported([this] { ChooseBoxFont(txtRecord, kFontSection); });
}

void FrmSift::ShowHelpTopicOfFocus() {
    // A topic of 0 or less means none was set, so the general sifter topic is shown.
    const int topic = HelpTopicOf(focusWidget());
    ShowHelpTopic(topic > 0 ? topic : kHelpSifter);
}

// Returns true when the key ran an item; unhandled keys go on to the base filter. For example,
// Ctrl+K misses the two Alt rows and then Ctrl+U and Ctrl+L, and matches the fifth row, Write Kept
// Records. Alt+Ctrl+K matches the first row, so it runs Keep Express.
bool FrmSift::HandleKey(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers();
    const bool alt = mods.testFlag(Qt::AltModifier);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    if (key->key() == Qt::Key_F1 && !alt && !ctrl) {
        ShowHelpTopicOfFocus();
        return true;
    }
    // What a key runs: a menu handler with its item.
    struct ItemCall {
        void (FrmSift::*handler)(int);
        int item;
    };
    const auto run = [this](const ItemCall& call) {
        (this->*call.handler)(call.item);
        return true;
    };
    // The key-down handler: each modifier by its own bit, the first matching row wins.
    struct ModifiedKey {
        bool withAlt; // otherwise with Ctrl
        int key;
        ItemCall call;
    };
    static const ModifiedKey modified[] = {
        {true, Qt::Key_K, {&FrmSift::mnuKeep_Click, 1}},
        {true, Qt::Key_O, {&FrmSift::mnuOrder_Click, 1}},
        {false, Qt::Key_U, {&FrmSift::mnuKeep_Click, 2}},
        {false, Qt::Key_L, {&FrmSift::mnuKeep_Click, 3}},
        // The key the Write Kept Records item names in its caption; bound here so that the caption shows no
        // second shortcut beside it.
        {false, Qt::Key_K, {&FrmSift::mnuKeep_Click, 5}},
    };
    for (const ModifiedKey& row : modified)
        if ((row.withAlt ? alt : ctrl) && key->key() == row.key)
            return run(row.call);
    // The character handler: plain typed letters, either case.
    if (alt || ctrl || key->text().size() != 1)
        return false;
    struct TypedKey {
        char16_t letter;
        ItemCall call;
    };
    static const TypedKey typed[] = {
        {u'F', {&FrmSift::mnuNavigate_Click, 2}}, {u'J', {&FrmSift::mnuNavigate_Click, 4}},
        {u'K', {&FrmSift::mnuKeep_Click, 0}},     {u'L', {&FrmSift::mnuNavigate_Click, 3}},
        {u'N', {&FrmSift::mnuNavigate_Click, 0}}, {u'O', {&FrmSift::mnuOrder_Click, 0}},
        {u'P', {&FrmSift::mnuNavigate_Click, 1}}, {u'W', {&FrmSift::mnuOrder_Click, 3}},
    };
    const char16_t letter = key->text().at(0).toUpper().unicode();
    for (const TypedKey& row : typed)
        if (row.letter == letter)
            return run(row.call);
    return false;
}

bool FrmSift::eventFilter(QObject* watched, QEvent* event) {
    // Menu shortcuts go to their items and reach no key handler (the record box would take Ctrl+C itself).
    if (TakeItemShortcut(this, event))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (HandleKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::Enter:
    case QEvent::Leave:
        // Entering or leaving a tool button gives the focus back to the record box.
        if (ToolButtonHover(watched, event))
            txtRecord->setFocus();
        break;
    case QEvent::MouseMove:
        // A mouse move anywhere except the keep list pulls the focus into the record box and
        // resets its help topic. The keep list keeps its focus, so its selection works.
        if (watched != lstKeepList) {
            txtRecord->setFocus();
            txtRecord->setProperty(kHelpTopicProperty, kHelpSifter);
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// If ExitSifter leaves the sifter open, the close is refused.
void FrmSift::closeEvent(QCloseEvent* event) {
    // Nothing closes the sifter while a run yields, nor when the exit stopped to keep unwritten marks.
    if (SifterBusy()) {
        event->ignore();
        return;
    }
    if (SifterIsOpen())
        RunReported(ExitSifter);
    if (SifterIsOpen()) {
        event->ignore();
        return;
    }
    event->accept();
    // The close box unloads the window: the next use loads it again with the stored font.
    if (gSift.IfLoaded() == this) {
        gSift.Forget();
        deleteLater();
    }
}

void FrmSift::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The layout is recomputed from the new size after the base class has resized.
    ApplyLayout();
}

void FrmSift::paintEvent(QPaintEvent* event) {
    // Each repaint sets the mouse pointer back to the default.
    SetPointer(Pointer::Default);
    QMainWindow::paintEvent(event);
}

FrmSift& SifterWindow() {
    // The filter is installed only when a window is first loaded, so each window gets it once,
    // including a fresh one after closeEvent has forgotten the old one.
    if (!gSift.IfLoaded()) {
        FrmSift& window = gSift.Get();
        window.installEventFilter(&window);
    }
    return gSift.Get();
}

FrmSift* SifterWindowIfLoaded() {
    return gSift.IfLoaded();
}

} // namespace qb
