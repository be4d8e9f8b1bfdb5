// The sifter's reordering through DoCommand, offscreen, with scripted answers: Order with its refusals, the
// view toggle, Write Order with frmWriting and its failure, and the exit's question.
#include "TestSupport.h"
#include "WindowTest.h"
#include "content/ContentCommands.h"
#include "content/FrmSift.h"
#include "content/FrmWriting.h"
#include "content/Sifter.h"
#include "content/SifterState.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// This is the whole .ORD text after record 5 moves to position 2. Each record's bytes appear as
// they stand in five.PRO, then one final CRLF. Record 5 is the file's last record and carries no
// blank line after it, so "Record - 2" follows it directly.
const char* const kFiveMovedToTwo = "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n"
                                    "Record - 5\r\n\r\nTI- Epsilon five\r\nAU- Evans, E.\r\n"
                                    "Record - 2\r\n\r\nTI- Beta two\r\n"
                                    "AB- The beta record mentions abc and abc again.\r\n\r\n"
                                    "Record - 3\r\n\r\nTI- Gamma three\r\n\r\n"
                                    "Record - 4\r\n\r\nTI- Delta four\r\nSO- Journal of Delta\r\n\r\n"
                                    "\r\n";

// Each test opens the sifter on a fresh copy of five.PRO in a temporary working directory, with
// every prompt answered from a script.
class SifterOrder : public qbtest::WindowTest {
protected:
    // The commands must be installed before DoCommand, and the file answer must be queued before
    // kCmdOpenSifter asks for it.
    void SetUp() override {
        WindowTest::SetUp();
        InstallContentCommands();
        pro = ReadFile(qbtest::Fixture("content/five.PRO"));
        WriteFile("five.PRO", pro);
        prompts.AnswerFile(QString::fromStdString(cwd.Path("five.PRO")));
        DoCommand(kCmdOpenSifter);
        ASSERT_TRUE(SifterIsOpen());
    }
    void TearDown() override {
        if (SifterIsOpen()) {
            // Clearing the flag stops the exit from asking the Reordering Oversight question,
            // which has no scripted answer here.
            Rs().giOrderDirty = 0;
            ExitSifter();
        }
        WindowTest::TearDown();
    }

    FrmSift& W() { return SifterWindow(); }
    // This is the first line of the record text, such as "Record - 2".
    std::string Shown() { return W().txtRecord->toPlainText().section('\n', 0, 0).toStdString(); }
    QString LastTitle() { return prompts.messages.empty() ? QString() : prompts.messages.back().title; }
    QString LastText() { return prompts.messages.empty() ? QString() : prompts.messages.back().text; }
    // The number answers the jump's input prompt, and the assert stops the test if the sifter did
    // not land there.
    void JumpTo(int record) {
        prompts.AnswerInput(QString::number(record));
        DoCommand(kCmdJumpToRecord);
        ASSERT_EQ(Rs().glCurRec, record);
    }
    // The answer is the new position for the record shown. Empty or invalid answers are refused by
    // the command itself.
    void Reorder(const QString& answer) {
        prompts.AnswerInput(answer);
        DoCommand(kCmdReorderRecord);
    }
    // The list is indexed by position and has an empty slot 0 at each end.
    std::vector<std::int32_t> Order() { return RecordOrder(); }

    TempCwd cwd;
    std::string pro;
};

