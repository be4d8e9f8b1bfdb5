// The sifter through DoCommand, offscreen, with scripted answers: opening, display, navigation, search, the
// window's keys and menus, fonts, the exit sequence and the bookmark.
#include "Pictures.h"
#include "TestSupport.h"
#include "WindowTest.h"
#include "content/ContentCommands.h"
#include "content/FrmIndexing.h"
#include "content/FrmSift.h"
#include "content/Sifter.h"
#include "content/SifterState.h"
#include "filters/FilterCommands.h"
#include "platform/Settings.h"
#include "records/IndexFile.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "run/ToolBarButton.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// Fixture for driving the sifter window through commands. Each test gets a temporary working
// folder from the cwd member, a fresh copy of the five-record fixture as five.PRO, and the content
// commands installed. Dialogs are answered from what the test queues on the scripted prompts, and
// every message raised is recorded there for checking.
class SifterGui : public qbtest::WindowTest {
protected:
    // The base set-up runs first, and the content commands must be installed before any DoCommand.
    // The relative five.PRO lands in the temporary folder because cwd is a member and is built
    // before SetUp runs.
    void SetUp() override {
        WindowTest::SetUp();
        InstallContentCommands();
        WriteFile("five.PRO", ReadFile(qbtest::Fixture("content/five.PRO")));
    }
    // The table is cleared before the exit because tests install command rows whose lambdas
    // capture locals of the test body, which are gone by now. ExitSifter can send commands through
    // the table, as the unwritten-work test shows, so a stale row must not be reached.
    void TearDown() override {
        // Leave no sifter open for the next test when the cases share one process.
        ClearCommandTable();
        if (SifterIsOpen()) {
            // Nothing left to write: the exit must not stop at an oversight question.
            Rs().giKeepDirty = 0;
            Rs().giOrderDirty = 0;
            // This is reached only when a test left the sifter open; closing it here lets the next
            // test in the same process start from a closed sifter.
            ExitSifter();
        }
        WindowTest::TearDown();
    }

    // These helpers read state back from the window. W is the sifter window, Text is the record
    // box as plain text, and Path gives a name's full path inside the temporary folder.
    FrmSift& W() { return SifterWindow(); }
    QString Text() { return W().txtRecord->toPlainText(); }
    std::string Path(const std::string& name) { return cwd.Path(name); }

    // The queued path is what the open command's file dialog receives. If the choice is refused,
    // the dialog comes back with nothing queued and is cancelled, so a refused Open returns with
    // the sifter still closed.
    void Open(const std::string& name) {
        prompts.AnswerFile(QString::fromStdString(Path(name)));
        DoCommand(kCmdOpenSifter);
    }
    // The window is activated and the record box focused so that typed keys and F1 act as they
    // would for a user; F1's help topic follows the focused control.
    void OpenFive() {
        Open("five.PRO");
        ASSERT_TRUE(SifterIsOpen());
        W().activateWindow();
        W().txtRecord->setFocus();
    }
    // Buttons are found by the object name cmdTB(i). The indexes follow the captions checked in
    // TheWindowAsDrawn: 0 Jump, 1 First, 2 Last, 3 Prev, 4 Next, 5 Keep Exp, 6 Keep, 7 Unkeep, 8
    // Wrt Kept, 9 Order, 10 Ord Tog, 11 Wrt Ord, 12 Help, 13 Exit.
    void Button(int i) {
        auto* button = W().findChild<ToolBarButton*>(QString("cmdTB(%1)").arg(i));
        ASSERT_NE(button, nullptr) << "cmdTB(" << i << ")";
        button->click();
    }
    // Indexes count separators too, so mnuFile 2 has no action and mnuFile 3 is Exit Sifter.
    void Item(const char* menu, int index) {
        QAction* item = W().MenuItem(menu, index);
        ASSERT_NE(item, nullptr) << menu << "(" << index << ")";
        item->trigger();
    }
    // Keys go straight to the record box. Char sends one typed character, while Key sends a key
    // code with modifiers for the shortcuts.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(W().txtRecord, Qt::Key(key), mods);
    }
    void Char(char c) { QTest::keyClick(W().txtRecord, c); }
    // The first line of the shown text is the record's label, such as "Record - 3", so this names
    // the record on screen.
    std::string Shown() { return Text().section('\n', 0, 0).toStdString(); }
    // With no message these give an empty string, so tables can use "" to mean that nothing was
    // said.
    QString LastTitle() { return prompts.messages.empty() ? QString() : prompts.messages.back().title; }
    QString LastText() { return prompts.messages.empty() ? QString() : prompts.messages.back().text; }

    TempCwd cwd;
};

