// The sifter's keeping through DoCommand, offscreen, with scripted answers: Keep with its dialog, Keep
// Express, Unkeep, the keep list, Write Kept Records with frmWriting, its failures, and the exit's question.
#include "FakeMain.h"
#include "TestSupport.h"
#include "WindowTest.h"
#include "commit/PendingFile.h"
#include "content/ContentCommands.h"
#include "content/FrmKeepFile.h"
#include "content/FrmSift.h"
#include "content/FrmWriting.h"
#include "content/KeepFiles.h"
#include "content/Sifter.h"
#include "content/SifterState.h"
#include "filters/FilterCommands.h"
#include "records/IndexFile.h"
#include "records/KeepMarks.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/ToolBarButton.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

std::string Expected(const std::string& name) {
    return ReadFile(qbtest::Fixture("content/" + name));
}

// Acts on the keep-file dialog as soon as it is up (it runs its own modal loop).
void WhenKeepDialogShows(std::function<void(FrmKeepFile&)> act, int triesLeft = 500) {
    QTimer::singleShot(0, [act, triesLeft] {
        FrmKeepFile* dialog = qbtest::LoadedWindow<FrmKeepFile>();
        if (dialog && dialog->isVisible()) {
            act(*dialog);
            return;
        }
        if (triesLeft > 0)
            WhenKeepDialogShows(act, triesLeft - 1);
        else
            ADD_FAILURE() << "the keep-file dialog did not show";
    });
}

class SifterKeep : public qbtest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InstallContentCommands();
        WriteFile("five.PRO", Expected("five.PRO"));
    }
    void TearDown() override {
        ClearCommandTable();
        if (SifterIsOpen()) {
            Rs().giKeepDirty = 0;
            ExitSifter();
        }
        WindowTest::TearDown();
    }

    FrmSift& W() { return SifterWindow(); }
    std::string Shown() { return W().txtRecord->toPlainText().section('\n', 0, 0).toStdString(); }
    QString LastTitle() { return prompts.messages.empty() ? QString() : prompts.messages.back().title; }
    QString LastText() { return prompts.messages.empty() ? QString() : prompts.messages.back().text; }

    void Open(const std::string& name) {
        prompts.AnswerFile(QString::fromStdString(cwd.Path(name)));
        DoCommand(kCmdOpenSifter);
        ASSERT_TRUE(SifterIsOpen()) << name;
    }
    void Button(int i) { W().cmdTB[static_cast<std::size_t>(i)]->click(); }
    void JumpTo(int record) {
        prompts.AnswerInput(QString::number(record));
        DoCommand(kCmdJumpToRecord);
        ASSERT_EQ(Rs().glCurRec, record);
    }
    // Keep (1603), typing name into the dialog and pressing Okay.
    void KeepAs(const QString& name) {
        WhenKeepDialogShows([name](FrmKeepFile& dialog) {
            dialog.txtKeepFile->clear();
            QTest::keyClicks(dialog.txtKeepFile, name);
            dialog.cmdOkay->click();
            if (dialog.isVisible()) {
                ADD_FAILURE() << "Okay refused " << name.toStdString();
                dialog.cmdCancel->click();
            }
        });
        DoCommand(kCmdKeepRecord);
    }
    // The index as it was built with the given entries marked.
    std::string IndexWithMarks(const std::string& clean,
                               const std::vector<std::pair<int, std::string>>& marks) {
        std::string bytes = clean;
        for (const auto& [k, name] : marks) {
            NdxRec e =
                NdxRec::Decode(std::string_view(bytes).substr(static_cast<std::size_t>(k - 1) * 277, 277));
            e.iKept = 1;
            e.SetKeepFileName(name);
            bytes.replace(static_cast<std::size_t>(k - 1) * 277, 277, e.Encode());
        }
        return bytes;
    }

    TempCwd cwd;
    qbtest::FakeMain main; // for a test that sets it; outlives the sifter's exit in TearDown
};

