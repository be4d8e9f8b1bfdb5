// The windows a user meets over the main window, through the real main window and command table: every tool,
// progress and dialog window is owned by the main window (so that the window system keeps it in front of
// it, whatever the user clicks) and stays usable while the main window is disabled; the window that shows a
// finished run's Okay takes the keyboard, and Return, Space and Esc press it; the main window's close box
// does not end the program under a tool.
#include "TestSupport.h"
#include "WindowTest.h"

#include "content/FrmDiction.h"
#include "content/FrmRank.h"
#include "content/FrmSort.h"
#include "filters/FrmFilter.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "polish/FrmCover.h"
#include "polish/FrmRenumber.h"
#include "polish/FrmReplaceLabels.h"
#include "shell/CommandCodes.h"
#include "shell/Commands.h"
#include "shell/Dispatcher.h"
#include "shell/FrmMain.h"
#include "shell/FrmSettings.h"
#include "shell/MainFace.h"
#include "shell/RunState.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace qb;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::When;
using qbtest::WriteFile;

namespace {

// What the window system is told of a window over the main window, and whether the user can work in it.
std::string Ownership(const QWidget& w) {
    std::string problems;
    if (w.windowType() != Qt::Dialog && w.windowType() != Qt::Tool)
        problems += " not a dialog or tool window (a plain window is not kept in front of its owner);";
    if (w.parentWidget())
        problems += " a child of another window;";
    const QWindow* owner = w.windowHandle() ? w.windowHandle()->transientParent() : nullptr;
    if (owner != MainWindow().windowHandle())
        problems += " not owned by the main window;";
    if (!w.isEnabled())
        problems += " disabled;";
    return problems;
}

// A key pressed as the keyboard does: to the widget that has the focus, in the active window.
void PressKey(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
}

class WindowsOverMain : public qbtest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InstallCommandTable();
        FrmMain& main = MainWindow();
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        main.activateWindow();
        Rs().gsAppPath = cwd.Path("app");
    }
    void Answer(const std::string& name) { prompts.AnswerFile(FromPath(cwd.Path(name))); }
    TempCwd cwd;
};

// Each tool that ends on a result waiting for Okay: the window is owned by the main window and usable while
// the main window is disabled; at the end it is the active window with its Okay focused, and a key presses
// Okay, which hands the main window back.
TEST_F(WindowsOverMain, AFinishedToolsWindowStaysInFrontAndItsOkayTakesTheKeys) {
    struct Row {
        const char* name;
        std::function<void()> start; // its files, its answers, its command
        std::function<QWidget*()> window;
        Qt::Key key; // presses Okay
    };
    const auto renumberForm = []() -> QWidget* { return LoadedRenumberForm(); };
    const auto lineTool = [this](const char* fixture, const char* input, int code) {
        return [this, fixture, input, code] {
            WriteFile(input, ReadFile(qbtest::Fixture(fixture)));
            Answer(input);
            DoCommand(code);
        };
    };
    const auto labelTool = [this](int code) {
        return [this, code] {
            Answer("labels.txt");
            Answer("out.txt");
            std::remove("out.txt");
            DoCommand(code);
        };
    };
    const Row rows[] = {
        {"STN filter", lineTool("filters/stn/session.cap", "S.LOG", kCmdFilterSTN),
         []() -> QWidget* { return &frmFilter(); }, Qt::Key_Return},
        {"Diction",
         [this] {
             QDir().mkdir("app");
             WriteFile("app/OMIT.LST", ReadFile(qbtest::Fixture("content/diction-omit.LST")));
             WriteFile("diction.txt", ReadFile(qbtest::Fixture("content/diction.txt")));
             Answer("diction.txt");
             DoCommand(kCmdBuildDictionList);
         },
         []() -> QWidget* { return qbtest::LoadedWindow<FrmDiction>(); }, Qt::Key_Return},
        {"Renumber", labelTool(kCmdRenumberRecordLabels), renumberForm, Qt::Key_Space},
        {"Delete", labelTool(kCmdDeleteRecordLabels), renumberForm, Qt::Key_Escape},
        {"Undelimit", labelTool(kCmdUndelimitDialogRecords), renumberForm, Qt::Key_Return},
        {"Page Breaks",
         [this] {
             WriteFile("pages.PRO", ReadFile(qbtest::Fixture("polish/pages.PRO")));
             Answer("pages.PRO");
             prompts.AnswerInput("2");
             DoCommand(kCmdInsertHardPageBreaks);
         },
         renumberForm, Qt::Key_Return},
        {"Line in TAGed", lineTool("polish/tagged.PRO", "tagged.PRO", kCmdRemoveHardLineBreaks), renumberForm,
         Qt::Key_Enter},
        {"Divide", lineTool("polish/divide.PRO", "divide.PRO", kCmdDivideRecordsToFiles), renumberForm,
         Qt::Key_Space},
    };
    WriteFile("labels.txt", ReadFile(qbtest::Fixture("polish/labels.txt")));
    FrmMain& main = MainWindow();
    for (const Row& row : rows) {
        // Whatever the window is while the run is under way (checked once it is up).
        std::string whileRunning = "never seen";
        bool mainDisabled = false;
        When([&row] { return row.window() && row.window()->isVisible(); },
             [&] {
                 whileRunning = Ownership(*row.window());
                 mainDisabled = !main.isEnabled();
             });
        row.start();
        ASSERT_TRUE(prompts.messages.empty()) << row.name << ": " << prompts.messages[0].text.toStdString();
        ASSERT_TRUE(errors.empty()) << row.name << ": " << errors[0].toStdString();
        QPointer<QWidget> window = row.window();
        ASSERT_TRUE(window && window->isVisible()) << row.name;
        EXPECT_EQ(whileRunning, "") << row.name;
        EXPECT_TRUE(mainDisabled) << row.name;
        EXPECT_EQ(Ownership(*window), "") << row.name << ", finished";
        EXPECT_FALSE(main.isEnabled()) << row.name;

        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; })) << row.name;
        auto* okay = window->findChild<QPushButton*>("cmdOkay");
        ASSERT_NE(okay, nullptr) << row.name;
        EXPECT_EQ(QApplication::focusWidget(), okay) << row.name;
        PressKey(row.key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!window || !window->isVisible()) << row.name << ": Okay not pressed";
        EXPECT_TRUE(main.isEnabled()) << row.name;
        if (window && window->isVisible() && okay)
            okay->click();
        main.activateWindow();
    }
}

