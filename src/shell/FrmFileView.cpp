/*
 * Runs the file viewer window and its large-file notice, both kept in WindowSlots that build them
 * on first use. ViewFile, the target of the view command, clears the display and repeats the open
 * dialog until CheckViewableFile accepts a file. It then hands the file to the FileDisplay and
 * puts the viewer up in the main window's place, with the notice over it for files above 200000
 * bytes. The display's signals keep the line panels, the search selection and the notice current.
 * Menu and tool-bar handlers run the viewer's commands, most inside RunReported. ExitViewer and
 * the close box release the file and bring the main window back.
 */
#include "shell/FrmFileView.h"

#include "platform/FileText.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/Placement.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "run/ToolBarButton.h"
#include "run/ToolWindowParts.h"
#include "run/WindowSlot.h"
#include "shell/FrmAbout.h"
#include "shell/FrmSplit.h"
#include "shell/Startup.h"
#include "shell/ViewerFiles.h"
#include "widgets/CommonDialog.h"
#include "widgets/FileDisplay.h"
#include "widgets/FontSettings.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <vector>

namespace qb {

namespace {

// Loaded on first Get. IfLoaded gives null until then, which lets the handlers below hide or
// update a notice without creating one.
WindowSlot<FrmFileView> gView;
WindowSlot<FrmBigLoad> gBigLoad;

constexpr const char* kFontSection = "File Viewer Fonts";
// The record stepper's search text. SearchRequest and SearchComplete compare the display's search
// text against it to tell a step from a user search.
constexpr const char* kStepperText = "Record - ";
// Files larger than this many bytes get the large-file notice while ViewFile loads them; a file of
// exactly 200000 bytes does not.
constexpr std::int64_t kBigFileBytes = 200000;
// The large-file notice's two lines.
constexpr const char* kLoadingLargeFile = "Loading a large file.";
constexpr const char* kTakesAMoment = "This will take a moment.";

// Where the display stands in the background (twips).
constexpr ToolWindowBox kDisplayBox{120, 900, 850};

// One entry per tool-bar button, in button order: name, tooltip, glyph, and the menu name and item
// index the button is paired with. These match the item indices BuildMenus and the click handlers
// use, e.g. Exit is mnuFile item 5.
const ToolButtonDef kToolBar[FrmFileView::kToolButtons] = {
    {"Open", " Close this file and open another for viewing. ", Glyph::Open, "mnuFile", 0},
    {"DOS", " Open a DOS window where multiple DOS commands can be performed. ", Glyph::Terminal, "mnuFile",
     1},
    {"Split", " Divide the file into two segments and write each segment to its own new file. ", Glyph::Split,
     "mnuFile", 3},
    {"Copy", " Copy selected text to the Windows clipboard for pasting to other Windows applications. ",
     Glyph::Copy, "mnuEdit", 0},
    {"Find", " Search for text in the currently displayed file. ", Glyph::Lens, "mnuSearch", 0},
    {"Repeat", " Repeat the last search for text in the currently displayed file. ", Glyph::RepeatFind,
     "mnuSearch", 1},
    {"Step", " Step through the file record-by-record, if it is a filtered record file. ", Glyph::Step,
     "mnuSearch", 3},
    {"Jump", " Move directly to a line in the file, by its number. ", Glyph::Jump, "mnuSearch", 2},
    {"Top", " Move directly to the top of the file. ", Glyph::Top, "mnuSearch", 5},
    {"Bottom", " Move directly to the bottom of the file. ", Glyph::Bottom, "mnuSearch", 6},
    {"Font", " Set the font used in the file display port. ", Glyph::Font, "mnuOptions", 0},
    {"Help", " Read the online documentation for the file viewer. ", Glyph::Help, "mnuHelp", 0},
    {"Exit", " Quit using the file viewer and return to the Quillbrook main screen. ", Glyph::Exit, "mnuFile",
     5},
};

// Label and pattern alternate between bars, so the open dialog lists one file type per pair, All
// Files first.
const char* kOpenFilter =
    "All Files|*.*|.LOG Files|*.log|.CAP Files|*.cap|.REF Files|*.ref|.PRO Files|*.pro|"
    ".FSC Files|*.fsc|.KEP Files|*.kep|.ORD Files|*.ord|.QRY Files|*.qry|.RNK Files|*.rnk|"
    ".TBL Files|*.tbl|.SRT Files|*.srt|.FMT Files|*.fmt|.BRK Files|*.brk|.DIC Files|*.dic";

// A number panel: the number without blanks, followed by one blank.
QString NumberCaption(std::int64_t n) {
    // E.g. 1234 gives "1234 ".
    return QString::number(n) + " ";
}

// Main() may return null; the main window is enabled either way.
void ShowMainWindow() {
    if (MainFace* face = Main())
        face->Widget()->show();
    EnableMainWindow(true);
}

} // namespace

// Read from the same settings section ChooseBoxFont writes, so a chosen font comes back at the
// next construction of the viewer.
QFont LoadViewerFont() {
    return LoadFontSetting(kFontSection);
}

// Delegates to the tool-window rule with the display box's bottom margin of 850 twips, and keeps
// only the background height and the box's size.
ViewerLayoutTwips ViewerResizeRule(qint64 windowWidth, qint64 windowHeight, qint64 backgroundTop,
                                   qint64 displayLeft, qint64 displayTop) {
    const ToolWindowLayoutTwips r = ToolWindowResizeRule(windowWidth, windowHeight, backgroundTop,
                                                         displayLeft, displayTop, kDisplayBox.bottomMargin);
    return {r.backgroundHeight, r.boxWidth, r.boxHeight};
}

// Accepts an optional sign followed by decimal digits, with blanks around them trimmed. Anything
// else, a sign alone or nothing gives nullopt. For example " +12 " gives 12, "-0" gives 0 and
// "12a" gives nullopt.
std::optional<std::int64_t> ParseLineNumber(const QString& answer) {
    const QString t = answer.trimmed();
    int i = 0;
    const bool negative = t.startsWith(u'-');
    if (negative || t.startsWith(u'+'))
        i = 1;
    // Also catches the empty answer, where both i and the size are 0.
    if (i >= t.size())
        return std::nullopt;
    std::int64_t n = 0;
    bool huge = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // n * 10 + digit stays within the int64 range exactly when n is at most (max - digit) /
        // 10. Past that the value is only marked huge, while later characters are still checked
        // for being digits.
        if (n > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            huge = true;
        else
            n = n * 10 + digit;
    }
    // Too many digits clamp to the extreme of their sign, so twenty nines give the int64 maximum,
    // which JumpToLine then refuses as too many lines.
    if (huge)
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    // n never exceeds the maximum here, so negating it cannot overflow.
    return negative ? -n : n;
}

// ---- frmBigLoad ----

FrmBigLoad::FrmBigLoad() : QWidget(nullptr, Qt::Dialog) {
    setObjectName("frmBigLoad");
    setWindowTitle("Loading");
    UseDesignFont(this);
    setMouseTracking(true);
    pnlOne = MakePanel(this, "pnlOne", Panel3D::Bevel::None);
    pnlTwo = MakePanel(this, "pnlTwo", Panel3D::Bevel::None);
    for (Panel3D* p : {pnlOne, pnlTwo}) {
        p->setAlignment(Qt::AlignCenter);
        p->setMouseTracking(true);
        // The panels let mouse events through, so with mouse tracking a move anywhere over the
        // notice reaches mouseMoveEvent and sets its status hint.
        p->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // It only tells: the keys stay with the viewer.
    setAttribute(Qt::WA_ShowWithoutActivating);
    PlaceTwips(pnlOne, 120, 120, 3600, 315);
    PlaceTwips(pnlTwo, 120, 480, 3600, 315);
    // Sized to 3840 by 915 twips before centring, so CenterForm works from the final size.
    SetClientTwips(this, 3840, 915);
    CenterForm(this);
}

void FrmBigLoad::mouseMoveEvent(QMouseEvent* event) {
    SetStatusHint(this, "A large amount of data is being loaded.");
    QWidget::mouseMoveEvent(event);
}

// Builds the notice if it is not loaded yet.
FrmBigLoad& BigLoadWindow() {
    return gBigLoad.Get();
}
FrmBigLoad* BigLoadWindowIfLoaded() {
    return gBigLoad.IfLoaded();
}

// ---- frmFileView ----

FrmFileView::FrmFileView() : QMainWindow(nullptr) {
    setObjectName("frmFileView");
    setWindowTitle("Quillbrook File Viewer");
    setProperty(kHelpTopicProperty, kHelpFileViewer);
    UseDesignFont(this);
    // Filters its own events, and the display's below, so item shortcuts and F1 are handled in
    // eventFilter.
    installEventFilter(this);
    BuildMenus();
    BuildPanels();
    BuildToolButtons(cmdTB, pnlTB_Background, kToolBar, this);
    // Form load: the display's font from the settings.
    MhFileDisplay1->setFont(LoadViewerFont());
    // An initial size of 10800 by 7825 twips. ApplyLayout then fits the panels and display to it,
    // as resizeEvent does on every later resize.
    resize(TwipsToPixelsX(10800), TwipsToPixelsY(7825));
    ApplyLayout();
}

void FrmFileView::BuildMenus() {
    const auto to = [this](void (FrmFileView::*handler)(int)) { return ItemHandler(this, handler); };
    // A nullptr entry is a separator that still takes an item index. So E&xit Viewer is mnuFile
    // item 5 and Record &Stepper is mnuSearch item 3, as the shortcut table and the click handlers
    // expect.
    const NumberedMenu menus[] = {
        {"&File",
         "mnuFile",
         {"&Open", "&DOS", nullptr, "&Split", nullptr, "E&xit Viewer"},
         kHelpFileViewer,
         to(&FrmFileView::mnuFile_Click)},
        {"&Edit", "mnuEdit", {"&Copy"}, kHelpFileViewer, to(&FrmFileView::mnuEdit_Click)},
        {"&Search",
         "mnuSearch",
         {"&Find Text", "&Repeat Search", "&Jump to Line", "Record &Stepper", nullptr, "&Top", "&Bottom"},
         kHelpFileViewer,
         to(&FrmFileView::mnuSearch_Click)},
        {"&Options", "mnuOptions", {"&Font"}, kHelpFileViewer, to(&FrmFileView::mnuOptions_Click)},
        {"&Help",
         "mnuHelp",
         {"File &Viewer Help", "&About"},
         kHelpFileViewer,
         to(&FrmFileView::mnuHelp_Click)},
    };
    // In the same order as menus, so each built QMenu lands in its own member.
    QMenu** const into[] = {&mnuFile, &mnuEdit, &mnuSearch, &mnuOptions, &mnuHelp};
    AddNumberedMenus(this, menus, into);
    // Each shortcut names a menu and an item index as numbered above, e.g. F7 on mnuFile item 5,
    // Exit Viewer.
    const ItemShortcut shortcuts[] = {
        {"mnuFile", 0, Qt::CTRL | Qt::Key_O}, {"mnuFile", 1, Qt::CTRL | Qt::Key_F1},
        {"mnuFile", 3, Qt::CTRL | Qt::Key_S}, {"mnuFile", 5, Qt::Key_F7},
        {"mnuEdit", 0, Qt::CTRL | Qt::Key_C}, {"mnuSearch", 0, Qt::Key_F2},
        {"mnuSearch", 1, Qt::Key_F3},         {"mnuSearch", 2, Qt::Key_F4},
        {"mnuSearch", 3, Qt::Key_F8},
    };
    SetItemShortcuts(this, shortcuts);
}

void FrmFileView::BuildPanels() {
    const ToolWindowPanels panels = MakeToolWindowPanels(this, "pnlBackGround");
    pnlTB_Background = panels.strip;
    pnlBackGround = panels.background;
    QWidget* bg = pnlBackGround;

    MhFileDisplay1 = new FileDisplay(bg);
    MhFileDisplay1->setObjectName("MhFileDisplay1");
    MhFileDisplay1->setProperty(kHelpTopicProperty, kHelpFileViewer);
    // The display's key presses and mouse moves pass through eventFilter too, where a bare F1
    // opens the viewer help.
    MhFileDisplay1->installEventFilter(this);
    connect(MhFileDisplay1, &FileDisplay::LoadComplete, this, &FrmFileView::MhFileDisplay1_LoadComplete);
    connect(MhFileDisplay1, &FileDisplay::SearchRequest, this, &FrmFileView::MhFileDisplay1_SearchRequest);
    connect(MhFileDisplay1, &FileDisplay::SearchComplete, this, &FrmFileView::MhFileDisplay1_SearchComplete);
    connect(MhFileDisplay1, &FileDisplay::TopIndexChange, this, &FrmFileView::MhFileDisplay1_TopIndexChange);
    // Any mouse move over the display gives it the keyboard focus.
    connect(MhFileDisplay1, &FileDisplay::MouseMove, this, [this] { MhFileDisplay1->setFocus(); });
    connect(MhFileDisplay1, &FileDisplay::IndexWaitBegin, this, &FrmFileView::MhFileDisplay1_IndexWaitBegin);
    connect(MhFileDisplay1, &FileDisplay::IndexWaitProgress, this,
            &FrmFileView::MhFileDisplay1_IndexWaitProgress);
    connect(MhFileDisplay1, &FileDisplay::IndexWaitEnd, this, &FrmFileView::MhFileDisplay1_IndexWaitEnd);

    Label1 = MakeLabel(bg, "Label1", "File:");
    PlaceTwips(Label1, 120, 90, 700, 285);
    pnlFileName = MakePathPanel(bg, "pnlFileName");
    PlaceTwips(pnlFileName, 840, 60, 8900, 315);
    lblViewLineCaption = MakeLabel(bg, "lblViewLineCaption", "Line:");
    PlaceTwips(lblViewLineCaption, 120, 480, 700, 285);
    pnlViewLine = MakePanel(bg, "pnlViewLine");
    PlaceTwips(pnlViewLine, 840, 450, 1300, 315);
    lblLineOf = MakeLabel(bg, "lblLineOf", "of");
    PlaceTwips(lblLineOf, 2230, 480, 300, 285);
    pnlLinesInFile = MakePanel(bg, "pnlLinesInFile");
    PlaceTwips(pnlLinesInFile, 2570, 450, 1300, 315);
}

QAction* FrmFileView::MenuItem(const QString& menu, int index) const {
    return NumberedMenuItem(this, menu, index);
}

void FrmFileView::ApplyLayout() {
    ApplyToolWindowLayout(this, pnlTB_Background, pnlBackGround, MhFileDisplay1, kDisplayBox);
}

void FrmFileView::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Runs after the base class has taken the new size, so the layout reads the current width and
    // height.
    ApplyLayout();
}

void FrmFileView::ReleaseFile() {
    MhFileDisplay1->SetFile("");
    MhFileDisplay1->SetFile(QString(QChar(0)));
    // A load cut short never completes: its notice goes with it.
    if (FrmBigLoad* notice = BigLoadWindowIfLoaded())
        notice->hide();
}

// The order is fixed: the split dialog closes, the file is released, and the viewer hides before
// the main window is shown and enabled.
void FrmFileView::ExitViewer() {
    // The split dialog goes with its viewer: left waiting, it would stand behind the main window and come
    // back with the next viewer.
    if (FrmSplit* split = SplitWindowIfLoaded(); split && split->isVisible())
        split->close();
    ReleaseFile();
    hide();
    ShowMainWindow();
}

void FrmFileView::closeEvent(QCloseEvent* event) {
    // Nothing but shut-down closes the viewer while a split holds it.
    if (!isEnabled() && !ShutDownRunning()) {
        event->ignore();
        return;
    }
    ExitViewer();
    event->accept();
    // The close box unloads the window: the next opening reads the stored font again.
    if (gView.IfLoaded() == this) {
        gView.Forget();
        deleteLater();
    }
}

// ---- display events ----

void FrmFileView::MhFileDisplay1_LoadComplete() {
    // The total line count is known once loading completes, so the "of" panel is filled here and
    // the large-file notice, if loaded, goes away.
    pnlLinesInFile->setCaption(NumberCaption(MhFileDisplay1->LineCount()));
    if (FrmBigLoad* notice = BigLoadWindowIfLoaded())
        notice->hide();
}

void FrmFileView::MhFileDisplay1_TopIndexChange() {
    // Shows the new top line after each scroll; the panel is blank when the display holds no file.
    pnlViewLine->setCaption(MhFileDisplay1->HasFile() ? NumberCaption(MhFileDisplay1->TopLine()) : QString());
}

// While a command waits for the rest of the file to be indexed, the large-file notice stands over the viewer
// and tells how far it is and how to stop; once stopped, it tells of the load, which goes on.
void FrmFileView::MhFileDisplay1_IndexWaitBegin() {
    // Get creates the notice on the first wait, unlike the other index-wait handlers.
    FrmBigLoad& notice = BigLoadWindow();
    notice.pnlOne->setCaption(kLoadingLargeFile);
    notice.pnlTwo->setCaption("Press Esc to stop.");
    notice.show();
    notice.raise();
}

// E.g. a percent of 40 shows "40% read. Press Esc to stop."; nothing happens if the notice was
// never loaded.
void FrmFileView::MhFileDisplay1_IndexWaitProgress(int percent) {
    if (FrmBigLoad* notice = BigLoadWindowIfLoaded())
        notice->pnlTwo->setCaption(QString::number(percent) + "% read. Press Esc to stop.");
}

void FrmFileView::MhFileDisplay1_IndexWaitEnd() {
    FrmBigLoad* notice = BigLoadWindowIfLoaded();
    if (!notice)
        return;
    // While the display is still loading, the notice stays up with kTakesAMoment until
    // LoadComplete hides it; otherwise it goes now.
    if (MhFileDisplay1->Loading())
        notice->pnlTwo->setCaption(kTakesAMoment);
    else
        notice->hide();
}

void FrmFileView::MhFileDisplay1_SearchRequest() {
    FileDisplay* d = MhFileDisplay1;
    // For a user search, a selection starting at position 0 counts as none, so the display's own
    // starting point is kept. SearchComplete sets SelStart to 0 after a miss for this reason.
    if (d->SearchText() == kStepperText) {
        // From the line after the top line, whatever is selected: a label standing on the top line is passed
        // over, and none below it is skipped.
        d->SetSelStart(d->LineStartPosition(d->TopLine() + 1));
        d->SetSelLength(0);
    } else if (d->SelStart() != 0) {
        // The search goes on right after the current selection, so a match that follows at once is found.
        d->SetSelStart(d->SelStart() + d->SelLength());
        d->SetSelLength(0);
    }
}

void FrmFileView::MhFileDisplay1_SearchComplete() {
    FileDisplay* d = MhFileDisplay1;
    const bool stepper = d->SearchText() == kStepperText;
    // A zero-length selection after the search means nothing was found from the starting point.
    if (d->SelLength() == 0) {
        if (stepper)
            Prompt().Message("No further 'Record - N' style record labels found.", "Last Record",
                             MsgIcon::Exclamation);
        else
            Prompt().Message("No further occurences of the search text.", "Text Not Found",
                             MsgIcon::Exclamation);
        // Back to position 0, which SearchRequest then reads as no selection, so the next search
        // does not start from a stale one.
        d->SetSelStart(0);
        d->repaint();
        repaint();
    } else if (stepper) {
        // The end of the found label becomes the top position, so the view moves to just after the
        // label.
        d->SetTopPosition(d->SelStart() + d->SelLength());
    }
}

// ---- commands ----

void FrmFileView::FindTextInFile() {
    const std::optional<QString> answer = Prompt().Input("Search text:", "Find Text", "");
    // A cancelled or empty answer stores an empty text, which makes RepeatFindInFile report that
    // there is no prior search.
    Rs().gsSearchText = answer ? TypedBytes(*answer) : std::string();
    if (!Rs().gsSearchText.empty())
        MhFileDisplay1->SetSearchText(TypedText(Rs().gsSearchText));
}

void FrmFileView::RepeatFindInFile() {
    if (!Rs().gsSearchText.empty())
        MhFileDisplay1->SetSearchText(TypedText(Rs().gsSearchText));
    else
        Prompt().Message("There is no prior search to repeat.  You may, however, use the 'Find Text' command "
                         "or 'Search' button now, if you like.",
                         "No Search To Repeat", MsgIcon::Exclamation);
}

void FrmFileView::StepToNextRecordLabel() {
    // gsSearchText is left alone, so Repeat Search still repeats the last typed search after
    // stepping.
    MhFileDisplay1->SetSearchText(kStepperText);
}

void FrmFileView::JumpToLine() {
    // The prompt names the line count: the rest of the file is indexed first, unless the user stops it.
    if (MhFileDisplay1->HasFile() && !MhFileDisplay1->WaitForIndex())
        return;
    // Prompts again after every refused answer, until a valid line is chosen or the prompt is
    // cancelled or left empty.
    for (;;) {
        const std::int64_t n = MhFileDisplay1->LineCount();
        const std::optional<QString> answer =
            Prompt().Input("Jump to what line?\r\n\r\n(1 to " + QString::number(n) + ")", "Jump to Line", "");
        if (!answer || answer->isEmpty())
            return;
        const std::optional<std::int64_t> k = ParseLineNumber(*answer);
        // Refused here when InstrTbl returns 0 for the typed bytes against the digit table, or
        // when ParseLineNumber fails, e.g. "abc" or "1.5".
        if (InstrTbl(1, TypedBytes(*answer), "0123456789") == 0 || !k) {
            Prompt().Message("Please choose a number.", "Zero or Non-numeric Input Error",
                             MsgIcon::Exclamation);
            continue;
        }
        if (*k > n) {
            Prompt().Message("There aren't that many lines.", "Jump Error", MsgIcon::Exclamation);
            continue;
        }
        if (*k < 1) {
            Prompt().Message("You chose a line less than 1.", "Jump Error", MsgIcon::Exclamation);
            continue;
        }
        MhFileDisplay1->SetTopLine(*k);
        return;
    }
}

void FrmFileView::CopySelection() {
    const std::string text = MhFileDisplay1->SelectedText();
    if (!text.empty()) // as shown, which the clipboard hands on as UTF-8
        QGuiApplication::clipboard()->setText(ShownText(text));
    else // the clipboard keeps what it held
        Prompt().Message("No text has been selected for the copy command.", "Copy Error",
                         MsgIcon::Exclamation);
}

void FrmFileView::ShowSplitDialog() {
    const FileDisplay* d = MhFileDisplay1;
    // A split needs a selection of non-zero length, not starting at position 0, on a line
    // SelectedLine reports as non-zero; otherwise kSplitNeedsALine is shown and no dialog opens.
    if (d->SelLength() == 0 || d->SelStart() == 0 || d->SelectedLine() == 0) {
        Prompt().Message(kSplitNeedsALine, "Split File Error", MsgIcon::Exclamation);
        return;
    }
    FrmSplit& split = SplitWindow();
    if (split.isVisible()) {
        // A finished split still waits for its Okay: this one starts from a fresh dialog all the same.
        split.Begin();
        split.activateWindow();
    } else {
        split.show();
    }
    split.raise();
    // The viewer stays disabled while the split dialog is up. Meanwhile closeEvent refuses the
    // close box, and ViewFile enables the viewer again.
    setEnabled(false);
}

void FrmFileView::ChooseFont() {
    // A false result from RunReported turns the main window off again.
    if (!RunReported([this] { ChooseBoxFont(MhFileDisplay1, kFontSection); }))
        EnableMainWindow(false); // it stays hidden behind the viewer
}

void FrmFileView::mnuFile_Click(int index) {
    // Items 0 (Open) and 1 (DOS) go out as the commands kCmdViewFile and kCmdDos through
    // SendItemCode; when it has handled the index, nothing more runs here.
    static const int codes[] = {kCmdViewFile, kCmdDos};
    if (SendItemCode(codes, index))
        return;
    if (index == 3)
        RunReported([this] { ShowSplitDialog(); });
    else if (index == 5)
        RunReported([this] { ExitViewer(); });
}

void FrmFileView::mnuEdit_Click(int index) {
    if (index == 0)
        RunReported([this] { CopySelection(); });
}

void FrmFileView::mnuSearch_Click(int index) {
    // Every search item runs inside RunReported, so a run-time error from any case is handled
    // there.
    RunReported([this, index] {
        switch (index) {
        case 0:
            FindTextInFile();
            break;
        case 1:
            RepeatFindInFile();
            break;
        case 2:
            JumpToLine();
            break;
        case 3:
            StepToNextRecordLabel();
            break;
        case 5:
            MhFileDisplay1->SetTopLine(1);
            break;
        case 6: {
            // Waits for the whole index so the line count is final; if the user stops the wait,
            // the view stays where it is.
            if (MhFileDisplay1->HasFile() && !MhFileDisplay1->WaitForIndex())
                break;
            const std::int64_t n = MhFileDisplay1->LineCount();
            if (n - 20 >= 1)
                MhFileDisplay1->SetTopLine(n - 20);
            break;
        }
        }
    });
}

void FrmFileView::mnuOptions_Click(int index) {
    if (index == 0)
        ChooseFont();
}

void FrmFileView::mnuHelp_Click(int index) {
    if (index == 0) {
        ShowHelpTopic(kHelpFileViewer);
    } else {
        // A modal about box owned by the viewer, destroyed when exec returns.
        FrmAbout about(this);
        about.exec();
    }
}

bool FrmFileView::eventFilter(QObject* watched, QEvent* event) {
    // Item shortcuts are taken first, for every watched object, and consumed.
    if (TakeItemShortcut(this, event))
        return true;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        // When ToolButtonHover returns true, the focus goes back to the display.
        if (ToolButtonHover(watched, event))
            MhFileDisplay1->setFocus();
        break;
    case QEvent::MouseMove:
        MhFileDisplay1->setFocus();
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare F1 opens the viewer help and is consumed; Ctrl+F1 is the DOS item's
        // shortcut.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            ShowHelpTopic(kHelpFileViewer);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Builds the viewer on first use, whereas FileViewWindowIfLoaded returns null instead.
FrmFileView& FileViewWindow() {
    return gView.Get();
}

FrmFileView* FileViewWindowIfLoaded() {
    return gView.IfLoaded();
}

// Does nothing when the viewer was never loaded or was unloaded by its close box;
// InstallCommandTable registers it through SetViewerRelease.
void ReleaseViewerDisplay() {
    if (FrmFileView* view = gView.IfLoaded())
        view->ReleaseFile();
}

// ---- command 2900 ----

void ViewFile() {
    RunState& rs = Rs();
    try {
        // The previous file is let go before the dialog opens, and the name and line panels are
        // cleared when a viewer exists.
        ReleaseViewerDisplay();
        rs.gsInFile.clear();
        if (FrmFileView* view = gView.IfLoaded()) {
            view->pnlFileName->setCaption("");
            view->pnlLinesInFile->setCaption("");
            view->pnlViewLine->setCaption("");
        }
        std::int64_t bytes = 0;
        CommonDialog& dialog = CMDialog1();
        for (;;) {
            // The file type stays as the shared dialog last had it.
            dialog.filter = kOpenFilter;
            // The main window stays disabled while the open dialog is up, until the viewer
            // replaces it or the catch below enables it again.
            EnableMainWindow(false);
            rs.gsInFile = ToPath(dialog.ShowOpen());
            // Lets pending events run once the dialog has closed, before the file is checked.
            YieldToEventLoop();
            const ViewableFile check = CheckViewableFile(rs.gsInFile);
            // A non-empty refusal title means CheckViewableFile turned the file down. Its text is
            // shown, the name is cleared from the run state and the dialog, and the dialog opens
            // again.
            if (!check.refusalTitle.empty()) {
                Prompt().Message(FromPath(check.refusalText), QString::fromStdString(check.refusalTitle),
                                 MsgIcon::Exclamation);
                rs.gsInFile.clear();
                dialog.fileName.clear();
                continue;
            }
            // The size CheckViewableFile measured decides below whether the large-file notice
            // appears.
            bytes = check.bytes;
            break;
        }
        FrmFileView& view = FileViewWindow();
        // E.g. a 250000-byte file shows the notice, which is repainted at once, panels included,
        // before SetFile runs.
        if (bytes > kBigFileBytes) {
            FrmBigLoad& notice = BigLoadWindow();
            notice.pnlOne->setCaption(kLoadingLargeFile);
            notice.pnlTwo->setCaption(kTakesAMoment);
            notice.show();
            notice.repaint();
            notice.pnlOne->repaint();
            notice.pnlTwo->repaint();
        }
        // The viewer comes up once its file is open: a file it cannot open leaves no empty viewer.
        view.MhFileDisplay1->SetFile(FromPath(rs.gsInFile));
        // ShowSplitDialog may have left the viewer disabled; a new file enables it again.
        view.setEnabled(true);
        // It stands in for the main window, over its place, as the tool windows are placed.
        if (!view.isVisible())
            PositionForm(&view);
        view.show();
        view.pnlFileName->setCaption(FromPath(rs.gsInFile));
        view.repaint();
        // The main window hides only after the viewer is up.
        if (MainFace* face = Main())
            face->Widget()->hide();
        view.MhFileDisplay1->setFocus();
    } catch (const RunTimeError& e) {
        // The error is recorded, the notice hidden and the main window given back, then it is
        // rethrown so the caller can report it.
        RecordError(e);
        if (FrmBigLoad* notice = BigLoadWindowIfLoaded())
            notice->hide();
        EnableMainWindow(true);
        throw;
    }
}

} // namespace qb