// One pass through a session: open a record file, move with each navigation button, jump, search,
// exit, then reopen through the index and land on the bookmarked record.
TEST_F(SifterGui, OpenNavigateJumpFindExitAndResumeAtTheBookmark) {
    OpenFive();
    EXPECT_TRUE(W().isVisible());
    // Opening a .PRO builds its index beside it under the same base name.
    EXPECT_TRUE(FileExists("five.NDX"));
    EXPECT_EQ(Rs().glNumRecs, 5);
    EXPECT_EQ(W().pnlTotRecs->caption(), " 5 ");
    EXPECT_EQ(W().pnlProFileName->caption().toStdString(), Path("five.PRO"));
    EXPECT_EQ(Text(), "Record - 1\n\nTI- Alpha one\nAU- Ames, A.\n");
    EXPECT_EQ(W().pnlRecToView->caption(), " 1 ");
    EXPECT_EQ(W().pnlOrder->caption(), " 1 ");
    EXPECT_EQ(Rs().gsViewMode, ".PRO View");
    EXPECT_EQ(Rs().glRecCount, 0);

    Button(4); // Next
    EXPECT_EQ(Shown(), "Record - 2");
    EXPECT_EQ(W().pnlRecToView->caption(), " 2 ");
    EXPECT_EQ(W().pnlOrder->caption(), " 2 ");
    Button(3); // Prev
    EXPECT_EQ(Shown(), "Record - 1");
    // Prev on record 1 only says so; the current record stays at 1, as the check below confirms.
    Button(3);
    EXPECT_EQ(LastTitle(), "First Record");
    EXPECT_EQ(LastText(), "You have reached the first record.");
    EXPECT_EQ(Rs().glCurRec, 1);
    Button(2); // Last
    EXPECT_EQ(Shown(), "Record - 5");
    EXPECT_EQ(Text(), "Record - 5\n\nTI- Epsilon five\nAU- Evans, E.\n");
    Button(4);
    EXPECT_EQ(LastTitle(), "Last Record");
    EXPECT_EQ(LastText(), "You have reached the last record.");
    EXPECT_EQ(Shown(), "Record - 5");
    const std::size_t messages = prompts.messages.size();
    Button(2); // Last on the last record: nothing at all
    EXPECT_EQ(prompts.messages.size(), messages);

    // The queued "2" answers Jump's input prompt. The prompt's range, 1 to 5, comes from the
    // record count.
    prompts.AnswerInput(QString("2"));
    Button(0); // Jump
    ASSERT_FALSE(prompts.inputPrompts.empty());
    EXPECT_EQ(prompts.inputPrompts.back(), "Jump to what record?\r\n\r\n(1 to 5)");
    EXPECT_EQ(Shown(), "Record - 2");

    // Find selects the first match in the shown record. Each repeat searches on from the end of
    // the selection, so the second repeat finds the second "abc", and a third search reports none,
    // with no title and no icon.
    prompts.AnswerInput(QString("abc"));
    DoCommand(kCmdFindTextInRecord);
    EXPECT_EQ(Rs().gsSearchText, "abc");
    const QString text = Text();
    const qsizetype first = text.indexOf("abc");
    EXPECT_EQ(W().txtRecord->textCursor().selectionStart(), first);
    EXPECT_EQ(W().txtRecord->textCursor().selectedText(), "abc");
    DoCommand(kCmdRepeatFindInRecord);
    EXPECT_EQ(W().txtRecord->textCursor().selectionStart(), text.indexOf("abc", first + 1));
    DoCommand(kCmdRepeatFindInRecord);
    EXPECT_EQ(LastText(), "No further occurences of search text.");
    EXPECT_EQ(LastTitle(), "");
    EXPECT_EQ(prompts.messages.back().icon, MsgIcon::None);
    prompts.AnswerInput(QString("ABC"));
    DoCommand(kCmdFindTextInRecord);
    EXPECT_EQ(LastText(), "Search text not iFound.");

    prompts.AnswerInput(QString("3"));
    DoCommand(kCmdJumpToRecord);
    EXPECT_EQ(Shown(), "Record - 3");
    // Exiting at record 3 writes that number as the bookmark in five.WRK and empties the record
    // order list.
    Item("mnuFile", 3); // Exit Sifter
    EXPECT_FALSE(SifterIsOpen());
    EXPECT_FALSE(W().isVisible());
    EXPECT_EQ(ReadFile("five.WRK"), "3\r\n");
    EXPECT_TRUE(RecordOrder().empty());

    // Opening the index, not the record file, is what reads the bookmark back.
    Open("five.NDX");
    ASSERT_TRUE(SifterIsOpen());
    EXPECT_EQ(Rs().glCurRec, 3);
    EXPECT_EQ(Shown(), "Record - 3");
    EXPECT_EQ(W().pnlRecToView->caption(), " 3 ");
}

// The rows run one after another, so each starts on the record the previous row left. An answer of
// std::nullopt stands for Cancel. The rows show how answers are taken: spaces around a number are
// trimmed, and halves go to the even number (2.5 to 2, 3.5 to 4). An empty answer or Cancel
// changes nothing and says nothing, while an answer of spaces alone is refused and quoted as "".
// Too large a number, even one beyond 32 bits, gets the range message rather than the parse
// message.
TEST_F(SifterGui, AJumpAnswerThatIsNotAValidNumberIsRefusedAndTheStateKept) {
    OpenFive();
    struct Row {
        std::optional<QString> answer;
        std::int32_t record;
        const char* message; // "" when none
    } rows[] = {
        {"abc", 1, "\"abc\" is not a record number."},
        {"0", 1, "Numbers less than 1 not valid."},
        {"-3", 1, "Numbers less than 1 not valid."},
        {"6", 1, "There aren't that many records."},
        {"99999999999", 1, "There aren't that many records."},
        {" 4 ", 4, ""},
        {"2.5", 2, ""},
        {"3.5", 4, ""},
        {"4", 4, ""},
        {"", 4, ""},
        {std::nullopt, 4, ""},
        {"   ", 4, "\"\" is not a record number."},
    };
    // Counting messages before each row lets a row expect either exactly one new Jump Error or
    // none.
    for (const Row& row : rows) {
        const std::size_t before = prompts.messages.size();
        prompts.AnswerInput(row.answer);
        DoCommand(kCmdJumpToRecord);
        const std::string label = row.answer ? row.answer->toStdString() : "(cancel)";
        EXPECT_TRUE(SifterIsOpen()) << label;
        EXPECT_EQ(Rs().glCurRec, row.record) << label;
        EXPECT_EQ(Shown(), "Record - " + std::to_string(row.record)) << label;
        if (*row.message) {
            ASSERT_EQ(prompts.messages.size(), before + 1) << label;
            EXPECT_EQ(LastTitle(), "Jump Error") << label;
            EXPECT_EQ(LastText(), row.message) << label;
            EXPECT_EQ(prompts.messages.back().icon, MsgIcon::Exclamation) << label;
        } else {
            EXPECT_EQ(prompts.messages.size(), before) << label;
        }
    }
}

// A cancelled search prompt leaves the search text empty, and a repeat with no text raises the
// same Null Search Text message again, making two messages.
TEST_F(SifterGui, NullSearchTextAndTheViewersLastSearch) {
    OpenFive();
    prompts.AnswerInput(std::nullopt);
    DoCommand(kCmdFindTextInRecord);
    EXPECT_EQ(LastTitle(), "Null Search Text");
    EXPECT_EQ(LastText(), "The search text is null.");
    DoCommand(kCmdRepeatFindInRecord);
    EXPECT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(LastTitle(), "Null Search Text");
    // The repeat command uses whatever search text is stored, so setting it directly makes the
    // repeat find "Alpha" without asking for it.
    Rs().gsSearchText = "Alpha"; // the file viewer's last search
    DoCommand(kCmdRepeatFindInRecord);
    EXPECT_EQ(W().txtRecord->textCursor().selectedText(), "Alpha");
    DoCommand(kCmdRepeatFindInRecord); // from after the selection; no wrap
    EXPECT_EQ(LastText(), "No further occurences of search text.");

    // With the caret at the very end the search finds nothing before it.
    QTextCursor atEnd = W().txtRecord->textCursor();
    // A find searches forward from the caret, so with the caret after the last character even a
    // word present in the record is not found, and the selection is cleared.
    atEnd.movePosition(QTextCursor::End);
    W().txtRecord->setTextCursor(atEnd);
    prompts.AnswerInput(QString("Alpha"));
    DoCommand(kCmdFindTextInRecord);
    EXPECT_EQ(LastText(), "Search text not iFound.");
    EXPECT_FALSE(W().txtRecord->textCursor().hasSelection());
}