// The entry forms and dialogs over the main window: owned by it as they come up, Return presses the focused
// button (Sort's Begin after its tag is typed, then its Okay).
TEST_F(WindowsOverMain, EntryFormsAndDialogsAreOwnedAndReturnPressesTheFocusedButton) {
    WriteFile("sort.PRO", qbtest::FixtureBytes("content/sort.PRO"));
    std::string sortSeen = "never seen";
    bool sorted = false, closedByOkay = false;
    When(
        [] {
            return SortWindowIfLoaded() && SortWindowIfLoaded()->isVisible() &&
                   QApplication::activeWindow() == SortWindowIfLoaded();
        },
        [&] {
            FrmSort& w = SortWindow();
            sortSeen = Ownership(w);
            QTest::keyClicks(w.txtSortFieldTag, "AU -");
            w.cmdBegin->setFocus();
            PressKey(Qt::Key_Return);
            sorted = ReadFile("sort.SRT") == qbtest::FixtureBytes("content/sort-AU.SRT.expected");
            EXPECT_EQ(QApplication::focusWidget(), w.cmdOkay);
            PressKey(Qt::Key_Return);
            closedByOkay = !w.isVisible();
            if (w.isVisible())
                w.cmdOkay->click();
        });
    Answer("sort.PRO");
    DoCommand(kCmdStartSort);
    EXPECT_EQ(sortSeen, "");
    EXPECT_TRUE(sorted);
    EXPECT_TRUE(closedByOkay);

    // Windows that come up modal (or, the settings, modeless with the main window disabled).
    struct Row {
        const char* name;
        std::function<QWidget*()> window;
        std::function<void()> open;
        bool modal = true;
    };
    const Row rows[] = {
        {"rank", [] { return static_cast<QWidget*>(RankWindowIfLoaded()); },
         [this] {
             WriteFile("rank.PRO", qbtest::FixtureBytes("content/SAMPLE.PRO"));
             Answer("rank.PRO");
             DoCommand(kCmdStartRank);
         }},
        {"header or cover", [] { return static_cast<QWidget*>(qbtest::LoadedWindow<FrmCover>()); },
         [] { MainWindow().mnuPolish_Click(5); }},
        {"replace labels", [] { return static_cast<QWidget*>(LoadedReplaceLabelsForm()); },
         [this] {
             Answer("labels.txt");
             WriteFile("labels.txt", ReadFile(qbtest::Fixture("polish/labels.txt")));
             MainWindow().mnuPolishLabel_Click(2);
         }},
        {"about box", [] { return QApplication::activeModalWidget(); },
         [] { MainWindow().mnuHelp_Click(1); }},
        {"settings", [] { return static_cast<QWidget*>(&SettingsDialog()); },
         [] { MainWindow().mnuSettings_Click(0); }, false},
    };
    for (const Row& row : rows) {
        std::string seen = "never seen";
        if (row.modal)
            When([&row] { return row.window() && row.window()->isVisible(); },
                 [&] {
                     seen = Ownership(*row.window());
                     row.window()->close();
                 });
        row.open();
        if (QWidget* w = row.window(); w && w->isVisible()) { // a modeless one
            seen = Ownership(*w);
            w->close();
        }
        EXPECT_EQ(seen, "") << row.name;
        EXPECT_TRUE(MainWindow().isEnabled()) << row.name;
    }
}

// While a tool holds the main window, a click on it or its close box brings the tool's window forward
// instead of ending the program under it; once the tool is done, it is the exit again.
TEST_F(WindowsOverMain, TheCloseBoxOfTheHeldMainWindowBringsTheToolForward) {
    WriteFile("divide.PRO", ReadFile(qbtest::Fixture("polish/divide.PRO")));
    Answer("divide.PRO");
    DoCommand(kCmdDivideRecordsToFiles);
    FrmRenumber* form = LoadedRenumberForm();
    ASSERT_TRUE(form && form->isVisible());
    FrmMain& main = MainWindow();
    ASSERT_EQ(WindowOverMainWindow(), form);
    // A click on the held main window's title bar hands the keyboard on to the tool's window, where Return
    // presses its Okay.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }));
    main.close();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(ShutDownRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }));
    EXPECT_TRUE(form->isVisible());
    form->cmdOkay->click();
    EXPECT_TRUE(main.isEnabled());
}

} // namespace
