#include "shell/Startup.h"
#include "Pictures.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "platform/Settings.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "shell/Commands.h"
#include "shell/FrmAbout.h"
#include "shell/FrmError.h"
#include "shell/FrmFileView.h"
#include "shell/FrmMain.h"
#include "shell/FrmSettings.h"
#include "shell/FrmStartup.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qb;

namespace {

// Twips that went through pixels come back within one pixel's worth of twips.
::testing::AssertionResult WithinAPixel(qint64 twips, qint64 expected, qint64 twipsPerPixel) {
    if (twips >= expected - twipsPerPixel && twips <= expected + twipsPerPixel)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << twips << " twips, not " << expected << " within " << twipsPerPixel;
}

class StartupSettings : public ::testing::Test {
protected:
    void SetUp() override {
        UseSettingsFolder(store_.path());
        home_ = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(home_); }
    QTemporaryDir store_;
    QString home_;
};

TEST_F(StartupSettings, FirstStartUsesTheDefaults) {
    LoadStartupSettings();
    const FrmMain::TwipsRect g = MainWindow().GeometryTwips();
    const int tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    EXPECT_TRUE(WithinAPixel(g.left, 500, tx));
    EXPECT_TRUE(WithinAPixel(g.top, 1500, ty));
    // The stored default, widened to what the tool bars and the status bar need.
    EXPECT_TRUE(WithinAPixel(
        g.width, std::max<qint64>(6500, PixelsToTwipsX(MainWindow().minimumSizeHint().width())), tx));
    EXPECT_GT(g.width, 6500);
    EXPECT_TRUE(WithinAPixel(
        g.height, std::max<qint64>(5000, PixelsToTwipsY(MainWindow().minimumSizeHint().height())), ty));
    EXPECT_EQ(MainWindow().WindowStateCode(), 0);
    EXPECT_EQ(QDir::currentPath(), home_);
    EXPECT_TRUE(SettingsDialog().optLastDir->isChecked());
}

// A maximised window keeps its normal place: stored at exit with the state, applied at the next start under
// the maximised state, and given back by a restore. (The place lies wholly on the tests' 800x600 screen.)
TEST_F(StartupSettings, MaximisedStateKeepsTheNormalPlace) {
    SaveSetting("Window Position", "WindowState", "2");
    SaveSetting("Window Position", "Left", "900");
    SaveSetting("Window Position", "Top", "1200");
    SaveSetting("Window Position", "Width", "10800");
    SaveSetting("Window Position", "Height", "6000");
    LoadStartupSettings();
    MainWindow().show();
    EXPECT_EQ(MainWindow().WindowStateCode(), 2);
    SaveStartupSettings();
    EXPECT_EQ(GetSetting("Window Position", "WindowState"), "2");
    const struct {
        const char* key;
        qint64 twips;
        int twipsPerPixel;
    } stored[] = {{"Left", 900, TwipsPerPixelX()},
                  {"Top", 1200, TwipsPerPixelY()},
                  {"Width", 10800, TwipsPerPixelX()},
                  {"Height", 6000, TwipsPerPixelY()}};
    for (const auto& s : stored)
        EXPECT_TRUE(WithinAPixel(GetSettingNumber("Window Position", s.key, -1), s.twips, s.twipsPerPixel))
            << s.key;
    MainWindow().SetWindowStateCode(0);
    const FrmMain::TwipsRect restored = MainWindow().GeometryTwips();
    EXPECT_TRUE(WithinAPixel(restored.width, 10800, TwipsPerPixelX()));
    EXPECT_TRUE(WithinAPixel(restored.height, 6000, TwipsPerPixelY()));
}

TEST_F(StartupSettings, WorkingDirectoryOverrideTable) {
    QTemporaryDir last, user;
    struct Case {
        const char* name;
        QString userDir;
        QString override;
        QString expected;
        bool overrideShown;
    };
    const std::vector<Case> cases = {
        {"override with a user folder", user.path(), "True", user.path(), true},
        {"override with an empty user folder", "", "True", last.path(), true},
        {"no override", user.path(), "False", last.path(), false},
        {"unreadable override word", user.path(), "maybe", last.path(), false},
        {"missing user folder", user.path() + "/gone", "True", home_, true},
    };
    for (const Case& c : cases) {
        QDir::setCurrent(home_);
        SaveSetting("Working Directory", "LastWorkDir",
                    c.name == std::string("missing user folder") ? "" : last.path());
        SaveSetting("Working Directory", "UserWorkDir", c.userDir);
        SaveSetting("Working Directory", "UserOverride", c.override);
        LoadStartupSettings();
        EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(c.expected).canonicalPath()) << c.name;
        EXPECT_EQ(SettingsDialog().optUserOverride->isChecked(), c.overrideShown) << c.name;
    }
}

