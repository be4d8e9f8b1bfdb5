// Placing tool windows when the desktop has two screens side by side (two-screens.json).
#include "FakeMain.h"
#include "TestSupport.h"
#include "content/FrmSift.h"
#include "content/FrmWriting.h"
#include "content/Sifter.h"
#include "filters/FrmFltAdHoc.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/Placement.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "shell/Commands.h"
#include "shell/FrmFileView.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace qb;

namespace {

// The test needs a second screen. screens[1] is taken as the right one, and every expected
// position is measured from its top-left corner.
TEST(PositionFormOnTwoScreens, ToolWindowStaysOnTheMainWindowsScreen) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "one screen only";
    const QRect right = screens[1]->geometry();
    // Pane left and strip in twips. They are handed to each fake main window below, and the
    // expected tool window positions are built from them.
    const qint64 paneLeft = 2955, strip = 885;
    // A tool window not shown yet is placed with the frame the main window has around it.
    QWidget framed;
    // A plain widget shown once reports the window manager's frame: the frame geometry's size
    // minus the client size.
    framed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed));
    const QSize frame = framed.frameGeometry().size() - framed.size();
    framed.hide();
    // The tool window's whole outer size is a 300 x 200 client area plus that frame. The clamped
    // rows use this outer size.
    const QSize form = QSize(300, 200) + frame;
    struct Row {
        const char* name;
        QPoint mainAt;       // the main window's frame, pixels
        TwipsPoint expected; // the tool window's frame, twips relative to the right screen's corner
    };
    // Twips per pixel on each axis. w and h are the right screen's size in twips, used where a row
    // expects the window to be pulled back from an edge.
    const qint64 tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    const qint64 w = right.width() * tx, h = right.height() * ty;
    // The first row expects the main window's corner plus pane left and 200, and strip and 750.
    // The second row is held 200 twips in from the screen's right edge, and the third 200 twips up
    // from its bottom.
    const Row rows[] = {
        {"near the screen's left edge",
         right.topLeft() + QPoint(100, 100),
         {100 * tx + paneLeft + 200, 100 * ty + strip + 750}},
        {"near the screen's right edge",
         right.topLeft() + QPoint(right.width() - 300, 100),
         {w - form.width() * tx - 200, 100 * ty + strip + 750}},
        {"near the screen's bottom edge",
         right.topLeft() + QPoint(100, right.height() - 150),
         {100 * tx + paneLeft + 200, h - form.height() * ty - 200}},
    };
    for (const Row& row : rows) {
        // A fresh fake main window for each row, so nothing from the previous row's place carries
        // over.
        qbtest::FakeMain main{paneLeft, strip};
        main.widget.resize(400, 300);
        main.widget.move(row.mainAt);
        main.widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.widget));
        // The row stops if the main window did not land on the right screen, since every expected
        // value is relative to that screen.
        ASSERT_EQ(main.widget.screen(), screens[1]) << row.name;
        // PositionForm reads the main window through the installed main face, so it is set only
        // around this call and cleared right after.
        SetMainFace(&main);
        QWidget tool;
        // The tool window is never shown. Its client size is set so that, with the measured frame,
        // it comes to the outer form size.
        tool.resize(form - frame);
        PositionForm(&tool);
        SetMainFace(nullptr);
        // The placed frame corner is taken relative to the right screen, and the twips
        // expectations are compared after conversion to pixels.
        const QPoint at = tool.frameGeometry().topLeft() - right.topLeft();
        EXPECT_EQ(at.x(), TwipsToPixelsX(row.expected.left)) << row.name;
        EXPECT_EQ(at.y(), TwipsToPixelsY(row.expected.top)) << row.name;
        // Beyond the exact corner, the whole frame must fit on the right screen.
        EXPECT_TRUE(right.contains(QRect(tool.frameGeometry().topLeft(), form))) << row.name;
    }
}

