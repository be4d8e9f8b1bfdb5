// Query by form, ranking and sorting through DoCommand, offscreen, with scripted answers: a run of each to
// its outputs byte for byte, the interrupt, and the windows' refusals.
#include "FakeMain.h"
#include "TestSupport.h"
#include "TypingSupport.h"
#include "WindowTest.h"
#include "content/ContentCommands.h"
#include "content/FrmQBF.h"
#include "content/FrmRank.h"
#include "content/FrmSort.h"
#include "content/RecordOrderWindow.h"
#include "platform/Progress.h"
#include "platform/Routines.h"
#include "records/RecordIndex.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "run/RunState.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

using namespace qb;
using qbtest::FileExists;
using qbtest::FolderContents;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::When;
using qbtest::WriteFile;

namespace {

// The query window's box by the digits of its name: Box(w, 11) .. Box(w, 33).
QLineEdit* Box(const FrmQBF& w, int nestAndPosition) {
    return w.findChild<QLineEdit*>("txt" + QString::number(nestAndPosition));
}

void WhenShown(std::function<QWidget*()> window, std::function<void()> act) {
    When([window] { return window() && window()->isVisible(); }, act);
}
void PressAsTheKeyboardDoes(QWidget* w, int key, Qt::KeyboardModifiers modifiers, const char* text) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString::fromLatin1(text));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString::fromLatin1(text));
    QApplication::sendEvent(w, &release);
}

// Presses the interrupt button once a run has made it live.
void InterruptWhenLive(QPushButton* interrupt) {
    When([interrupt] { return interrupt->isEnabled(); }, [interrupt] { interrupt->click(); });
}

class ContentToolsGui : public qbtest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InstallContentCommands();
        SetMainFace(&main);
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (const auto& m : prompts.messages)
            titles.push_back(m.title.toStdString());
        return titles;
    }

    TempCwd cwd;
    qbtest::FakeMain main;
};

// --- query by form ---

class QueryGui : public ContentToolsGui {
protected:
    void SetUp() override {
        ContentToolsGui::SetUp();
        WriteFile("query.PRO", qbtest::FixtureBytes("content/query.PRO"));
    }
    FrmQBF& Open() {
        prompts.AnswerFile(QString::fromStdString(cwd.Path("query.PRO")));
        DoCommand(kCmdStartQueryByForm);
        EXPECT_TRUE(QueryWindow().isVisible());
        return QueryWindow();
    }
};

TEST_F(QueryGui, ARunWritesTheHitsAndOkayGivesTheMainWindowBack) {
    FrmQBF& w = Open();
    EXPECT_EQ(w.pnlQueriedFile->caption().toStdString(), cwd.Path("query.PRO"));
    QTest::keyClicks(Box(w, 11), "heart*");
    QTest::keyClicks(Box(w, 13), "cardiac");
    QTest::keyClicks(Box(w, 31), "rat*");
    QTest::keyClicks(Box(w, 33), "mouse");
    EXPECT_EQ(w.pnlISS->caption(), "(heart* or cardiac) and not (rat* or mouse)");
    prompts.AnswerFile("hits.QRY");
    w.cmdSubmit->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("hits.QRY"), qbtest::FixtureBytes("content/query-not-rats-mice.expected"));
    EXPECT_EQ(w.pnlHitRecord->caption(), " 2 ");
    EXPECT_EQ(w.pnlSearchingRecord->caption(), " 4 ");
    EXPECT_EQ(w.pnlQueryFile->caption().toStdString(), cwd.Path("hits.QRY"));
    EXPECT_TRUE(w.cmdOkay->isVisible());
    EXPECT_FALSE(w.cmdSubmit->isEnabled());
    EXPECT_FALSE(Box(w, 11)->isEnabled());
    w.cmdOkay->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Box(w, 11)->text().isEmpty());
    EXPECT_EQ(prompts.fileRequests.back().filter, ".QRY Files|*.QRY|All Files|*.*");
}