TEST_F(StartupSettings, BadNumbersKeepTheirDefaults) {
    SaveSetting("Window Position", "Left", "left");
    SaveSetting("Window Position", "Width", "");
    // Beyond the 32 bits the values are kept in.
    SaveSetting("Window Position", "Top", "99999999999");
    SaveSetting("Window Position", "Height", "-4294967296");
    LoadStartupSettings();
    const FrmMain::TwipsRect g = MainWindow().GeometryTwips();
    EXPECT_TRUE(WithinAPixel(g.left, 500, TwipsPerPixelX()));
    EXPECT_TRUE(WithinAPixel(g.width,
                             std::max<qint64>(6500, PixelsToTwipsX(MainWindow().minimumSizeHint().width())),
                             TwipsPerPixelX()));
    EXPECT_TRUE(WithinAPixel(g.top, 1500, TwipsPerPixelY()));
    EXPECT_TRUE(WithinAPixel(g.height,
                             std::max<qint64>(5000, PixelsToTwipsY(MainWindow().minimumSizeHint().height())),
                             TwipsPerPixelY()));
}

TEST_F(StartupSettings, SaveRoundTripsPositionBeyondSixteenBitsAndTheCurrentFolder) {
    QTemporaryDir work;
    MainWindow().SetWindowStateCode(0);
    MainWindow().SetGeometryTwips({40000, 1200, 9000, 6000});
    QDir::setCurrent(work.path());
    SaveStartupSettings();
    EXPECT_TRUE(WithinAPixel(GetSettingNumber("Window Position", "Left", 0), 40000, TwipsPerPixelX()));
    EXPECT_EQ(GetSetting("Window Position", "WindowState"), "0");
    EXPECT_EQ(GetSetting("Working Directory", "LastWorkDir"), work.path());
    QDir::setCurrent(home_);
    LoadStartupSettings();
    EXPECT_EQ(QDir::currentPath(), work.path());
    // Beyond this test's one screen, the window is brought onto it (a second screen that far out:
    // MainWindowPlaceTest); the stored value stays until the program stores another.
    EXPECT_LT(MainWindow().GeometryTwips().left, 40000);
    EXPECT_TRUE(WithinAPixel(GetSettingNumber("Window Position", "Left", 0), 40000, TwipsPerPixelX()));
}

