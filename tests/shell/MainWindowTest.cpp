// The main window as a user drives it: menus, tool bars, outlook bar, status bar, keys, error recovery.
#include "Pictures.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "WindowTest.h"
#include "filters/FrmFilter.h"
#include "platform/Clock.h"
#include "platform/RunTimeError.h"
#include "polish/FrmCover.h"
#include "polish/FrmRenumber.h"
#include "polish/FrmReplaceLabels.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "run/ToolBarButton.h"
#include "run/WindowSlot.h"
#include "shell/Commands.h"
#include "shell/FrmError.h"
#include "shell/FrmFileView.h"
#include "shell/FrmMain.h"
#include "shell/FrmSettings.h"
#include "shell/FrmSplit.h"
#include "shell/Startup.h"
#include "widgets/KeyState.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QAction>
#include <QDialog>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace qb;
using Events = std::vector<std::string>;

namespace {

Events gEvents;

// The menu handlers that reset frmFilter or frmRenumber before their code: the windows are marked before
// every command, and a command finds the mark gone when the handler reset the window first.
void MarkProgressWindows() {
    // A non-empty input caption and a title other than the form's own: a later empty caption, or
    // the title back to its own text, shows that the window was reset since it was marked.
    frmFilter().pnlInFile->setCaption("marked");
    RenumberForm().setWindowTitle("marked");
}
// Runs at the start of every recorded target, so any reset done by the menu handler before
// dispatch lands in the log ahead of the code, as the tables' with(rff, ...) and with(rrf, ...)
// rows expect; the filter form is checked before the renumber form.
void NoteProgressWindowResets() {
    if (frmFilter().pnlInFile->caption().isEmpty())
        gEvents.push_back("ResetFilterForm");
    // "Renumber Record File" is the title the form has when reset, so finding it means the mark
    // was wiped.
    if (RenumberForm().windowTitle() == "Renumber Record File")
        gEvents.push_back("ResetRenumberForm");
    // Marks again, so a reset is logged once per command and the next command is judged from a
    // fresh mark.
    MarkProgressWindows();
}

// Every code that RecordEveryCommand sends to a logging target; the expected codes in the tables
// below are all drawn from this list.
const int kAllCodes[] = {1,    100,  200,  201,  300,  301,  400,  500,  600,  800,  900,  1100,
                         1200, 1300, 1600, 1601, 1602, 1603, 1604, 1605, 1606, 1607, 1608, 1609,
                         1610, 1611, 1700, 1701, 1800, 1801, 1900, 2100, 2200, 2300, 2400, 2500,
                         2600, 2700, 2800, 2900, 2901, 3000, 3010, 3200, 3210, 3220, 3230};

// The header or cover window as the polish layer will provide it: says when it is shown, and whether
// modal, instead of showing itself.
class CoverStandIn : public ProgressWindow {
public:
    CoverStandIn() : ProgressWindow(Qt::Dialog, {}) { setObjectName("frmCover"); }
    // Progress reports are dropped; only showing is of interest.
    void ShowProgress(std::int64_t, std::int64_t, std::int64_t) override {}
    // Showing is only logged, with " modal" when the caller made it modal first, so the Header
    // command neither opens a window nor blocks; hiding goes to the base class so the widget
    // really is hidden.
    void setVisible(bool visible) override {
        if (visible)
            gEvents.push_back(std::string("frmCover shown") + (isModal() ? " modal" : ""));
        else
            ProgressWindow::setVisible(false);
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    // Each test starts with a cleared log, the fixture's scripted prompts in place and the command
    // table installed before the main window is fetched and brought to its first-opening state.
    void SetUp() override {
        Rs().Reset();
        gEvents.clear();
        // Message boxes and help requests go to the fixture's ScriptedPrompts and are kept for the
        // test to read; TearDown clears the pointer because the prompts object dies with the
        // fixture.
        SetPrompts(&prompts);
        InstallCommandTable();
        FrmMain& main = MainWindow();
        // The one main window lives through every test: its choices start as a first opening has them,
        // and errors go to its error-recovery window, as it sets up when it is made.
        SetErrorReporter(ShowErrorWindow);
        // Dialog option 0 checked: the tests expect the Dialog tool bar button to send 100 unless
        // they change the option.
        main.optDial[0]->setChecked(true);
        // Filter tool bar shown and outlook panel 0 open, the state every test assumes before it
        // clicks.
        main.ribTB_Click(0);
        main.pnlOLCap_Click(0);
        // Geometry is in twips (left, top, width, height); tests that resize the window put this
        // geometry back for the ones that follow.
        main.SetGeometryTwips({500, 1500, 12000, 8000});
        main.show();
        main.activateWindow();
        // An ASSERT in SetUp ends the test before its body, so no key or click is sent to a window
        // not yet on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        // Keys reach the window's shortcuts only while it is the active window, which a dialog of an
        // earlier test may have taken. Offscreen, a hidden dialog of the main window's own may keep the
        // focus, or the focus may stay on the main window with no active window left; activation then
        // changes nothing, so the main window is made the active one directly.
        if (QApplication::activeWindow() != &main)
            QApplication::setActiveWindow(&main);
        // setActiveWindow takes effect through the event loop, so the test waits until activation
        // is seen.
        ASSERT_TRUE(QTest::qWaitFor([&main] { return QApplication::activeWindow() == &main; }));
    }
    // Leaves no prompts pointer to the destroyed fixture and drops the fixed time of day that
    // ClockShowsTheTimeOfDay installs.
    void TearDown() override {
        SetPrompts(nullptr);
        SetTimeOfDaySource(nullptr);
    }
    // Every code reaches a target that only says it ran; the menu handlers' own first steps say so too.
    void RecordEveryCommand() {
        // Each code's row is replaced by a target that records reset marks first and then the
        // code, so a command runs no real tool.
        for (int code : kAllCodes)
            SetCommandRow(code, {nullptr, [code] {
                                     NoteProgressWindowResets();
                                     gEvents.push_back(std::to_string(code));
                                 }});
        // Marks before the first command, so the first row is judged against a mark too.
        MarkProgressWindows();
        static CoverStandIn* cover = new CoverStandIn;
        SetCoverForm([] { return static_cast<ProgressWindow*>(cover); });
    }
    ScriptedPrompts prompts;
};

// What the user sees happen besides the recorded codes: the settings dialog, help, the about box.
void NoteWindows(ScriptedPrompts& prompts, std::size_t& helpSeen) {
    FrmMain& main = MainWindow();
    // The settings command leaves its dialog open; its visibility and the main window's enabled
    // state are logged, and Cancel closes it so the next row starts without it and the main window
    // is enabled again.
    if (SettingsDialog().isVisible()) {
        gEvents.push_back(std::string("frmSettings shown, main ") +
                          (main.isEnabled() ? "enabled" : "disabled"));
        SettingsDialog().cmdCancel_Click();
    }
    // helpSeen carries over between rows, so each help request is logged once, by its topic (the
    // pair's second member).
    for (; helpSeen < prompts.helpRequests.size(); ++helpSeen)
        gEvents.push_back("help topic " + std::to_string(prompts.helpRequests[helpSeen].second));
}

TEST_F(MainWindowTest, EveryMenuItemAndToolBarButtonSendsItsCode) {
    RecordEveryCommand();
    // The help file is written into a temporary folder and the application path set to it, so help
    // rows reach a help request; without the file F1 gives a "was not found." message instead.
    qbtest::TempCwd programFolder;
    qbtest::WriteFile(programFolder.Path("QUIL3_B.HLP"), "help");
    Rs().gsAppPath = programFolder.dir().path().toStdString();
    FrmMain& main = MainWindow();

    // Prefixes for commands whose menu handler resets the filter or renumber form before the code
    // runs.
    const Events rff = {"ResetFilterForm"}, rrf = {"ResetRenumberForm"};
    // Returns the prefix with the given entries appended, e.g. with(rff, {"500"}) is
    // {"ResetFilterForm", "500"}.
    auto with = [](Events first, std::initializer_list<const char*> more) {
        for (const char* m : more)
            first.push_back(m);
        return first;
    };
    // Rows shared by several items: Help logs topic 100, Exit sends 3010, and Settings opens its
    // dialog with the main window disabled.
    const Events help = {"help topic 100"}, exit = {"3010"}, settings = {"frmSettings shown, main disabled"};
    struct Row {
        const char* name;
        Events expected;
    };
    // Items are found by object name "menu(index)"; indices missing here are separators or submenu
    // entries, checked below.
    const std::vector<Row> menuRows = {
        {"mnuFile(0)", {"2900"}},
        {"mnuFile(1)", {"3000"}},
        {"mnuFile(3)", exit},
        {"mnuFilter(0)", with(rff, {"500"})},
        {"mnuFilter(1)", with(rff, {"600"})},
        {"mnuFilterDialog(0)", with(rff, {"100"})},
        {"mnuFilterDialog(1)", {"200"}},
        {"mnuFilterDialog(2)", {"300"}},
        {"mnuFilterDialog(4)", with(rff, {"400"})},
        {"mnuFilter(3)", with(rff, {"800"})},
        {"mnuFilter(4)", with(rff, {"900"})},
        {"mnuFilter(5)", with(rff, {"1100"})},
        {"mnuFilter(6)", with(rff, {"1200"})},
        {"mnuFilter(7)", with(rff, {"1300"})},
        {"mnuFilter(9)", {"1"}},
        {"mnuContent(0)", {"1600"}},
        {"mnuContent(1)", {"1700"}},
        {"mnuContent(2)", {"1800"}},
        {"mnuContent(3)", {"1900"}},
        {"mnuContent(5)", {"2100"}},
        {"mnuPolishLabel(0)", with(rrf, {"2400"})},
        {"mnuPolishLabel(1)", with(rrf, {"2500"})},
        {"mnuPolishLabel(2)", with(rrf, {"2600"})},
        {"mnuPolishBreaks(0)", {"2800"}},
        {"mnuPolishBreaks(1)", {"2700"}},
        {"mnuPolish(2)", {"2200"}},
        {"mnuPolish(3)", {"2300"}},
        {"mnuPolish(5)", {"3230", "frmCover shown modal"}},
        {"mnuSettings(0)", settings},
        {"mnuHelp(0)", help},
    };
    std::size_t helpSeen = 0;
    for (const Row& row : menuRows) {
        gEvents.clear();
        // ASSERT stops the test at the first missing item, since triggering a null action is
        // impossible.
        auto* action = main.findChild<QAction*>(row.name);
        ASSERT_NE(action, nullptr) << "no menu item " << row.name;
        action->trigger();
        // Called after the trigger returns, so a dialog the command left open and any help request
        // are logged after the code.
        NoteWindows(prompts, helpSeen);
        EXPECT_EQ(gEvents, row.expected) << row.name;
        // Every command leaves glRecCount at 0 and the main window enabled, whatever the row.
        EXPECT_EQ(Rs().glRecCount, 0) << row.name;
        EXPECT_TRUE(main.isEnabled()) << row.name;
    }
    // Separators and submenu entries do nothing.
    gEvents.clear();
    // File index 2 is the separator.
    for (int i : {2})
        main.mnuFile_Click(i);
    main.mnuFilter_Click(2);
    main.mnuFilter_Click(8);
    main.mnuFilterDialog_Click(3);
    main.mnuContent_Click(4);
    // Polish indices 0 and 4 are the Label Changes submenu entry and the separator.
    main.mnuPolish_Click(0);
    main.mnuPolish_Click(4);
    EXPECT_EQ(gEvents, Events{});

    // Each entry pairs an outlook choice index with the buttons of the tool bar it shows; the
    // Dialog button (cmdTB_Filt(3)) sends 100 because option 0 is checked.
    const std::vector<std::pair<int, std::vector<Row>>> barRows = {
        {0,
         {{"cmdTB_Filt(0)", {"1"}},
          {"cmdTB_Filt(1)", with(rff, {"500"})},
          {"cmdTB_Filt(2)", with(rff, {"600"})},
          {"cmdTB_Filt(3)", with(rff, {"100"})},
          {"cmdTB_Filt(4)", with(rff, {"800"})},
          {"cmdTB_Filt(5)", with(rff, {"900"})},
          {"cmdTB_Filt(6)", with(rff, {"1100"})},
          {"cmdTB_Filt(7)", with(rff, {"1200"})},
          {"cmdTB_Filt(8)", with(rff, {"1300"})},
          {"cmdTB_Filt(9)", help},
          {"cmdTB_Filt(10)", exit}}},
        {1,
         {{"cmdTB_Content(0)", {"1600"}},
          {"cmdTB_Content(1)", {"1700"}},
          {"cmdTB_Content(2)", {"1800"}},
          {"cmdTB_Content(3)", {"1900"}},
          {"cmdTB_Content(4)", {"2100"}},
          {"cmdTB_Content(5)", help},
          {"cmdTB_Content(6)", exit}}},
        {2,
         {{"cmdTB_Polish(0)", with(rrf, {"2400"})},
          {"cmdTB_Polish(1)", with(rrf, {"2500"})},
          {"cmdTB_Polish(2)", with(rrf, {"2600"})},
          {"cmdTB_Polish(3)", {"2800"}},
          {"cmdTB_Polish(4)", {"2700"}},
          {"cmdTB_Polish(5)", {"2200"}},
          {"cmdTB_Polish(6)", {"2300"}},
          {"cmdTB_Polish(7)", {"3230", "frmCover shown modal"}},
          {"cmdTB_Polish(8)", help},
          {"cmdTB_Polish(9)", exit}}},
        {3,
         {{"cmdTB_Util(0)", {"2900"}},
          {"cmdTB_Util(1)", {"3000"}},
          {"cmdTB_Util(2)", settings},
          {"cmdTB_Util(3)", help},
          {"cmdTB_Util(4)", exit}}},
    };
    for (const auto& [bar, rows] : barRows) {
        // The tool bar is chosen in the outlook bar, as the user would.
        QTest::mouseClick(main.ribTB[bar], Qt::LeftButton);
        // Exactly one of the four tool bars is visible, the one just chosen.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(main.pnlTB[i]->isVisible(), i == bar) << "tool bar " << i << " after choosing " << bar;
        for (const Row& row : rows) {
            gEvents.clear();
            auto* button = main.findChild<QToolButton*>(row.name);
            ASSERT_NE(button, nullptr) << "no button " << row.name;
            // Only the chosen bar's buttons are clicked, and they must be on screen.
            ASSERT_TRUE(button->isVisible()) << row.name;
            QTest::mouseClick(button, Qt::LeftButton);
            NoteWindows(prompts, helpSeen);
            EXPECT_EQ(gEvents, row.expected) << row.name;
            EXPECT_EQ(Rs().glRecCount, 0) << row.name;
        }
    }
}

// At the stored default size of a first start (6500 x 5000 twips), or restored smaller still, the window
// grows to what its tool bars and status bar need: every button and the clock can be seen.
TEST_F(MainWindowTest, NeverSmallerThanItsToolBarsAndStatusBar) {
    FrmMain& main = MainWindow();
    // The first-start size and a 1 x 1 twip rectangle, both below what the bars need.
    for (const FrmMain::TwipsRect r :
         {FrmMain::TwipsRect{500, 1500, 6500, 5000}, FrmMain::TwipsRect{0, 0, 1, 1}}) {
        main.SetGeometryTwips(r);
        // Lets the window apply the new geometry and its minimum size before anything is measured.
        qb::YieldToEventLoop();
        const QWidget* client = main.centralWidget();
        // True when the widget's whole rectangle, mapped into the central widget, lies inside it.
        auto inside = [&](const QWidget* w) {
            const QRect shown(w->mapTo(client, QPoint(0, 0)), w->size());
            return client->rect().contains(shown);
        };
        for (const auto* buttons :
             {&main.cmdTB_Filt, &main.cmdTB_Content, &main.cmdTB_Polish, &main.cmdTB_Util})
            for (const ToolBarButton* button : *buttons)
                EXPECT_TRUE(inside(button)) << button->objectName().toStdString() << " at " << r.width;
        EXPECT_TRUE(inside(main.pnlTime)) << r.width;
        // Opens the outlook panel with the tool bar choices so each choice can be checked inside
        // it.
        main.pnlOLCap_Click(0);
        for (const QToolButton* choice : main.ribTB) {
            const QRect shown(choice->mapTo(main.pnlOL[0], QPoint(0, 0)), choice->size());
            EXPECT_TRUE(main.pnlOL[0]->rect().contains(shown))
                << choice->text().toStdString() << " at " << r.width;
        }
        EXPECT_TRUE(inside(main.pnlStatusMsg)) << r.width;
        // The window ended at its minimum width, so the requested width was raised to it.
        EXPECT_EQ(main.width(), main.minimumWidth()) << r.width;
    }
    // Puts back the SetUp geometry, since the same main window serves the later tests.
    main.SetGeometryTwips({500, 1500, 12000, 8000});
}

TEST_F(MainWindowTest, MenuCaptionsShortcutsAndHelpTopics) {
    FrmMain& main = MainWindow();
    struct Row {
        const char* name;
        const char* caption; // "" for a separator
        const char* shortcut;
        int topic;
    };
    // The topic is the value kept in each action's help-topic property; the same topics are what
    // F1 asks for on a highlighted item.
    const Row rows[] = {
        {"mnuFileMain", "&File", "", 100},
        {"mnuFile(0)", "&View", "Ctrl+V", 137},
        {"mnuFile(1)", "&DOS", "Ctrl+F1", 136},
        {"mnuFile(2)", "", "", 0},
        {"mnuFile(3)", "E&xit", "F7", 100},
        {"mnuFilterMain", "Fil&ter", "", 102},
        {"mnuFilter(0)", "BRS ..", "", 106},
        {"mnuFilter(1)", "DataStar", "", 106},
        {"mnuFilter(2)", "DIALOG", "", 107},
        {"mnuFilterDialog(0)", "&All Types to One File", "", 108},
        {"mnuFilterDialog(1)", "Specified Types to &One File", "", 109},
        {"mnuFilterDialog(2)", "Specfied Types to &Separate Files", "", 110},
        {"mnuFilterDialog(3)", "", "", 0},
        {"mnuFilterDialog(4)", "DIAL&MAILed Prints to One File", "", 111},
        {"mnuFilter(3)", "DJN/R //Text", "", 106},
        {"mnuFilter(4)", "Nat'l Lib of Med", "", 106},
        {"mnuFilter(5)", "Orbit/Questel", "", 106},
        {"mnuFilter(6)", "Ovid", "", 106},
        {"mnuFilter(7)", "STN", "", 106},
        {"mnuFilter(8)", "", "", 0},
        {"mnuFilter(9)", "Ad Hoc", "", 113},
        {"mnuContentMain", "&Content", "", 115},
        {"mnuContent(0)", "&Sift", "Ctrl+S", 116},
        {"mnuContent(1)", "&Query by Form", "Ctrl+Q", 123},
        {"mnuContent(2)", "&Rank", "Ctrl+R", 124},
        {"mnuContent(3)", "S&ort", "Ctrl+O", 125},
        {"mnuContent(4)", "", "", 0},
        {"mnuContent(5)", "&Diction", "Ctrl+D", 134},
        {"mnuPolishMain", "&Polish", "", 115},
        {"mnuPolish(0)", "&Label Changes", "", 115},
        {"mnuPolishLabel(0)", "Re&number", "Ctrl+N", 128},
        {"mnuPolishLabel(1)", "Dele&te", "Ctrl+T", 129},
        {"mnuPolishLabel(2)", "Re&place", "Ctrl+P", 130},
        {"mnuPolish(1)", "Breaks", "", 115},
        {"mnuPolishBreaks(0)", "Pa&ge", "Ctrl+G", 131},
        {"mnuPolishBreaks(1)", "&Line in TAGed", "Ctrl+L", 132},
        {"mnuPolish(2)", "D&ivide", "Ctrl+I", 127},
        {"mnuPolish(3)", "&Undelimit", "Ctrl+U", 133},
        {"mnuPolish(4)", "", "", 0},
        {"mnuPolish(5)", "&Header / Cover Page", "Ctrl+H", 135},
        {"mnuSettingsMain", "&Settings", "", 141},
        {"mnuSettings(0)", "Startup &Directory", "", 141},
        {"mnuHelpMain", "&Help", "", 100},
        {"mnuHelp(0)", "&Contents", "", 100},
        {"mnuHelp(1)", "&About", "", 100},
    };
    for (const Row& row : rows) {
        // ASSERT on one match: duplicate names would make the findChild lookups used elsewhere
        // ambiguous.
        const QList<QAction*> found = main.findChildren<QAction*>(row.name);
        ASSERT_EQ(found.size(), 1) << row.name;
        const QAction* a = found.front();
        // A separator is marked by an empty caption in the table.
        EXPECT_EQ(a->isSeparator(), row.caption[0] == '\0') << row.name;
        EXPECT_EQ(a->text(), row.caption) << row.name;
        // PortableText gives the same shortcut string on every platform, so the table can hold
        // plain text.
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), row.shortcut) << row.name;
        // Separators expect 0, which is also what an absent property reads as through toInt.
        EXPECT_EQ(a->property(kHelpTopicProperty).toInt(), row.topic) << row.name;
    }
    // The menu bar holds the six menus in this order.
    QStringList bar;
    for (const QAction* a : main.menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&File", "Fil&ter", "&Content", "&Polish", "&Settings", "&Help"}));
}

TEST_F(MainWindowTest, ToolBarCaptionsTooltipsAndHints) {
    FrmMain& main = MainWindow();
    struct Row {
        const char* name;
        const char* caption;
        // Example: cmdTB_Filt(2) expects tooltip " Clean up searches of DataStar. " and hint "
        // Clean up searches of DataStar.".
        const char* text;    // the tooltip is " " + text + " ", the hint " " + text
        const char* tooltip; // where the tooltip differs
        const char* hint;    // where the hint differs
    };
    // Texts shared by the Help and Exit buttons on all four bars.
    const char* help = "Read the online documentation for this program.";
    const char* exit = "Quit Quillbrook.";
    const Row rows[] = {
        {"cmdTB_Filt(0)", "Ad Hoc", "Clean up unsupported files after marking records.", nullptr, nullptr},
        {"cmdTB_Filt(1)", "BRS ..", "Clean up searches of Ovid when BRS .. (dot dot) mode was used.", nullptr,
         nullptr},
        {"cmdTB_Filt(2)", "DataStar", "Clean up searches of DataStar.", nullptr, nullptr},
        {"cmdTB_Filt(3)", "Dialog", nullptr,
         " Clean up searches of Dialog, using option in Dialog Filtering Options panel below. ",
         " Clean up searches of Dialog, using option in Dialog Filtering Options panel above."},
        {"cmdTB_Filt(4)", "DJN/R", "Clean up searches of Dow Jones News/Retrieval //TEXT.", nullptr, nullptr},
        {"cmdTB_Filt(5)", "NLM", "Clean up searches of National Library of Medicine.", nullptr, nullptr},
        {"cmdTB_Filt(6)", "Orbit", "Clean up searches of Orbit/Questel.", nullptr, nullptr},
        {"cmdTB_Filt(7)", "Ovid", "Clean up searches of Ovid.", nullptr, nullptr},
        {"cmdTB_Filt(8)", "STN", "Clean up searches of STN.", nullptr, nullptr},
        {"cmdTB_Filt(9)", "Help", help, nullptr, nullptr},
        {"cmdTB_Filt(10)", "Exit", exit, nullptr, nullptr},
        {"cmdTB_Content(0)", "Sift", "View filtered records, write 'keepers' to new files, reorder records.",
         nullptr, nullptr},
        {"cmdTB_Content(1)", "Query", "Apply Query by Form (QBF) to a filtered record file.", nullptr,
         nullptr},
        {"cmdTB_Content(2)", "Rank", "Order filtered records by weighted terms.", nullptr, nullptr},
        {"cmdTB_Content(3)", "Sort", "Alphabetize filtered records on a field tagged at left margin.",
         nullptr, nullptr},
        {"cmdTB_Content(4)", "Diction",
         "Generate list of words in order of frequency (except words in OMIT.LST).", nullptr, nullptr},
        {"cmdTB_Content(5)", "Help", help, " Read the online documentation for this program.  ", nullptr},
        {"cmdTB_Content(6)", "Exit", exit, nullptr, nullptr},
        {"cmdTB_Polish(0)", "Renum",
         "Change 'Record - N' style labels to numerical order after Sift, Query, Rank, Sort.", nullptr,
         nullptr},
        {"cmdTB_Polish(1)", "Delete", "Remove record labels from a filtered record file.", nullptr, nullptr},
        {"cmdTB_Polish(2)", "Replace",
         "Replace 'Record - N' style labels with markers or labels of your own.", nullptr, nullptr},
        {"cmdTB_Polish(3)", "Pg Brks", "Insert hard page breaks every N number of records, for printing.",
         nullptr, nullptr},
        {"cmdTB_Polish(4)", "Ln Brks",
         "Remove hard carriage returns within fields of Dialog TAGed/delimited records.", nullptr, nullptr},
        {"cmdTB_Polish(5)", "Divide",
         "Separate filtered records into a series of files, one record to a file.", nullptr, nullptr},
        {"cmdTB_Polish(6)", "Undelimit",
         "Remove vertical bar field and record delimiters from Dialog TAGed records.", nullptr, nullptr},
        {"cmdTB_Polish(7)", "Header", "Create a file header or cover sheet with date, subject, etc.", nullptr,
         nullptr},
        {"cmdTB_Polish(8)", "Help", help, nullptr, nullptr},
        {"cmdTB_Polish(9)", "Exit", exit, nullptr, nullptr},
        {"cmdTB_Util(0)", "Viewer", "View files (with no editing or processing).", nullptr, nullptr},
        {"cmdTB_Util(1)", "DOS", "Open a DOS window where multiple DOS commands can be performed.", nullptr,
         nullptr},
        {"cmdTB_Util(2)", "INI", "Configure working directory.", nullptr, nullptr},
        {"cmdTB_Util(3)", "Help", help, nullptr, nullptr},
        {"cmdTB_Util(4)", "Exit", exit, nullptr, nullptr},
    };
    // Counts every button on the four bars, so a button added without a row makes this check fail.
    std::size_t count = 0;
    for (const auto* bar : {&main.cmdTB_Filt, &main.cmdTB_Content, &main.cmdTB_Polish, &main.cmdTB_Util})
        count += bar->size();
    EXPECT_EQ(count, std::size(rows));
    for (const Row& row : rows) {
        const auto* button = main.findChild<ToolBarButton*>(row.name);
        ASSERT_NE(button, nullptr) << row.name;
        // A null QString for rows that give both tooltip and hint themselves, as the Dialog row
        // does.
        const QString text = row.text ? QString(row.text) : QString();
        EXPECT_EQ(button->text(), row.caption) << row.name;
        EXPECT_EQ(button->toolTip(), row.tooltip ? QString(row.tooltip) : " " + text + " ") << row.name;
        EXPECT_EQ(button->hint(), row.hint ? QString(row.hint) : " " + text) << row.name;
    }
}

TEST_F(MainWindowTest, HelpAboutShowsTheAboutBoxModal) {
    bool shown = false;
    // The handler runs while the about box is up and closes it by its OK button; the trigger
    // returns only after that, so shown is already set when checked.
    qbtest::OnModal("frmAbout", [&](QWidget* about) {
        shown = true;
        QTest::mouseClick(about->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    MainWindow().findChild<QAction*>("mnuHelp(1)")->trigger();
    EXPECT_TRUE(shown);
}

// With the Toolbars or the Processing Time panel open, the keys go round the shown controls only: Tab and
// the arrow keys pressed at every stop leave the Dialog filtering mode as it was chosen, and the Dialog
// button runs that mode.
TEST_F(MainWindowTest, KeysNeverChangeTheDialogModeWhileItsPanelIsClosed) {
    RecordEveryCommand();
    FrmMain& main = MainWindow();
    // Panels 0 and 2 are the ones named in the comment above; panel 1 holds the Dialog options,
    // which these keys must not reach.
    for (const int panel : {0, 2}) {
        main.pnlOLCap_Click(panel);
        // Starts the key walk on the first filter button.
        main.cmdTB_Filt[0]->setFocus(Qt::TabFocusReason);
        for (int stop = 0; stop < 40; ++stop) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "panel " << panel << ", stop " << stop;
            QTest::keyClick(focus, Qt::Key_Down);
            // The focus is read again before every key, since each key may move it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // After all 40 stops the option checked in SetUp is still checked.
        EXPECT_TRUE(main.optDial[0]->isChecked()) << "panel " << panel;
        gEvents.clear();
        // Shows the filter bar again, so the Dialog button can be clicked.
        main.ribTB_Click(0);
        QTest::mouseClick(main.cmdTB_Filt[3], Qt::LeftButton);
        EXPECT_EQ(gEvents, (Events{"ResetFilterForm", "100"})) << "panel " << panel;
    }
}

TEST_F(MainWindowTest, DialogButtonRunsTheSelectedDialogOption) {
    RecordEveryCommand();
    FrmMain& main = MainWindow();
    // Panel 1 holds the Dialog option buttons; they are only visible while it is open.
    QTest::mouseClick(main.pnlOLCap[1], Qt::LeftButton);
    ASSERT_EQ(main.CurrentOutlookPanel(), 1);
    struct Row {
        int option;
        Events expected;
    };
    // Options 0 and 3 reset the filter form before their code, 1 and 2 do not, and option 4 sends
    // nothing and gives a message instead.
    const Row rows[] = {
        {0, {"ResetFilterForm", "100"}}, {1, {"200"}}, {2, {"300"}}, {3, {"ResetFilterForm", "400"}}, {4, {}},
    };
    for (const Row& row : rows) {
        gEvents.clear();
        // Messages are cleared per row, so only the fifth option's message is counted.
        prompts.messages.clear();
        ASSERT_TRUE(main.optDial[row.option]->isVisible()) << row.option;
        // On the button's circle: the caption is shorter than the control.
        QTest::mouseClick(main.optDial[row.option], Qt::LeftButton, {},
                          QPoint(8, main.optDial[row.option]->height() / 2));
        ASSERT_TRUE(main.optDial[row.option]->isChecked()) << row.option;
        QTest::mouseClick(main.cmdTB_Filt[3], Qt::LeftButton);
        EXPECT_EQ(gEvents, row.expected) << "option " << row.option;
        // A known option gives no message at all.
        if (row.option < 4) {
            EXPECT_TRUE(prompts.messages.empty()) << row.option;
            continue;
        }
        // "DialogWeb" is not one of the four options the button knows.
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text,
                  "The DIALOG filtering button was clicked, but no DIALOG filtering "
                  "option is currently selected.");
        EXPECT_EQ(prompts.messages[0].title, "DIALOG Option Error");
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    }
}

TEST_F(MainWindowTest, HoverShowsDownFaceAndHintAndTheBackgroundClearsIt) {
    FrmMain& main = MainWindow();
    struct Row {
        ToolBarButton* button;
        const char* tooltip;
        const char* hint;
    };
    const Row rows[] = {
        {main.cmdTB_Filt[10], " Quit Quillbrook. ", " Quit Quillbrook."},
        {main.cmdTB_Content[6], " Quit Quillbrook. ", " Quit Quillbrook."},
        {main.cmdTB_Polish[9], " Quit Quillbrook. ", " Quit Quillbrook."},
        {main.cmdTB_Util[4], " Quit Quillbrook. ", " Quit Quillbrook."},
        {main.cmdTB_Filt[3],
         " Clean up searches of Dialog, using option in Dialog Filtering Options panel below. ",
         " Clean up searches of Dialog, using option in Dialog Filtering Options panel above."},
        {main.cmdTB_Content[5], " Read the online documentation for this program.  ",
         " Read the online documentation for this program."},
        {main.cmdTB_Polish[0],
         " Change 'Record - N' style labels to numerical order after Sift, Query, Rank, Sort. ",
         " Change 'Record - N' style labels to numerical order after Sift, Query, Rank, Sort."},
        {main.cmdTB_Util[1], " Open a DOS window where multiple DOS commands can be performed. ",
         " Open a DOS window where multiple DOS commands can be performed."},
    };
    for (const Row& row : rows) {
        const QString name = row.button->objectName();
        EXPECT_EQ(row.button->toolTip(), row.tooltip) << name.toStdString();
        // (0, 128, 128) is the up-face text colour and (128, 0, 128) the down-face one; the events
        // are sent straight to the button, with no pointer moved.
        EXPECT_EQ(row.button->palette().color(QPalette::ButtonText), QColor(0, 128, 128));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(row.button, &enter);
        EXPECT_TRUE(row.button->FaceIsDown()) << name.toStdString();
        EXPECT_EQ(row.button->palette().color(QPalette::ButtonText), QColor(128, 0, 128));
        EXPECT_EQ(main.pnlStatusMsg->caption(), row.hint) << name.toStdString();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row.button, &leave);
        EXPECT_FALSE(row.button->FaceIsDown()) << name.toStdString();
        EXPECT_EQ(row.button->palette().color(QPalette::ButtonText), QColor(0, 128, 128));
        // Leaving restores the face and colour but keeps the hint, which only the background
        // clears.
        EXPECT_EQ(main.pnlStatusMsg->caption(), row.hint) << "the hint stays after leaving";
    }
    // A move over the pane background, with no button under it, empties the status hint.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), main.pnlPane->mapToGlobal(QPointF(20, 20)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(main.pnlPane, &move);
    EXPECT_EQ(main.pnlStatusMsg->caption(), "");
}

// However the pointer leaves a hovered button without a Leave (a modal window comes up over it, the main
// window is disabled or hidden for a tool), the button goes back to its up face and colour.
TEST_F(MainWindowTest, AHoveredButtonGoesBackToItsUpFaceWhenAWindowComesOverIt) {
    FrmMain& main = MainWindow();
    ToolBarButton* button = main.cmdTB_Util[0];
    // Each part of the test starts from a button in its hovered, down state.
    const auto hover = [button] {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
        ASSERT_TRUE(button->FaceIsDown());
    };
    // Up means the face is not down and the Active group's text colour is the up colour again.
    const auto up = [button] {
        return !button->FaceIsDown() &&
               button->palette().color(QPalette::Active, QPalette::ButtonText) == QColor(0, 128, 128);
    };

    hover();
    bool upUnderTheModal = false;
    qbtest::OnModal("frmAbout", [&](QWidget* about) {
        // Read while the about box is still open, before it is closed.
        upUnderTheModal = up();
        about->close();
    });
    // Help item 1 is About, which opens frmAbout modal.
    main.mnuHelp_Click(1);
    EXPECT_TRUE(upUnderTheModal) << "a modal window over the main window";

    hover();
    EnableMainWindow(false);
    EXPECT_TRUE(up()) << "the main window disabled";
    // Enabled again and, below, shown again, so later tests find the main window as SetUp left it.
    EnableMainWindow(true);

    hover();
    main.hide();
    EXPECT_TRUE(up()) << "the main window hidden";
    main.show();
}

// The filter bar's buttons share the funnel, and each filter's picture differs from every other's, up and
// down, so that a host can be told apart at a glance.
TEST_F(MainWindowTest, FilterBarPicturesTellTheFiltersApart) {
    FrmMain& main = MainWindow();
    std::set<std::string> up, down;
    // Buttons 0 to 8 are the nine filter buttons; Help (9) and Exit (10) are left out.
    for (int i = 0; i <= 8; ++i) {
        ToolBarButton* button = main.cmdTB_Filt[static_cast<std::size_t>(i)];
        // Pictures are compared by key at the face size; a set of nine keys means no two filters
        // share a picture.
        up.insert(qbtest::PictureKey(button->icon(), kFaceSize));
        button->ShowFace(true);
        down.insert(qbtest::PictureKey(button->icon(), kFaceSize));
        // Puts the up face back, leaving every button as it was found.
        button->ShowFace(false);
    }
    EXPECT_EQ(up.size(), 9u);
    EXPECT_EQ(down.size(), 9u);
}

// OutlookRule takes the bar height O and the caption height C, in twips, and the open panel's
// index, and returns each panel's top and height.
TEST(OutlookRuleTest, OpenPanelTakesTheRoomOthersAreCaptionStrips) {
    struct Row {
        const char* name;
        qint64 O, C;
        int open;
        std::array<OutlookPlace, 3> places;
    };
    // With O 4560 and C 450, panels below the open one are stacked up from the bottom edge, 450
    // each from 4560 - 25 - 450 = 4085; those above run down from 25, 450 apart and 425 high; the
    // open one fills the gap, 4085 - 25 - 475 = 3585 for panel 1. In the 1000 bar the open panel
    // keeps 450, and panel 1 starts at 525 - 450 = 75.
    const Row rows[] = {
        {"panel 1 open", 4560, 450, 1, {{{25, 425}, {475, 3585}, {4085, 450}}}},
        {"panel 0 open at start", 4560, 450, 0, {{{25, 3585}, {3635, 450}, {4085, 450}}}},
        {"panel 2 open", 4560, 450, 2, {{{25, 425}, {475, 425}, {925, 3585}}}},
        {"panel 2 open in a short bar: at least a caption high",
         1000,
         450,
         2,
         {{{25, 425}, {475, 425}, {925, 450}}}},
        {"panel 0 open in a short bar", 1000, 450, 0, {{{25, 450}, {75, 450}, {525, 450}}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(OutlookRule(row.O, row.C, row.open), row.places) << row.name;
}

// ResizeRule gets the window width with 2955, 3195 and 6975 and returns the pane width and the
// key-state panel's left.
TEST(ResizeRuleTest, PaneAndKeyStatePanel) {
    struct Row {
        const char* name;
        qint64 windowWidth;
        ResizePlace place;
    };
    // Pane width is width - 2955 - 125 but never under 100, and the key-state left is width - 3195
    // - 30 but never under 6975 + 200 = 7175; at 8370 that gives 5290 and 7175, at 15000 11920 and
    // 11775.
    const Row rows[] = {
        {"design width", 8370, {8370 - 2955 - 125, 7175}},
        {"wide window", 15000, {15000 - 2955 - 125, 15000 - 3195 - 30}},
        {"narrower than the outlook bar", 2000, {100, 7175}},
        {"exactly 100 twips of pane", 2955 + 125 + 100, {100, 7175}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ResizeRule(row.windowWidth, 2955, 3195, 6975), row.place) << row.name;
}

TEST_F(MainWindowTest, WindowFollowsTheOutlookAndResizeRules) {
    FrmMain& main = MainWindow();
    QTest::mouseClick(main.pnlOLCap[2], Qt::LeftButton);
    // Expected places come from the rule, fed with the outlook bar's actual height in twips and a
    // 450 caption, then turned into pixels.
    const auto places = OutlookRule(PixelsToTwipsY(main.pnlOutlook->height()), 450, 2);
    for (int i = 0; i < 3; ++i) {
        const OutlookPlace& place = places[static_cast<std::size_t>(i)];
        EXPECT_EQ(main.pnlOL[i]->y(), TwipsToPixelsY(place.top)) << i;
        EXPECT_EQ(main.pnlOL[i]->height(), TwipsToPixelsY(place.height)) << i;
    }
    // With panel 2 open its finish-time panel is shown.
    EXPECT_TRUE(main.pnlFinishTime->isVisible());

    main.resize(TwipsToPixelsX(15000), main.height());
    // Processes the resize before the pane and key-state panel are measured.
    QTest::qWait(0);
    // The rule is applied to the frame width, not the client width.
    EXPECT_EQ(main.pnlPane->width(),
              TwipsToPixelsX(PixelsToTwipsX(main.frameGeometry().width()) - 2955 - 125));
    EXPECT_EQ(main.pnlKeyState->x(),
              TwipsToPixelsX(PixelsToTwipsX(main.frameGeometry().width()) - 3195 - 30));
    // Narrowed as far as it goes, the window stops where its status bar still holds the hint line and the
    // clock side by side (the rule's own edges have their table test).
    main.resize(TwipsToPixelsX(2500), main.height());
    QTest::qWait(0);
    EXPECT_EQ(main.width(), main.minimumWidth());
    // The key-state panel stays at or right of the rule's floor of 6975 + 200 twips.
    EXPECT_GE(main.pnlKeyState->x(), TwipsToPixelsX(6975 + 200));
    const QRect clock(main.pnlTime->mapTo(main.pnlStatus, QPoint(0, 0)), main.pnlTime->size());
    EXPECT_TRUE(main.pnlStatus->rect().contains(clock));
}

TEST_F(MainWindowTest, F7AndAltF4ActAsFileExit) {
    // Exit is logged as its code, so the keys do not close the window.
    RecordEveryCommand();
    FrmMain& main = MainWindow();
    struct Row {
        const char* name;
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Events expected;
    };
    // F7 with any modifier, and Alt+F4, send the code that File > Exit sends, from the window or
    // from a control in it; F4 alone and Alt+F5 send nothing.
    const Row rows[] = {
        {"F7", &main, Qt::Key_F7, Qt::NoModifier, {"3010"}},
        {"Shift+F7", &main, Qt::Key_F7, Qt::ShiftModifier, {"3010"}},
        {"Ctrl+F7", &main, Qt::Key_F7, Qt::ControlModifier, {"3010"}},
        {"Alt+F4", &main, Qt::Key_F4, Qt::AltModifier, {"3010"}},
        {"F7 on a control", main.optDial[0], Qt::Key_F7, Qt::NoModifier, {"3010"}},
        {"Alt+F4 on a control", main.ribTB[1], Qt::Key_F4, Qt::AltModifier, {"3010"}},
        {"F4 alone", &main, Qt::Key_F4, Qt::NoModifier, {}},
        {"Alt+F5", &main, Qt::Key_F5, Qt::AltModifier, {}},
    };
    for (const Row& row : rows) {
        gEvents.clear();
        QTest::keyClick(row.target, row.key, row.modifiers);
        EXPECT_EQ(gEvents, row.expected) << row.name;
    }
}

TEST_F(MainWindowTest, ClockShowsTheTimeOfDay) {
    FrmMain& main = MainWindow();
    // A one-second repeating tick drives the clock.
    EXPECT_EQ(main.Timer1->interval(), 1000);
    EXPECT_TRUE(main.Timer1->isActive());
    struct Row {
        QTime time;
        const char* text;
    };
    const Row rows[] = {{QTime(9, 5, 3), "09:05:03"},
                        {QTime(0, 0, 0), "00:00:00"},
                        {QTime(23, 59, 59), "23:59:59"},
                        {QTime(13, 7, 0), "13:07:00"}};
    for (const Row& row : rows) {
        // The fixed time source replaces the real clock until TearDown clears it.
        SetTimeOfDaySource([t = row.time] { return t; });
        // Calling the tick handler directly; the expected texts show each field zero-padded to two
        // digits, 24-hour.
        main.Timer1_Timer();
        EXPECT_EQ(main.pnlTime->caption(), row.text);
    }
    // The timer itself writes it.
    SetTimeOfDaySource([] { return QTime(7, 8, 9); });
    // Waits up to three seconds, longer than the one-second interval, so at least one real tick
    // writes the caption.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.pnlTime->caption() == "07:08:09"; }, 3000));
}

// A key-state source that reads the test's array each time it is asked, so changing the array
// changes the next reading.
class FakeLocks : public KeyStateSource {
public:
    explicit FakeLocks(std::array<std::optional<bool>, 4>* states) : states_(states) {}
    std::optional<bool> LockState(LockKey key) override { return (*states_)[static_cast<std::size_t>(key)]; }

private:
    std::array<std::optional<bool>, 4>* states_;
};

TEST_F(MainWindowTest, KeyStateLightsFollowTheKeys) {
    FrmMain& main = MainWindow();
    // All four states start unknown.
    std::array<std::optional<bool>, 4> states{};
    auto captions = [&] {
        std::vector<QString> out;
        // Panels 0 to 3 show INS, CAPS, NUM and SCRL, as the rows expect.
        for (Panel3D* p : main.pnlKeyStatus)
            out.push_back(p->caption());
        return out;
    };
    main.KeyStat1->SetSource(std::make_unique<FakeLocks>(&states));
    // With every state unknown, every light is blank.
    EXPECT_EQ(captions(), (std::vector<QString>{"", "", "", ""}));
    struct Row {
        const char* name;
        std::optional<bool> caps, num, scroll;
        std::vector<QString> lights;
    };
    const Row rows[] = {
        {"caps on", true, false, false, {"", "CAPS", "", ""}},
        {"num and scroll on", false, true, true, {"", "", "NUM", "SCRL"}},
        {"all on", true, true, true, {"", "CAPS", "NUM", "SCRL"}},
        {"unknown counts as off", std::nullopt, std::nullopt, true, {"", "", "", "SCRL"}},
        {"all off", false, false, false, {"", "", "", ""}},
    };
    for (const Row& row : rows) {
        // Slot 0 stays unknown: the Insert light is not read from the source.
        states = {std::nullopt, row.caps, row.num, row.scroll};
        main.Timer1_Timer(); // the clock's tick reads the lights again
        EXPECT_EQ(captions(), row.lights) << row.name;
    }
    // A lock key pressed in the window is read at once.
    states[1] = true;
    // The key goes through the window's handle, as a real key press would, and the light changes
    // without waiting for the clock's tick.
    QTest::keyClick(main.windowHandle(), Qt::Key_CapsLock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.pnlKeyStatus[1]->caption() == "CAPS"; }, 2000));
    // Insert is the program's own toggle.
    QTest::keyClick(main.windowHandle(), Qt::Key_Insert);
    EXPECT_EQ(main.pnlKeyStatus[0]->caption(), "INS");
    QTest::keyClick(main.windowHandle(), Qt::Key_Insert);
    EXPECT_EQ(main.pnlKeyStatus[0]->caption(), "");
}

TEST_F(MainWindowTest, ErrorInACommandShowsErrorRecoveryAndGivesTheMainWindowBack) {
    FrmMain& main = MainWindow();
    // The failing command disables the main window and sets glRecCount, so the recovery can be
    // seen undoing both.
    SetCommandRow(1300, {nullptr, [] {
                             EnableMainWindow(false);
                             Rs().glRecCount = 3;
                             RaiseError(kErrFileNotFound);
                         }});
    struct Seen {
        QString title, lbl1, lbl2, text;
        bool mainEnabled = true;
    } seen;
    // The modal handler records what the error window shows, and whether the main window is still
    // disabled, before pressing OK.
    qbtest::OnModal("frmError", [&](QWidget* w) {
        auto& error = static_cast<FrmError&>(*w);
        seen = {error.windowTitle(), error.lbl1->text(), error.lbl2->text(), error.pnlErrorMsg->caption(),
                main.isEnabled()};
        QTest::mouseClick(error.cmdOkay, Qt::LeftButton);
    });
    // The error window is modal, so everything recorded has been seen by the time DoCommand
    // returns.
    DoCommand(1300);
    EXPECT_EQ(seen.title, "Quillbrook Error Recovery");
    EXPECT_EQ(seen.lbl1,
              "Quillbrook has detected a serious error and will attempt to recover from the error to "
              "let you continue working.");
    EXPECT_EQ(seen.lbl2, "The error detected is:");
    // Error number 53 and its text, separated by CR LF; gsErrNum keeps the number with a leading
    // blank, " 53".
    EXPECT_EQ(seen.text, "Error number 53\r\nFile not found");
    EXPECT_FALSE(seen.mainEnabled);
    EXPECT_FALSE(ErrorWindow().isVisible());
    // After OK the window is hidden with its message panel emptied, the main window enabled and
    // glRecCount back to 0.
    EXPECT_EQ(ErrorWindow().pnlErrorMsg->caption(), "");
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(Rs().glRecCount, 0);
    EXPECT_EQ(Rs().gsErrNum, " 53");

    // Esc acts as OK.
    qbtest::OnModal("frmError", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    DoCommand(1300);
    EXPECT_FALSE(ErrorWindow().isVisible());
    EXPECT_TRUE(main.isEnabled());

    // A cancelled dialog: no window at all.
    SetCommandRow(1300, {nullptr, [] {
                             EnableMainWindow(false);
                             RaiseError(kErrCancel);
                         }});
    DoCommand(1300);
    EXPECT_FALSE(ErrorWindow().isVisible());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(prompts.messages.empty());
}

// A message longer than the panel's line wraps within the window, a part longer than a line (a path, a name
// without blanks) broken where it must be: every line is drawn whole within the panel and the window, and
// nothing of the message is left out. A short one leaves the window as designed.
TEST_F(MainWindowTest, TheErrorWindowWrapsALongMessageWithinItself) {
    // A folder path well over one panel line long, the long part repeated three times.
    const std::string folder =
        "/home/searcher/" + QString("projects/2024/a-rather-long-folder-name/").repeated(3).toStdString();
    struct Row {
        const char* name;
        std::string description;
    };
    const Row rows[] = {
        {"a file already open deep in folders", "File already open: \"" + folder + "SESSION-MARCH.PRO\""},
        {"a name without a blank or a folder", "File not found: " + std::string(150, 'N') + ".PRO"},
        {"a short message", "File not found"},
    };
    // The available area of the primary screen, which the error window must stay within.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The error is thrown with a description, and that description is what the panel should
        // show; row is captured by reference and lives for the whole loop pass.
        SetCommandRow(1300, {nullptr, [&row] { throw RunTimeError(kErrFileNotFound, row.description); }});
        QString text;
        QStringList lines;
        QRect panelInWindow, window, panelInside;
        QSize client;
        int lineSpacing = 0;
        std::vector<int> widths;
        qbtest::OnModal("frmError", [&](QWidget* w) {
            auto& error = static_cast<FrmError&>(*w);
            Panel3D* panel = error.pnlErrorMsg;
            text = panel->caption();
            // The lines as the panel draws them, so line breaks made by wrapping can be checked.
            lines = panel->shownLines();
            for (const QString& line : lines)
                widths.push_back(panel->fontMetrics().horizontalAdvance(line.trimmed()));
            lineSpacing = panel->fontMetrics().lineSpacing();
            panelInside = panel->contentsRect();
            panelInWindow = QRect(panel->mapTo(&error, QPoint(0, 0)), panel->size());
            window = error.frameGeometry();
            client = error.size();
            error.cmdOkay->click();
        });
        DoCommand(1300);
        ASSERT_FALSE(lines.isEmpty());
        // Joining the drawn lines gives the caption without its CR and LF, so wrapping removed
        // nothing.
        EXPECT_EQ(lines.join(""), QString(text).remove('\r').remove('\n'));
        for (std::size_t i = 0; i < widths.size(); ++i)
            EXPECT_LE(widths[i], panelInside.width() - 4) << lines[static_cast<qsizetype>(i)].toStdString();
        EXPECT_LE(lines.size() * lineSpacing, panelInside.height());
        EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(panelInWindow));
        EXPECT_TRUE(screen.contains(window));
        // Only the short message leaves the window at its designed 5670 x 2250 twips.
        if (row.description == "File not found") {
            EXPECT_EQ(client, QSize(TwipsToPixelsX(5670), TwipsToPixelsY(2250)));
        }
    }
}

TEST_F(MainWindowTest, HandingTheMainWindowBackResetsProgressWindows) {
    qbtest::TempCwd cwd;
    // Static, because the local class's member function cannot use the test's automatic variables;
    // reset by hand at each run.
    static int resets = 0;
    resets = 0;
    // A progress window, held by its slot, that counts the resets of the main window's activation.
    class Counting : public ProgressWindow {
    public:
        Counting() : ProgressWindow(Qt::Window, {}) {}
        void ShowProgress(std::int64_t, std::int64_t, std::int64_t) override {}
        // Counts each reset the main window's hand-back asks of it.
        void ResetForActivation() override { ++resets; }
    };
    WindowSlot<Counting> counting;
    // Get loads the window into the slot; the unique_ptr deletes it at the end of the test, before
    // the slot, since it is declared after it.
    const std::unique_ptr<Counting> deleted(&counting.Get());

    // A tool that keeps the main window disabled (its window waits for OK) is not reset under it.
    SetCommandRow(100, {nullptr, [] { EnableMainWindow(false); }});
    DoCommand(100);
    EXPECT_EQ(resets, 0);
    // Enabling the main window, as the tool's OK button would, resets the window once.
    EnableMainWindow(true); // its OK button
    EXPECT_EQ(resets, 1);

    // Giving the main window back during a run changes nothing until the command is over.
    static int resetsInside;
    resetsInside = -1;
    SetCommandRow(100, {nullptr, [] {
                            EnableMainWindow(false);
                            EnableMainWindow(true);
                            // Even an explicit hand-back inside the command leaves the count at 0
                            // until DoCommand ends, and then it is 1.
                            MainWindowHandedBack();
                            resetsInside = resets;
                        }});
    resets = 0;
    DoCommand(100);
    EXPECT_EQ(resetsInside, 0);
    EXPECT_EQ(resets, 1);

    // A hidden main window (the sifter, the viewer) is not handed back.
    SetCommandRow(1600, {nullptr, [] { MainWindow().hide(); }});
    resets = 0;
    DoCommand(1600);
    EXPECT_EQ(resets, 0);
    MainWindow().show();
    EnableMainWindow(true);
    EXPECT_EQ(resets, 1);
}

TEST_F(MainWindowTest, DosCommandStartsATerminalOrSaysWhyNot) {
    struct Row {
        QStringList programs;
        // The first three rows fail with error 2 and list the candidates tried; in the last,
        // "true" exits at once and counts as started.
        QString message; // "" when a terminal starts
    } rows[] = {
        {{"/nonexistent/qb-terminal", "/nonexistent/qb-xterm"},
         "Error 2 executing WinExec function.\r\nNo terminal program was found. Tried: "
         "/nonexistent/qb-terminal, "
         "/nonexistent/qb-xterm."},
        {{"qb-no-such-terminal"},
         "Error 2 executing WinExec function.\r\nNo terminal program was found. Tried: "
         "qb-no-such-terminal."},
        {{}, "Error 2 executing WinExec function.\r\nNo terminal program is set up to try."},
        {{"/nonexistent/qb-terminal", "true"}, ""}, // the second candidate starts
    };
    // Returns the candidates in use, so they can be put back after the rows.
    const QStringList saved = SetTerminalPrograms({});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.programs.join(' ').toStdString());
        prompts.messages.clear();
        SetTerminalPrograms(row.programs);
        // Set before the command, to see it end at 0 whether a terminal started or not.
        Rs().glRecCount = 5;
        DoCommand(kCmdDos);
        EXPECT_EQ(Rs().glRecCount, 0);
        if (row.message.isEmpty()) {
            EXPECT_TRUE(prompts.messages.empty());
            continue;
        }
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, row.message);
        EXPECT_EQ(prompts.messages[0].title, "Quillbrook v3.0 Beta");
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::None);
    }
    // Put back before the check below, so a failing check still leaves the system's candidates for
    // later tests.
    SetTerminalPrograms(saved);
    // On this machine the candidates are the system's own.
    EXPECT_EQ(saved, (QStringList{"x-terminal-emulator", "xterm"}));
}