// A search text typed beyond ASCII finds what a filter wrote for it (Muller) as well as itself (Müller), the
// nearer first.
TEST_F(SifterGui, FindTakesTheTypedTextAndWhatAFilterWritesForIt) {
    // Record 1 holds both forms on one line, the UTF-8 "Müller" first and "Muller" after it.
    // Record 2 is never reached, because searches stay within the shown record.
    WriteFile("names.PRO", "Record - 1\r\n\r\nAU- M\xC3\xBCller, Eva; Muller, Hans\r\n\r\n"
                           "Record - 2\r\n\r\nAU- Muller, Hans\r\n");
    Open("names.PRO");
    ASSERT_TRUE(SifterIsOpen());
    prompts.AnswerInput(QString("M\u00FCller"));
    DoCommand(kCmdFindTextInRecord);
    EXPECT_EQ(W().txtRecord->textCursor().selectedText(), QString("M\u00FCller"));
    DoCommand(kCmdRepeatFindInRecord);
    EXPECT_EQ(W().txtRecord->textCursor().selectedText(), "Muller");
    EXPECT_EQ(W().txtRecord->textCursor().selectionStart(), Text().indexOf("Muller"));
    DoCommand(kCmdRepeatFindInRecord);
    EXPECT_EQ(LastText(), "No further occurences of search text.");
}

// Which moves show the record again: First always, Last and Jump only when the number changes, Next and
// Previous not at the ends (where they only say so).
TEST_F(SifterGui, WhichMovesShowTheRecordAgain) {
    // The show command is wrapped to count how often the record is drawn, and it still calls the
    // real ShowRecordProView so the text stays right.
    OpenFive();
    int displays = 0;
    SetCommandRow(kCmdShowRecordProView, {nullptr, [&displays] {
                                              ++displays;
                                              ShowRecordProView();
                                          }});
    struct Row {
        const char* name;
        std::int32_t from;
        std::function<void()> press;
        std::int32_t to;
        int displays;
        const char* title; // "" when no message
    } rows[] = {
        {"First on the first", 1, [&] { Button(1); }, 1, 1, ""},
        {"First", 4, [&] { Button(1); }, 1, 1, ""},
        {"Previous on the first", 1, [&] { Button(3); }, 1, 0, "First Record"},
        {"Previous", 4, [&] { Button(3); }, 3, 1, ""},
        {"Next on the last", 5, [&] { Button(4); }, 5, 0, "Last Record"},
        {"Next", 2, [&] { Button(4); }, 3, 1, ""},
        {"Last on the last", 5, [&] { Button(2); }, 5, 0, ""},
        {"Last", 2, [&] { Button(2); }, 5, 1, ""},
        {"Jump to the current number", 3,
         [&] {
             prompts.AnswerInput(QString("3"));
             Button(0);
         },
         3, 0, ""},
        {"Jump", 3,
         [&] {
             prompts.AnswerInput(QString("4"));
             Button(0);
         },
         4, 1, ""},
    };
    // Each row first sets the current record and shows it. Then it clears the counter and the
    // messages, so only what the press itself causes is counted.
    for (const Row& row : rows) {
        Rs().glCurRec = row.from;
        DoCommand(kCmdShowRecordProView);
        displays = 0;
        prompts.messages.clear();
        row.press();
        EXPECT_EQ(Rs().glCurRec, row.to) << row.name;
        EXPECT_EQ(displays, row.displays) << row.name;
        EXPECT_EQ(Shown(), "Record - " + std::to_string(row.to)) << row.name;
        EXPECT_EQ(LastTitle(), row.title) << row.name;
    }
}

// Each choice below is refused with exactly one message, and the sifter stays closed with no
// record or index file name set. The rows show that the extension must be exactly .PRO or .NDX, so
// a lower-case .pro is refused, and so is a file whose last extension is .txt.
TEST_F(SifterGui, RecordFileChoiceRefusals) {
    WriteFile("notes.txt", "text\r\n");
    WriteFile("x.pro", ReadFile("five.PRO"));
    WriteFile("a.PRO.txt", ReadFile("five.PRO"));
    WriteFile("empty.PRO", "");
    QDir().mkpath("elsewhere");
    // This index has no lone.PRO beside it. The lone.PRO written next to it in the starting folder
    // is not found, because the choice makes the index's folder current.
    WriteFile("elsewhere/lone.NDX", std::string(277, '\0'));
    // In the folder the program started in: the choice makes the index's own folder current.
    WriteFile("lone.PRO", ReadFile("five.PRO"));
    WriteFile("bad.PRO", ReadFile("five.PRO"));
    WriteFile("bad.NDX", std::string(277 * 2, '\0'));
    WriteFile("loop.PRO", ReadFile("five.PRO"));
    // The index name derived from loop.PRO leads back to loop.PRO through the link. The open is
    // refused, and the check after the loop shows the record file left unchanged.
    ASSERT_EQ(::symlink("loop.PRO", "loop.NDX"), 0); // its index would be the record file itself
    struct Row {
        const char* file;
        const char* title;
        QString text;
        MsgIcon icon;
    } rows[] = {
        {"notes.txt", "Not a .PRO or .NDX File",
         "The file you specified is\r\n" + QString::fromStdString(Path("notes.txt")) +
             "\r\n\r\nThe sifter requires that you specify\r\na .PRO (processed by filter) file\r\nor a .NDX "
             "(index "
             "of a .PRO) file.",
         MsgIcon::Exclamation},
        {"x.pro", "Not a .PRO or .NDX File", {}, MsgIcon::Exclamation},
        {"a.PRO.txt", "Not a .PRO or .NDX File", {}, MsgIcon::Exclamation},
        {"empty.PRO", "Zero-Length File",
         QString::fromStdString(Path("empty.PRO")) + "\r\nis a zero-length file.", MsgIcon::Exclamation},
        {"elsewhere/lone.NDX", "File Open Error", ".PRO file not found.", MsgIcon::Exclamation},
        {"bad.NDX", "File Format Error", {}, MsgIcon::Critical},
        {"loop.PRO", "File Open Error", {}, MsgIcon::Exclamation},
    };
    for (const Row& row : rows) {
        prompts.messages.clear();
        // Clearing before each open lets the size check see only this row's message.
        Open(row.file); // then no answer: the dialog comes back and is cancelled
        EXPECT_FALSE(SifterIsOpen()) << row.file;
        ASSERT_EQ(prompts.messages.size(), 1u) << row.file;
        EXPECT_EQ(LastTitle(), row.title) << row.file;
        if (!row.text.isEmpty()) {
            EXPECT_EQ(LastText(), row.text) << row.file;
        }
        EXPECT_EQ(prompts.messages.back().icon, row.icon) << row.file;
        EXPECT_TRUE(Rs().gsProFile.empty()) << row.file;
        EXPECT_TRUE(Rs().gsNdxFile.empty()) << row.file;
    }
    EXPECT_EQ(ReadFile("bad.NDX"), std::string(277 * 2, '\0')); // nothing written into a refused index
    EXPECT_EQ(ReadFile("loop.PRO"), ReadFile("five.PRO"));
    // This is the filter of the last file dialog, the one that came back after the last refusal.
    EXPECT_EQ(prompts.fileRequests.back().filter,
              ".PRO & .NDX Files|*.PRO;*.NDX|.PRO Files|*.PRO|.NDX Files|*.NDX|All Files (*.*)|*.*|");
}

