// Placing tool windows when the desktop has two screens side by side (two-screens.json).
#include "FakeMain.h"
#include "platform/Screen.h"
#include "shell/Placement.h"
#include "shell/Services.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qb;

namespace {

TEST(PositionFormOnTwoScreens, ToolWindowStaysOnTheMainWindowsScreen) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "one screen only";
    const QRect right = screens[1]->geometry();
    const qint64 paneLeft = 2955, strip = 885;
    const QSize form(300, 200);
    struct Row {
        const char* name;
        QPoint mainAt;       // the main window's frame, pixels
        TwipsPoint expected; // the tool window's frame, twips relative to the right screen's corner
    };
    const qint64 tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    const qint64 w = right.width() * tx, h = right.height() * ty;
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
        qbtest::FakeMain main{paneLeft, strip};
        main.widget.resize(400, 300);
        main.widget.move(row.mainAt);
        main.widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.widget));
        ASSERT_EQ(main.widget.screen(), screens[1]) << row.name;
        SetMainFace(&main);
        QWidget tool;
        tool.resize(form);
        PositionForm(&tool);
        SetMainFace(nullptr);
        const QPoint at = tool.frameGeometry().topLeft() - right.topLeft();
        EXPECT_EQ(at.x(), TwipsToPixelsX(row.expected.left)) << row.name;
        EXPECT_EQ(at.y(), TwipsToPixelsY(row.expected.top)) << row.name;
        EXPECT_TRUE(right.contains(tool.frameGeometry())) << row.name;
    }
}

} // namespace