TEST_F(SifterKeep, KeepForTwoKeepFilesWriteThemAndAppendOnTheNextWrite) {
    Open("five.PRO");
    const std::string clean = ReadFile("five.NDX");

    JumpTo(3);
    KeepAs("a.kep");
    EXPECT_EQ(Rs().glCurRec, 4); // Keep moves on
    EXPECT_EQ(Rs().gsKeepFile, "a.kep");
    EXPECT_EQ(Rs().giKeepDirty, 1);
    EXPECT_EQ(W().pnlCurrentKeepFile->caption(), "a.kep");
    Button(1); // First
    Button(5); // Keep Exp: record 1 for a.kep
    EXPECT_EQ(Shown(), "Record - 2");
    KeepAs("b.kep");
    EXPECT_EQ(Shown(), "Record - 3");
    EXPECT_EQ(W().pnlKeptFileName->caption().trimmed(), "a.kep");
    EXPECT_EQ(ReadFile("five.NDX"), IndexWithMarks(clean, {{1, "a.kep"}, {2, "b.kep"}, {3, "a.kep"}}));

    QTest::keyClick(W().txtRecord, Qt::Key_L, Qt::ControlModifier); // the keep list
    ASSERT_EQ(W().lstKeepList->count(), 3);
    EXPECT_EQ(W().lstKeepList->item(0)->text(), "1");
    EXPECT_EQ(W().lstKeepList->item(2)->text(), "3");

    Button(8); // Wrt Kept
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(W().lstKeepList->count(), 0); // the list shows the marks as they now are
    EXPECT_EQ(ReadFile("a.kep"), Expected("five-kept-1-3.expected"));
    EXPECT_EQ(ReadFile("b.kep"), Expected("five-kept-2.expected"));
    EXPECT_EQ(ReadFile("five.NDX"), clean);
    EXPECT_EQ(Rs().giKeepDirty, 0);
    EXPECT_EQ(Rs().gsKeepFile, "");
    FrmWriting& writing = WritingWindow();
    EXPECT_FALSE(writing.isVisible());
    EXPECT_EQ(writing.windowTitle(), "Writing Kept Records");
    EXPECT_EQ(writing.pnlRecord->caption(), " 3 ");
    EXPECT_EQ(writing.pnlFile->caption().toStdString(), " " + cwd.Path("a.kep")); // with its folder
    EXPECT_EQ(writing.Panel3D1->caption(), "Record ....");
    EXPECT_EQ(writing.Panel3D2->caption(), "Line .........");
    EXPECT_EQ(writing.Panel3D3->caption(), "File:");
    // The panels show the state the write left: no current keep file, the shown record (3) no longer kept.
    EXPECT_EQ(W().pnlCurrentKeepFile->caption(), "");
    EXPECT_EQ(W().pnlKeptFileName->caption().trimmed(), "");
    EXPECT_TRUE(SifterIsOpen());
    EXPECT_TRUE(W().isEnabled());

    // Keep Express has no current keep file after a write.
    Button(5);
    EXPECT_EQ(LastTitle(), "No Keep File");
    EXPECT_EQ(Shown(), "Record - 3");

    // The dialog offers the last name typed; keeping and writing again appends.
    Button(2); // Last
    WhenKeepDialogShows([](FrmKeepFile& dialog) {
        EXPECT_EQ(dialog.txtKeepFile->text(), "b.kep");
        dialog.txtKeepFile->setText("a.kep");
        QTest::keyClick(dialog.txtKeepFile, Qt::Key_Return); // Okay is the default button
    });
    DoCommand(kCmdKeepRecord);
    EXPECT_EQ(LastTitle(), "Last Record"); // Keep on the last record marks it, then cannot move on
    EXPECT_EQ(ReadFile("five.NDX"), IndexWithMarks(clean, {{5, "a.kep"}}));
    DoCommand(kCmdWriteKeptRecords);
    EXPECT_EQ(ReadFile("a.kep"), Expected("five-kept-1-3-then-5.expected"));
    EXPECT_EQ(ReadFile("b.kep"), Expected("five-kept-2.expected"));
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

TEST_F(SifterKeep, KeepExpressBeforeAnyKeepSaysThereIsNoKeepFile) {
    Open("five.PRO");
    const std::string clean = ReadFile("five.NDX");
    QTest::keyClick(W().txtRecord, Qt::Key_K, Qt::AltModifier);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(LastTitle(), "No Keep File");
    EXPECT_EQ(LastText(),
              "There is no current keep file.  You must use Keep at least once before using Keep Express.");
    EXPECT_EQ(prompts.messages.back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(Rs().glCurRec, 1);
    EXPECT_EQ(Rs().giKeepDirty, 0);
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

TEST_F(SifterKeep, KeepExpressRefusesAKeepFileThatIsOneOfTheFileNowOpen) {
    WriteFile("two.PRO", "Record - 1\r\n\r\nTI- One\r\n\r\nRecord - 2\r\n\r\nTI- Two\r\n");
    Open("five.PRO");
    KeepAs("two.WRK");
    prompts.AnswerMessage(MsgAnswer::No); // Keeping Oversight
    prompts.AnswerFile(QString::fromStdString(cwd.Path("two.PRO")));
    W().MenuItem("mnuFile", 0)->trigger(); // File > Open carries the current keep file over
    ASSERT_EQ(Rs().gsNdxFile, cwd.Path("two.NDX"));
    const std::string clean = ReadFile("two.NDX");
    Button(5);
    EXPECT_EQ(LastTitle(), "File Specification Error");
    EXPECT_EQ(LastText(),
              "two.WRK is the record file being sifted or one of its own files (its .NDX, .ORD or .WRK)."
              "\r\n\r\nSpecify another keep file.");
    EXPECT_EQ(Rs().glCurRec, 1);
    EXPECT_EQ(ReadFile("two.NDX"), clean);
}

// The current keep file carries over to the next record file, by File > Open or by an exit and a new
// sifting, and the window names it from the opening on: the file Keep Express keeps to is the one shown.
TEST_F(SifterKeep, TheCurrentKeepFileIsShownFromTheOpeningOn) {
    WriteFile("two.PRO", "Record - 1\r\n\r\nTI- One\r\n\r\nRecord - 2\r\n\r\nTI- Two\r\n");
    const struct Row {
        const char* name;
        std::function<void()> openTwo;
    } rows[] = {
        {"File > Open", [this] { W().MenuItem("mnuFile", 0)->trigger(); }},
        {"Exit, then Sift",
         [this] {
             Button(13);
             ASSERT_FALSE(SifterIsOpen());
             DoCommand(kCmdOpenSifter);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open("five.PRO");
        EXPECT_EQ(W().pnlCurrentKeepFile->caption().toStdString(), "") << "none yet";
        KeepAs("y.kep");
        prompts.AnswerMessage(MsgAnswer::No); // Keeping Oversight
        prompts.AnswerFile(QString::fromStdString(cwd.Path("two.PRO")));
        row.openTwo();
        ASSERT_TRUE(SifterIsOpen());
        ASSERT_TRUE(QString::fromStdString(Rs().gsNdxFile).endsWith("/two.NDX") ||
                    Rs().gsNdxFile == "two.NDX");
        EXPECT_EQ(W().pnlCurrentKeepFile->caption().toStdString(), "y.kep");
        Button(5); // Keep Exp
        EXPECT_EQ(KeptEntryNumbers("two.NDX", 2), std::vector<std::int32_t>{1});
        EXPECT_EQ(W().pnlCurrentKeepFile->caption().toStdString(), "y.kep");
        DoCommand(kCmdWriteKeptRecords);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(W().pnlCurrentKeepFile->caption().toStdString(), "");
        ExitSifter();
        ASSERT_FALSE(SifterIsOpen());
        // Written, the keep file is no longer current: the next sifting names none.
        Open("five.PRO");
        EXPECT_EQ(W().pnlCurrentKeepFile->caption().toStdString(), "");
        ExitSifter();
        std::remove("y.kep");
    }
}

// The lock probe: flock answering once that the index is held by another run (as a keep-write holds it),
// with what the index then held; every other call is the system's.
struct IndexHeldOnce {
    static inline int answered = 0;   // calls answered "held"
    static inline bool index = false; // that call was for five.NDX, for its lock
    static inline std::string then;   // five.NDX then
    static inline bool busy = false;  // the sifter took no input when the lock was asked for again
    static int Flock(int fd, int operation) {
        struct stat of {
        }, ndx{};
        if ((operation & LOCK_EX) && answered == 1)
            busy = SifterBusy() && !SifterWindow().isEnabled();
        if ((operation & LOCK_EX) && answered == 0) {
            ++answered;
            index = ::fstat(fd, &of) == 0 && ::stat("five.NDX", &ndx) == 0 && of.st_ino == ndx.st_ino &&
                    (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
            then = ReadFile("five.NDX");
            errno = EWOULDBLOCK;
            return -1;
        }
        return ::flock(fd, operation);
    }
};

// Keep, Keep Express and Unkeep write the shown record's mark only once they hold the index, as a
// keep-write holds it from reading the marks to clearing them: asked while another run holds it, each
// waits, the sifter taking no input meanwhile, and then writes.
TEST_F(SifterKeep, KeepExpressAndUnkeepWriteTheMarkOnceTheyHoldTheIndex) {
    Open("five.PRO");
    const std::string clean = ReadFile("five.NDX");
    struct Row {
        const char* name;
        std::function<void()> act;
        std::vector<std::pair<int, std::string>> marks; // the index after it
    } rows[] = {
        {"Keep", [this] { KeepAs("k.kep"); }, {{1, "k.kep"}}},
        {"Keep Express", [] { DoCommand(kCmdKeepExpress); }, {{1, "k.kep"}, {2, "k.kep"}}},
        {"Unkeep",
         [this] {
             JumpTo(2);
             DoCommand(kCmdUnkeepRecord);
         },
         {{1, "k.kep"}}},
    };
    for (const Row& row : rows) {
        const std::string before = ReadFile("five.NDX");
        IndexHeldOnce::answered = 0;
        IndexHeldOnce::index = false;
        IndexHeldOnce::busy = false;
        {
            const qbtest::LockCalls calls(IndexHeldOnce::Flock);
            row.act();
        }
        EXPECT_TRUE(errors.empty()) << row.name;
        EXPECT_EQ(IndexHeldOnce::answered, 1) << row.name << ": no lock asked for";
        EXPECT_TRUE(IndexHeldOnce::index) << row.name;
        EXPECT_TRUE(IndexHeldOnce::busy) << row.name << ": input taken while it waited";
        EXPECT_FALSE(SifterBusy()) << row.name;
        EXPECT_TRUE(W().isEnabled()) << row.name;
        EXPECT_EQ(IndexHeldOnce::then, before) << row.name << ": written before the index was held";
        EXPECT_EQ(ReadFile("five.NDX"), IndexWithMarks(clean, row.marks)) << row.name;
    }
}

// Keep, Keep Express and Unkeep waiting for the index another program holds say so in frmWriting over the
// sifter, under a caption of their own and without the writer's record and line counts (what they wait
// for, that Esc stops the wait), and Esc stops the wait with nothing written: the index as it was, the same
// record shown, the current keep file as it was, no error, the sifter the user's again. Write Kept Records
// then has its own caption and counts back.
TEST_F(SifterKeep, KeepExpressAndUnkeepWaitingForTheIndexSaySoAndStopAtEsc) {
    Open("five.PRO");
    KeepAs("k.kep"); // record 1
    struct Row {
        const char* name;
        std::function<void()> before;
        std::function<void()> act;
        const char* caption;
    } rows[] = {
        {"Keep", [] {}, [this] { KeepAs("other.kep"); }, "Keeping Record"},
        {"Keep Express", [] {}, [] { DoCommand(kCmdKeepExpress); }, "Keeping Record"},
        {"Unkeep", [this] { JumpTo(1); }, [] { DoCommand(kCmdUnkeepRecord); }, "Unkeeping Record"},
    };
    FrmWriting& w = WritingWindow();
    const std::vector<QWidget*> counts = {w.Panel3D1, w.pnlRecord, w.Panel3D2, w.pnlLine};
    const auto countsShown = [&counts] {
        return std::all_of(counts.begin(), counts.end(), [](QWidget* c) { return c->isVisible(); });
    };
    const auto noCountShown = [&counts] {
        return std::none_of(counts.begin(), counts.end(), [](QWidget* c) { return c->isVisible(); });
    };
    const QString waitText = "Waiting for the record index " + QString::fromStdString(cwd.Path("five.NDX")) +
                             ": another program is using it. Press Esc to stop waiting.";
    for (const Row& row : rows) {
        row.before();
        const std::string index = ReadFile("five.NDX");
        const std::int32_t shown = Rs().glCurRec;
        const int held = ::open("five.NDX", O_RDWR); // another program's write on the index
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        int yields = 0;
        SetRunYieldHook([&](std::int64_t) {
            if (++yields > 1)
                return;
            EXPECT_TRUE(w.isVisible()) << row.name;
            EXPECT_TRUE(w.lblLockWait->isVisible()) << row.name;
            EXPECT_EQ(w.lblLockWait->text(), waitText) << row.name;
            EXPECT_EQ(w.windowTitle().toStdString(), row.caption) << row.name;
            EXPECT_TRUE(noCountShown()) << row.name;
            EXPECT_TRUE(w.pnlFile->isVisible()) << row.name;
            EXPECT_TRUE(SifterBusy()) << row.name;
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        row.act();
        SetRunYieldHook({});
        ::close(held);
        EXPECT_EQ(yields, 1) << row.name << ": not stopped at the yield Esc was pressed in";
        EXPECT_TRUE(errors.empty()) << row.name;
        EXPECT_EQ(ReadFile("five.NDX"), index) << row.name;
        EXPECT_EQ(Rs().glCurRec, shown) << row.name;
        EXPECT_EQ(Rs().gsKeepFile, "k.kep") << row.name;
        EXPECT_FALSE(WritingWindow().isVisible()) << row.name;
        EXPECT_FALSE(SifterBusy()) << row.name;
        EXPECT_TRUE(W().isEnabled()) << row.name;
    }
    bool written = false;
    SetRunYieldHook([&](std::int64_t) {
        if (written || !w.isVisible())
            return;
        written = true;
        EXPECT_EQ(w.windowTitle().toStdString(), "Writing Kept Records");
        EXPECT_TRUE(countsShown());
    });
    DoCommand(kCmdWriteKeptRecords);
    SetRunYieldHook({});
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadFile("k.kep"), "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n");
}

TEST_F(SifterKeep, KeepUnkeepAndTheKeepListActOnTheRecordShownInOrdView) {
    Open("five.PRO");
    const std::string clean = ReadFile("five.NDX");
    RecordOrder() = {0, 1, 4, 2, 3, 5, 0};
    QTest::keyClick(W().txtRecord, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(W().txtRecord, Qt::Key_O, Qt::AltModifier); // Order Toggle
    Button(4);
    ASSERT_EQ(Rs().glCurRec, 2);
    ASSERT_EQ(Shown(), "Record - 4");
    KeepAs("o.kep"); // position 2 shows record 4
    EXPECT_EQ(Shown(), "Record - 2");
    Button(5); // position 3 shows record 2
    EXPECT_EQ(Shown(), "Record - 3");
    EXPECT_EQ(ReadFile("five.NDX"), IndexWithMarks(clean, {{2, "o.kep"}, {4, "o.kep"}}));
    ASSERT_EQ(W().lstKeepList->count(), 2);
    EXPECT_EQ(W().lstKeepList->item(0)->text(), "2");
    EXPECT_EQ(W().lstKeepList->item(1)->text(), "4");

    Button(3); // back to position 3, record 2
    EXPECT_EQ(W().pnlKeptFileName->caption().trimmed(), "o.kep");
    QTest::keyClick(W().txtRecord, Qt::Key_U, Qt::ControlModifier); // Unkeep
    EXPECT_EQ(Rs().glCurRec, 3);                                    // Unkeep does not move
    EXPECT_EQ(Shown(), "Record - 2");
    EXPECT_EQ(W().pnlKeptFileName->caption(), QString(255, ' '));
    EXPECT_EQ(ReadFile("five.NDX"), IndexWithMarks(clean, {{4, "o.kep"}}));
    ASSERT_EQ(W().lstKeepList->count(), 1);
    EXPECT_EQ(W().lstKeepList->item(0)->text(), "4");
    EXPECT_EQ(Rs().giKeepDirty, 1);
    EXPECT_EQ(Rs().gsKeepFile, "o.kep");
}

TEST_F(SifterKeep, TheKeepFileDialogRefusesCharactersAndNames) {
    Open("five.PRO");
    const std::string clean = ReadFile("five.NDX");
    ASSERT_EQ(::symlink("five.PRO", "link.kep"), 0);
    WhenKeepDialogShows([this](FrmKeepFile& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Specify Keep File");
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.Label1->text(), "Specify just a file name without a drive or path.");
        EXPECT_EQ(dialog.Label2->text(), "Example:  search.kep");
        EXPECT_EQ(dialog.Label3->text(), "Not:          /home/you/logs/search.kep");
        EXPECT_EQ(dialog.cmdOkay->text(), "Okay");
        EXPECT_EQ(dialog.cmdCancel->text(), "Cancel");
        QLineEdit* box = dialog.txtKeepFile;

        // Typed characters that no file name holds are dropped with a message; the others are taken.
        box->setText("ab");
        for (const char* typed : {":", "*", "?", "\"", "|", "<", ">", "\\", "/", "\x07", "\x03", "\x15"}) {
            prompts.messages.clear();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(typed));
            QApplication::sendEvent(box, &key);
            EXPECT_EQ(box->text(), "ab") << typed;
            ASSERT_EQ(prompts.messages.size(), 1u) << typed;
            EXPECT_EQ(LastText(), QString::fromLatin1(typed) + " is not a valid character in a file name");
            EXPECT_EQ(LastTitle(), "");
            EXPECT_EQ(prompts.messages.back().icon, MsgIcon::None);
        }
        prompts.messages.clear();
        QTest::keyClicks(box, "c.d-e f");
        EXPECT_EQ(box->text(), "abc.d-e f");
        EXPECT_TRUE(prompts.messages.empty());

        // The standard editing keys are shortcuts of the box, not characters.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box->selectedText(), "abc.d-e f");
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "abc.d-e f");
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(prompts.messages.empty());
        box->setText("abc.d-e f");

        // The 251st character.
        box->setText(QString(250, 'x'));
        EXPECT_TRUE(prompts.messages.empty());
        QTest::keyClick(box, 'y');
        EXPECT_EQ(box->text(), QString(250, 'x'));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(LastTitle(), "File Specification Error");
        EXPECT_EQ(LastText(), "Your file name now has over 250 characters.");
        EXPECT_EQ(prompts.messages.back().icon, MsgIcon::Exclamation);

        // Names Okay refuses (pasted, so no typed test saw them); the dialog stays up.
        const QString ownFile = " is the record file being sifted or one of its own files (its .NDX, .ORD or "
                                ".WRK).\r\n\r\nSpecify another keep file.";
        struct Row {
            QString name, title, text;
        } rows[] = {
            {"", "File Specification Error", "Specify the name of the keep file."},
            {"   ", "File Specification Error", "Specify the name of the keep file."},
            {"sub/a.kep", "File Specification Error", "Specify just a file name without a drive or path."},
            {"C:\\logs\\search.kep", "File Specification Error",
             "Specify just a file name without a drive or path."},
            {"/home/you/logs/search.kep", "File Specification Error",
             "Specify just a file name without a drive or path."},
            {"a..kep", "File Specification Error", "A keep file name may not contain \"..\"."},
            {"a\tb.kep", "File Specification Error", "A keep file name may not contain control characters."},
            {"a*.kep", "", "* is not a valid character in a file name"},
            {"five.PRO", "File Specification Error", "five.PRO" + ownFile},
            {" five.NDX ", "File Specification Error", "five.NDX" + ownFile},
            {"five.ORD", "File Specification Error", "five.ORD" + ownFile},
            {"five.WRK", "File Specification Error", "five.WRK" + ownFile},
            {"link.kep", "File Specification Error", "link.kep" + ownFile},
        };
        for (const Row& row : rows) {
            prompts.messages.clear();
            box->setText(row.name);
            dialog.cmdOkay->click();
            EXPECT_TRUE(dialog.isVisible()) << row.name.toStdString();
            ASSERT_EQ(prompts.messages.size(), 1u) << row.name.toStdString();
            EXPECT_EQ(LastTitle(), row.title) << row.name.toStdString();
            EXPECT_EQ(LastText(), row.text) << row.name.toStdString();
        }
        box->setText("kept.kep");
        QTest::keyClick(box, Qt::Key_Escape); // Esc is Cancel
    });
    DoCommand(kCmdKeepRecord);
    EXPECT_FALSE(KeepFileDialog().isVisible());
    EXPECT_EQ(Rs().giCancel, 0);
    EXPECT_EQ(Rs().glCurRec, 1);
    EXPECT_EQ(Rs().gsKeepFile, "");
    EXPECT_EQ(Rs().giKeepDirty, 0);
    EXPECT_EQ(ReadFile("five.NDX"), clean);

    // Cancel keeps the text for next time; the close box marks nothing and empties it.
    WhenKeepDialogShows([](FrmKeepFile& dialog) {
        EXPECT_EQ(dialog.txtKeepFile->text(), "kept.kep");
        dialog.close();
    });
    DoCommand(kCmdKeepRecord);
    EXPECT_EQ(Rs().glCurRec, 1);
    EXPECT_EQ(ReadFile("five.NDX"), clean);
    WhenKeepDialogShows([](FrmKeepFile& dialog) {
        EXPECT_EQ(dialog.txtKeepFile->text(), "");
        dialog.cmdCancel->click();
    });
    DoCommand(kCmdKeepRecord);
    EXPECT_EQ(Rs().giCancel, 0);
}

TEST_F(SifterKeep, ANameTypedWithALeadingBlankIsStoredWithItAndWrittenWithout) {
    Open("five.PRO");
    KeepAs(" lead.kep");
    EXPECT_EQ(Rs().gsKeepFile, " lead.kep");
    EXPECT_EQ(ReadIndexEntry("five.NDX", 1).KeepFileName(), " lead.kep");
    DoCommand(kCmdWriteKeptRecords);
    EXPECT_EQ(ReadFile("lead.kep"), "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n");
}

// A write that fails is undone: the keep files are as they were and every record keeps its mark.
TEST_F(SifterKeep, AFailedWriteIsReportedAndUndoneWithEveryMarkLeft) {
    Open("five.PRO");
    const std::string clean = ReadFile("five.NDX");
    KeepAs("a.kep");   // record 1
    KeepAs("dir.kep"); // record 2: its folder goes before the write
    KeepAs("c.kep");   // record 3
    ASSERT_EQ(::symlink("no-folder/dir.kep", "dir.kep"), 0);
    DoCommand(kCmdWriteKeptRecords);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error number 53\r\nFile not found");
    EXPECT_EQ(Rs().gsErrNum, " 53");
    EXPECT_FALSE(FileExists("a.kep"));
    EXPECT_FALSE(FileExists("c.kep"));
    const std::string marked = IndexWithMarks(clean, {{1, "a.kep"}, {2, "dir.kep"}, {3, "c.kep"}});
    EXPECT_EQ(ReadFile("five.NDX"), marked);
    // The sifter is still there with its unwritten keeping, ready for another try.
    EXPECT_TRUE(SifterIsOpen());
    EXPECT_TRUE(W().isEnabled());
    EXPECT_FALSE(WritingWindow().isVisible());
    EXPECT_EQ(Rs().giKeepDirty, 1);
    EXPECT_EQ(Rs().gsKeepFile, "c.kep");

    // A Yes at the exit that fails again keeps the sifter open rather than drop the marks.
    prompts.AnswerMessage(MsgAnswer::Yes);
    QTest::keyClick(W().txtRecord, Qt::Key_F7);
    EXPECT_EQ(LastTitle(), "Keeping Oversight");
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(SifterIsOpen());
    EXPECT_EQ(ReadFile("five.NDX"), marked);

    ::unlink("dir.kep");
    prompts.AnswerMessage(MsgAnswer::Yes);
    QTest::keyClick(W().txtRecord, Qt::Key_F7);
    EXPECT_FALSE(SifterIsOpen());
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(ReadFile("a.kep"), "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n");
    EXPECT_EQ(ReadFile("dir.kep"), Expected("five-kept-2.expected"));
    EXPECT_EQ(ReadFile("c.kep"), "Record - 3\r\n\r\nTI- Gamma three\r\n\r\n");
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

// The second keep file cannot be replaced (only appendable, or another user's in a sticky folder): every
// try reports the error and leaves both keep files as they were, with every mark set; none adds record 1 to
// the first again, and the write once the way is clear gives each record once.
TEST_F(SifterKeep, AWriteWhoseSecondKeepFileCannotBeReplacedLeavesEveryKeepFileAsItWas) {
    Open("five.PRO");
    WriteFile("K1.kep", "one\r\n");
    WriteFile("K2.kep", "two\r\n");
    KeepAs("K1.kep"); // record 1
    KeepAs("K2.kep"); // record 2
    const std::string marked = ReadFile("five.NDX");
    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        qbtest::FailRenameAt(2);
        {
            const qbtest::PendingFileCalls calls(nullptr, qbtest::RenameFailingAsSet);
            DoCommand(kCmdWriteKeptRecords);
        }
        ASSERT_EQ(errors.size(), attempt);
        EXPECT_EQ(errors.back(), "Error number 70\r\nPermission denied");
        EXPECT_EQ(ReadFile("K1.kep"), "one\r\n") << attempt;
        EXPECT_EQ(ReadFile("K2.kep"), "two\r\n") << attempt;
        EXPECT_EQ(ReadFile("five.NDX"), marked) << attempt;
        EXPECT_TRUE(SifterIsOpen());
    }
    DoCommand(kCmdWriteKeptRecords);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(ReadFile("K1.kep"), "one\r\nRecord - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n");
    EXPECT_EQ(ReadFile("K2.kep"), "two\r\n" + Expected("five-kept-2.expected"));
}

// A record file in another folder: the open dialog makes its folder current, so its index, its keep files
// and its bookmark land beside it, and frmWriting names the keep file with its folder.
TEST_F(SifterKeep, TheFilesOfARecordFileInAnotherFolderLandBesideIt) {
    ASSERT_TRUE(QDir().mkdir("big"));
    WriteFile("big/BIG.PRO", Expected("five.PRO"));
    Open("big/BIG.PRO");
    KeepAs("a.kep"); // record 1
    DoCommand(kCmdWriteKeptRecords);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile(cwd.Path("big/a.kep")), "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n");
    EXPECT_EQ(WritingWindow().pnlFile->caption().toStdString(), " " + cwd.Path("big/a.kep"));
    JumpTo(3);
    ExitSifter();
    EXPECT_EQ(ReadFile(cwd.Path("big/BIG.WRK")), "3\r\n");
    EXPECT_TRUE(FileExists(cwd.Path("big/BIG.NDX")));
    EXPECT_EQ(QDir(cwd.dir().path()).entryList(QDir::Files), QStringList{"five.PRO"});
}

// A keep file another run is writing: the write waits for it with frmWriting shown and repainted, saying
// which keep file it waits for, that another program is using it and that Esc stops the wait; then, back to
// its counts, it appends after the other run's records.
TEST_F(SifterKeep, AWriteWaitsForAKeepFileAnotherRunWritesWithItsWindowShown) {
    Open("five.PRO");
    WriteFile("a.kep", "earlier\r\n");
    KeepAs("a.kep"); // record 1
    auto other = std::make_unique<PendingOutputs>();
    other->Append("a.kep").Write("another run's\r\n");
    bool waited = false;
    bool copied = false;
    SetRunYieldHook([&](std::int64_t) {
        FrmWriting& w = WritingWindow();
        if (waited) {
            if (!copied && w.pnlRecord->caption() == " 1 ") {
                copied = true;
                EXPECT_FALSE(w.lblLockWait->isVisible());
                EXPECT_EQ(w.pnlFile->caption().toStdString(), " " + cwd.Path("a.kep"));
            }
            return;
        }
        waited = true;
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.lblLockWait->isVisible());
        EXPECT_EQ(w.lblLockWait->text(),
                  "Waiting for the keep file a.kep: another program is using it. Press Esc to stop waiting.");
        EXPECT_EQ(w.pnlFile->caption().toStdString(), " " + cwd.Path("a.kep"));
        const int fd = ::open("a.kep", O_RDONLY);
        EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0); // the probe: the other run holds it still
        ::close(fd);
        other->Commit();
    });
    DoCommand(kCmdWriteKeptRecords);
    SetRunYieldHook({});
    EXPECT_TRUE(waited);
    EXPECT_TRUE(copied);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("a.kep"),
              "earlier\r\nanother run's\r\nRecord - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n");
}

// Counts the events of one type that a widget is sent.
class EventCount : public QObject {
public:
    EventCount(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// The wait the writer's steps see: each flock that finds the keep file held by another run, counted.
int gHeldPolls = 0;
int FlockCountingHeld(int fd, int operation) {
    const int result = ::flock(fd, operation);
    if (result != 0 && errno == EWOULDBLOCK)
        ++gHeldPolls;
    return result;
}

// At the program's own yield interval, a wait for a keep file another run holds shows its whole text: the
// window grows to it and is painted before the wait begins, and is painted again at most a few polls apart
// while the wait lasts (a run's sink would look at the clock only every few hundred steps, seconds of a
// wait).
TEST_F(SifterKeep, TheLockWaitShowsItsWholeTextAndIsPaintedWhileItLasts) {
    YieldingProgress::SetDefaultIntervalMs(30); // the program's own
    Open("five.PRO");
    WriteFile("a.kep", "earlier\r\n");
    KeepAs("a.kep"); // record 1
    PendingOutputs other;
    other.Append("a.kep").Write("another run's\r\n");
    FrmWriting& w = WritingWindow();
    EventCount labelPaints(w.lblLockWait, QEvent::Paint);
    gHeldPolls = 0;
    const qbtest::LockCalls locks(FlockCountingHeld);
    std::vector<std::string> unfit;
    int polledAtLastYield = 1; // the first poll that found it held began the wait
    int mostPollsBetweenYields = 0;
    int paintsWhenFirstYielded = -1;
    SetRunYieldHook([&](std::int64_t) {
        if (!w.lblLockWait->isVisible())
            return;
        if (paintsWhenFirstYielded < 0)
            paintsWhenFirstYielded = labelPaints.count;
        mostPollsBetweenYields = std::max(mostPollsBetweenYields, gHeldPolls - polledAtLastYield);
        polledAtLastYield = gHeldPolls;
        const QLabel& label = *w.lblLockWait;
        if (label.height() < label.heightForWidth(label.width()))
            unfit.push_back("lines cut at the bottom");
        if (!w.rect().contains(QRect(label.mapTo(&w, QPoint(0, 0)), label.size())))
            unfit.push_back("label beyond the window");
        for (const QString& word : label.text().split(' '))
            if (label.fontMetrics().horizontalAdvance(word) > label.contentsRect().width())
                unfit.push_back("word cut: " + word.toStdString());
        if (gHeldPolls >= 8)
            other.Commit();
    });
    DoCommand(kCmdWriteKeptRecords);
    SetRunYieldHook({});
    EXPECT_TRUE(errors.empty());
    EXPECT_GE(gHeldPolls, 8);
    EXPECT_GT(paintsWhenFirstYielded, 0) << "not painted before the wait began";
    EXPECT_LE(mostPollsBetweenYields, 3);
    EXPECT_EQ(unfit, std::vector<std::string>{});
    EXPECT_EQ(ReadFile("a.kep"),
              "earlier\r\nanother run's\r\nRecord - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n");
    // Back to its counts, the window is back to its own size.
    EXPECT_FALSE(w.lblLockWait->isVisible());
}

// What the user would not see of frmWriting: a control beyond the window, the window beyond its screen, the
// wait's text beyond its label.
std::vector<std::string> UnseenParts(const FrmWriting& w) {
    std::vector<std::string> unseen;
    const auto told = [](const QRect& r) {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) +
               "," + std::to_string(r.y());
    };
    if (const QScreen* screen = w.screen();
        screen && !screen->availableGeometry().contains(w.frameGeometry()))
        unseen.push_back("the window, " + told(w.frameGeometry()) + ", beyond the screen, " +
                         told(screen->availableGeometry()));
    for (const QWidget* c : w.findChildren<QWidget*>())
        if (c->isVisible() && !w.rect().contains(QRect(c->mapTo(&w, QPoint(0, 0)), c->size())))
            unseen.push_back(c->objectName().toStdString() + " beyond the window");
    const QLabel& label = *w.lblLockWait;
    if (label.height() < label.heightForWidth(label.width()))
        unseen.push_back("lines cut at the bottom");
    return unseen;
}

// A name with a part longer than a line: the wait's text is broken within it, and the window stays on its
// screen whole, whether it waits for the record index of a long-named record file or for a long-named keep
// file.
TEST_F(SifterKeep, TheLockWaitForALongNameStaysOnTheScreen) {
    SetMainFace(&main); // the program's, which keeps a window that grows on its screen
    const std::string base(232, 'n');
    WriteFile(base + ".PRO", Expected("five.PRO"));
    const std::string keepFile = std::string(246, 'k') + ".kep";
    Open(base + ".PRO");
    KeepAs(QString::fromStdString(keepFile)); // record 1
    const struct Row {
        const char* name;
        std::string held;
        int command;
    } rows[] = {
        {"Keep Express, the index held", base + ".NDX", kCmdKeepExpress},
        {"Write Kept Records, the keep file held", keepFile, kCmdWriteKeptRecords},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int held = ::open(row.held.c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        FrmWriting& w = WritingWindow();
        bool waited = false;
        SetRunYieldHook([&](std::int64_t) {
            if (waited || !w.lblLockWait->isVisible())
                return;
            waited = true;
            EXPECT_EQ(UnseenParts(w), std::vector<std::string>{});
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        DoCommand(row.command);
        SetRunYieldHook({});
        ::close(held);
        EXPECT_TRUE(waited);
        EXPECT_TRUE(errors.empty());
    }
}

// Two windows writing the kept records of one index: the second waits for the first (which holds the index
// and the keep file), then reads the marks the first left, so that no record is written twice.
TEST_F(SifterKeep, TwoWindowsWritingOneIndexWriteEachRecordOnce) {
    const std::string record1 = "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n";
    Open("five.PRO");
    const std::string clean = ReadFile("five.NDX");
    WriteFile("a.kep", "earlier\r\n");
    KeepAs("a.kep"); // record 1
    const int index = ::open("five.NDX", O_RDWR);
    const int keep = ::open("a.kep", O_RDWR);
    ASSERT_EQ(::flock(index, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::flock(keep, LOCK_EX | LOCK_NB), 0);
    bool waited = false;
    SetRunYieldHook([&](std::int64_t) {
        if (waited)
            return;
        waited = true;
        // The other window writes record 1 and clears its mark.
        ASSERT_EQ(::pwrite(keep, record1.data(), record1.size(), 9), static_cast<ssize_t>(record1.size()));
        WriteKeepMarksOf("five.NDX", {1}, false, {});
        ::close(keep);
        ::close(index);
    });
    DoCommand(kCmdWriteKeptRecords);
    SetRunYieldHook({});
    EXPECT_TRUE(waited);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("a.kep"), "earlier\r\n" + record1);
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

// A record marked by another program while the sifter writes (here as the run yields, as one that takes no
// lock marks it) keeps its mark: the write clears only the marks it wrote.
TEST_F(SifterKeep, AMarkMadeElsewhereWhileTheSifterWritesIsKept) {
    const std::string record1 = "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n";
    Open("five.PRO");
    KeepAs("a.kep"); // record 1
    bool marked = false;
    SetRunYieldHook([&](std::int64_t) {
        if (!marked && FileExists("a.kep")) {
            marked = true;
            WriteKeepMarksOf("five.NDX", {2}, true, "b.kep");
        }
    });
    DoCommand(kCmdWriteKeptRecords);
    SetRunYieldHook({});
    EXPECT_TRUE(marked);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("a.kep"), record1);
    EXPECT_FALSE(FileExists("b.kep"));
    EXPECT_EQ(KeptEntryNumbers("five.NDX", 5), std::vector<std::int32_t>{2});
}

// A write that a kill cut short in its commit is settled by the next Write Kept Records, or by the next
// opening of the index, which says so.
TEST_F(SifterKeep, AWriteCutShortIsSettledAndSaidSo) {
    const std::string record1 = "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n";
    for (const bool byOpening : {false, true}) {
        Open("five.PRO");
        ::unlink("a.kep");
        KeepAs("a.kep"); // record 1
        const int status = qbtest::WaitStatusOfChild({}, [] {
            // Killed once the keep file has its name, before the marks are cleared.
            const qbtest::PendingFileCalls calls(nullptr, [](const char* from, const char* to) {
                const int renamed = std::rename(from, to);
                ::_exit(renamed == 0 ? 9 : 1);
                return renamed;
            });
            NoProgress none;
            AppendKeptRecords("five.NDX", "five.PRO", 5, {"five.PRO", "five.NDX"}, none, nullptr);
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << byOpening;
        ASSERT_FALSE(QDir().entryList({".qb~commit-*"}, QDir::Files | QDir::Hidden).isEmpty()) << byOpening;
        prompts.messages.clear();
        if (byOpening) {
            Rs().giKeepDirty = 0;
            ExitSifter();
            Open("five.NDX");
        } else {
            DoCommand(kCmdWriteKeptRecords);
        }
        EXPECT_TRUE(errors.empty()) << byOpening;
        ASSERT_FALSE(prompts.messages.empty()) << byOpening;
        EXPECT_EQ(prompts.messages.front().title, "Write Kept Records") << byOpening;
        EXPECT_EQ(prompts.messages.front().icon, MsgIcon::Information) << byOpening;
        EXPECT_EQ(prompts.messages.front().text,
                  "An earlier Write Kept Records on this index was cut short.\r\na.kep "
                  "held its records already: record 1 in it, no longer marked for it.")
            << byOpening;
        EXPECT_TRUE(QDir().entryList({".qb~commit-*"}, QDir::Files | QDir::Hidden).isEmpty()) << byOpening;
        EXPECT_EQ(ReadFile("a.kep"), record1) << byOpening;
        EXPECT_TRUE(KeptEntryNumbers("five.NDX", 5).empty()) << byOpening;
        Rs().giKeepDirty = 0;
        ExitSifter();
    }
}

// Cancel while the write waits for a keep file another run holds (the close box or Esc of frmWriting): the
// write ends at once with nothing changed and no error, every mark set; once the keep file is written, the
// window is an uninterruptible writer's again.
TEST_F(SifterKeep, CancelWhileAWriteWaitsForAKeepFileChangesNothing) {
    struct Row {
        const char* name;
        std::function<void()> cancel;
    } rows[] = {
        {"close box", [] { WritingWindow().close(); }},
        {"Esc", [] { QTest::keyClick(&WritingWindow(), Qt::Key_Escape); }},
    };
    Open("five.PRO");
    WriteFile("a.kep", "earlier\r\n");
    KeepAs("a.kep"); // record 1
    const std::string marked = ReadFile("five.NDX");
    for (const Row& row : rows) {
        PendingOutputs other;
        other.Append("a.kep").Write("another run's\r\n");
        int yields = 0;
        SetRunYieldHook([&](std::int64_t) {
            if (++yields == 1)
                row.cancel();
        });
        DoCommand(kCmdWriteKeptRecords);
        SetRunYieldHook({});
        EXPECT_EQ(yields, 1) << row.name; // stopped at the yield Cancel was pressed in
        EXPECT_TRUE(errors.empty()) << row.name;
        EXPECT_EQ(ReadFile("a.kep"), "earlier\r\n") << row.name;
        EXPECT_EQ(ReadFile("five.NDX"), marked) << row.name;
        EXPECT_TRUE(SifterIsOpen()) << row.name;
        EXPECT_FALSE(WritingWindow().isVisible()) << row.name;
        other.Discard();
    }
    // Not waiting, the write runs to its end whatever is pressed.
    bool pressed = false;
    SetRunYieldHook([&](std::int64_t) {
        pressed = true;
        WritingWindow().close();
    });
    DoCommand(kCmdWriteKeptRecords);
    SetRunYieldHook({});
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("a.kep"), "earlier\r\nRecord - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n");
}

// An index the user may not write: every try reports the error and leaves the keep file as it was, byte for
// byte, with every mark set; none appends the records again.
TEST_F(SifterKeep, AWriteThatCannotClearTheMarksLeavesTheKeepFileAsItWas) {
    Open("five.PRO");
    WriteFile("a.kep", "earlier\r\n");
    KeepAs("a.kep"); // record 1
    KeepAs("a.kep"); // record 2
    const std::string marked = ReadFile("five.NDX");
    ::chmod("five.NDX", 0444);
    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        {
            const qbtest::PermissionsHold hold;
            DoCommand(kCmdWriteKeptRecords);
        }
        ASSERT_EQ(errors.size(), attempt);
        EXPECT_EQ(errors.back(), "Error number 70\r\nPermission denied");
        EXPECT_EQ(ReadFile("a.kep"), "earlier\r\n") << attempt;
        EXPECT_EQ(ReadFile("five.NDX"), marked) << attempt;
        EXPECT_TRUE(SifterIsOpen());
    }
    ::chmod("five.NDX", 0644);
    DoCommand(kCmdWriteKeptRecords);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(ReadFile("a.kep"), "earlier\r\nRecord - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n" +
                                     Expected("five-kept-2.expected"));
}

// An index whose record 3 is found, as the writer reads it, not to fit (starting inside its label, its lines
// not ending where its bytes end): the write ends with the fit check's refusal, the keep file as it was
// (record 1 was already copied) and every mark left.
TEST_F(SifterKeep, AWriteThatMeetsARecordOutOfItsPlaceIsRefusedWithEveryMarkLeft) {
    Open("five.PRO");
    WriteFile("a.kep", "earlier\r\n");
    KeepAs("a.kep"); // record 1
    JumpTo(3);
    KeepAs("a.kep");
    const std::string marked = ReadFile("five.NDX");
    const std::pair<const char*, std::function<void(NdxRec&)>> edits[] = {
        {"starting inside its label",
         [](NdxRec& e) {
             e.lOffset += 5;
             e.lLength -= 5;
         }},
        {"its last line 2 lower", [](NdxRec& e) { e.lLastLine -= 2; }},
        {"its last line 1 higher", [](NdxRec& e) { e.lLastLine += 1; }},
        {"of no bytes", [](NdxRec& e) { e.lLength = 0; }},
    };
    for (const auto& [name, edit] : edits) {
        std::string index = marked;
        NdxRec third = NdxRec::Decode(std::string_view(index).substr(2 * NdxRec::kBytes, NdxRec::kBytes));
        edit(third);
        index.replace(2 * NdxRec::kBytes, NdxRec::kBytes, third.Encode());
        WriteFile("five.NDX", index);
        prompts.messages.clear();

        DoCommand(kCmdWriteKeptRecords);
        EXPECT_TRUE(errors.empty()) << name << ": " << errors.front().toStdString();
        ASSERT_EQ(prompts.messages.size(), 1u) << name;
        EXPECT_EQ(LastTitle(), "File Format Error") << name;
        EXPECT_EQ(LastText().toStdString(), "The index\r\n" + cwd.Path("five.NDX") +
                                                "\r\ndoes not fit the record file\r\n" +
                                                cwd.Path("five.PRO") + ".")
            << name;
        EXPECT_EQ(prompts.messages.back().icon, MsgIcon::Critical) << name;
        EXPECT_EQ(ReadFile("a.kep"), "earlier\r\n") << name;
        EXPECT_EQ(ReadFile("five.NDX"), index) << name;
        EXPECT_TRUE(SifterIsOpen()) << name;
        EXPECT_TRUE(W().isEnabled()) << name;
        EXPECT_FALSE(WritingWindow().isVisible()) << name;
        EXPECT_EQ(Rs().giKeepDirty, 1) << name;
    }
}

TEST_F(SifterKeep, TheExitAsksAboutKeepingFirstAndLeavesTheIndexAsBuilt) {
    struct Row {
        MsgAnswer keeping;
        bool written;
    } rows[] = {{MsgAnswer::Yes, true}, {MsgAnswer::No, false}};
    for (const Row& row : rows) {
        std::vector<int> sent;
        SetCommandRow(kCmdWriteReorderedRecords, {nullptr, [&sent] {
                                                      sent.push_back(kCmdWriteReorderedRecords);
                                                      Rs().giOrderDirty =
                                                          0; // as a write that went through leaves it
                                                  }});
        std::remove("k.kep");
        prompts.messages.clear();
        Open("five.PRO");
        const std::string clean = ReadFile("five.NDX");
        Button(4);
        KeepAs("k.kep"); // record 2
        Rs().giOrderDirty = 1;
        prompts.AnswerMessage(row.keeping);
        prompts.AnswerMessage(MsgAnswer::Yes);
        Button(13); // Exit
        EXPECT_FALSE(SifterIsOpen());
        ASSERT_EQ(prompts.messages.size(), 2u);
        EXPECT_EQ(prompts.messages[0].title, "Keeping Oversight");
        EXPECT_EQ(
            prompts.messages[0].text,
            "You have done some keeping either without using Write Kept Records or since the last time you "
            "used Write Kept Records, and are now exiting the sifter.  On exiting, the keeping information "
            "will be lost.\r\n\r\nWould you like to use Write Kept Records now?");
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(prompts.messages[1].title, "Reordering Oversight");
        EXPECT_EQ(sent, std::vector<int>{kCmdWriteReorderedRecords});
        EXPECT_EQ(FileExists("k.kep"), row.written);
        if (row.written) {
            EXPECT_EQ(ReadFile("k.kep"), Expected("five-kept-2.expected"));
        }
        EXPECT_EQ(ReadFile("five.NDX"), clean);
        EXPECT_EQ(ReadFile("five.WRK"), "3\r\n");
        EXPECT_EQ(Rs().giKeepDirty, 0);
        EXPECT_EQ(Rs().giOrderDirty, 0);
        EXPECT_TRUE(errors.empty());
    }
}

// An oversight question closed with its close box or Esc means "not now": whatever route asked it, the
// sifter stays as if it had not been asked, with its marks, its keep list and its unwritten order.
TEST_F(SifterKeep, AClosedOversightQuestionKeepsTheSifterAsItWas) {
    struct Row {
        const char* name;
        std::function<void()> leave;
        std::vector<MsgAnswer> answers;
        std::vector<QString> asked;
    };
    const Row rows[] = {
        {"Exit button, Keeping closed", [&] { Button(13); }, {MsgAnswer::Closed}, {"Keeping Oversight"}},
        {"F7, Keeping closed",
         [&] { QTest::keyClick(W().txtRecord, Qt::Key_F7); },
         {MsgAnswer::Closed},
         {"Keeping Oversight"}},
        {"the window's close box, Keeping closed",
         [&] { W().close(); },
         {MsgAnswer::Closed},
         {"Keeping Oversight"}},
        {"Exit button, No to Keeping, Reordering closed",
         [&] { Button(13); },
         {MsgAnswer::No, MsgAnswer::Closed},
         {"Keeping Oversight", "Reordering Oversight"}},
        {"File > Open, Keeping closed",
         [&] { DoCommand(kCmdOpenSifter); },
         {MsgAnswer::Closed},
         {"Keeping Oversight"}},
    };
    Open("five.PRO");
    const std::string clean = ReadFile("five.NDX");
    Button(4);
    KeepAs("k.kep"); // record 2
    const std::string marked = IndexWithMarks(clean, {{2, "k.kep"}});
    W().MenuItem("mnuKeep", 3)->trigger(); // the keep list
    ASSERT_TRUE(W().KeepListShown());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rs().giOrderDirty = 1;
        prompts.messages.clear();
        prompts.fileRequests.clear();
        for (const MsgAnswer answer : row.answers)
            prompts.AnswerMessage(answer);
        row.leave();
        std::vector<QString> asked;
        for (const auto& shown : prompts.messages)
            asked.push_back(shown.title);
        EXPECT_EQ(asked, row.asked);
        EXPECT_TRUE(prompts.fileRequests.empty());
        EXPECT_TRUE(SifterIsOpen());
        EXPECT_TRUE(W().isVisible());
        EXPECT_EQ(Rs().glCurRec, 3);
        EXPECT_EQ(Rs().giKeepDirty, 1);
        EXPECT_EQ(Rs().giOrderDirty, 1);
        EXPECT_TRUE(W().KeepListShown());
        EXPECT_TRUE(W().MenuItem("mnuKeep", 3)->isChecked());
        ASSERT_EQ(W().lstKeepList->count(), 1);
        EXPECT_EQ(W().lstKeepList->item(0)->text(), "2");
        EXPECT_EQ(ReadFile("five.NDX"), marked);
        EXPECT_FALSE(FileExists("k.kep"));
        EXPECT_FALSE(FileExists("five.WRK")); // no exit has set the bookmark
        EXPECT_TRUE(errors.empty());
    }
    // A Yes then writes the marks as ever.
    prompts.AnswerMessage(MsgAnswer::Yes);
    prompts.AnswerMessage(MsgAnswer::No);
    Button(13);
    EXPECT_FALSE(SifterIsOpen());
    EXPECT_EQ(ReadFile("k.kep"), Expected("five-kept-2.expected"));
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

TEST_F(SifterKeep, TheSifterTakesNoInputWhileKeptRecordsAreWritten) {
    Open("five.PRO");
    const std::string clean = ReadFile("five.NDX");
    KeepAs("all.kep");
    for (int i = 0; i < 4; ++i)
        Button(5);
    ASSERT_EQ(KeptEntryNumbers("five.NDX", 5), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    bool tried = false;
    bool enabledMidRun = true;
    std::function<void()> tryInput = [&] {
        if (!WritingWindow().Running()) {
            QTimer::singleShot(0, tryInput);
            return;
        }
        tried = true;
        enabledMidRun = W().isEnabled();
        // Every way in: the buttons, the commands, the keys, the close box.
        Button(8);
        Button(6);
        Button(13);
        DoCommand(kCmdWriteKeptRecords);
        DoCommand(kCmdKeepExpress);
        DoCommand(kCmdUnkeepRecord);
        DoCommand(kCmdOpenSifter);
        QTest::keyClick(W().txtRecord, Qt::Key_F7);
        W().close();
        WritingWindow().close();
        ExitSifter();
    };
    QTimer::singleShot(0, tryInput);
    DoCommand(kCmdWriteKeptRecords);
    EXPECT_TRUE(tried);
    EXPECT_FALSE(enabledMidRun);
    EXPECT_TRUE(SifterIsOpen());
    EXPECT_TRUE(W().isEnabled());
    EXPECT_TRUE(W().isVisible());
    // Written once: every record in file order, record 1 with the empty line after it, is the record file.
    EXPECT_EQ(ReadFile("all.kep"), ReadFile("five.PRO"));
    EXPECT_EQ(ReadFile("five.NDX"), clean);
    EXPECT_TRUE(prompts.messages.empty() || LastTitle() == "Last Record");
    EXPECT_TRUE(errors.empty());
}

// The road of a request: an STN capture filtered, the record file sifted, two records kept and written.
TEST_F(SifterKeep, FilterWithStnSiftKeepAndWrite) {
    InstallFilterCommands();
    WriteFile("STN.CAP", ReadFile(qbtest::Fixture("filters/stn/session.cap")));
    prompts.AnswerFile(QString::fromStdString(cwd.Path("STN.CAP")));
    DoCommand(kCmdFilterSTN);
    ASSERT_TRUE(FileExists("STN.PRO"));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmFilter" && w->isVisible())
            if (auto* okay = w->findChild<QPushButton*>("cmdOkay"))
                okay->click();

    Open("STN.PRO");
    const std::string clean = ReadFile("STN.NDX");
    JumpTo(3);
    KeepAs("stn.kep");
    Button(1);
    Button(5);
    Button(8);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("stn.kep"), Expected("stn-kept-1-3.expected"));
    EXPECT_EQ(ReadFile("STN.NDX"), clean);
    Button(13);
    EXPECT_FALSE(SifterIsOpen());
    EXPECT_EQ(ReadFile("STN.NDX"), clean);
}

} // namespace
