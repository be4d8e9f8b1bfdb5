// The main window's stored place restored on a desktop whose first screen is 1024x700, with a second screen
// beyond the corner of a 1600x1000 one (small-and-far-screens.json): the window comes up wholly on a screen.
#include "platform/Settings.h"
#include "run/WindowSlot.h"
#include "shell/FrmMain.h"
#include "shell/Startup.h"
#include "widgets/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qb;

namespace {

// The stored values ("Window Position", twips) a user leaves by placing the window, in pixels.
struct Stored {
    int state;
    QRect frame; // the frame's top left and the window's size
};

void Store(const Stored& s) {
    const QString section = "Window Position";
    SaveSetting(section, "WindowState", QString::number(s.state));
    SaveSetting(section, "Left", QString::number(PixelsToTwipsX(s.frame.x())));
    SaveSetting(section, "Top", QString::number(PixelsToTwipsY(s.frame.y())));
    SaveSetting(section, "Width", QString::number(PixelsToTwipsX(s.frame.width())));
    SaveSetting(section, "Height", QString::number(PixelsToTwipsY(s.frame.height())));
}

TEST(MainWindowPlace, TheStoredPlaceIsRestoredOnlyWhollyOnAScreen) {
    const QRect small = QGuiApplication::primaryScreen()->availableGeometry();
    const QScreen* second = QGuiApplication::screenAt(QPoint(1600, 1000));
    if (QGuiApplication::screens().size() != 2 || small != QRect(0, 0, 1024, 700) || !second)
        GTEST_SKIP() << "not the desktop of small-and-far-screens.json";
    const QRect far = second->availableGeometry();
    QTemporaryDir store;
    UseSettingsFolder(store.path());
    // The frame a window has once shown (the stored place counts from its top left): the main window, loaded
    // afresh for each row, has none before it is shown.
    QWidget framed;
    framed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&framed));
    const QSize frame = framed.frameGeometry().size() - framed.size();
    framed.hide();
    const QSize size = QSize(600, 450).expandedTo(MainWindow().minimumSizeHint());
    ASSERT_TRUE((QSize(1024, 700) - frame - size).isValid()) << "no room to move in";
    const QSize outer = size + frame;
    struct Row {
        const char* name;
        Stored stored;
        QRect expected; // the normal place once shown: the frame's top left and the window's size
    };
    const Row rows[] = {
        {"bottom-right of a 1600x1000 screen",
         {0, QRect(QPoint(1600, 1000) - QPoint(outer.width(), outer.height()), size)},
         QRect(QPoint(1024, 700) - QPoint(outer.width(), outer.height()), size)},
        {"wholly on the screen", {0, QRect(QPoint(100, 80), size)}, QRect(QPoint(100, 80), size)},
        {"its frame's bottom edge off the screen",
         {0, QRect(QPoint(100, 700 - size.height()), size)},
         QRect(QPoint(100, 700 - outer.height()), size)},
        {"left of and above the screen", {0, QRect(QPoint(-300, -200), size)}, QRect(QPoint(0, 0), size)},
        {"larger than the screen",
         {0, QRect(QPoint(200, 100), QSize(1400, 900))},
         QRect(QPoint(0, 0), QSize(1024, 700) - frame)},
        {"wholly on the second screen, beyond 16 bits of twips",
         {0, QRect(far.topLeft() + QPoint(800, 100), size)},
         QRect(far.topLeft() + QPoint(800, 100), size)},
        {"off the second screen's far corner",
         {0, QRect(far.bottomRight() - QPoint(100, 100), size)},
         QRect(far.bottomRight() + QPoint(1, 1) - QPoint(outer.width(), outer.height()), size)},
        // Its frame is not known until it shows in the normal state: it is counted then.
        {"maximised, its normal place off the screen",
         {2, QRect(QPoint(1600, 1000) - QPoint(outer.width(), outer.height()), size)},
         QRect(QPoint(1024, 700) - QPoint(size.width(), size.height()), size)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Store(row.stored);
        const QStringList keys = {"WindowState", "Left", "Top", "Width", "Height"};
        QStringList stored;
        for (const QString& key : keys)
            stored << GetSetting("Window Position", key);

        UnloadEveryWindow();
        LoadStartupSettings();
        FrmMain& main = MainWindow();
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        EXPECT_EQ(main.WindowStateCode(), row.stored.state);
        // The normal place: where the window is, or where a restore of the maximised one puts it back.
        const FrmMain::TwipsRect g = main.GeometryTwips();
        EXPECT_EQ(QRect(TwipsToPixelsX(g.left), TwipsToPixelsY(g.top), TwipsToPixelsX(g.width),
                        TwipsToPixelsY(g.height)),
                  row.expected);
        if (row.stored.state == 0) {
            EXPECT_EQ(main.frameGeometry().size(), row.expected.size() + frame);
            EXPECT_TRUE(small.contains(main.frameGeometry()) || far.contains(main.frameGeometry()));
        }
        // Nothing is stored until the program stores the place the window has.
        QStringList after;
        for (const QString& key : keys)
            after << GetSetting("Window Position", key);
        EXPECT_EQ(after, stored);
    }
    UnloadEveryWindow();
}

} // namespace