// A term typed beyond Latin-1 is shown in the statement and found in a UTF-8 record file as typed.
// The query file saved in another folder: the save dialog makes that folder current, and the query still
// reads the record file and the index it was opened on.
TEST_F(QueryGui, AQueryFileSavedInAnotherFolderReadsTheRecordFileOpened) {
    ASSERT_TRUE(QDir().mkdir("in"));
    ASSERT_TRUE(QDir().mkdir("out"));
    WriteFile("in/query.PRO", qbtest::FixtureBytes("content/query.PRO"));
    prompts.AnswerFile(QString::fromStdString(cwd.Path("in/query.PRO")));
    DoCommand(kCmdStartQueryByForm);
    FrmQBF& w = QueryWindow();
    ASSERT_TRUE(w.isVisible());
    QTest::keyClicks(Box(w, 11), "heart*");
    QTest::keyClicks(Box(w, 13), "cardiac");
    QTest::keyClicks(Box(w, 31), "rat*");
    QTest::keyClicks(Box(w, 33), "mouse");
    prompts.AnswerFile(QString::fromStdString(cwd.Path("out/hits.QRY")));
    w.cmdSubmit->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile(cwd.Path("out/hits.QRY")),
              qbtest::FixtureBytes("content/query-not-rats-mice.expected"));
    EXPECT_EQ(w.pnlQueryFile->caption().toStdString(), cwd.Path("out/hits.QRY"));
    EXPECT_EQ(w.pnlQueriedFile->caption().toStdString(), cwd.Path("in/query.PRO"));
    w.cmdOkay->click();
}

// The run reads the records through the mapping the choice indexed them through, but only while the name
// still names that file: a record file replaced in between (here by one of the same layout, "heart" spelled
// "hxart") is read as it is now.
TEST_F(QueryGui, ARecordFileReplacedAfterTheChoiceIsReadAsItIsNow) {
    FrmQBF& w = Open();
    std::string now = qbtest::FixtureBytes("content/query.PRO");
    for (std::size_t at = now.find("heart"); at != std::string::npos; at = now.find("heart", at))
        now.replace(at, 5, "hxart");
    WriteFile("new.PRO", now);
    ASSERT_EQ(::rename("new.PRO", "query.PRO"), 0);
    QTest::keyClicks(Box(w, 11), "hxart*");
    prompts.AnswerFile("hits.QRY");
    w.cmdSubmit->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_NE(ReadFile("hits.QRY").find("hxart"), std::string::npos);
    w.cmdOkay->click();
}

// A term typed beyond ASCII is kept as typed (UTF-8), and finds itself and what a filter writes for it.
TEST_F(QueryGui, Utf8TermsAreKeptAsTyped) {
    WriteFile("query.PRO", "Record - 1\r\n\r\nTI- Lodz harbour\r\n\r\nRecord - 2\r\n\r\nTI- \xC5\x81\xC3\xB3"
                           "d\xC5\xBA harbour\r\n\r\nRecord - 3\r\n\r\nTI- L\xC3\xB3" // Łódź, then Lódz
                           "dz harbour\r\n");
    FrmQBF& w = Open();
    qbtest::TypeText(Box(w, 11), QString::fromUtf8("Łódź"));
    EXPECT_EQ(w.pnlISS->caption(), QString::fromUtf8("Łódź"));
    prompts.AnswerFile("hits.QRY");
    w.cmdSubmit->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("hits.QRY"), "Record - 1\r\n\r\nTI- Lodz harbour\r\n\r\n"
                                    "Record - 2\r\n\r\nTI- \xC5\x81\xC3\xB3"
                                    "d\xC5\xBA harbour\r\n\r\n");
    w.cmdOkay->click();
}

TEST_F(QueryGui, ZeroHitsAndTheInterruptLeaveNoQueryFile) {
    FrmQBF& w = Open();
    QTest::keyClicks(Box(w, 11), "nothing");
    prompts.AnswerFile("none.QRY");
    w.cmdSubmit->click();
    ASSERT_EQ(Titles(), std::vector<std::string>{"Zero Hits"});
    EXPECT_EQ(prompts.messages[0].text,
              QString::fromStdString(
                  "The search found no records satisfying\r\nyour search request.\r\n\r\n" +
                  cwd.Path("none.QRY") +
                  ",\r\nthe selected records file, is a zero-length\r\nfile and will be deleted."));
    EXPECT_FALSE(FileExists("none.QRY"));
    EXPECT_TRUE(w.cmdOkay->isVisible());
    w.cmdOkay->click();

    // Interrupted after record 1, a hit already written.
    Open();
    QTest::keyClicks(Box(w, 11), "heart");
    prompts.AnswerFile("part.QRY");
    InterruptWhenLive(w.cmdCancel2);
    w.cmdSubmit->click();
    EXPECT_FALSE(FileExists("part.QRY"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.pnlSearchingRecord->caption(), "");
    EXPECT_EQ(Rs().giCancel, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(QueryGui, SubmitRefusesAnEmptyFirstBoxTheRecordFileAndAnExistingFile) {
    FrmQBF& w = Open();
    // With txt11 empty, moving into another box is refused and the focus goes back to txt11.
    QTest::keyClick(Box(w, 11), Qt::Key_Tab);
    QTest::mouseClick(Box(w, 21), Qt::LeftButton);
    EXPECT_EQ(w.focusWidget(), Box(w, 11));
    w.cmdSubmit->click();
    QTest::keyClicks(Box(w, 11), "heart");
    WriteFile("old.QRY", "earlier");
    prompts.AnswerFile(QString::fromStdString(Rs().gsProFile));
    prompts.AnswerMessage(MsgAnswer::Ok);
    prompts.AnswerFile("old.QRY");
    prompts.AnswerMessage(MsgAnswer::Ok);
    prompts.AnswerCancel();
    w.cmdSubmit->click();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Key Word Error", "Key Word Error", "Key Word Error",
                                                  "Save File Error", "File Save Error"}));
    EXPECT_EQ(prompts.messages[0].text, "The first term of the first\r\nnest cannot be blank.");
    EXPECT_EQ(prompts.messages[4].text.toStdString(),
              cwd.Path("old.QRY") + "\r\nalready exits and would be overwritten.");
    EXPECT_EQ(ReadFile("old.QRY"), "earlier");
    EXPECT_TRUE(w.isVisible()); // the save dialog's Cancel goes back to the form
    EXPECT_EQ(Box(w, 11)->text(), "heart");
    EXPECT_TRUE(errors.empty());
}