// The index name comes from the record file's own name, not from a folder name in its path:
// five.PRO under old.NDX gets five.NDX and opens as a record file.
TEST_F(SifterGui, AFolderNamedLikeAnIndexDoesNotMakeTheRecordFileAnIndex) {
    QDir().mkpath("old.NDX");
    WriteFile("old.NDX/five.PRO", ReadFile("five.PRO"));
    Open("old.NDX/five.PRO");
    ASSERT_TRUE(SifterIsOpen());
    EXPECT_EQ(Rs().gsNdxFile, "five.NDX");
    EXPECT_EQ(Shown(), "Record - 1");
}

// An index already present under the target name is left as it was when the builder refuses the
// record file, and nothing is opened.
TEST_F(SifterGui, TheBuildersRefusalLeavesAnEarlierIndexAndOpensNothing) {
    WriteFile("one.PRO", "Record - 1\r\n\r\nTI- Only\r\n");
    WriteFile("one.NDX", "a filter's index");
    Open("one.PRO");
    EXPECT_FALSE(SifterIsOpen());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(LastTitle(), "File Format Error");
    EXPECT_EQ(LastText(), "This does not appear to be a filtered record file.");
    EXPECT_EQ(prompts.messages.back().icon, MsgIcon::Critical);
    EXPECT_EQ(ReadFile("one.NDX"), "a filter's index");
    EXPECT_EQ(Rs().giCancel, 0);
    EXPECT_TRUE(Rs().gsProFile.empty());
    EXPECT_FALSE(IndexingWindow().isVisible());
}

// Presses the indexing window's Cancel as soon as a run is under way.
void CancelOnceIndexing() {
    QTimer::singleShot(0, [] {
        FrmIndexing* w = qbtest::LoadedWindow<FrmIndexing>();
        if (w && w->Running())
            w->cmdCancel->click();
        else
            CancelOnceIndexing();
    });
}

// A cancelled indexing run leaves no index, no message and no file name, and the cancel flag is
// set back to 0.
TEST_F(SifterGui, CancelWhileIndexingOpensNothingAndWritesNoIndex) {
    CancelOnceIndexing();
    Open("five.PRO");
    EXPECT_FALSE(SifterIsOpen());
    EXPECT_FALSE(FileExists("five.NDX"));
    EXPECT_EQ(Rs().giCancel, 0);
    EXPECT_FALSE(IndexingWindow().isVisible());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(Rs().gsProFile.empty());
}

// After a finished run the hidden indexing window still shows its last counts: the line number
// reached and the five records indexed.
TEST_F(SifterGui, IndexingWindowShowsItsCounts) {
    Open("five.PRO");
    FrmIndexing& indexing = IndexingWindow();
    EXPECT_EQ(indexing.windowTitle(), "Indexing Record File");
    EXPECT_EQ(indexing.pnlIndexingLine->caption(), "Scanning line number:");
    EXPECT_EQ(indexing.pnlIndexingRecord->caption(), "Indexing record number:");
    EXPECT_EQ(indexing.pnlLineOdom->caption(), " 23 ");
    EXPECT_EQ(indexing.pnlRecOdom->caption(), " 5 ");
    EXPECT_FALSE(indexing.isVisible());
}