// Moving record 5 to position 2 pushes records 2, 3 and 4 down one place, which gives {0, 1, 5, 2,
// 3, 4, 0}.
TEST_F(SifterOrder, MoveRecordFiveToTwoViewItInOrdViewAndWriteTheOrder) {
    JumpTo(5);
    Reorder(" 2 ");
    // Two prompts are recorded: the jump's and the reorder's. The reorder's prompt states the
    // range 1 to 5 for the five records.
    ASSERT_EQ(prompts.inputPrompts.size(), 2u);
    EXPECT_EQ(prompts.inputPrompts.back(), "lOrder: (1 to 5)");
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{0, 1, 5, 2, 3, 4, 0}));
    EXPECT_EQ(W().pnlOrder->caption(), " 2 ");
    EXPECT_EQ(Rs().glCurRec, 5); // the record keeps its number
    EXPECT_EQ(Rs().giOrderDirty, 1);

    // In .ORD View glCurRec holds a position, so record 5 now reads as 2.
    QTest::keyClick(W().txtRecord, Qt::Key_O, Qt::AltModifier); // Order Toggle
    EXPECT_EQ(Rs().gsViewMode, kOrdView);
    EXPECT_EQ(Rs().glCurRec, 2);
    EXPECT_EQ(W().pnlRecToView->caption(), " 2 ");
    // The next record from position 2 is position 3, which holds record 2.
    GoToNextRecord();
    EXPECT_EQ(Shown(), "Record - 2"); // position 3
    // Order is not available in .ORD View; nothing moves.
    W().mnuOrder_Click(0);
    EXPECT_EQ(LastTitle(), "Command Not Available");
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{0, 1, 5, 2, 3, 4, 0}));

    DoCommand(kCmdWriteReorderedRecords); // in either view
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("five.ORD"), kFiveMovedToTwo);
    EXPECT_EQ(Rs().giOrderDirty, 0);
    EXPECT_FALSE(WritingWindow().isVisible());
    EXPECT_EQ(WritingWindow().windowTitle(), "Writing Kept Records");
    EXPECT_EQ(WritingWindow().pnlFile->caption().toStdString(), " " + cwd.Path("five.ORD"));
    // Writing does not reset the order, so later moves build on it.
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{0, 1, 5, 2, 3, 4, 0})); // the order stays for more moves

    // With no question left the exit asks nothing.
    const std::size_t asked = prompts.messages.size();
    // Both dirty flags are clear after the write, so no question is asked.
    ExitSifter();
    EXPECT_FALSE(SifterIsOpen());
    EXPECT_EQ(prompts.messages.size(), asked);
}

// Both writers show frmWriting over the sifter, the sifter's own (kept in front of it), while they write.
TEST_F(SifterOrder, TheWritingWindowStandsOverTheSifterDuringTheRun) {
    // The window is shown with a real geometry so that the frame containment check below means
    // something.
    W().show();
    W().setGeometry(300, 200, 700, 500);
    const struct {
        const char* name;
        int command;
    } writers[] = {{"Write Order", kCmdWriteReorderedRecords}, {"Write Kept Records", kCmdWriteKeptRecords}};
    for (const auto& writer : writers) {
        // Each pass moves a record and keeps one, so both writers have work to do.
        prompts.AnswerInput("2");
        DoCommand(kCmdReorderRecord);
        Rs().gsKeepFile = "kept.kep";
        DoCommand(kCmdKeepExpress);
        bool seen = false;
        // The hook runs on the writers' progress yields, and only the first yield is checked while
        // the writing window should be up.
        SetRunYieldHook([&](std::int64_t) {
            if (seen)
                return;
            seen = true;
            FrmWriting& writing = WritingWindow();
            EXPECT_TRUE(writing.isVisible()) << writer.name;
            // The writing window's centre must fall inside the sifter's frame.
            EXPECT_TRUE(W().frameGeometry().contains(writing.frameGeometry().center())) << writer.name;
            ASSERT_NE(writing.windowHandle(), nullptr) << writer.name;
            // A transient parent keeps the writing window in front of the sifter.
            EXPECT_EQ(writing.windowHandle()->transientParent(), W().windowHandle()) << writer.name;
        });
        DoCommand(writer.command);
        // The hook is cleared so that later commands do not run these checks.
        SetRunYieldHook({});
        EXPECT_TRUE(seen) << writer.name;
        // The window is hidden again once the writer finishes.
        EXPECT_FALSE(WritingWindow().isVisible()) << writer.name;
    }
    EXPECT_TRUE(errors.empty());
}

