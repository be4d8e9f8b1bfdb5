// The road of a typical request, through the real main window and command table: an STN capture filtered,
// its records sifted, two of them kept and written to a keep file, and that file renumbered.
#include "TestSupport.h"
#include "WindowTest.h"

#include "content/FrmKeepFile.h"
#include "content/Sifter.h"
#include "polish/FrmRenumber.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "run/ToolBarButton.h"
#include "shell/Commands.h"
#include "shell/FrmMain.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// Types name into the keep-file dialog and presses Okay once the dialog runs its modal loop.
void KeepAsWhenAsked(const QString& name) {
    QTimer::singleShot(0, [name] {
        FrmKeepFile* dialog = qbtest::LoadedWindow<FrmKeepFile>();
        if (!dialog || !dialog->isVisible()) {
            KeepAsWhenAsked(name);
            return;
        }
        dialog->txtKeepFile->clear();
        QTest::keyClicks(dialog->txtKeepFile, name);
        dialog->cmdOkay->click();
    });
}

void PressVisibleOkay(const char* windowName) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == windowName && w->isVisible())
            if (auto* okay = w->findChild<QPushButton*>("cmdOkay"); okay && okay->isVisible())
                okay->click();
}

// The real command table and main window, shown, in a temporary current folder.
class Road : public qbtest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InstallCommandTable();
        MainWindow().show();
    }
    TempCwd cwd;
};

TEST_F(Road, FilterSiftKeepWriteAndRenumber) {
    FrmMain& main = MainWindow();

    // Filter > STN.
    WriteFile("STN.CAP", ReadFile(qbtest::Fixture("filters/stn/session.cap")));
    prompts.AnswerFile(QString::fromStdString(cwd.Path("STN.CAP")));
    DoCommand(kCmdFilterSTN);
    ASSERT_EQ(ReadFile("STN.PRO"), ReadFile(qbtest::Fixture("filters/stn/expected.PRO")));
    PressVisibleOkay("frmFilter");
    EXPECT_TRUE(main.isEnabled());

    // Content > Sift: keep record 3 for stn.kep, then record 1 by Keep Express, and write them.
    prompts.AnswerFile(QString::fromStdString(cwd.Path("STN.PRO")));
    DoCommand(kCmdOpenSifter);
    ASSERT_TRUE(SifterIsOpen());
    prompts.AnswerInput("3");
    DoCommand(kCmdJumpToRecord);
    KeepAsWhenAsked("stn.kep");
    DoCommand(kCmdKeepRecord);
    prompts.AnswerInput("1");
    DoCommand(kCmdJumpToRecord);
    DoCommand(kCmdKeepExpress);
    DoCommand(kCmdWriteKeptRecords);
    const std::string kept = ReadFile(qbtest::Fixture("content/stn-kept-1-3.expected"));
    EXPECT_EQ(ReadFile("stn.kep"), kept);
    ExitSifter();
    EXPECT_FALSE(SifterIsOpen());
    EXPECT_TRUE(main.isVisible());

    // Polish > Label Changes > Renumber: the keep file's labels become 1 and 2.
    prompts.AnswerFile(QString::fromStdString(cwd.Path("stn.kep")));
    prompts.AnswerFile(QString::fromStdString(cwd.Path("stn.ren")));
    DoCommand(kCmdRenumberRecordLabels);
    std::string renumbered = kept;
    const std::size_t label3 = renumbered.find("\r\nRecord - 3\r\n");
    ASSERT_NE(label3, std::string::npos);
    renumbered.replace(label3, 14, "\r\nRecord - 2\r\n");
    EXPECT_EQ(ReadFile("stn.ren"), renumbered);
    PressVisibleOkay("frmRenumber");

    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().toStdString());
    EXPECT_EQ(Rs().glRecCount, 0);
    EXPECT_TRUE(main.isEnabled());
}

// The Filter menu's items and the Filtering tool bar's buttons reach the host filters through the real
// command table.
TEST_F(Road, FilterMenuAndToolBarReachTheHostFilters) {
    FrmMain& main = MainWindow();
    struct Case {
        const char* host; // fixture folder
        const char* menuItem;
        int button; // index in the Filtering tool bar
    };
    const Case cases[] = {
        {"brs", "mnuFilter(0)", 1}, {"datastar", "mnuFilter(1)", 2}, {"djnr", "mnuFilter(3)", 4},
        {"nlm", "mnuFilter(4)", 5}, {"ovid", "mnuFilter(6)", 7},
    };
    for (const Case& c : cases) {
        for (const bool byButton : {false, true}) {
            SCOPED_TRACE(std::string(c.host) + (byButton ? " button" : " menu"));
            const std::string fixture = std::string("filters/") + c.host;
            WriteFile("HOST.CAP", ReadFile(qbtest::Fixture(fixture + "/session.cap")));
            prompts.AnswerFile(QString::fromStdString(cwd.Path("HOST.CAP")));
            if (byButton) {
                QTest::mouseClick(main.cmdTB_Filt[static_cast<std::size_t>(c.button)], Qt::LeftButton);
            } else {
                auto* item = main.findChild<QAction*>(c.menuItem);
                ASSERT_NE(item, nullptr);
                item->trigger();
            }
            EXPECT_EQ(ReadFile("HOST.PRO"), ReadFile(qbtest::Fixture(fixture + "/expected.PRO")));
            PressVisibleOkay("frmFilter");
            EXPECT_TRUE(main.isEnabled());
            std::remove("HOST.PRO");
            std::remove("HOST.NDX");
        }
    }
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().toStdString());
}

} // namespace