// A cancelled save dialog goes back to the form in its editing state with every term as typed; the query
// can then be submitted.
TEST_F(QueryGui, ACancelledSaveDialogReturnsToTheFormAsTyped) {
    FrmQBF& w = Open();
    const std::pair<int, const char*> typed[] = {
        {11, "heart*"}, {13, "cardiac"}, {31, "rat*"}, {33, "mouse"}};
    for (const auto& [box, term] : typed)
        QTest::keyClicks(Box(w, box), term);
    const QString statement = w.pnlISS->caption();
    prompts.AnswerCancel();
    w.cmdSubmit->click();
    EXPECT_TRUE(w.isVisible());
    for (const auto& [box, term] : typed)
        EXPECT_EQ(Box(w, box)->text(), term) << box;
    EXPECT_EQ(w.pnlISS->caption(), statement);
    EXPECT_TRUE(w.cmdSubmit->isEnabled() && w.cmdCancel->isEnabled() && Box(w, 11)->isEnabled());
    EXPECT_FALSE(main.widget.isEnabled()); // still the query window's
    EXPECT_TRUE(errors.empty());

    prompts.AnswerFile("hits.QRY");
    w.cmdSubmit->click();
    EXPECT_EQ(ReadFile("hits.QRY"), qbtest::FixtureBytes("content/query-not-rats-mice.expected"));
    EXPECT_TRUE(w.cmdOkay->isVisibleTo(&w));
    w.cmdOkay->click();
    EXPECT_TRUE(main.widget.isEnabled());
}

TEST_F(QueryGui, EnterMovesNowhereAndShowsTheNavigationMessageOutsideTheFirstColumn) {
    FrmQBF& w = Open();
    QTest::keyClicks(Box(w, 11), "a");
    for (int box : {11, 21, 31, 12, 33})
        QTest::keyClick(Box(w, box), Qt::Key_Return);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Field Navigation Error", "Field Navigation Error"}));
    EXPECT_TRUE(w.isVisible());
    w.cmdCancel->click();
    EXPECT_FALSE(w.isVisible());
}

