/*
 * Builds and runs the main window: a strip of four tool bars at the top, an outlook bar of
 * collapsible panels at the left, an empty pane beside it and a status bar at the bottom, all
 * measured in twips and turned into pixels when placed. Menu items call per-menu handlers that
 * turn an item's index into a command code, and each tool-bar button reaches its command by
 * calling one of those menu handlers with the matching menu index. OutlookRule and ResizeRule are
 * pure functions of the window's measures. LayOut applies them on every resize and show, after
 * docking the strip, the status bar and the outlook bar, so the rules read final sizes. The window
 * also serves as the program's MainFace with its time and status panels, remembers its restore
 * place for saved geometry, and uses an application-wide event filter for F1 on menus, F7 and
 * Alt+F4, and clearing the hint.
 */
#include "shell/FrmMain.h"

#include "platform/Clock.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/Placement.h"
#include "run/ToolBarButton.h"
#include "run/ToolWindowParts.h"
#include "run/WindowSlot.h"
#include "shell/FrmAbout.h"
#include "shell/FrmError.h"
#include "shell/FrmOptionsFonts.h"
#include "shell/FrmSettings.h"
#include "shell/Startup.h"
#include "widgets/FormParts.h"
#include "widgets/KeyState.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace qb {

namespace {
// The one main window. MainWindow creates it through Get on first use, and MainWindowExists asks
// IfLoaded without creating it.
WindowSlot<FrmMain> gMainWindow;

// Layout numbers of the window (twips).
constexpr qint64 kToolStripHeight = 885;
// The outlook bar's fixed width. ResizeRule subtracts it from the window width to size the pane.
constexpr qint64 kOutlookWidth = 2955;
constexpr qint64 kStatusHeight = 300;
// Height of each outlook panel's caption strip. A closed panel shrinks to exactly this height.
constexpr qint64 kCaptionHeight = 450;
constexpr qint64 kButtonSide = 750;
constexpr qint64 kStatusMsgWidth = 6975;
constexpr qint64 kKeyStateWidth = 3195;

// Sets a widget's geometry from twips, converting each horizontal measure with the X factor and
// each vertical one with the Y factor.
void Place(QWidget* w, qint64 left, qint64 top, qint64 width, qint64 height) {
    w->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

// Builds control-array style names such as "pnlTB(2)". The index is the element's position in its
// array.
QString Indexed(const char* name, int index) {
    return QString("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// One tool-bar button's design: its caption, its glyph, and the texts that become its tooltip and
// status-bar hint.
struct ButtonDef {
    const char* caption;
    const char* text;       // tooltip and hint text
    const char* hintText;   // the hint where it differs from the tooltip
    const char* tipPadding; // the tooltip's trailing blanks
    Glyph glyph;
};

const char* const kHelpText = "Read the online documentation for this program.";
const char* const kExitText = "Quit Quillbrook.";

// Filtering bar, left to right. cmdTB_Filt_Click maps each position to a mnuFilter index, because
// the menu's order differs from this one.
const std::vector<ButtonDef> kFiltButtons = {
    {"Ad Hoc", "Clean up unsupported files after marking records.", nullptr, " ", Glyph::FilterAdHoc},
    {"BRS ..", "Clean up searches of Ovid when BRS .. (dot dot) mode was used.", nullptr, " ",
     Glyph::FilterBrs},
    {"DataStar", "Clean up searches of DataStar.", nullptr, " ", Glyph::FilterDataStar},
    {"Dialog", "Clean up searches of Dialog, using option in Dialog Filtering Options panel below.",
     "Clean up searches of Dialog, using option in Dialog Filtering Options panel above.", " ",
     Glyph::FilterDialog},
    {"DJN/R", "Clean up searches of Dow Jones News/Retrieval //TEXT.", nullptr, " ", Glyph::FilterDjnr},
    {"NLM", "Clean up searches of National Library of Medicine.", nullptr, " ", Glyph::FilterNlm},
    {"Orbit", "Clean up searches of Orbit/Questel.", nullptr, " ", Glyph::FilterOrbit},
    {"Ovid", "Clean up searches of Ovid.", nullptr, " ", Glyph::FilterOvid},
    {"STN", "Clean up searches of STN.", nullptr, " ", Glyph::FilterStn},
    {"Help", kHelpText, nullptr, " ", Glyph::Help},
    {"Exit", kExitText, nullptr, " ", Glyph::Exit},
};
// Contents bar. The Diction button, at position 4, maps to menu index 5 because the menu has a
// separator at index 4.
const std::vector<ButtonDef> kContentButtons = {
    {"Sift", "View filtered records, write 'keepers' to new files, reorder records.", nullptr, " ",
     Glyph::Lens},
    {"Query", "Apply Query by Form (QBF) to a filtered record file.", nullptr, " ", Glyph::Lens},
    {"Rank", "Order filtered records by weighted terms.", nullptr, " ", Glyph::Lens},
    {"Sort", "Alphabetize filtered records on a field tagged at left margin.", nullptr, " ", Glyph::Lens},
    {"Diction", "Generate list of words in order of frequency (except words in OMIT.LST).", nullptr, " ",
     Glyph::Lens},
    {"Help", kHelpText, nullptr, "  ", Glyph::Help},
    {"Exit", kExitText, nullptr, " ", Glyph::Exit},
};
// Polish bar. The positions map onto three menus: label changes, breaks, and Polish itself (see
// cmdTB_Polish_Click).
const std::vector<ButtonDef> kPolishButtons = {
    {"Renum", "Change 'Record - N' style labels to numerical order after Sift, Query, Rank, Sort.", nullptr,
     " ", Glyph::Page},
    {"Delete", "Remove record labels from a filtered record file.", nullptr, " ", Glyph::Page},
    {"Replace", "Replace 'Record - N' style labels with markers or labels of your own.", nullptr, " ",
     Glyph::Page},
    {"Pg Brks", "Insert hard page breaks every N number of records, for printing.", nullptr, " ",
     Glyph::Page},
    {"Ln Brks", "Remove hard carriage returns within fields of Dialog TAGed/delimited records.", nullptr, " ",
     Glyph::Page},
    {"Divide", "Separate filtered records into a series of files, one record to a file.", nullptr, " ",
     Glyph::Page},
    {"Undelimit", "Remove vertical bar field and record delimiters from Dialog TAGed records.", nullptr, " ",
     Glyph::Page},
    {"Header", "Create a file header or cover sheet with date, subject, etc.", nullptr, " ", Glyph::Page},
    {"Help", kHelpText, nullptr, " ", Glyph::Help},
    {"Exit", kExitText, nullptr, " ", Glyph::Exit},
};
// Utilities bar. Viewer and DOS map to File items 0 and 1, and INI maps to the Settings item.
const std::vector<ButtonDef> kUtilButtons = {
    {"Viewer", "View files (with no editing or processing).", nullptr, " ", Glyph::Viewer},
    {"DOS", "Open a DOS window where multiple DOS commands can be performed.", nullptr, " ", Glyph::Terminal},
    {"INI", "Configure working directory.", nullptr, " ", Glyph::Gear},
    {"Help", kHelpText, nullptr, " ", Glyph::Help},
    {"Exit", kExitText, nullptr, " ", Glyph::Exit},
};
} // namespace

// ---- Rules

std::array<OutlookPlace, kOutlookPanels> OutlookRule(qint64 outlookHeight, qint64 captionHeight,
                                                     int openPanel) {
    // Works out each outlook panel's top and height in twips. Panels before the open one stack
    // under the top as caption strips, panels after it stack up from the bottom, and the open one
    // takes what is left. Example with three panels, O=4000, C=450, open=1: panel 0 gets top 25
    // and height 425; panel 1 gets top 475 and height 4000-475-450-50=3025; panel 2 gets top
    // 4000-450-25=3525 and height 450.
    const qint64 O = outlookHeight, C = captionHeight;
    constexpr int last = kOutlookPanels - 1;
    std::array<OutlookPlace, kOutlookPanels> places{};
    for (int i = 0; i <= last; ++i) {
        OutlookPlace& place = places[static_cast<std::size_t>(i)];
        if (i < openPanel) {
            place = {i * C + 25, C - 25};
        } else if (i == openPanel) {
            const qint64 top = i * C + 25;
            qint64 h = O - top - (last - i) * C - 50;
            // When the bar is too short for the open panel's share, it still keeps at least its
            // caption height. The panels after it may then overlap it.
            if (C > h)
                h = C;
            place = {top, h};
        } else {
            place = {O - (kOutlookPanels - i) * C - 25, C};
        }
    }
    return places;
}

ResizePlace ResizeRule(qint64 windowWidth, qint64 outlookWidth, qint64 keyStateWidth, qint64 statusMsgWidth) {
    // The pane fills the window width left of the outlook bar, less 125, but never narrower than
    // 100. Example: 8370-2955-125=5290, while a 3000-wide window gives 100.
    const qint64 pane = std::max<qint64>(windowWidth - outlookWidth - 125, 100);
    // The key-state lights hug the right edge but never come left of the hint line's end. Example:
    // with width 8370, max(8370-3195-30=5145, 6975+200=7175) gives 7175.
    const qint64 keyLeft = std::max(windowWidth - keyStateWidth - 30, statusMsgWidth + 200);
    return {pane, keyLeft};
}

// ---- The window

FrmMain& MainWindow() {
    // Only on the first call, when no window is loaded yet, the window that Get returns is told
    // not to delete itself on close. Its own closeEvent ends the program instead.
    if (!gMainWindow.IfLoaded()) {
        gMainWindow.Get().setAttribute(Qt::WA_DeleteOnClose, false);
    }
    return gMainWindow.Get();
}

bool MainWindowExists() {
    return gMainWindow.IfLoaded() != nullptr;
}

FrmMain::FrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    setWindowTitle("Quillbrook v3.0 Beta");
    // Topic 100 is this window's help topic, which HelpTopicOf finds when neither the focus widget
    // nor a child has one.
    setProperty(kHelpTopicProperty, 100);
    UseDesignFont(this);
    central_ = new QWidget(this);
    central_->setObjectName("frmMainClient");
    setCentralWidget(central_);
    resize(TwipsToPixelsX(8370), TwipsToPixelsY(5745));

    BuildMenus();
    BuildToolBars();
    BuildOutlook();
    pnlPane = MakePanel(central_, "pnlPane");
    BuildStatusBar();

    // The pointer over the window's own background (or the empty pane) clears the status hint.
    // Key presses pass through the window's key handler before its controls. (The application's filter
    // sees both.)
    for (QWidget* w : {static_cast<QWidget*>(this), central_, static_cast<QWidget*>(pnlPane)})
        w->setMouseTracking(true);
    // Installed on the application, so the filter sees events for every widget and window,
    // including menus, which are popups of their own. The destructor removes it.
    qApp->installEventFilter(this);

    // F1 anywhere in this window opens the help topic of whatever has the focus in the active
    // window.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { ShowHelpOfActiveWindow(); });

    // Ticks once a second to refresh the clock and poll the lock keys.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &FrmMain::Timer1_Timer);
    Timer1->start();

    KeyStat1 = new KeyStateMonitor(this);
    KeyStat1->setObjectName("KeyStat1");
    connect(KeyStat1, &KeyStateMonitor::Changed, this, &FrmMain::KeyStat1_Change);
    // Fills every lock-key light once, before any change signal arrives.
    for (int i = 0; i < kLockKeyCount; ++i)
        KeyStat1_Change(i);

    // Shows tool bar 0 and checks its ribbon button before the first layout, so exactly one bar is
    // visible from the start.
    ribTB_Click(0);
    LayOut();
    // The window is never narrower than its widest tool bar and its status bar (the hint line, then the
    // key-state lights and the clock), nor lower than the tool-bar strip, the outlook bar with the four
    // tool-bar choices of its first panel open below its caption and above the other two, and the status
    // bar: QMainWindow's layout keeps it at least this big.
    qint64 toolBars = 0;
    for (const Panel3D* bar : pnlTB)
        toolBars = std::max(toolBars, PixelsToTwipsX(bar->geometry().right() + 1) + 30);
    // Worked out: 6975+200+3195+30+60 gives 10460 twips. The minimum height works out to 885 +
    // (450+180+2160+90) + 75 + (the other captions) + 300.
    const qint64 statusBar = kStatusMsgWidth + 200 + kKeyStateWidth + 30 + 60; // 60: rounding to pixels
    central_->setMinimumSize(TwipsToPixelsX(std::max(toolBars, statusBar)),
                             TwipsToPixelsY(kToolStripHeight + (kCaptionHeight + 180 + 4 * 540 + 90) + 75 +
                                            (kOutlookPanels - 1) * kCaptionHeight + kStatusHeight));

    // Registers this window as the dialog owner and as the MainFace that commands write their
    // panels through, and installs the font-options runner.
    SetDialogOwner(this);
    SetMainFace(this);
    SetFontOptionsDialog(RunFontOptions);
}

FrmMain::~FrmMain() {
    // The filter was installed on the application, so it must be removed there. Otherwise events
    // would keep reaching a destroyed window.
    qApp->removeEventFilter(this);
    // Clears the MainFace only if it still points at this window, and leaves one that was set
    // elsewhere alone.
    if (Main() == this)
        SetMainFace(nullptr);
}

void FrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    // Makes a top-level or nested menu. The menu and its menu action both get the name and help
    // topic, so F1 finds the topic whichever object is asked.
    auto menu = [&](QMenu* parentMenu, const char* name, const QString& caption, int topic) {
        QMenu* m = parentMenu ? parentMenu->addMenu(caption) : bar->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        m->setProperty(kHelpTopicProperty, topic);
        m->menuAction()->setProperty(kHelpTopicProperty, topic);
        return m;
    };
    // One item of an array: an action, a separator (empty caption) or a submenu's entry.
    auto item = [&](std::vector<QAction*>& array, const char* arrayName, QMenu* m, const QString& caption,
                    const QKeySequence& shortcut, int topic, void (FrmMain::*handler)(int)) {
        // The index is the item's position in its array, counting separators and submenu entries
        // too. The handlers' code tables therefore hold 0 at those positions.
        const int index = static_cast<int>(array.size());
        QAction* a = caption.isEmpty() ? m->addSeparator() : m->addAction(caption);
        a->setObjectName(Indexed(arrayName, index));
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        if (topic)
            a->setProperty(kHelpTopicProperty, topic);
        // Separators get no handler. Submenu entries are added by submenu below and get none
        // either.
        if (!caption.isEmpty())
            connect(a, &QAction::triggered, this, [this, handler, index] { (this->*handler)(index); });
        array.push_back(a);
        return a;
    };
    auto submenu = [&](std::vector<QAction*>& array, const char* arrayName, QMenu* m, const QString& caption,
                       int topic) {
        QMenu* sub = m->addMenu(caption);
        // A submenu takes the next slot of its parent's array. For example, DIALOG is
        // mnuFilter(2), which is why code 0 sits at index 2 of mnuFilter_Click's table.
        sub->setObjectName(Indexed(arrayName, static_cast<int>(array.size())));
        sub->setProperty(kHelpTopicProperty, topic);
        QAction* a = sub->menuAction();
        a->setObjectName(sub->objectName());
        a->setProperty(kHelpTopicProperty, topic);
        array.push_back(a);
        return sub;
    };
    const QKeySequence none;

    mnuFileMain = menu(nullptr, "mnuFileMain", "&File", 100);
    item(mnuFile, "mnuFile", mnuFileMain, "&View", QKeySequence(Qt::CTRL | Qt::Key_V), 137,
         &FrmMain::mnuFile_Click);
    item(mnuFile, "mnuFile", mnuFileMain, "&DOS", QKeySequence(Qt::CTRL | Qt::Key_F1), 136,
         &FrmMain::mnuFile_Click);
    item(mnuFile, "mnuFile", mnuFileMain, "", none, 0, &FrmMain::mnuFile_Click);
    item(mnuFile, "mnuFile", mnuFileMain, "E&xit", QKeySequence(Qt::Key_F7), 100, &FrmMain::mnuFile_Click);

    mnuFilterMain = menu(nullptr, "mnuFilterMain", "Fil&ter", 102);
    item(mnuFilter, "mnuFilter", mnuFilterMain, "BRS ..", none, 106, &FrmMain::mnuFilter_Click);
    item(mnuFilter, "mnuFilter", mnuFilterMain, "DataStar", none, 106, &FrmMain::mnuFilter_Click);
    QMenu* dialog = submenu(mnuFilter, "mnuFilter", mnuFilterMain, "DIALOG", 107);
    item(mnuFilterDialog, "mnuFilterDialog", dialog, "&All Types to One File", none, 108,
         &FrmMain::mnuFilterDialog_Click);
    item(mnuFilterDialog, "mnuFilterDialog", dialog, "Specified Types to &One File", none, 109,
         &FrmMain::mnuFilterDialog_Click);
    item(mnuFilterDialog, "mnuFilterDialog", dialog, "Specfied Types to &Separate Files", none, 110,
         &FrmMain::mnuFilterDialog_Click);
    item(mnuFilterDialog, "mnuFilterDialog", dialog, "", none, 0, &FrmMain::mnuFilterDialog_Click);
    item(mnuFilterDialog, "mnuFilterDialog", dialog, "DIAL&MAILed Prints to One File", none, 111,
         &FrmMain::mnuFilterDialog_Click);
    item(mnuFilter, "mnuFilter", mnuFilterMain, "DJN/R //Text", none, 106, &FrmMain::mnuFilter_Click);
    item(mnuFilter, "mnuFilter", mnuFilterMain, "Nat'l Lib of Med", none, 106, &FrmMain::mnuFilter_Click);
    item(mnuFilter, "mnuFilter", mnuFilterMain, "Orbit/Questel", none, 106, &FrmMain::mnuFilter_Click);
    item(mnuFilter, "mnuFilter", mnuFilterMain, "Ovid", none, 106, &FrmMain::mnuFilter_Click);
    item(mnuFilter, "mnuFilter", mnuFilterMain, "STN", none, 106, &FrmMain::mnuFilter_Click);
    item(mnuFilter, "mnuFilter", mnuFilterMain, "", none, 0, &FrmMain::mnuFilter_Click);
    item(mnuFilter, "mnuFilter", mnuFilterMain, "Ad Hoc", none, 113, &FrmMain::mnuFilter_Click);

    mnuContentMain = menu(nullptr, "mnuContentMain", "&Content", 115);
    item(mnuContent, "mnuContent", mnuContentMain, "&Sift", QKeySequence(Qt::CTRL | Qt::Key_S), 116,
         &FrmMain::mnuContent_Click);
    item(mnuContent, "mnuContent", mnuContentMain, "&Query by Form", QKeySequence(Qt::CTRL | Qt::Key_Q), 123,
         &FrmMain::mnuContent_Click);
    item(mnuContent, "mnuContent", mnuContentMain, "&Rank", QKeySequence(Qt::CTRL | Qt::Key_R), 124,
         &FrmMain::mnuContent_Click);
    item(mnuContent, "mnuContent", mnuContentMain, "S&ort", QKeySequence(Qt::CTRL | Qt::Key_O), 125,
         &FrmMain::mnuContent_Click);
    item(mnuContent, "mnuContent", mnuContentMain, "", none, 0, &FrmMain::mnuContent_Click);
    item(mnuContent, "mnuContent", mnuContentMain, "&Diction", QKeySequence(Qt::CTRL | Qt::Key_D), 134,
         &FrmMain::mnuContent_Click);

    mnuPolishMain = menu(nullptr, "mnuPolishMain", "&Polish", 115);
    // The two submenus take mnuPolish indices 0 and 1, so Divide, Undelimit, the separator and
    // Header come at 2, 3, 4 and 5.
    QMenu* labels = submenu(mnuPolish, "mnuPolish", mnuPolishMain, "&Label Changes", 115);
    item(mnuPolishLabel, "mnuPolishLabel", labels, "Re&number", QKeySequence(Qt::CTRL | Qt::Key_N), 128,
         &FrmMain::mnuPolishLabel_Click);
    item(mnuPolishLabel, "mnuPolishLabel", labels, "Dele&te", QKeySequence(Qt::CTRL | Qt::Key_T), 129,
         &FrmMain::mnuPolishLabel_Click);
    item(mnuPolishLabel, "mnuPolishLabel", labels, "Re&place", QKeySequence(Qt::CTRL | Qt::Key_P), 130,
         &FrmMain::mnuPolishLabel_Click);
    QMenu* breaks = submenu(mnuPolish, "mnuPolish", mnuPolishMain, "Breaks", 115);
    item(mnuPolishBreaks, "mnuPolishBreaks", breaks, "Pa&ge", QKeySequence(Qt::CTRL | Qt::Key_G), 131,
         &FrmMain::mnuPolishBreaks_Click);
    item(mnuPolishBreaks, "mnuPolishBreaks", breaks, "&Line in TAGed", QKeySequence(Qt::CTRL | Qt::Key_L),
         132, &FrmMain::mnuPolishBreaks_Click);
    item(mnuPolish, "mnuPolish", mnuPolishMain, "D&ivide", QKeySequence(Qt::CTRL | Qt::Key_I), 127,
         &FrmMain::mnuPolish_Click);
    item(mnuPolish, "mnuPolish", mnuPolishMain, "&Undelimit", QKeySequence(Qt::CTRL | Qt::Key_U), 133,
         &FrmMain::mnuPolish_Click);
    item(mnuPolish, "mnuPolish", mnuPolishMain, "", none, 0, &FrmMain::mnuPolish_Click);
    item(mnuPolish, "mnuPolish", mnuPolishMain, "&Header / Cover Page", QKeySequence(Qt::CTRL | Qt::Key_H),
         135, &FrmMain::mnuPolish_Click);

    mnuSettingsMain = menu(nullptr, "mnuSettingsMain", "&Settings", 141);
    item(mnuSettings, "mnuSettings", mnuSettingsMain, "Startup &Directory", none, 141,
         &FrmMain::mnuSettings_Click);

    mnuHelpMain = menu(nullptr, "mnuHelpMain", "&Help", 100);
    item(mnuHelp, "mnuHelp", mnuHelpMain, "&Contents", none, 100, &FrmMain::mnuHelp_Click);
    item(mnuHelp, "mnuHelp", mnuHelpMain, "&About", none, 100, &FrmMain::mnuHelp_Click);
}

void FrmMain::BuildToolBars() {
    pnlTB_Background = MakePanel(central_, "pnlTB_Background", Panel3D::Bevel::Raised);
    struct Bar {
        const char* name;
        const std::vector<ButtonDef>* defs;
        std::vector<ToolBarButton*>* buttons;
        void (FrmMain::*click)(int);
    };
    const Bar bars[] = {
        {"cmdTB_Filt", &kFiltButtons, &cmdTB_Filt, &FrmMain::cmdTB_Filt_Click},
        {"cmdTB_Content", &kContentButtons, &cmdTB_Content, &FrmMain::cmdTB_Content_Click},
        {"cmdTB_Polish", &kPolishButtons, &cmdTB_Polish, &FrmMain::cmdTB_Polish_Click},
        {"cmdTB_Util", &kUtilButtons, &cmdTB_Util, &FrmMain::cmdTB_Util_Click},
    };
    // Each of the four bars gets its own panel inside the strip. Only the bar chosen by
    // ribTB_Click is visible.
    for (int b = 0; b < 4; ++b) {
        const Bar& bar = bars[b];
        pnlTB[b] = MakePanel(pnlTB_Background, Indexed("pnlTB", b), Panel3D::Bevel::None);
        int i = 0;
        int left = TwipsToPixelsX(30);
        for (const ButtonDef& def : *bar.defs) {
            const QString text = QString::fromLatin1(def.text);
            // The hint gets a leading blank and uses hintText when it is set; only the Dialog
            // button has one. The tooltip below always uses text.
            const QString hint = " " + (def.hintText ? QString::fromLatin1(def.hintText) : text);
            auto* button = new ToolBarButton(QString::fromLatin1(def.caption), hint, def.glyph, pnlTB[b]);
            button->setObjectName(Indexed(bar.name, i));
            button->setToolTip(" " + text + QString::fromLatin1(def.tipPadding));
            // Side by side; a caption wider than the design's square button widens its button.
            const int width = std::max(TwipsToPixelsX(kButtonSide), button->sizeHint().width());
            button->setGeometry(left, TwipsToPixelsY(30), width, TwipsToPixelsY(kButtonSide));
            left += width;
            // Captures the handler and the position by value, because bars is a local array gone
            // once this function returns.
            connect(button, &QToolButton::clicked, this, [this, click = bar.click, i] { (this->*click)(i); });
            connect(button, &ToolBarButton::MouseEnter, this, [this, button] { ToolButtonEnter(button); });
            connect(button, &ToolBarButton::MouseExit, this, [this, button] { ToolButtonExit(button); });
            bar.buttons->push_back(button);
            ++i;
        }
        // The panel's width is the buttons' total plus 30 twips on each side: left already starts
        // at 30 twips.
        pnlTB[b]->setGeometry(TwipsToPixelsX(30), TwipsToPixelsY(30), left + TwipsToPixelsX(30),
                              TwipsToPixelsY(810));
    }
}

void FrmMain::BuildOutlook() {
    pnlOutlook = MakePanel(central_, "pnlOutlook", Panel3D::Bevel::Raised);
    const char* captions[kOutlookPanels] = {"Toolbars", "Dialog Filtering Options", "Processing Time"};
    for (int i = 0; i < kOutlookPanels; ++i) {
        pnlOL[i] = MakePanel(pnlOutlook, Indexed("pnlOL", i), Panel3D::Bevel::Inset);
        pnlOLCap[i] = new ClickPanel(pnlOL[i]);
        pnlOLCap[i]->setObjectName(Indexed("pnlOLCap", i));
        pnlOLCap[i]->setCaption(captions[i]);
        pnlOLCap[i]->setAlignment(Qt::AlignCenter);
        pnlOLCap[i]->setCursor(Qt::PointingHandCursor);
        // A caption click opens that panel. pnlOLCap_Click lays all panels out again.
        connect(pnlOLCap[i], &ClickPanel::clicked, this, [this, i] { pnlOLCap_Click(i); });
    }
    // Example: 2955-120 gives 2835 twips for each panel's inner width.
    const qint64 inner = kOutlookWidth - 60 - 60; // the panels' width inside the bar

    // Panel 0: the tool-bar selector.
    auto* ribbons = new QButtonGroup(this);
    // Exclusive, so checking one ribbon button unchecks the others. ribTB_Click relies on this
    // when it checks only the chosen one.
    ribbons->setExclusive(true);
    const char* ribCaptions[4] = {"Filtering", "Contents", "Polish", "Utilities"};
    for (int i = 0; i < 4; ++i) {
        ribTB[i] = new QToolButton(pnlOL[0]);
        ribTB[i]->setObjectName(Indexed("ribTB", i));
        ribTB[i]->setText(ribCaptions[i]);
        ribTB[i]->setCheckable(true);
        ribbons->addButton(ribTB[i], i);
        // Four buttons, 540 twips apart, start 180 below the caption. This is the stack the
        // constructor's minimum height reserves.
        Place(ribTB[i], 360, kCaptionHeight + 180 + i * 540, inner - 720, 450);
        connect(ribTB[i], &QToolButton::clicked, this, [this, i] { ribTB_Click(i); });
    }

    // Panel 1: the Dialog filtering options.
    const char* dialCaptions[5] = {"All online TYPES to one file", "Selected TYPES to one file",
                                   "Selected TYPES to separate files", "Dialmailed offline PRINTS",
                                   "DialogWeb"};
    for (int i = 0; i < 5; ++i) {
        optDial[i] = new QRadioButton(dialCaptions[i], pnlOL[1]);
        optDial[i]->setObjectName(Indexed("optDial", i));
        QFont narrow = optDial[i]->font();
        // A semi-condensed face so the long option texts fit inside the panel width.
        narrow.setStretch(QFont::SemiCondensed);
        optDial[i]->setFont(narrow);
        Place(optDial[i], 90, kCaptionHeight + 150 + i * 345, inner - 60, 300);
    }
    // Option 0 is checked from the start, so the Dialog tool button has a choice to run.
    optDial[0]->setChecked(true);

    // Panel 2: the processing-time panels.
    const char* labels[5] = {"Finished:", "Started:", "Elapsed:", "File Size:", "File Lines:"};
    const char* names[5] = {"pnlFinishTime", "pnlStartTime", "pnlElapsed", "pnlFileSize", "pnlFileLines"};
    // Pointers to the member fields, so that one loop both creates the panels and stores them in
    // their named members.
    Panel3D** panels[5] = {&pnlFinishTime, &pnlStartTime, &pnlElapsed, &pnlFileSize, &pnlFileLines};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(labels[i], pnlOL[2]);
        label->setObjectName(QString("lblTime%1").arg(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Place(label, 60, kCaptionHeight + 180 + i * 405, 1005, 300);
        *panels[i] = MakePanel(pnlOL[2], names[i]);
        Place(*panels[i], 1140, kCaptionHeight + 180 + i * 405, inner - 1140 - 120, 300);
    }
}

void FrmMain::BuildStatusBar() {
    pnlStatus = MakePanel(central_, "pnlStatus", Panel3D::Bevel::Raised);
    pnlStatusMsg = MakePanel(pnlStatus, "pnlStatusMsg");
    pnlKeyState = MakePanel(pnlStatus, "pnlKeyState", Panel3D::Bevel::None);
    // Left edges of the four lock-key lights inside the key-state panel, 540 twips apart.
    const qint64 keyLefts[4] = {90, 630, 1170, 1710};
    for (int i = 0; i < 4; ++i) {
        pnlKeyStatus[i] = MakePanel(pnlKeyState, Indexed("pnlKeyStatus", i));
        pnlKeyStatus[i]->setAlignment(Qt::AlignCenter);
        Place(pnlKeyStatus[i], keyLefts[i], 15, 555, kStatusHeight - 30);
    }
    pnlTime = MakePanel(pnlKeyState, "pnlTime");
    pnlTime->setAlignment(Qt::AlignCenter);
    pnlTime->setCaption("99:99:99");
    Place(pnlTime, 2250, 15, 855, kStatusHeight - 30);
}

void FrmMain::LayOut() {
    // Measures the central widget, which excludes the menu bar, so the strip starts right under
    // the menus.
    const int w = central_->width();
    const int h = central_->height();
    const int strip = TwipsToPixelsY(kToolStripHeight);
    const int status = TwipsToPixelsY(kStatusHeight);
    const int outlook = TwipsToPixelsX(kOutlookWidth);
    // Clamped at 0, so a window shorter than the strip plus the status bar never gives the outlook
    // bar a negative height.
    const int middle = std::max(0, h - strip - status);
    // Docked: the tool-bar strip at the top, the status bar at the bottom, the outlook bar at the left.
    pnlTB_Background->setGeometry(0, 0, w, strip);
    pnlStatus->setGeometry(0, h - status, w, status);
    pnlOutlook->setGeometry(0, strip, outlook, middle);
    // Form_Resize and pnlOLCap_Click read pnlOutlook's new width and height, so they must come
    // after the three docking lines.
    Form_Resize();
    pnlOLCap_Click(currentPanel_);
}

void FrmMain::Form_Resize() {
    // Uses the frame width, including the window border, as the window width, while the outlook
    // width comes from its pixel size.
    const ResizePlace r = ResizeRule(PixelsToTwipsX(frameGeometry().width()),
                                     PixelsToTwipsX(pnlOutlook->width()), kKeyStateWidth, kStatusMsgWidth);
    const int strip = TwipsToPixelsY(kToolStripHeight);
    const int middle = pnlOutlook->height();
    pnlPane->setGeometry(pnlOutlook->width(), strip, TwipsToPixelsX(r.paneWidth), middle);
    // The hint line keeps its design width. It is not stretched with the window.
    Place(pnlStatusMsg, 0, 15, kStatusMsgWidth, kStatusHeight - 30);
    pnlKeyState->setGeometry(TwipsToPixelsX(r.keyStateLeft), 0, TwipsToPixelsX(kKeyStateWidth),
                             pnlStatus->height());
}

void FrmMain::pnlOLCap_Click(int index) {
    // An index out of range leaves the panels and currentPanel_ as they are.
    if (index < 0 || index >= kOutlookPanels)
        return;
    currentPanel_ = index;
    // The caption height goes to pixels and back, so the rule works with the height the strip
    // really gets after rounding.
    const auto places = OutlookRule(PixelsToTwipsY(pnlOutlook->height()),
                                    PixelsToTwipsY(TwipsToPixelsY(kCaptionHeight)), index);
    for (int i = 0; i < kOutlookPanels; ++i) {
        const OutlookPlace& place = places[static_cast<std::size_t>(i)];
        pnlOL[i]->setGeometry(TwipsToPixelsX(60), TwipsToPixelsY(place.top),
                              pnlOutlook->width() - 2 * TwipsToPixelsX(60), TwipsToPixelsY(place.height));
        pnlOLCap[i]->setGeometry(0, 0, pnlOL[i]->width(), TwipsToPixelsY(kCaptionHeight));
        // A closed panel's controls lie below its caption strip, where no one sees them: hidden, they take
        // no focus, so that Tab and the arrow keys never change a choice the user cannot see.
        for (QWidget* control : pnlOL[i]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control != pnlOLCap[i])
                control->setVisible(i == index);
    }
}

void FrmMain::ribTB_Click(int index) {
    // Only indices 0 to 3 choose a bar. Any other leaves the strip unchanged.
    if (index < 0 || index > 3)
        return;
    for (int i = 0; i < 4; ++i)
        if (i != index)
            pnlTB[i]->hide();
    pnlTB[index]->show();
    // Checking it here keeps the ribbon in step when the bar is chosen from code, as the
    // constructor does.
    ribTB[index]->setChecked(true);
}

void FrmMain::KeyStat1_Change(int index) {
    if (index < 0 || index >= kLockKeyCount)
        return;
    const auto key = static_cast<LockKey>(index);
    // A light shows its key's tag while the key is on and is blank while it is off.
    pnlKeyStatus[index]->setCaption(KeyStat1->IsOn(key) ? KeyStateMonitor::Tag(key) : QString());
}

void FrmMain::Timer1_Timer() {
    pnlTime->setCaption(ClockText(CurrentTimeOfDay()));
    // The lock keys may change while another program has the keyboard.
    KeyStat1->Poll();
}

void FrmMain::ToolButtonEnter(ToolBarButton* button) {
    button->ShowFace(true);
    // Entering shows the button's hint. Leaving keeps it; a mouse move over the window's
    // background clears it, in eventFilter.
    pnlStatusMsg->setCaption(button->hint());
}

void FrmMain::ToolButtonExit(ToolBarButton* button) {
    button->ShowFace(false);
}

// ---- Menus

void FrmMain::mnuFile_Click(int index) {
    // One code per File item, with 0 for the separator at index 2. SendItemCode is given the table
    // and the item's position.
    static const int codes[] = {kCmdViewFile, kCmdDos, 0, kCmdExit};
    SendItemCode(codes, index);
}

void FrmMain::mnuFilter_Click(int index) {
    static const int codes[] = {
        kCmdFilterBRS,  kCmdFilterDataStar, 0, kCmdFilterDJ,   kCmdFilterNLM, kCmdFilterOrbit,
        kCmdFilterOvid, kCmdFilterSTN,      0, kCmdFilterAdHoc};
    SendItemCode(codes, index);
}

void FrmMain::mnuFilterDialog_Click(int index) {
    static const int codes[] = {kCmdFilterDialogAll, kCmdGetPikInputFile, kCmdGetSepInputFile, 0,
                                kCmdFilterDialmail};
    SendItemCode(codes, index);
}

void FrmMain::mnuContent_Click(int index) {
    static const int codes[] = {kCmdOpenSifter,      kCmdStartQueryByForm, kCmdStartRank, kCmdStartSort, 0,
                                kCmdBuildDictionList};
    SendItemCode(codes, index);
}

void FrmMain::mnuPolish_Click(int index) {
    static const int codes[] = {0, 0, kCmdDivideRecordsToFiles, kCmdUndelimitDialogRecords};
    // Header / Cover Page, index 5, lies past the table's four entries. So SendItemCode sends
    // nothing for it, and only this index goes on to the cover dialog.
    if (SendItemCode(codes, index) || index != 5)
        return;
    // Loads the cover settings before the form shows. CoverForm may give null, and then nothing is
    // shown.
    DoCommand(kCmdLoadCoverSettings);
    if (ProgressWindow* cover = CoverForm()) {
        PositionForm(cover);
        cover->ShowModal();
    }
}

void FrmMain::mnuPolishLabel_Click(int index) {
    static const int codes[] = {kCmdRenumberRecordLabels, kCmdDeleteRecordLabels, kCmdReplaceRecordLabels};
    SendItemCode(codes, index);
}

void FrmMain::mnuPolishBreaks_Click(int index) {
    static const int codes[] = {kCmdInsertHardPageBreaks, kCmdRemoveHardLineBreaks};
    SendItemCode(codes, index);
}

void FrmMain::mnuSettings_Click(int index) {
    if (index != 0)
        return;
    // Shows the settings non-modally and disables the main window. That disabled state is what
    // BringHolderForward tests for.
    FrmSettings& settings = SettingsDialog();
    PositionForm(&settings);
    settings.show();
    EnableMainWindow(false);
    settings.raise();
    settings.activateWindow();
    settings.repaint();
}

void FrmMain::mnuHelp_Click(int index) {
    if (index == 0) {
        ShowHelpOfActiveWindow();
    } else if (index == 1) {
        // A local, modal About box, gone when exec returns.
        FrmAbout about;
        about.exec();
    }
}

void FrmMain::ShowHelpOfActiveWindow() {
    QWidget* active = QApplication::activeWindow();
    if (!active)
        active = this;
    QWidget* focus = active->focusWidget();
    // Takes the focus widget's topic first. When it has none (0), it falls back to the active
    // window's.
    const int topic = HelpTopicOf(focus ? focus : active);
    ShowHelpTopic(topic ? topic : HelpTopicOf(active));
}

// ---- Tool bars

void FrmMain::cmdTB_Filt_Click(int index) {
    switch (index) {
    case 0:
        // Ad Hoc is the first button but the last menu item, index 9.
        mnuFilter_Click(9);
        break;
    case 1:
    case 2:
        // BRS and DataStar sit one place later on the bar than in the menu (positions 1 and 2 map
        // to menu indices 0 and 1).
        mnuFilter_Click(index - 1);
        break;
    case 3: {
        // The Dialog button runs the first selected of the first four options.
        static const int menuIndex[] = {0, 1, 2, 4};
        for (int i = 0; i < 4; ++i)
            if (optDial[i]->isChecked()) {
                mnuFilterDialog_Click(menuIndex[i]);
                return;
            }
        Prompt().Message("The DIALOG filtering button was clicked, but no DIALOG filtering option is "
                         "currently selected.",
                         "DIALOG Option Error", MsgIcon::Exclamation);
        break;
    }
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        // DJN/R to STN follow the DIALOG submenu's slot, so button N runs menu item N-1 (for
        // example, button 8 runs STN at 7).
        mnuFilter_Click(index - 1);
        break;
    case 9:
        mnuHelp_Click(0);
        break;
    case 10:
        // File index 3 is Exit, which every bar's last button and the F7 key all reach.
        mnuFile_Click(3);
        break;
    default:
        break;
    }
}

void FrmMain::cmdTB_Content_Click(int index) {
    if (index >= 0 && index <= 3)
        mnuContent_Click(index);
    else if (index == 4)
        mnuContent_Click(5);
    else if (index == 5)
        mnuHelp_Click(0);
    else if (index == 6)
        mnuFile_Click(3);
}

void FrmMain::cmdTB_Polish_Click(int index) {
    switch (index) {
    case 0:
    case 1:
    case 2:
        mnuPolishLabel_Click(index);
        break;
    case 3:
        // The Pg Brks and Ln Brks buttons run the Breaks submenu's two items.
        mnuPolishBreaks_Click(0);
        break;
    case 4:
        mnuPolishBreaks_Click(1);
        break;
    case 5:
        mnuPolish_Click(2);
        break;
    case 6:
        mnuPolish_Click(3);
        break;
    case 7:
        // Header runs Polish index 5, the path in mnuPolish_Click that loads and shows the cover
        // form.
        mnuPolish_Click(5);
        break;
    case 8:
        mnuHelp_Click(0);
        break;
    case 9:
        mnuFile_Click(3);
        break;
    default:
        break;
    }
}

void FrmMain::cmdTB_Util_Click(int index) {
    switch (index) {
    case 0:
        mnuFile_Click(0);
        break;
    case 1:
        mnuFile_Click(1);
        break;
    case 2:
        // The INI button opens the same settings dialog as Settings > Startup Directory.
        mnuSettings_Click(0);
        break;
    case 3:
        mnuHelp_Click(0);
        break;
    case 4:
        mnuFile_Click(3);
        break;
    default:
        break;
    }
}

// ---- MainFace

Panel3D* FrmMain::PanelOf(Panel p) const {
    switch (p) {
    case Panel::StartTime:
        return pnlStartTime;
    case Panel::FinishTime:
        return pnlFinishTime;
    case Panel::Elapsed:
        return pnlElapsed;
    case Panel::FileSize:
        return pnlFileSize;
    case Panel::FileLines:
        return pnlFileLines;
    case Panel::StatusMsg:
        break;
    }
    // StatusMsg, and any value not listed, gives the hint line.
    return pnlStatusMsg;
}

QString FrmMain::PanelText(Panel p) const {
    return PanelOf(p)->caption();
}

void FrmMain::SetPanelText(Panel p, const QString& text) {
    Panel3D* panel = PanelOf(p);
    panel->setCaption(text);
    // Paints the new text at once, instead of on the event loop's next pass.
    panel->repaint();
}

qint64 FrmMain::PaneLeftTwips() const {
    return PixelsToTwipsX(pnlPane->x());
}

qint64 FrmMain::ToolBarStripHeightTwips() const {
    return PixelsToTwipsY(pnlTB_Background->height());
}

void FrmMain::ShowError(const QString& text) {
    ShowErrorWindow(text);
}

// ---- Geometry and state

FrmMain::TwipsRect FrmMain::GeometryTwips() const {
    // Maximised or minimised, the place the window goes back to on a restore.
    const QRect g =
        (isMaximized() || isMinimized()) && normalPlace_.isValid() ? normalPlace_ : QRect(pos(), size());
    // Converts back to twips axis by axis, the way Place converts forward.
    return {PixelsToTwipsX(g.x()), PixelsToTwipsY(g.y()), PixelsToTwipsX(g.width()),
            PixelsToTwipsY(g.height())};
}

void FrmMain::SetGeometryTwips(const TwipsRect& r) {
    const QPoint at(TwipsToPixelsX(r.left), TwipsToPixelsY(r.top));
    move(at);
    // Shown or not yet, the window takes no less room than its layout needs.
    resize(QSize(TwipsToPixelsX(r.width), TwipsToPixelsY(r.height)).expandedTo(minimumSizeHint()));
    normalPlace_ = QRect(at, size());
}

void FrmMain::BringOntoScreen() {
    KeepOnScreen(this);
    normalPlace_ = QRect(pos(), size());
    // The frame's thickness, taken as frame size minus client size, at the time of the call.
    // Before the window manager frames the window this can be zero, and BringOntoScreenOnceFramed
    // waits for it to change.
    frameWhenBrought_ = frameGeometry().size() - size();
    sizeWhenBrought_ = size();
    // Arms a second KeepOnScreen, which runs once the frame is known.
    bringOntoScreenOnceFramed_ = true;
}

void FrmMain::BringOntoScreenOnceFramed() {
    // A window restored from the maximised state is in the normal state before it has its normal size: the
    // rule waits for it.
    if (!bringOntoScreenOnceFramed_ || !isVisible() || windowState() != Qt::WindowNoState ||
        size() != sizeWhenBrought_ || frameGeometry().size() - size() == frameWhenBrought_)
        return;
    bringOntoScreenOnceFramed_ = false;
    KeepOnScreen(this);
}

void FrmMain::NoteNormalPlace() {
    // Only the normal state is recorded, so maximising or minimising never overwrites the place
    // the window returns to.
    if (isVisible() && windowState() == Qt::WindowNoState)
        normalPlace_ = QRect(pos(), size());
}

int FrmMain::WindowStateCode() const {
    // Minimised is tested first, so a minimised window that was maximised still gives 1.
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

void FrmMain::SetWindowStateCode(int code) {
    // Codes 1 and 2 map back to minimised and maximised. Any other value gives the normal state.
    setWindowState(code == 2 ? Qt::WindowMaximized : code == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
}

// ---- Events

void FrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Lays out first so the panels fit the new size, then runs the deferred on-screen check and
    // records the normal place.
    LayOut();
    BringOntoScreenOnceFramed();
    NoteNormalPlace();
}

void FrmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    BringOntoScreenOnceFramed();
    NoteNormalPlace();
}

void FrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    LayOut();
    // Fills the clock at once rather than up to a second later.
    Timer1_Timer();
    BringOntoScreenOnceFramed();
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove &&
        (watched == this || watched == central_ || watched == pnlPane)) {
        // The event is not consumed: after clearing the hint it still goes on to the base filter.
        pnlStatusMsg->setCaption("");
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
               IsOurMenu(watched)) {
        // F1 on an open menu: the help topic of the highlighted item, or of the menu itself.
        auto* menu = static_cast<QMenu*>(watched);
        const QAction* item = menu->activeAction();
        const int topic = item && item->property(kHelpTopicProperty).isValid()
                              ? item->property(kHelpTopicProperty).toInt()
                              : HelpTopicOf(menu);
        // Closes every open popup, submenu and parent menu alike, one at a time until none is
        // left, before showing help.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        ShowHelpTopic(topic);
        return true;
    } else if (event->type() == QEvent::KeyPress) {
        // Form_KeyDown: Alt+F4 and F7 (any shift state) act as File > Exit, from any control of the window.
        const QWidget* target = watched->isWidgetType() ? static_cast<QWidget*>(watched)->window() : nullptr;
        const bool ours = target == this || (watched->isWindowType() && watched == windowHandle());
        const auto* key = static_cast<QKeyEvent*>(event);
        // F7 counts with any modifiers, F4 only with Alt. Both are consumed, so the control with
        // the focus never sees them.
        if (ours && (key->key() == Qt::Key_F7 ||
                     (key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier)))) {
            mnuFile_Click(3);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool FrmMain::IsOurMenu(const QObject* object) const {
    if (!qobject_cast<const QMenu*>(object))
        return false;
    // Walks up the parent chain. Only menus created under this window, through its menu bar or
    // submenus, count.
    for (; object; object = object->parent())
        if (object == this)
            return true;
    return false;
}

bool FrmMain::BringHolderForward() {
    // True only when the main window is disabled, no shutdown is running, and HandOnToHolder
    // reports that it handed on.
    return !isEnabled() && !ShutDownRunning() && HandOnToHolder(this);
}

void FrmMain::changeEvent(QEvent* event) {
    // A click on the held main window (its title bar) would leave the keyboard with a window that takes no
    // keys: the keyboard goes on to the tool window that holds it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        BringHolderForward();
    // The base handler runs in every case, after any hand-on.
    QMainWindow::changeEvent(event);
}

void FrmMain::closeEvent(QCloseEvent* event) {
    // While a tool window holds the main window, its close box does not end the program under the tool's
    // feet: it brings that window forward, where the user answers or cancels the tool.
    if (BringHolderForward()) {
        // Ignored, so the window stays open and nothing shuts down.
        event->ignore();
        return;
    }
    // Closing the window by any route is the exit command; it shuts down once.
    if (!ShutDownRunning())
        DoCommand(kCmdExit);
    event->accept();
    QApplication::quit();
}

} // namespace qb