// Open inside the sifter first settles the current file. With keeping unwritten, it asks the
// Keeping Oversight question. Answered No, the file dialog then opens with nothing queued and is
// cancelled. The sifter keeps its file, its record and its unwritten flag, so the exit will ask
// again.
TEST_F(SifterGui, FileOpenInsideTheSifterSettlesFirstAndKeepsTheFileWhenCancelled) {
    OpenFive();
    Button(4);
    Rs().giKeepDirty = 1;
    prompts.AnswerMessage(MsgAnswer::No); // Keeping Oversight; then the dialog is cancelled
    Item("mnuFile", 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(LastTitle(), "Keeping Oversight");
    EXPECT_TRUE(SifterIsOpen());
    EXPECT_TRUE(W().isEnabled());
    EXPECT_EQ(Rs().glCurRec, 2);
    EXPECT_EQ(Rs().gsNdxFile, Path("five.NDX"));
    EXPECT_EQ(Rs().giKeepDirty, 1); // still unwritten: the exit asks again
    Button(4);
    EXPECT_EQ(Shown(), "Record - 3");

    // A refused choice keeps the file too.
    prompts.AnswerMessage(MsgAnswer::No);
    // This time the dialog does receive a file, but it is refused, and the open file is still kept
    // and can still be navigated.
    WriteFile("notes.txt", "x\r\n");
    prompts.AnswerFile(QString::fromStdString(Path("notes.txt")));
    Item("mnuFile", 0);
    EXPECT_EQ(LastTitle(), "Not a .PRO or .NDX File");
    EXPECT_TRUE(SifterIsOpen());
    EXPECT_EQ(Rs().gsProFile, Path("five.PRO"));
    Button(4);
    EXPECT_EQ(Shown(), "Record - 4");
}

// The new file in another folder: that folder becomes current, and the file left is settled in its own.
TEST_F(SifterGui, FileOpenInsideTheSifterMovesToTheNewFile) {
    // The file left behind gets its bookmark in its own folder, as an exit would, and the new
    // file's index is built in the new folder. The new file starts at record 1 with no message.
    ASSERT_TRUE(QDir().mkdir("other"));
    WriteFile("other/two.PRO", "Record - 1\r\n\r\nTI- One\r\n\r\nRecord - 2\r\n\r\nTI- Two\r\n");
    OpenFive();
    prompts.AnswerInput(QString("3"));
    DoCommand(kCmdJumpToRecord);
    prompts.AnswerFile(QString::fromStdString(Path("other/two.PRO")));
    Item("mnuFile", 0);
    ASSERT_TRUE(SifterIsOpen());
    EXPECT_EQ(ReadFile(Path("five.WRK")), "3\r\n"); // the file left is settled like an exit
    EXPECT_TRUE(FileExists(Path("other/two.NDX")));
    EXPECT_FALSE(FileExists(Path("other/five.WRK")));
    EXPECT_EQ(Rs().glNumRecs, 2);
    EXPECT_EQ(Rs().glCurRec, 1);
    EXPECT_EQ(Text(), "Record - 1\n\nTI- One\n");
    EXPECT_EQ(W().pnlTotRecs->caption(), " 2 ");
    EXPECT_EQ(W().pnlProFileName->caption().toStdString(), Path("other/two.PRO"));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SifterGui, OrdViewMovesByPositionAndTheBookmarkHoldsTheRecordNumber) {
    OpenFive();
    // The order list keeps zero in both end slots and lists record numbers by position: here
    // position 2 holds record 4, and position 3 holds record 2.
    RecordOrder() = {0, 1, 4, 2, 3, 5, 0};
    prompts.AnswerInput(QString("4"));
    // Jumping to record 4 in .PRO View shows that the order panel reports the record's position in
    // the list, which is 2.
    DoCommand(kCmdJumpToRecord);
    EXPECT_EQ(W().pnlOrder->caption(), " 2 ");
    // In .ORD View the current number becomes the position, 2, and the record shown stays record
    // 4. Next and Prev then move through positions: position 3 shows record 2, and back again
    // shows record 4.
    Key(Qt::Key_O, Qt::AltModifier); // Order Toggle
    EXPECT_EQ(Rs().gsViewMode, ".ORD View");
    EXPECT_EQ(W().pnlViewMode->caption(), ".ORD View");
    EXPECT_EQ(W().pnlViewMode->palette().color(QPalette::Window), QColor(255, 255, 128));
    EXPECT_EQ(Rs().glCurRec, 2);
    EXPECT_EQ(W().pnlRecToView->caption(), " 2 ");
    EXPECT_EQ(Shown(), "Record - 4");

    Button(4);
    EXPECT_EQ(Shown(), "Record - 2");
    EXPECT_EQ(W().pnlRecToView->caption(), " 3 ");
    EXPECT_EQ(W().pnlOrder->caption(), " 3 ");
    Button(3);
    EXPECT_EQ(Shown(), "Record - 4");

    // The reorder command is refused in .ORD View both from the menu and from its key, and each
    // refusal adds one message.
    Item("mnuOrder", 0);
    EXPECT_EQ(LastTitle(), "Command Not Available");
    EXPECT_EQ(LastText(), "This command not available in .ORD View");
    Char('o');
    EXPECT_EQ(prompts.messages.size(), 2u);

    // The bookmark holds the record number, 4, not the position, 2, and the exit puts the view
    // back to .PRO View with a white panel.
    Item("mnuFile", 3);
    EXPECT_EQ(ReadFile("five.WRK"), "4\r\n");
    EXPECT_EQ(Rs().gsViewMode, ".PRO View");
    EXPECT_EQ(W().pnlViewMode->palette().color(QPalette::Window), QColor(255, 255, 255));
}

// Each row starts from a known state. The first open builds five.NDX, and the bookmark is removed
// and written anew from the row. The table shows that opening the .PRO ignores the bookmark but
// keeps it. Opening the .NDX uses a bookmark only when it is a record number from 1 to 5; any
// other number, or text, starts at 1 and leaves the file in place. An empty bookmark file is gone
// after the open.
TEST_F(SifterGui, TheBookmarkIsReadOnlyForAnIndexAndOnlyWhenValid) {
    struct Row {
        const char* open;
        std::optional<std::string> bookmark;
        std::int32_t start;
        bool bookmarkStays;
    } rows[] = {
        {"five.PRO", "4\r\n", 1, true}, {"five.NDX", "4\r\n", 4, true},
        {"five.NDX", "0\r\n", 1, true}, {"five.NDX", "-2\r\n", 1, true},
        {"five.NDX", "9\r\n", 1, true}, {"five.NDX", "junk\r\n", 1, true},
        {"five.NDX", "", 1, false},     {"five.NDX", std::nullopt, 1, false},
    };
    for (const Row& row : rows) {
        prompts.AnswerFile(QString::fromStdString(Path("five.PRO")));
        DoCommand(kCmdOpenSifter); // builds five.NDX
        // This exit is on record 1, which also deletes the bookmark, so the removal below only
        // matters when no exit wrote one.
        ExitSifter();
        std::remove("five.WRK");
        if (row.bookmark)
            WriteFile("five.WRK", *row.bookmark);
        Open(row.open);
        ASSERT_TRUE(SifterIsOpen()) << row.open;
        EXPECT_EQ(Rs().glCurRec, row.start) << row.open << " " << row.bookmark.value_or("(none)");
        EXPECT_EQ(FileExists("five.WRK"), row.bookmarkStays)
            << row.open << " " << row.bookmark.value_or("(none)");
        W().hide();
        Rs().glCurRec = 0; // exit without touching the bookmark
        ExitSifter();
    }
}

// On both ends the exit removes the bookmark rather than writing it. The .PRO open ignores the
// bookmark of 3, so the first pass exits at record 1 and the second at record 5.
TEST_F(SifterGui, ExitAtTheFirstOrLastRecordDeletesTheBookmark) {
    for (const bool last : {false, true}) {
        WriteFile("five.WRK", "3\r\n");
        OpenFive();
        if (last)
            Button(2);
        Item("mnuFile", 3);
        EXPECT_FALSE(FileExists("five.WRK")) << (last ? "last" : "first");
    }
}

TEST_F(SifterGui, ExitAsksAboutUnwrittenWorkInOrder) {
    std::vector<int> sent;
    for (int code : {kCmdWriteKeptRecords, kCmdWriteReorderedRecords})
        SetCommandRow(code, {nullptr, [&sent, code] {
                                 sent.push_back(code);
                                 Rs().giKeepDirty = 0; // as a write that went through leaves it
                             }});
    OpenFive();
    Rs().giKeepDirty = 1;
    Rs().giOrderDirty = 1;
    // The answers are taken in the order the questions come: Yes to keeping, which sends Write
    // Kept Records, then No to reordering. F7 starts the exit.
    prompts.AnswerMessage(MsgAnswer::Yes);
    prompts.AnswerMessage(MsgAnswer::No);
    Key(Qt::Key_F7);
    EXPECT_FALSE(SifterIsOpen());
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].title, "Keeping Oversight");
    EXPECT_EQ(
        prompts.messages[0].text,
        "You have done some keeping either without using Write Kept Records or since the last time you used "
        "Write Kept Records, and are now exiting the sifter.  On exiting, the keeping information will be "
        "lost.\r\n\r\nWould you like to use Write Kept Records now?");
    EXPECT_EQ(prompts.messages[1].title, "Reordering Oversight");
    EXPECT_EQ(prompts.messages[1].text,
              "You have done some reordering either without using Write Order or since the last time you "
              "used Write "
              "Order, and are now exiting the sifter.  On exiting, the reordering information will be "
              "lost.\r\n\r\nWould you like to use Write Order now?");
    EXPECT_EQ(sent, std::vector<int>{kCmdWriteKeptRecords});
    EXPECT_EQ(Rs().giKeepDirty, 0);
    EXPECT_EQ(Rs().giOrderDirty, 0);
}