// The close box and Esc press the live button: the interrupt during a run, Okay when it has finished,
// the form's Cancel before a run.
TEST_F(QueryGui, TheCloseBoxAndEscPressTheLiveButton) {
    FrmQBF& w = Open();
    EXPECT_FALSE(main.widget.isEnabled());
    QTest::keyClicks(Box(w, 11), "heart");
    prompts.AnswerFile("part.QRY");
    When([&w] { return w.cmdCancel2->isEnabled(); }, [&w] { w.close(); });
    w.cmdSubmit->click();
    EXPECT_FALSE(FileExists("part.QRY"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.phase(), ProgressWindow::Phase::Idle);
    EXPECT_TRUE(main.widget.isEnabled());

    Open();
    QTest::keyClicks(Box(w, 11), "heart");
    prompts.AnswerFile("hits.QRY");
    w.cmdSubmit->click();
    ASSERT_EQ(w.phase(), ProgressWindow::Phase::Finished);
    w.close();
    EXPECT_TRUE(FileExists("hits.QRY"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Box(w, 11)->text().isEmpty());
    EXPECT_TRUE(main.widget.isEnabled());

    Open();
    QTest::keyClicks(Box(w, 11), "heart");
    QTest::keyClick(Box(w, 11), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Box(w, 11)->text().isEmpty());
    EXPECT_TRUE(main.widget.isEnabled());
    EXPECT_TRUE(errors.empty());
}

TEST_F(QueryGui, ARunTimeErrorEmptiesTheFormAndGivesTheMainWindowBack) {
    FrmQBF& w = Open();
    QTest::keyClicks(Box(w, 11), "heart");
    prompts.AnswerFile("gone/hits.QRY"); // a folder that does not exist: the query file cannot be created
    w.cmdSubmit->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Error number")) << errors[0].toStdString();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.phase(), ProgressWindow::Phase::Idle);
    EXPECT_TRUE(Box(w, 11)->text().isEmpty());
    EXPECT_TRUE(w.cmdSubmit->isEnabled());
    EXPECT_TRUE(QueryFileName().empty());
    EXPECT_TRUE(main.widget.isEnabled());
}

// An index that passes the fit check when it is picked, but whose record file is then edited so that
// record 2's lines no longer end where its bytes end (a line end replaced by two blanks): the run finds it as
// it reads, after a hit in record 1, and ends as the fit check ends a pick of that index.
TEST_F(QueryGui, ARecordOutOfItsPlaceEndsTheRunWithTheFitChecksRefusal) {
    Open().cmdCancel->click(); // the pick of the record file built its index

    prompts.AnswerFile(QString::fromStdString(cwd.Path("query.NDX")));
    DoCommand(kCmdStartQueryByForm);
    FrmQBF& w = QueryWindow();
    ASSERT_TRUE(w.isVisible());
    ASSERT_TRUE(prompts.messages.empty());
    std::string pro = ReadFile("query.PRO");
    pro.replace(pro.find("infarct study\r\n"), 15, "infarct study  ");
    WriteFile("query.PRO", pro);
    QTest::keyClicks(Box(w, 11), "heart*");
    prompts.AnswerFile("hits.QRY");
    const auto before = FolderContents();
    w.cmdSubmit->click();

    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "File Format Error");
    EXPECT_EQ(prompts.messages[0].text.toStdString(), "The index\r\n" + cwd.Path("query.NDX") +
                                                          "\r\ndoes not fit the record file\r\n" +
                                                          cwd.Path("query.PRO") + ".");
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(FolderContents(), before); // no query file, no temporary one
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.phase(), ProgressWindow::Phase::Idle);
    EXPECT_TRUE(main.widget.isEnabled());
}

// --- sorting ---

class SortGui : public ContentToolsGui {
protected:
    void SetUp() override {
        ContentToolsGui::SetUp();
        WriteFile("sort.PRO", qbtest::FixtureBytes("content/sort.PRO"));
        prompts.AnswerFile(QString::fromStdString(cwd.Path("sort.PRO")));
    }
};

TEST_F(SortGui, BeginSortsAndWritesTheSortedFile) {
    WriteFile("sort.SRT", "an earlier sort");
    WhenShown([] { return SortWindowIfLoaded(); },
              [this] {
                  FrmSort& w = SortWindow();
                  w.cmdBegin->click(); // no tag yet
                  QTest::keyClicks(w.txtSortFieldTag, "AU -");
                  w.cmdBegin->click();
                  EXPECT_EQ(ReadFile("sort.SRT"), qbtest::FixtureBytes("content/sort-AU.SRT.expected"));
                  EXPECT_EQ(w.pnlSortedFileName->caption().toStdString(), cwd.Path("sort.SRT"));
                  EXPECT_EQ(w.pnlOperation->caption(), "Writing Sorted Records");
                  EXPECT_TRUE(w.cmdOkay->isVisible());
                  w.cmdOkay->click();
              });
    DoCommand(kCmdStartSort);
    EXPECT_FALSE(SortWindow().isVisible());
    EXPECT_EQ(Titles(), std::vector<std::string>{"Sorting gsTag Error"});
    EXPECT_TRUE(errors.empty());
}

// A record file in another folder: the open dialog makes its folder current, so its index and the sorted
// file land beside it, and the panels name them with their folder.
TEST_F(ContentToolsGui, ASortOfARecordFileInAnotherFolderWritesBesideIt) {
    ASSERT_TRUE(QDir().mkdir("big"));
    WriteFile("big/BIG.PRO", qbtest::FixtureBytes("content/sort.PRO"));
    prompts.AnswerFile(QString::fromStdString(cwd.Path("big/BIG.PRO")));
    WhenShown([] { return SortWindowIfLoaded(); },
              [this] {
                  FrmSort& w = SortWindow();
                  QTest::keyClicks(w.txtSortFieldTag, "AU -");
                  w.cmdBegin->click();
                  EXPECT_EQ(w.pnlSortedFileName->caption().toStdString(), cwd.Path("big/BIG.SRT"));
                  EXPECT_EQ(w.pnlUnalteredFileName->caption().toStdString(), cwd.Path("big/BIG.PRO"));
                  w.cmdOkay->click();
              });
    DoCommand(kCmdStartSort);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile(cwd.Path("big/BIG.SRT")), qbtest::FixtureBytes("content/sort-AU.SRT.expected"));
    EXPECT_TRUE(FileExists(cwd.Path("big/BIG.NDX")));
    EXPECT_EQ(QDir(cwd.dir().path()).entryList(QDir::Files), QStringList{});
}