TEST_F(MainWindowTest, ViewCommandReleasesTheViewersFileFirst) {
    static int releases;
    releases = 0; // counted afresh on every run of the test, not once per process
    // The release callback counts calls: viewing a file releases once, splitting the viewed file
    // does not.
    SetViewerRelease([] { ++releases; });
    DoCommand(kCmdViewFile);
    EXPECT_EQ(releases, 1);
    DoCommand(kCmdSplitViewedFile);
    EXPECT_EQ(releases, 1);
    SetViewerRelease(nullptr);
    // With no release callback set, viewing runs with no message and glRecCount at 0.
    DoCommand(kCmdViewFile); // no viewer yet: harmless
    EXPECT_EQ(Rs().glRecCount, 0);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MainWindowTest, F1OpensTheHelpFileOrSaysItIsMissing) {
    // The application path points at an empty folder, so the help file is missing at first.
    qbtest::TempCwd programFolder;
    Rs().gsAppPath = programFolder.dir().path().toStdString();
    FrmMain& main = MainWindow();
    QTest::keyClick(&main, Qt::Key_F1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Help");
    EXPECT_TRUE(prompts.messages[0].text.contains("QUIL3_B.HLP"));
    // The missing file gives a "Help" message naming the file, and no help request.
    EXPECT_TRUE(prompts.messages[0].text.endsWith("was not found."));
    EXPECT_TRUE(prompts.helpRequests.empty());

    qbtest::WriteFile(programFolder.Path("QUIL3_B.HLP"), "help");
    QTest::keyClick(&main, Qt::Key_F1);
    ASSERT_EQ(prompts.helpRequests.size(), 1u);
    // With the file written, F1 asks for that file at topic 100.
    EXPECT_EQ(prompts.helpRequests[0].first, programFolder.dir().filePath("QUIL3_B.HLP"));
    EXPECT_EQ(prompts.helpRequests[0].second, 100);
    // The menu items keep their topics.
    EXPECT_EQ(main.findChild<QAction*>("mnuPolishLabel(2)")->property(kHelpTopicProperty).toInt(), 130);
    EXPECT_EQ(main.findChild<QAction*>("mnuFilterDialog(2)")->text(), "Specfied Types to &Separate Files");
}

TEST_F(MainWindowTest, F1OnAnOpenMenuOpensTheHighlightedItemsTopic) {
    qbtest::TempCwd programFolder;
    qbtest::WriteFile(programFolder.Path("QUIL3_B.HLP"), "help");
    Rs().gsAppPath = programFolder.dir().path().toStdString();
    FrmMain& main = MainWindow();
    // The Label Changes submenu has no member of its own, so it is found by its object name.
    QMenu* labels = main.findChild<QMenu*>("mnuPolish(0)");
    ASSERT_NE(labels, nullptr);
    struct Row {
        const char* name;
        QMenu* menu;
        QAction* highlighted;
        int topic;
    };
    // With nothing highlighted, the menu's own topic is used; otherwise the highlighted item's.
    const Row rows[] = {
        {"File > DOS", main.mnuFileMain, main.mnuFile[1], 136},
        {"File menu, nothing highlighted", main.mnuFileMain, nullptr, 100},
        {"Filter > DIALOG", main.mnuFilterMain, main.mnuFilter[2], 107},
        {"Polish > Label Changes > Replace", labels, main.mnuPolishLabel[2], 130},
        {"Settings > Startup Directory", main.mnuSettingsMain, main.mnuSettings[0], 141},
    };
    for (const Row& row : rows) {
        prompts.helpRequests.clear();
        row.menu->popup(main.mapToGlobal(QPoint(10, 10)));
        // The popup opens through the event loop; waiting keeps F1 from reaching a menu not yet
        // shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return row.menu->isVisible(); }, 2000)) << row.name;
        row.menu->setActiveAction(row.highlighted);
        QTest::keyClick(row.menu, Qt::Key_F1);
        ASSERT_EQ(prompts.helpRequests.size(), 1u) << row.name;
        EXPECT_EQ(prompts.helpRequests[0].second, row.topic) << row.name;
        // F1 closes the menu after asking for help.
        EXPECT_FALSE(row.menu->isVisible()) << row.name;
    }
}

TEST_F(MainWindowTest, ServicesReachTheMainWindowsPanels) {
    FrmMain& main = MainWindow();
    EXPECT_EQ(Main(), static_cast<MainFace*>(&main));
    // 2955 is the same pane left that ResizeRule is given in its tests.
    EXPECT_EQ(main.PaneLeftTwips(), 2955);
    EXPECT_EQ(main.ToolBarStripHeightTwips(), 885);
    main.SetPanelText(MainFace::Panel::StartTime, "13:59:50");
    main.SetPanelText(MainFace::Panel::FinishTime, "14:00:10");
    // 13:59:50 to 14:00:10 crosses the hour and comes out as 20 seconds, "00:00:20".
    ShowElapsedTime();
    EXPECT_EQ(main.pnlElapsed->caption(), "00:00:20");
    ClearStatusPanels();
    // ClearStatusPanels empties all five panels: start, finish, elapsed, file size and file lines.
    for (Panel3D* p :
         {main.pnlStartTime, main.pnlFinishTime, main.pnlElapsed, main.pnlFileSize, main.pnlFileLines})
        EXPECT_EQ(p->caption(), "") << p->objectName().toStdString();
    SetStatusHint(&main, " hint");
    EXPECT_EQ(main.pnlStatusMsg->caption(), " hint");
}

// Every one-of-a-kind window lives in a slot: unloading every window unloads it too, and its next use loads
// a fresh one, so that nothing an earlier test did to it stays.
TEST(WindowSlots, EveryOneOfAKindWindowIsUnloadedAndLoadsAfresh) {
    struct Row {
        const char* name;
        // load fetches the window, loading one if needed; loaded returns it only if one is loaded,
        // else nullptr.
        std::function<QWidget*()> load;
        std::function<QWidget*()> loaded;
    };
    const Row rows[] = {
        {"frmMain", [] { return static_cast<QWidget*>(&MainWindow()); },
         []() -> QWidget* { return MainWindowExists() ? &MainWindow() : nullptr; }},
        {"frmCover", [] { return static_cast<QWidget*>(&CoverWindow()); },
         [] { return static_cast<QWidget*>(qbtest::LoadedWindow<FrmCover>()); }},
        {"frmSplit", [] { return static_cast<QWidget*>(&SplitWindow()); },
         [] { return static_cast<QWidget*>(qbtest::LoadedWindow<FrmSplit>()); }},
        {"frmFileView", [] { return static_cast<QWidget*>(&FileViewWindow()); },
         [] { return static_cast<QWidget*>(FileViewWindowIfLoaded()); }},
        {"frmBigLoad", [] { return static_cast<QWidget*>(&BigLoadWindow()); },
         [] { return static_cast<QWidget*>(BigLoadWindowIfLoaded()); }},
        {"frmReplaceLabels", [] { return static_cast<QWidget*>(&ReplaceLabelsForm()); },
         [] { return static_cast<QWidget*>(LoadedReplaceLabelsForm()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // QPointer becomes null when the window is deleted, which shows the unload took place.
        const QPointer<QWidget> first = row.load();
        // A mark that a freshly loaded window does not have.
        first->setWindowTitle("left by an earlier test");
        EXPECT_EQ(row.loaded(), first.data());
        // The main window is unloaded as well, so the next MainWindowTest SetUp loads a fresh one
        // through MainWindow().
        UnloadEveryWindow();
        EXPECT_TRUE(first.isNull());
        EXPECT_EQ(row.loaded(), nullptr);
        EXPECT_NE(row.load()->windowTitle(), "left by an earlier test");
    }
}

} // namespace