// Entry 2 of the index is marked as kept and written back over the second 277-byte span of the
// file, so the keep list finds one kept record. Leaving through the Exit button hides the list,
// unchecks its menu item and restores the index bytes.
TEST_F(SifterGui, ExitClearsTheKeepMarksOfTheIndex) {
    OpenFive();
    NdxRec marked = ReadIndexEntry("five.NDX", 2);
    const std::string clean = ReadFile("five.NDX");
    marked.iKept = 1;
    marked.SetKeepFileName("k.kep");
    std::string bytes = clean;
    bytes.replace(277, 277, marked.Encode());
    WriteFile("five.NDX", bytes);
    Key(Qt::Key_L, Qt::ControlModifier); // Keep List
    EXPECT_TRUE(W().KeepListShown());
    EXPECT_TRUE(W().MenuItem("mnuKeep", 3)->isChecked());
    ASSERT_EQ(W().lstKeepList->count(), 1);
    EXPECT_EQ(W().lstKeepList->item(0)->text(), "2");
    Button(13); // Exit
    EXPECT_FALSE(W().KeepListShown());
    EXPECT_FALSE(W().MenuItem("mnuKeep", 3)->isChecked());
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

TEST_F(SifterGui, KeysAndToolBarReachTheirCommands) {
    std::vector<int> sent;
    for (int code : {kCmdKeepRecord, kCmdKeepExpress, kCmdUnkeepRecord, kCmdReorderRecord,
                     kCmdWriteKeptRecords, kCmdWriteReorderedRecords, kCmdDos})
        SetCommandRow(code, {nullptr, [&sent, code] { sent.push_back(code); }});
    OpenFive();
    SetCommandRow(kCmdOpenSifter, {nullptr, [&sent] { sent.push_back(kCmdOpenSifter); }});
    struct Row {
        const char* name;
        std::function<void()> press;
        std::vector<int> codes;
        std::int32_t record;
    } rows[] = {
        {"n", [&] { Char('n'); }, {}, 2},
        {"N", [&] { Char('N'); }, {}, 3},
        {"p", [&] { Char('p'); }, {}, 2},
        {"L", [&] { Char('L'); }, {}, 5},
        {"P", [&] { Char('P'); }, {}, 4},
        {"n to the last", [&] { Char('n'); }, {}, 5},
        {"f", [&] { Char('f'); }, {}, 1},
        {"k", [&] { Char('k'); }, {kCmdKeepRecord}, 1},
        {"Alt+K", [&] { Key(Qt::Key_K, Qt::AltModifier); }, {kCmdKeepExpress}, 1},
        {"Ctrl+U", [&] { Key(Qt::Key_U, Qt::ControlModifier); }, {kCmdUnkeepRecord}, 1},
        {"o", [&] { Char('o'); }, {kCmdReorderRecord}, 1},
        {"W", [&] { Char('W'); }, {kCmdWriteReorderedRecords}, 1},
        {"Ctrl+K", [&] { Key(Qt::Key_K, Qt::ControlModifier); }, {kCmdWriteKeptRecords}, 1},
        {"Ctrl+F1", [&] { Key(Qt::Key_F1, Qt::ControlModifier); }, {kCmdDos}, 1},
        {"Ctrl+F6 does nothing", [&] { Key(Qt::Key_F6, Qt::ControlModifier); }, {}, 1},
        {"Alt+keypad plus does nothing",
         [&] { Key(Qt::Key_Plus, Qt::AltModifier | Qt::KeypadModifier); },
         {},
         1},
        {"Alt+keypad slash does nothing",
         [&] { Key(Qt::Key_Slash, Qt::AltModifier | Qt::KeypadModifier); },
         {},
         1},
        {"Ctrl+keypad slash does nothing",
         [&] { Key(Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier); },
         {},
         1},
        {"Ctrl+keypad separator does nothing",
         [&] { Key(Qt::Key_Comma, Qt::ControlModifier | Qt::KeypadModifier); },
         {},
         1},
        {"Ctrl+O is File > Open, not Write Order",
         [&] { Key(Qt::Key_O, Qt::ControlModifier); },
         {kCmdOpenSifter},
         1},
        {"Keep Exp", [&] { Button(5); }, {kCmdKeepExpress}, 1},
        {"Keep", [&] { Button(6); }, {kCmdKeepRecord}, 1},
        {"Unkeep", [&] { Button(7); }, {kCmdUnkeepRecord}, 1},
        {"Wrt Kept", [&] { Button(8); }, {kCmdWriteKeptRecords}, 1},
        {"Order", [&] { Button(9); }, {kCmdReorderRecord}, 1},
        {"Wrt Ord", [&] { Button(11); }, {kCmdWriteReorderedRecords}, 1},
        {"Write Kept Records item", [&] { Item("mnuKeep", 5); }, {kCmdWriteKeptRecords}, 1},
        {"Write Order item", [&] { Item("mnuOrder", 3); }, {kCmdWriteReorderedRecords}, 1},
    };
    for (const Row& row : rows) {
        sent.clear();
        row.press();
        EXPECT_EQ(sent, row.codes) << row.name;
        EXPECT_EQ(Rs().glCurRec, row.record) << row.name;
        EXPECT_TRUE(SifterIsOpen()) << row.name;
        EXPECT_TRUE(prompts.messages.empty()) << row.name;
    }

    // 'j' jumps through the queued answer, F2 finds "Delta" and F3 repeats to the next "Delta"
    // further on in record 4.
    prompts.AnswerInput(QString("4"));
    Char('j');
    EXPECT_EQ(Shown(), "Record - 4");
    prompts.AnswerInput(QString("Delta"));
    Key(Qt::Key_F2);
    EXPECT_EQ(W().txtRecord->textCursor().selectedText(), "Delta");
    Key(Qt::Key_F3);
    EXPECT_EQ(W().txtRecord->textCursor().selectedText(), "Delta");
    EXPECT_GT(W().txtRecord->textCursor().selectionStart(), 12);
}

// The sifter stands in for the hidden main window: its messages and dialogs are placed over it.
TEST_F(SifterGui, QuestionsBelongToTheSifterWhileTheMainWindowIsHidden) {
    // The hidden main window stands in as the dialog owner, and opening the sifter hands ownership
    // to the sifter window. The owner is reset before the test ends, since this window is a local
    // that will be destroyed.
    QWidget mainWindow; // hidden while the sifter is open
    SetDialogOwner(&mainWindow);
    OpenFive();
    EXPECT_EQ(DialogOwner(), &W());
    SetDialogOwner(nullptr);
}

// With nothing selected, Copy says so and still leaves the clipboard empty, so "before" is gone.
// After a find has selected "Ames, A.", Copy takes exactly that and raises no new message.
TEST_F(SifterGui, CopyTakesTheSelectionOrSaysThereIsNone) {
    OpenFive();
    QApplication::clipboard()->setText("before");
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(LastTitle(), "Copy Error");
    EXPECT_EQ(LastText(), "No text has been selected for the copy command.");
    EXPECT_EQ(QApplication::clipboard()->text(), "");

    prompts.AnswerInput(QString("Ames, A."));
    DoCommand(kCmdFindTextInRecord);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Ames, A.");
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(SifterGui, LongRecordsArePartlyShownFromTheirLimit) {
    // Record 2 spans exactly 32,760 bytes, record 3 one byte fewer.
    auto record = [](int k, std::size_t bytes) {
        const std::string head = "Record - " + std::to_string(k) + "\r\n\r\n";
        return head + std::string(bytes - head.size() - 4, 'x') + "\r\n\r\n";
    };
    WriteFile("long.PRO", "Record - 1\r\n\r\nTI- a\r\n\r\n" + record(2, 32760) + record(3, 32759) +
                              "Record - 4\r\n\r\nTI- d\r\n");
    Open("long.PRO");
    ASSERT_TRUE(SifterIsOpen());
    // A record of 32,760 bytes shows the partial-display panel, one of 32,759 does not, and record
    // 1 is far below both.
    EXPECT_TRUE(W().pnlPartialDisplay->isHidden());
    Button(4);
    EXPECT_FALSE(W().pnlPartialDisplay->isHidden());
    EXPECT_EQ(Text().size(), 32760 - 4); // the CR LF pairs show as one line break each
    Button(4);
    EXPECT_TRUE(W().pnlPartialDisplay->isHidden());
    EXPECT_EQ(W().pnlPartialDisplay->caption(), "Long Record Partially Displayed");
}

// A UTF-8 record with one byte that is not UTF-8 (a Windows-1252 é) is shown and found as written; a long
// record cut inside a character leaves that character out.
TEST_F(SifterGui, Utf8RecordsAreShownAndFoundAsWritten) {
    // The head is 14 bytes and the filler is 32745 bytes, so the é's first byte is byte 32,760 of
    // the record and its second byte falls beyond it. The cut text therefore ends in filler.
    const std::string head = "Record - 2\r\n\r\n";
    const std::string cut = head + std::string(32760 - head.size() - 1, 'x') + "\xC3\xA9 tail\r\n\r\n";
    WriteFile(
        "utf8.PRO",
        "Record - 1\r\n\r\nAU- M\xC3\xBCller, Jos\xC3\xA9\r\nTI- Caf\xE9 au lait \xE2\x82\xAC 5\r\n\r\n" +
            cut + "Record - 3\r\n\r\nTI- c\r\n");
    Open("utf8.PRO");
    ASSERT_TRUE(SifterIsOpen());
    const QStringList lines = Text().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[2], QString::fromUtf8("AU- Müller, José"));
    EXPECT_EQ(lines[3], QString::fromUtf8("TI- Café au lait € 5"));

    prompts.AnswerInput(QString::fromUtf8("José"));
    DoCommand(kCmdFindTextInRecord);
    EXPECT_EQ(W().txtRecord->textCursor().selectedText(), QString::fromUtf8("José"));
    prompts.AnswerInput(QString::fromUtf8("Café"));
    DoCommand(kCmdFindTextInRecord);
    EXPECT_EQ(W().txtRecord->textCursor().selectedText(), QString::fromUtf8("Café"));
    EXPECT_TRUE(prompts.messages.empty());

    Button(4); // the long record, cut after the first byte of its é
    EXPECT_FALSE(W().pnlPartialDisplay->isHidden());
    EXPECT_TRUE(Text().endsWith("xxx")) << Text().right(4).toStdString();
}

TEST_F(SifterGui, FontChoiceIsKeptOnlyWhenAskedToSave) {
    bool save = false;
    bool cancel = false;
    bool fixedOnly = false;
    SetFontOptionsDialog([&] {
        FontOptionsChoice choice;
        choice.saveSetting = save;
        choice.fixedFontsOnly = fixedOnly;
        if (cancel)
            Rs().giCancel = 1;
        return choice;
    });
    OpenFive();
    EXPECT_EQ(W().txtRecord->font().family(), LoadSifterFont().family());
    EXPECT_EQ(W().txtRecord->font().pointSizeF(), 10.0);

    QFont chosen("Monospace");
    chosen.setPointSizeF(9.75);
    chosen.setBold(true);
    prompts.AnswerFont(chosen);
    // Without the save option the chosen font reaches the record box only; no font setting is
    // written, so FontBold still reads "unset".
    Item("mnuOptions", 0); // Session Only
    // The dialog opens on the record box's font as it is shown, with every family.
    ASSERT_EQ(prompts.fontRequests.size(), 1u);
    EXPECT_EQ(prompts.fontRequests[0].initial.family(), QFontInfo(LoadSifterFont()).family());
    EXPECT_EQ(prompts.fontRequests[0].initial.pointSizeF(), 10.0);
    EXPECT_FALSE(prompts.fontRequests[0].fixedPitchOnly);
    EXPECT_TRUE(W().txtRecord->font().bold());
    EXPECT_EQ(GetSetting("Sifter Fonts", "FontBold", "unset"), "unset");

    // With save set, every font setting is written: the size as "9.75", and the styles as "True"
    // or "False".
    save = true;
    fixedOnly = true;
    prompts.AnswerFont(chosen);
    Item("mnuOptions", 0);
    ASSERT_EQ(prompts.fontRequests.size(), 2u);
    EXPECT_TRUE(prompts.fontRequests[1].fixedPitchOnly); // "Fixed Fonts Only" restricts the list
    EXPECT_TRUE(prompts.fontRequests[1].initial.bold());
    EXPECT_EQ(GetSetting("Sifter Fonts", "FontName", ""), chosen.family());
    EXPECT_EQ(GetSetting("Sifter Fonts", "FontSize", ""), "9.75");
    EXPECT_EQ(GetSetting("Sifter Fonts", "FontBold", ""), "True");
    EXPECT_EQ(GetSetting("Sifter Fonts", "FontItalic", ""), "False");
    EXPECT_EQ(GetSetting("Sifter Fonts", "FontUnderline", ""), "False");
    EXPECT_EQ(GetSetting("Sifter Fonts", "FontStrikethru", ""), "False");

    // A cancelled options dialog sets the cancel flag back to 0, raises no message and leaves no
    // queued answer waiting.
    cancel = true;
    Item("mnuOptions", 0);
    EXPECT_EQ(Rs().giCancel, 0);
    EXPECT_EQ(prompts.pending(), 0u);
    EXPECT_TRUE(prompts.messages.empty());

    // The close box unloads the window; the next load reads the stored font.
    W().close();
    EXPECT_FALSE(SifterIsOpen());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SifterWindowIfLoaded(), nullptr);
    EXPECT_EQ(W().txtRecord->font().pointSizeF(), 9.75);
    EXPECT_TRUE(W().txtRecord->font().bold());
}