// Each refused answer shows an exclamation message and leaves the order, the dirty flag and the
// current record unchanged.
TEST_F(SifterOrder, AnswersThatAreNoPositionAreRefusedAndChangeNothing) {
    const struct {
        const char* answer;
        const char* text;
    } cases[] = {
        {"6", "There aren't that many records."},   {"99999999999", "There aren't that many records."},
        {"0", "Numbers less than 1 not valid."},    {"-3", "Numbers less than 1 not valid."},
        {"two", "\"two\" is not a record number."},
    };
    JumpTo(3);
    for (const auto& c : cases) {
        Reorder(c.answer);
        EXPECT_EQ(LastTitle(), "Reordering Error") << c.answer;
        EXPECT_EQ(LastText(), c.text) << c.answer;
        EXPECT_EQ(prompts.messages.back().icon, MsgIcon::Exclamation);
    }
    const std::size_t shown = prompts.messages.size();
    // An empty answer is refused silently, with no message.
    Reorder(""); // also what Cancel gives
    EXPECT_EQ(prompts.messages.size(), shown);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(SifterIsOpen());
    EXPECT_EQ(Order(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(Rs().giOrderDirty, 0);
    EXPECT_EQ(Rs().glCurRec, 3);
}

TEST_F(SifterOrder, AMoveToItsOwnPlaceStillAsksAtTheExitAndAYesWritesTheFileOfTheRecordsAsTheyStand) {
    // The stale file shows that the exit's Yes overwrites it rather than appending.
    WriteFile("five.ORD", "an earlier order");
    JumpTo(4);
    // A move to the same position changes nothing in the list, but the order still counts as
    // unwritten.
    Reorder("4");
    EXPECT_EQ(W().pnlOrder->caption(), " 4 ");
    EXPECT_EQ(Rs().giOrderDirty, 1);
    prompts.AnswerMessage(MsgAnswer::Yes);
    ExitSifter();
    EXPECT_EQ(LastTitle(), "Reordering Oversight");
    EXPECT_FALSE(SifterIsOpen());
    // With the order unchanged, the file is five.PRO's text plus the final CRLF.
    EXPECT_EQ(ReadFile("five.ORD"), pro + "\r\n");
}

TEST_F(SifterOrder, ExitAsksAboutKeepingFirstThenReordering) {
    Rs().giKeepDirty = 1;
    // Both flags are dirty, so the exit asks two questions, and the scripted answers are used in
    // the order they were queued.
    Reorder("3");
    prompts.AnswerMessage(MsgAnswer::No);
    prompts.AnswerMessage(MsgAnswer::No);
    ExitSifter();
    ASSERT_GE(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[prompts.messages.size() - 2].title, "Keeping Oversight");
    EXPECT_EQ(LastTitle(), "Reordering Oversight");
    EXPECT_FALSE(SifterIsOpen());
    // A No to reordering leaves no .ORD file.
    EXPECT_FALSE(FileExists("five.ORD"));
}

TEST_F(SifterOrder, AFailedWriteIsReportedLeavesNoPartialFileAndKeepsTheOrderUnwritten) {
    // With a directory named five.ORD in the way, the finished file cannot be renamed into place.
    QDir().mkpath("five.ORD"); // a folder where the file should go: the finished file cannot take its name
    JumpTo(5);
    Reorder("2");
    DoCommand(kCmdWriteReorderedRecords);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(SifterIsOpen());
    EXPECT_TRUE(W().isEnabled());
    EXPECT_FALSE(WritingWindow().isVisible());
    EXPECT_EQ(WritingWindow().windowTitle(), "Writing Kept Records");
    EXPECT_EQ(Rs().giOrderDirty, 1);
    // Only the record file and the index written on open remain, so the write left no temporary
    // file.
    EXPECT_EQ(QDir().entryList(QDir::Files), (QStringList{"five.NDX", "five.PRO"})); // no partial file
    EXPECT_TRUE(QDir("five.ORD").isEmpty());

    // A Yes at the exit that fails again keeps the sifter open with its order.
    prompts.AnswerMessage(MsgAnswer::Yes);
    // The exit's Yes retries the write and fails again, which keeps the sifter open so that the
    // order is not lost.
    ExitSifter();
    EXPECT_EQ(LastTitle(), "Reordering Oversight");
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(SifterIsOpen());

    // With the directory gone, the same Yes writes the file and closes the sifter.
    QDir().rmdir("five.ORD");
    prompts.AnswerMessage(MsgAnswer::Yes);
    ExitSifter();
    EXPECT_FALSE(SifterIsOpen());
    EXPECT_EQ(ReadFile("five.ORD"), kFiveMovedToTwo);
}

} // namespace
