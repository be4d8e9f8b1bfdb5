#include "shell/Startup.h"
#include "TestSupport.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"
#include "shell/FrmMain.h"
#include "shell/FrmSettings.h"
#include "shell/RunState.h"

#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qb;

namespace {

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
    EXPECT_NEAR(g.left, 500, tx);
    EXPECT_NEAR(g.top, 1500, ty);
    EXPECT_NEAR(g.width, 6500, tx);
    EXPECT_NEAR(g.height, 5000, ty);
    EXPECT_EQ(MainWindow().WindowStateCode(), 0);
    EXPECT_EQ(QDir::currentPath(), home_);
    EXPECT_TRUE(SettingsDialog().optLastDir->isChecked());
}

TEST_F(StartupSettings, MaximisedStateIgnoresTheStoredPlace) {
    SaveSetting("Window Position", "WindowState", "2");
    SaveSetting("Window Position", "Left", "3000");
    LoadStartupSettings();
    EXPECT_EQ(MainWindow().WindowStateCode(), 2);
    MainWindow().SetWindowStateCode(0);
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
    LoadStartupSettings();
    const FrmMain::TwipsRect g = MainWindow().GeometryTwips();
    EXPECT_NEAR(g.left, 500, TwipsPerPixelX());
    EXPECT_NEAR(g.width, 6500, TwipsPerPixelX());
}

TEST_F(StartupSettings, SaveRoundTripsPositionBeyondSixteenBitsAndTheCurrentFolder) {
    QTemporaryDir work;
    MainWindow().SetWindowStateCode(0);
    MainWindow().SetGeometryTwips({40000, 1200, 9000, 6000});
    QDir::setCurrent(work.path());
    SaveStartupSettings();
    EXPECT_NEAR(GetSettingNumber("Window Position", "Left", 0), 40000, TwipsPerPixelX());
    EXPECT_EQ(GetSetting("Window Position", "WindowState"), "0");
    EXPECT_EQ(GetSetting("Working Directory", "LastWorkDir"), work.path());
    QDir::setCurrent(home_);
    LoadStartupSettings();
    EXPECT_EQ(QDir::currentPath(), work.path());
    EXPECT_NEAR(MainWindow().GeometryTwips().left, 40000, TwipsPerPixelX());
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