TEST_F(SifterGui, HelpOpensTheTopicOfTheFocusedControl) {
    // The help file is looked for under the application path, so both are pointed at the temporary
    // folder. F1 with the record box focused and the Help button each make one request, and the
    // two carry different numbers.
    Rs().gsAppPath = cwd.Path("");
    WriteFile("QUIL3_B.HLP", "help");
    OpenFive();
    Key(Qt::Key_F1);
    Button(12);
    ASSERT_EQ(prompts.helpRequests.size(), 2u);
    EXPECT_EQ(prompts.helpRequests[0].second, 120);
    EXPECT_EQ(prompts.helpRequests[1].second, 116);
    EXPECT_TRUE(prompts.helpRequests[0].first.endsWith("QUIL3_B.HLP"));
}

// Each button's picture says what it does, no two alike, and swaps to its down face under the pointer.
TEST_F(SifterGui, ToolBarPicturesSwapToTheirDownFaceOnEnterAndBackOnLeave) {
    // The order of the pictures follows the button indexes. Every face goes into a set, so a set
    // as large as the list shows that no two buttons share a picture.
    OpenFive();
    const Glyph glyphs[FrmSift::kToolButtons] = {
        Glyph::Jump,        Glyph::First,      Glyph::Last,   Glyph::Previous,  Glyph::Next,
        Glyph::KeepExpress, Glyph::Keep,       Glyph::Unkeep, Glyph::WriteKept, Glyph::Order,
        Glyph::OrderToggle, Glyph::WriteOrder, Glyph::Help,   Glyph::Exit,
    };
    std::set<std::string> faces;
    for (std::size_t i = 0; i < std::size(glyphs); ++i) {
        qbtest::ExpectPictureSwap(W().cmdTB[i], glyphs[i]);
        faces.insert(qbtest::PictureKey(W().cmdTB[i]->icon(), kFaceSize));
    }
    EXPECT_EQ(faces.size(), std::size(glyphs));
}

