// The diction list through DoCommand (2100) with scripted dialogs: the list of a file, the omit-list warning,
// the refusal of an input named like its list, and Cancel.
#include "FakeMain.h"
#include "TestSupport.h"
#include "WindowTest.h"
#include "content/ContentCommands.h"
#include "content/DictionList.h"
#include "content/FrmDiction.h"
#include "platform/Paths.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// Each test runs in a fresh temporary working folder, with the content commands installed, a fake
// main window as the face, the app path set to that folder's "app", and diction.txt copied from
// the fixture.
class DictionGui : public qbtest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InstallContentCommands();
        SetMainFace(&main);
        Rs().gsAppPath = cwd.Path("app");
        WriteFile("diction.txt", ReadFile(qbtest::Fixture("content/diction.txt")));
    }
    void TearDown() override {
        // A list window left at Finished waits for Okay, so clicking it here closes the window and
        // gives the main window back before the base teardown runs.
        if (FrmDiction* f = qbtest::LoadedWindow<FrmDiction>();
            f && f->phase() == ProgressWindow::Phase::Finished)
            f->cmdOkay->click();
        WindowTest::TearDown();
    }
    // The omit list lives in app/OMIT.LST under the app path set in SetUp; without it the run
    // warns first, as AMissingOmitListIsSaidBeforeTheRun shows.
    void WithOmitList() {
        QDir().mkdir("app");
        WriteFile("app/OMIT.LST", ReadFile(qbtest::Fixture("content/diction-omit.LST")));
    }
    // Queues the answer for the next file prompt, so it must come before DoCommand.
    void Choose(const std::string& name) { prompts.AnswerFile(FromPath(cwd.Path(name))); }

    TempCwd cwd;
    qbtest::FakeMain main;
};

// The list without its date-and-time line.
std::string WithoutStamp(const std::string& list) {
    // Drops the second CRLF-ended line: for "H\r\nD T\r\nX", first is 3, the next CRLF ends at 8,
    // and the result is "H\r\nX".
    const std::size_t first = list.find("\r\n") + 2;
    return list.substr(0, first) + list.substr(list.find("\r\n", first) + 2);
}

TEST_F(DictionGui, ListsTheWordsAndWaitsForOkay) {
    WithOmitList();
    Choose("diction.txt");
    DoCommand(kCmdBuildDictionList);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].filter, kDictionFileList);

    std::string expected = ReadFile(qbtest::Fixture("content/diction.expected"));
    const std::string heading = "Diction List for " + cwd.Path("diction.txt");
    // The fixture's heading names another path, so the first line is rebuilt from this test's
    // temporary folder.
    expected.replace(0, expected.find("\r\n"), heading);
    // The stamp is left out of both sides because it changes with each run.
    EXPECT_EQ(WithoutStamp(ReadFile("diction.DIC")), WithoutStamp(expected));

    FrmDiction& f = DictionWindow();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.pnlWords->caption(), " 23 ");
    EXPECT_EQ(f.pnlLineOdom->caption(), " 9 ");
    EXPECT_EQ(f.pnlDicFile->caption().toStdString(), " " + cwd.Path("diction.DIC"));
    EXPECT_TRUE(f.cmdOkay->isVisibleTo(&f));
    EXPECT_FALSE(f.cmdCancel->isVisibleTo(&f));
    // The main window stays disabled while the list window waits for Okay.
    EXPECT_FALSE(main.widget.isEnabled());
    f.cmdOkay->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(main.widget.isEnabled());
}

TEST_F(DictionGui, AMissingOmitListIsSaidBeforeTheRun) {
    Choose("diction.txt");
    DoCommand(kCmdBuildDictionList);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "No Omit List");
    EXPECT_EQ(prompts.messages[0].text,
              "The optional omit list file, " + FromPath(cwd.Path("app/OMIT.LST")) + ", does not exist.");
    // With no omit list, "the" is counted too, so there are 24 unique words rather than 23.
    EXPECT_NE(ReadFile("diction.DIC").find("Unique Words:  24"), std::string::npos); // "the" counted too
}

TEST_F(DictionGui, AnInputNamedLikeItsListIsRefused) {
    WriteFile("words.DIC", "some words\r\n");
    Choose("words.DIC");
    DoCommand(kCmdBuildDictionList);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Save File Error");
    // The input is refused before anything is written, so its bytes stay as they were.
    EXPECT_EQ(ReadFile("words.DIC"), "some words\r\n");
}

TEST_F(DictionGui, CancelWritesNoListAndGivesTheMainWindowBack) {
    WithOmitList();
    WriteFile("diction.DIC", "earlier");
    // The hook gets the number of lines read at each yield, and Cancel is pressed once three lines
    // are in.
    SetRunYieldHook([](std::int64_t lines) {
        if (lines == 3)
            DictionWindow().cmdCancel->click();
    });
    Choose("diction.txt");
    DoCommand(kCmdBuildDictionList);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("diction.DIC"), "earlier");
    EXPECT_FALSE(DictionWindow().isVisible());
    EXPECT_TRUE(main.widget.isEnabled());
    // The cancel flag is set back to 0, so the next run does not start cancelled.
    EXPECT_EQ(Rs().giCancel, 0);
}

TEST_F(DictionGui, AnUnreadableInputIsReportedAndLeavesNoWindow) {
    // A folder named like a text file cannot be read as one, so the run reports one error and
    // writes no list.
    QDir().mkdir("folder.txt");
    Choose("folder.txt");
    DoCommand(kCmdBuildDictionList);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(FileExists("folder.DIC"));
    EXPECT_FALSE(DictionWindow().isVisible());
    EXPECT_TRUE(main.widget.isEnabled());
}

} // namespace