// Shut-down runs once per process (ctest runs every case in a process of its own).
TEST_F(StartupSettings, ExitReleasesTheViewerSavesThenEmptiesTextsOnce) {
    if (ShutDownRunning())
        GTEST_SKIP() << "an earlier case in this process shut the program down";
    qbtest::TempCwd cwd;
    InstallCommandTable();
    FrmMain& main = MainWindow();
    main.SetWindowStateCode(0);
    main.show();
    // A file chosen in another folder makes that folder current: the exit stores it as the last one.
    ASSERT_TRUE(QDir().mkdir("sub"));
    qbtest::WriteFile("sub/a.txt", "a\r\n");
    ScriptedPrompts prompts;
    prompts.AnswerFile("sub/a.txt");
    SetPrompts(&prompts);
    DoCommand(kCmdViewFile);
    SetPrompts(nullptr);
    ASSERT_TRUE(FileViewWindow().isVisible());
    static std::vector<std::string> seen;
    seen.clear();
    Rs().gsInFile = "A.LOG";
    SetViewerRelease([] {
        seen.push_back(
            std::string("release: gsInFile '") + Rs().gsInFile + "', settings " +
            (GetSetting("Window Position", "WindowState", "<none>") == "<none>" ? "unsaved" : "saved"));
    });
    main.findChild<QAction*>("mnuFile(3)")->trigger();
    EXPECT_EQ(seen, std::vector<std::string>{"release: gsInFile 'A.LOG', settings unsaved"});
    EXPECT_EQ(Rs().gsInFile, "");
    EXPECT_EQ(GetSetting("Window Position", "WindowState"), "0");
    EXPECT_EQ(GetSetting("Working Directory", "LastWorkDir"), cwd.dir().path() + "/sub");
    EXPECT_FALSE(main.isVisible());

    // A second request, from any route, does not run it again.
    SaveSetting("Window Position", "WindowState", "7");
    DoCommand(kCmdExit);
    main.close();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(GetSetting("Window Position", "WindowState"), "7");
    SetViewerRelease(nullptr);
}

TEST_F(StartupSettings, FailedSaveAtExitIsReportedAndTheProgramGoesOn) {
    if (ShutDownRunning())
        GTEST_SKIP() << "an earlier case in this process shut the program down";
    qbtest::TempCwd cwd;
    qbtest::WriteFile(cwd.Path("blocker"), "x");
    UseSettingsFolder(cwd.dir().filePath("blocker/store")); // cannot be made: a file is in the way
    InstallCommandTable();
    FrmMain& main = MainWindow();
    main.show();
    Rs().gsAppPath = "/opt/quillbrook";
    QString shown;
    qbtest::OnModal("frmError", [&](QWidget* w) {
        auto* error = static_cast<FrmError*>(w);
        shown = error->pnlErrorMsg->caption();
        QTest::mouseClick(error->cmdOkay, Qt::LeftButton);
    });
    main.findChild<QAction*>("mnuFile(3)")->trigger();
    EXPECT_TRUE(shown.startsWith("Error number 75\r\n")) << shown.toStdString();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.isEnabled());
    // The program goes on with its run state: help and the omit list are still found in its folder.
    EXPECT_EQ(Rs().gsAppPath, "/opt/quillbrook");

    // Once the store can be written, closing the window shuts the program down.
    UseSettingsFolder(store_.path());
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(GetSetting("Window Position", "WindowState"), "0");
    EXPECT_EQ(GetSetting("Working Directory", "LastWorkDir"), cwd.dir().path());
}

// The splash and the about box show the program's icon, and start-up makes it every window's icon.
TEST_F(StartupSettings, ProgramPictureOnTheSplashTheAboutBoxAndEveryWindow) {
    StartProgram();
    const std::string icon = qbtest::PictureKey(ProgramIcon(), 32);
    FrmStartup splash;
    EXPECT_EQ(qbtest::PictureKey(splash.Image1->pixmap()), qbtest::PictureKey(ProgramIcon(), 64));
    FrmAbout about(&MainWindow());
    EXPECT_EQ(qbtest::PictureKey(about.picIcon->pixmap()), icon);
    for (QWidget* window : std::initializer_list<QWidget*>{&MainWindow(), &FileViewWindow(), &about, &splash})
        EXPECT_EQ(qbtest::PictureKey(window->windowIcon(), 32), icon) << window->objectName().toStdString();
}

TEST(RunStateTest, ClearGlobalStringsEmptiesTextsOnly) {
    Rs().Reset();
    Rs().gsInFile = "x.cap";
    Rs().gsSearchText = "abc";
    Rs().glCurRec = 7;
    ClearGlobalStrings();
    EXPECT_EQ(Rs().gsInFile, "");
    EXPECT_EQ(Rs().gsSearchText, "");
    EXPECT_EQ(Rs().glCurRec, 7);
    Rs().RecordError(53, "File not found");
    EXPECT_EQ(Rs().gsErrNum, " 53");
}

} // namespace