TEST_F(SifterGui, TheWindowAsDrawn) {
    OpenFive();
    EXPECT_EQ(W().windowTitle(), "Quillbrook Sifter");
    const char* captions[] = {"Jump",   "First",    "Last",  "Prev",    "Next",    "Keep Exp", "Keep",
                              "Unkeep", "Wrt Kept", "Order", "Ord Tog", "Wrt Ord", "Help",     "Exit"};
    for (int i = 0; i < FrmSift::kToolButtons; ++i)
        EXPECT_EQ(W().cmdTB[static_cast<std::size_t>(i)]->text(), captions[i]);
    EXPECT_EQ(W().cmdTB[13]->toolTip(), " Quit using the sifter and return to the Quillbrook main screen. ");
    EXPECT_EQ(W().MenuItem("mnuKeep", 0)->text(), "&Keep                         K");
    EXPECT_EQ(W().MenuItem("mnuNavigate", 4)->text(), "J    &Jump");
    EXPECT_EQ(W().MenuItem("mnuFile", 2), nullptr); // a separator

    // At a window height of 600 twips the record box is 400 twips high.
    W().resize(W().width(), TwipsToPixelsY(600));
    EXPECT_EQ(W().txtRecord->height(), TwipsToPixelsY(400));
}

// The record box is a read-only text box with a vertical scroll bar only: a line wider than the box wraps
// onto the next rows rather than running out of sight.
TEST_F(SifterGui, TheRecordBoxWrapsLinesWiderThanItself) {
    // The third block, number 2 counting from the label and the blank line, is the wide line. Its
    // layout is built on request before its lines are counted.
    const std::string wide =
        "AB- " + std::string(30, 'w') + " " + QString("word ").repeated(120).toStdString();
    WriteFile("wide.PRO", "Record - 1\r\n\r\n" + wide + "\r\n\r\nRecord - 2\r\n\r\nTI- b\r\n");
    Open("wide.PRO");
    ASSERT_TRUE(SifterIsOpen());
    QPlainTextEdit* box = W().txtRecord;
    // The box lays out a block when it is painted; the test asks for the layout the paint would use.
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(box->document()->documentLayout());
    ASSERT_NE(layout, nullptr);
    layout->ensureBlockLayout(box->document()->findBlockByNumber(2));
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // With the horizontal bar always off and its maximum at 0, the only way a wide line can be
    // seen is by wrapping, which the line count of more than one confirms.
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
    const QTextBlock line = box->document()->findBlockByNumber(2);
    ASSERT_EQ(line.text().toStdString(), wide);
    EXPECT_GT(line.layout()->lineCount(), 1);
}

// The road of a request: a capture filtered with STN, its records sifted, the sifter left at a record and
// resumed there through the index.
TEST_F(SifterGui, FilterACaptureWithStnThenSiftItsRecords) {
    // The filter commands are installed on top of the content commands so that one test can filter
    // a capture and then sift the result. The filter's window is found by object name among the
    // top-level widgets, and its Okay button is pressed.
    InstallFilterCommands();
    WriteFile("STN.CAP", ReadFile(qbtest::Fixture("filters/stn/session.cap")));
    prompts.AnswerFile(QString::fromStdString(Path("STN.CAP")));
    DoCommand(kCmdFilterSTN);
    ASSERT_TRUE(FileExists("STN.PRO"));
    QWidget* filterWindow = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmFilter")
            filterWindow = w;
    ASSERT_NE(filterWindow, nullptr);
    auto* okay = filterWindow->findChild<QPushButton*>("cmdOkay");
    ASSERT_NE(okay, nullptr);
    okay->click();

    // The filter's own index serves the sifter as it is.
    const std::string filterIndex = ReadFile("STN.NDX");
    // Opening the filter's index uses it as written; exiting at record 1 leaves its bytes the
    // same.
    Open("STN.NDX");
    ASSERT_TRUE(SifterIsOpen());
    EXPECT_EQ(Rs().glNumRecs, 5);
    EXPECT_EQ(Shown(), "Record - 1");
    Item("mnuFile", 3);
    EXPECT_EQ(ReadFile("STN.NDX"), filterIndex);

    // The record file is indexed anew; record 1 keeps its last line, which no blank line parts from label 2.
    Open("STN.PRO");
    ASSERT_TRUE(SifterIsOpen());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(
        Text(),
        "Record - 1\n\nAN   1997:123456  CAPLUS\nTI   Cafe synthesis of compounds\n\nAB   The abstract.\n");
    Button(4);
    EXPECT_EQ(Shown(), "Record - 2");
    Button(3);
    EXPECT_EQ(Shown(), "Record - 1");
    Button(2);
    EXPECT_EQ(Shown(), "Record - 5");
    prompts.AnswerInput(QString("3"));
    Button(0);
    EXPECT_EQ(Text(), "Record - 3\n     Ref text one.\nREFERENCE 2\n");
    prompts.AnswerInput(QString("REFERENCE"));
    DoCommand(kCmdFindTextInRecord);
    EXPECT_EQ(W().txtRecord->textCursor().selectedText(), "REFERENCE");
    Item("mnuFile", 3);
    // Exiting at record 3 writes the bookmark, and reopening through the index resumes on that
    // record.
    EXPECT_EQ(ReadFile("STN.WRK"), "3\r\n");

    Open("STN.NDX");
    ASSERT_TRUE(SifterIsOpen());
    EXPECT_EQ(Rs().glCurRec, 3);
    EXPECT_EQ(Shown(), "Record - 3");
}

} // namespace