TEST_F(SortGui, TheInterruptWhileReadingWritesNothing) {
    WhenShown([] { return SortWindowIfLoaded(); },
              [] {
                  FrmSort& w = SortWindow();
                  QTest::keyClicks(w.txtSortFieldTag, "AU -");
                  InterruptWhenLive(w.cmdCancel2);
                  w.cmdBegin->click();
              });
    DoCommand(kCmdStartSort);
    EXPECT_FALSE(SortWindow().isVisible());
    EXPECT_FALSE(FileExists("sort.SRT"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SortGui, AnErrorOfTheRunReachesTheErrorWindowAndLeavesTheEarlierOutput) {
    // A folder where the output would go: the sorted file cannot take its place.
    ASSERT_TRUE(QDir().mkdir("sort.SRT"));
    WhenShown([] { return SortWindowIfLoaded(); },
              [] {
                  QTest::keyClicks(SortWindow().txtSortFieldTag, "AU -");
                  SortWindow().cmdBegin->click();
              });
    DoCommand(kCmdStartSort);
    EXPECT_FALSE(SortWindow().isVisible());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Error number")) << errors[0].toStdString();
    EXPECT_EQ(QDir().entryList(QDir::Files).size(), 2); // the .PRO and its .NDX
}

// --- ranking ---

class RankGui : public ContentToolsGui {
protected:
    void SetUp() override {
        ContentToolsGui::SetUp();
        WriteFile("SAMPLE.PRO", qbtest::FixtureBytes("content/SAMPLE.PRO"));
        prompts.AnswerFile(QString::fromStdString(cwd.Path("SAMPLE.PRO")));
    }
};

TEST_F(RankGui, BeginRanksAndWritesTheRankedFileAndTheTable) {
    WhenShown([] { return RankWindowIfLoaded(); },
              [this] {
                  FrmRank& w = RankWindow();
                  QTest::keyClicks(w.txtRankTerm[0], "cost*");
                  w.cmdBegin->click();                          // no weight yet
                  QTest::keyClicks(w.txtRankWt[0], "5x");       // x refused
                  QTest::keyClicks(w.txtRankTerm[1], "pr ice"); // the blank refused
                  QTest::keyClicks(w.txtRankWt[1], "10");
                  w.cmdBegin->click();
                  EXPECT_EQ(ReadFile("SAMPLE.RNK"),
                            qbtest::FixtureBytes("content/SAMPLE-rank-2-1-3.RNK.expected"));
                  std::string table = ReadFile("SAMPLE.TBL");
                  const std::size_t dateLine = table.find("\r\n") + 2;
                  table.replace(dateLine, table.find("\r\n", dateLine) - dateLine, "DATE   TIME");
                  EXPECT_EQ(table, qbtest::FixtureBytes("content/SAMPLE-rank-2-1-3.TBL.expected"));
                  EXPECT_EQ(w.pnlRankTableFileName->caption().toStdString(), cwd.Path("SAMPLE.TBL"));
                  EXPECT_EQ(w.pnlOperation->caption(), "Writing Rank Table");
                  EXPECT_TRUE(w.cmdOkay->isVisible());
                  w.cmdOkay->click();
              });
    DoCommand(kCmdStartRank);
    EXPECT_FALSE(RankWindow().isVisible());
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"Term Weight Error", "Term Weight Error", "Rank Term Error"}));
    EXPECT_TRUE(errors.empty());
}

// Delete and the shortcuts are editing keys in the weight boxes, not typed characters; Backspace stays
// refused.
TEST_F(RankGui, DeleteAndShortcutsEditAWeightBackspaceIsRefused) {
    WhenShown([] { return RankWindowIfLoaded(); },
              [this] {
                  FrmRank& w = RankWindow();
                  QLineEdit* weight = w.txtRankWt[0];
                  QTest::keyClicks(weight, "57");
                  QTest::keyClick(weight, Qt::Key_Home);
                  // As the keyboard sends them: Delete types DEL, Ctrl with a letter its control character.
                  PressAsTheKeyboardDoes(weight, Qt::Key_Delete, Qt::NoModifier, "\x7f");
                  EXPECT_EQ(weight->text().toStdString(), "7");
                  PressAsTheKeyboardDoes(weight, Qt::Key_A, Qt::ControlModifier, "\x01");
                  EXPECT_EQ(weight->selectedText().toStdString(), "7");
                  PressAsTheKeyboardDoes(weight, Qt::Key_C, Qt::ControlModifier, "\x03");
                  EXPECT_TRUE(prompts.messages.empty());
                  QTest::keyClick(weight, Qt::Key_End);
                  QTest::keyClick(weight, Qt::Key_Backspace);
                  EXPECT_EQ(weight->text().toStdString(), "7");
                  ASSERT_EQ(prompts.messages.size(), 1u);
                  EXPECT_EQ(prompts.messages[0].text.toStdString(),
                            "Valid weights are the numerals 0 through 9");
                  w.cmdCancel->click();
              });
    DoCommand(kCmdStartRank);
    EXPECT_FALSE(RankWindow().isVisible());
}