// The file viewer and the sifter stand in for the main window: they open over its place as a tool window
// is placed, on its screen and wholly within that screen's available area.
TEST(PositionFormOnTwoScreens, ViewerAndSifterOpenOverTheMainWindow) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "one screen only";
    const QRect right = screens[1]->geometry();
    // The viewer and the sifter both open a file. The fixture is copied as five.PRO into a
    // temporary working folder.
    qbtest::TempCwd cwd;
    qbtest::WriteFile("five.PRO", qbtest::ReadFile(qbtest::Fixture("content/five.PRO")));
    // The run state is reset and the command table installed, so DoCommand reaches the real view
    // and sifter commands.
    Rs().Reset();
    InstallCommandTable();
    // Scripted prompts answer the file dialog each command raises. One file answer is queued
    // before every command.
    ScriptedPrompts prompts;
    SetPrompts(&prompts);
    struct Window {
        const char* what;
        int command;
        std::function<QWidget*()> loaded;
        // loaded returns the window if the command created it. leave closes it, so the next place
        // starts without it.
        std::function<void()> leave;
    } windows[] = {
        {"viewer", kCmdViewFile, [] { return static_cast<QWidget*>(FileViewWindowIfLoaded()); },
         [] { FileViewWindowIfLoaded()->close(); }},
        {"sifter", kCmdOpenSifter, [] { return static_cast<QWidget*>(SifterWindowIfLoaded()); },
         [] {
             // Both dirty flags are cleared before ExitSifter, so the sifter leaves with nothing
             // marked as changed.
             Rs().giKeepDirty = 0;
             Rs().giOrderDirty = 0;
             ExitSifter();
         }},
    };
    struct Place {
        const char* what;
        QPoint mainAt;
    } places[] = {
        {"near the screen's top left", right.topLeft() + QPoint(40, 30)},
        {"near the screen's bottom right", right.bottomRight() - QPoint(420, 320)},
    };
    for (const Window& window : windows) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(window.what) + ", main window " + place.what);
            // The same pane left, strip and main window size as in the first test.
            qbtest::FakeMain main{2955, 885};
            main.widget.resize(400, 300);
            main.widget.move(place.mainAt);
            main.widget.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.widget));
            SetMainFace(&main);
            prompts.AnswerFile(QString::fromStdString(cwd.Path("five.PRO")));
            DoCommand(window.command);
            QWidget* w = window.loaded();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->isVisible());
            const QRect frame = w->frameGeometry();
            // The opened window's frame must lie within the second screen's available area, not
            // merely its full geometry.
            EXPECT_TRUE(screens[1]->availableGeometry().contains(frame)) << frame.x() << "," << frame.y();
            // An unshown tool window of the same size, placed by PositionForm, gives the spot the
            // viewer or sifter is expected to take.
            QWidget tool;
            tool.resize(w->size());
            PositionForm(&tool);
            EXPECT_EQ(frame.topLeft(), tool.pos());
            // The window is closed and the main face cleared before the next place, so each case
            // opens afresh.
            window.leave();
            SetMainFace(nullptr);
        }
    }
    SetPrompts(nullptr);
}

// A window that grows as it shows more (the lock wait with a long keep-file name, a long ad hoc marker)
// stays wholly on the screen it stood on, moved as little as needed: also where it stood at that screen's
// right edge with another screen beyond it.
TEST(GrowingWindows, AWindowThatGrowsStaysOnItsScreen) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "one screen only";
    // One fake main window with its default settings serves every row and every screen.
    qbtest::FakeMain main;
    main.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.widget));
    SetMainFace(&main);
    const QString longName = QString(127, 'k') + ".kep"; // 131 characters
    struct Row {
        const char* what;
        std::function<QWidget*()> show;
        std::function<void()> grow;
    } rows[] = {
        {"frmWriting waiting for a keep file with a long name",
         [] {
             // Begin with the kept caption brings up the writing window before ShowLockWait widens
             // it.
             WritingWindow().Begin(FrmWriting::kKeptCaption);
             return static_cast<QWidget*>(&WritingWindow());
         },
         [&longName] { WritingWindow().ShowLockWait("the keep file " + longName, " " + longName); }},
        {"frmFltAdHoc given a long marker", [] { return static_cast<QWidget*>(&frmFltAdHoc()); },
         [] { frmFltAdHoc().cboBM->setEditText(QString(90, '#')); }},
    };
    for (const Row& row : rows) {
        for (const QScreen* screen : screens) {
            SCOPED_TRACE(std::string(row.what) + ", on the screen " + screen->name().toStdString());
            QWidget* window = row.show();
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            const QRect area = screen->availableGeometry();
            // The window's frame is put with its right edge 20 pixels inside the available area's
            // right edge and 100 pixels below its top. The test then waits until the window
            // reports that screen.
            window->move(area.right() + 1 - window->frameGeometry().width() - 20, area.top() + 100);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->screen() == screen; }));
            const QSize before = window->size();
            row.grow();
            // The event loop gets a turn so the growth, and any move it causes, take effect before
            // measuring.
            YieldToEventLoop();
            // Without growth, the containment check below would prove nothing.
            EXPECT_GT(window->width(), before.width()) << "it did not grow";
            const QRect frame = window->frameGeometry();
            // The grown frame must still fit inside the available area of the screen it stood on.
            EXPECT_TRUE(area.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            window->hide();
        }
    }
    SetMainFace(nullptr);
}

} // namespace