TEST_F(RankGui, TheInterruptWhileWeighingWritesNothing) {
    WriteFile("SAMPLE.RNK", "earlier");
    WhenShown([] { return RankWindowIfLoaded(); },
              [] {
                  FrmRank& w = RankWindow();
                  QTest::keyClicks(w.txtRankTerm[0], "cost");
                  QTest::keyClicks(w.txtRankWt[0], "1");
                  InterruptWhenLive(w.cmdCancel2);
                  w.cmdBegin->click();
              });
    DoCommand(kCmdStartRank);
    EXPECT_FALSE(RankWindow().isVisible());
    EXPECT_EQ(ReadFile("SAMPLE.RNK"), "earlier");
    EXPECT_FALSE(FileExists("SAMPLE.TBL"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(RankGui, ATableThatCannotBeWrittenTakesThisRunsRankedRecordsAway) {
    ASSERT_TRUE(QDir().mkdir("SAMPLE.TBL"));
    WhenShown([] { return RankWindowIfLoaded(); },
              [] {
                  FrmRank& w = RankWindow();
                  QTest::keyClicks(w.txtRankTerm[0], "cost");
                  QTest::keyClicks(w.txtRankWt[0], "1");
                  w.cmdBegin->click();
              });
    DoCommand(kCmdStartRank);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Error number")) << errors[0].toStdString();
    EXPECT_FALSE(FileExists("SAMPLE.RNK"));
    FrmRank& w = RankWindow();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.phase(), ProgressWindow::Phase::Idle);
    EXPECT_TRUE(w.txtRankTerm[0]->text().isEmpty());
    EXPECT_TRUE(w.cmdBegin->isEnabled());
    EXPECT_TRUE(main.widget.isEnabled());
}

// The modal windows' close box interrupts the reading (nothing written) and Esc cancels the form; either
// way the command ends with the window.
TEST_F(ContentToolsGui, TheModalWindowsCloseBoxInterruptsAndEscCancels) {
    WriteFile("SAMPLE.PRO", qbtest::FixtureBytes("content/SAMPLE.PRO"));
    struct Case {
        int command;
        std::function<ProgressWindow*()> window;
        std::function<void()> fill;
        std::function<QPushButton*()> interrupt;
        std::function<QLineEdit*()> box;
        const char* output;
    };
    const Case cases[] = {
        {kCmdStartRank, [] { return RankWindowIfLoaded(); },
         [] {
             QTest::keyClicks(RankWindow().txtRankTerm[0], "cost");
             QTest::keyClicks(RankWindow().txtRankWt[0], "1");
         },
         [] { return RankWindow().cmdBegin; }, [] { return RankWindow().txtRankTerm[0]; }, "SAMPLE.RNK"},
        {kCmdStartSort, [] { return SortWindowIfLoaded(); },
         [] { QTest::keyClicks(SortWindow().txtSortFieldTag, "AU -"); }, [] { return SortWindow().cmdBegin; },
         [] { return SortWindow().txtSortFieldTag; }, "SAMPLE.SRT"},
    };
    for (const Case& c : cases) {
        prompts.AnswerFile(QString::fromStdString(cwd.Path("SAMPLE.PRO")));
        WhenShown([&c] { return c.window(); },
                  [&c] {
                      c.fill();
                      When([&c] { return c.window()->Running(); }, [&c] { c.window()->close(); });
                      c.interrupt()->click();
                      if (c.window()->isVisible()) {
                          ADD_FAILURE() << "the close box did not interrupt the run";
                          c.window()->hide();
                      }
                  });
        DoCommand(c.command);
        EXPECT_FALSE(c.window()->isVisible()) << c.output;
        EXPECT_FALSE(FileExists(c.output)) << c.output;
        EXPECT_EQ(Rs().giCancel, 0) << c.output;

        prompts.AnswerFile(QString::fromStdString(cwd.Path("SAMPLE.PRO")));
        WhenShown([&c] { return c.window(); },
                  [&c] {
                      c.fill();
                      QTest::keyClick(c.box(), Qt::Key_Escape);
                      if (c.window()->isVisible()) {
                          ADD_FAILURE() << "Esc did not cancel the form";
                          c.window()->hide();
                      }
                  });
        DoCommand(c.command);
        EXPECT_FALSE(c.window()->isVisible()) << c.output;
        EXPECT_TRUE(c.box()->text().isEmpty()) << c.output;
    }
    EXPECT_TRUE(errors.empty());
}

// The interrupt stays live once the records are read and acts in each later phase: the run ends with nothing
// written, the earlier outputs as they were and no temporary file.
TEST_F(ContentToolsGui, TheInterruptActsInEveryPhaseAfterTheReading) {
    WriteFile("SAMPLE.PRO", qbtest::FixtureBytes("content/SAMPLE.PRO"));
    const auto sort = [] { return static_cast<RecordOrderWindow*>(SortWindowIfLoaded()); };
    const auto rank = [] { return static_cast<RecordOrderWindow*>(RankWindowIfLoaded()); };
    const auto fillSort = [] { QTest::keyClicks(SortWindow().txtSortFieldTag, "AU -"); };
    const auto fillRank = [] {
        QTest::keyClicks(RankWindow().txtRankTerm[0], "cost");
        QTest::keyClicks(RankWindow().txtRankWt[0], "1");
    };
    struct Case {
        int command;
        std::function<RecordOrderWindow*()> window;
        std::function<void()> fill;
        QString phase; // the operation shown when the interrupt is pressed
    };
    const Case cases[] = {
        {kCmdStartSort, sort, fillSort, "Sorting on AU - field"},
        {kCmdStartSort, sort, fillSort, "Writing Sorted Records"},
        {kCmdStartRank, rank, fillRank, "Sorting by Total Weight"},
        {kCmdStartRank, rank, fillRank, "Writing Ranked Records"},
    };
    const std::map<std::string, std::string> earlier = {
        {"SAMPLE.SRT", "earlier sort"}, {"SAMPLE.RNK", "earlier rank"}, {"SAMPLE.TBL", "earlier table"}};
    for (const Case& c : cases) {
        const std::string name = c.phase.toStdString();
        for (const auto& [file, bytes] : earlier)
            WriteFile(file, bytes);
        bool pressed = false;
        prompts.AnswerFile(QString::fromStdString(cwd.Path("SAMPLE.PRO")));
        WhenShown([&c] { return c.window(); },
                  [&] {
                      RecordOrderWindow* w = c.window();
                      c.fill();
                      When([&] { return w->pnlOperation->caption() == c.phase; },
                           [&] {
                               EXPECT_TRUE(w->cmdCancel2->isEnabled()) << name;
                               w->cmdCancel2->click();
                               pressed = true;
                           });
                      w->cmdBegin->click();
                      if (w->isVisible()) {
                          ADD_FAILURE() << name << ": the run went on";
                          w->hide();
                      }
                  });
        DoCommand(c.command);
        EXPECT_TRUE(pressed) << name;
        EXPECT_FALSE(c.window()->isVisible()) << name;
        for (const auto& [file, bytes] : earlier)
            EXPECT_EQ(ReadFile(file), bytes) << name << ": " << file;
        EXPECT_TRUE(QDir().entryList({".qb~*"}, QDir::Files | QDir::Hidden).empty()) << name;
        EXPECT_EQ(Rs().giCancel, 0) << name;
    }
    EXPECT_TRUE(errors.empty());
}

// Each run shows on the main window the record file's size and its lines, counted from the mapping the run
// reads as LineCount counts them (lines ended by CR LF, a lone LF or a lone CR, the last without an end).
TEST_F(ContentToolsGui, EachRunShowsTheRecordFilesSizeAndLines) {
    std::string pro = qbtest::FixtureBytes("content/sort.PRO");
    pro.replace(pro.find("TI- first\r\n"), 11, "TI- first\n");
    pro.replace(pro.find("TI- third\r\n"), 11, "TI- third\r");
    pro.erase(pro.size() - 2);
    WriteFile("lines.PRO", pro);
    const QString lines = QString::number(LineCount("lines.PRO"));
    const QString bytes = QString::number(pro.size());
    const auto expectPanels = [&](const char* tool) {
        EXPECT_EQ(main.PanelText(MainFace::Panel::FileLines), lines) << tool;
        EXPECT_EQ(main.PanelText(MainFace::Panel::FileSize), bytes) << tool;
    };
    prompts.AnswerFile(QString::fromStdString(cwd.Path("lines.PRO")));
    DoCommand(kCmdStartQueryByForm);
    FrmQBF& query = QueryWindow();
    QTest::keyClicks(Box(query, 11), "first");
    prompts.AnswerFile("hits.QRY");
    query.cmdSubmit->click();
    expectPanels("query");
    query.cmdOkay->click();

    prompts.AnswerFile(QString::fromStdString(cwd.Path("lines.NDX")));
    WhenShown([] { return RankWindowIfLoaded(); },
              [&] {
                  FrmRank& w = RankWindow();
                  QTest::keyClicks(w.txtRankTerm[0], "third");
                  QTest::keyClicks(w.txtRankWt[0], "1");
                  w.cmdBegin->click();
                  expectPanels("rank");
                  w.cmdOkay->click();
              });
    DoCommand(kCmdStartRank);

    prompts.AnswerFile(QString::fromStdString(cwd.Path("lines.NDX")));
    WhenShown([] { return SortWindowIfLoaded(); },
              [&] {
                  FrmSort& w = SortWindow();
                  QTest::keyClicks(w.txtSortFieldTag, "AU -");
                  w.cmdBegin->click();
                  expectPanels("sort");
                  w.cmdOkay->click();
              });
    DoCommand(kCmdStartSort);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(FileExists("hits.QRY"));
    EXPECT_TRUE(FileExists("lines.RNK"));
    EXPECT_TRUE(FileExists("lines.SRT"));
}

// The refusal of an index that does not fit its record file names both files by their whole paths in every
// tool, whether the pick of the index finds it or the run does: the index picked for a record file cut short
// since, and the record file picked and then edited (a line end of record 2 made two blanks) before Begin.
TEST_F(ContentToolsGui, TheIndexFitRefusalNamesBothFilesByTheirWholePaths) {
    struct Tool {
        const char* name;
        int command;
        std::function<ProgressWindow*()> window;
        std::function<void()> begin; // the form filled in and its run begun
        bool modal = true;
    };
    const Tool tools[] = {
        {"query", kCmdStartQueryByForm, [] { return QueryWindowIfLoaded(); },
         [this] {
             QTest::keyClicks(Box(QueryWindow(), 11), "alpha");
             prompts.AnswerFile("hits.QRY");
             QueryWindow().cmdSubmit->click();
         },
         false},
        {"rank", kCmdStartRank, [] { return RankWindowIfLoaded(); },
         [] {
             QTest::keyClicks(RankWindow().txtRankTerm[0], "alpha");
             QTest::keyClicks(RankWindow().txtRankWt[0], "1");
             RankWindow().cmdBegin->click();
         }},
        {"sort", kCmdStartSort, [] { return SortWindowIfLoaded(); },
         [] {
             QTest::keyClicks(SortWindow().txtSortFieldTag, "TI-");
             SortWindow().cmdBegin->click();
         }},
    };
    const std::string refusal = "The index\r\n" + cwd.Path("five.NDX") +
                                "\r\ndoes not fit the record file\r\n" + cwd.Path("five.PRO") + ".";
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        // The command run on a pick, act done in its form once it is up (a pick refused shows no form: none),
        // and the form closed.
        const auto run = [&](const char* pick, const std::function<void()>& act) {
            prompts.AnswerFile(QString::fromStdString(cwd.Path(pick)));
            const auto inForm = [&] {
                act();
                if (tool.window()->isVisible())
                    tool.window()->close();
            };
            if (tool.modal && act)
                WhenShown(tool.window, inForm);
            DoCommand(tool.command);
            if (act && !tool.modal && tool.window() && tool.window()->isVisible())
                inForm();
        };
        WriteFile("five.PRO", qbtest::FixtureBytes("content/five.PRO"));
        run("five.PRO", [] {}); // builds the index
        const std::string whole = ReadFile("five.PRO");

        prompts.messages.clear();
        WriteFile("five.PRO", whole.substr(0, whole.size() - 20));
        run("five.NDX", {});
        EXPECT_FALSE(tool.window() && tool.window()->isVisible());
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text.toStdString(), refusal);

        prompts.messages.clear();
        std::string edited = whole;
        edited.replace(edited.find("again.\r\n"), 8, "again.  ");
        WriteFile("five.PRO", edited);
        run("five.NDX", tool.begin);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text.toStdString(), refusal);
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(ContentToolsGui, TheChoiceNamesEachToolInItsTypeRefusal) {
    WriteFile("x.txt", "x");
    struct Case {
        int command;
        const char* line;
    };
    for (const Case& c : {Case{kCmdStartQueryByForm, "The search requires that you specify"},
                          Case{kCmdStartRank, "Ranking requires that you specify"},
                          Case{kCmdStartSort, "Sorting requires that you specify"}}) {
        prompts.messages.clear();
        prompts.AnswerFile(
            QString::fromStdString(cwd.Path("x.txt"))); // refused; then the dialog is cancelled
        DoCommand(c.command);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].text.contains(c.line)) << c.line;
        EXPECT_TRUE(errors.empty());
    }
}

} // namespace
