// The filter run frame through DoCommand, as a user's clicks run it: the open dialog answered by the
// scripted prompts, frmFilter found by its object names.
#include "FakeMain.h"
#include "FilterTestSupport.h"
#include "FilterWindowTest.h"
#include "TestSupport.h"
#include "TypingSupport.h"

#include "filters/FilterCommands.h"
#include "filters/FilterFrame.h"
#include "filters/FrmFilter.h"
#include "filters/FrmFltAdHoc.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "records/RecordFileLimit.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace qbtest;

namespace {

using qbtest::FakeMain;

QWidget* FilterWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmFilter")
            return w;
    return nullptr;
}

QString Caption(const char* panel) {
    QWidget* form = FilterWindow();
    auto* p = form ? form->findChild<qb::Panel3D*>(panel) : nullptr;
    return p ? p->caption() : QString("<no %1>").arg(panel);
}

QPushButton* Button(const char* name) {
    QWidget* form = FilterWindow();
    return form ? form->findChild<QPushButton*>(name) : nullptr;
}

// Acts on the marker dialog as soon as it is up (it runs its own modal loop).
void WhenMarkerDialogShows(std::function<void(qb::FrmFltAdHoc&)> act, int triesLeft = 500) {
    QTimer::singleShot(0, [act, triesLeft] {
        qb::FrmFltAdHoc* dialog = qb::LoadedAdHocDialog();
        if (dialog && dialog->isVisible()) {
            act(*dialog);
            return;
        }
        if (triesLeft > 0)
            WhenMarkerDialogShows(act, triesLeft - 1);
        else
            ADD_FAILURE() << "the marker dialog did not show";
    });
}

QStringList Entries(const QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

class FilterFrameTest : public FilterWindowTest {
protected:
    // Copies a fixture capture into the current folder under name and answers the open dialog with it.
    std::string Choose(const std::string& fixture, const std::string& name) {
        WriteFile(name, ReadFile(Fixture(fixture)));
        const std::string path = cwd.Path(name);
        prompts.AnswerFile(qb::FromPath(path));
        return path;
    }

    bool Idle() const {
        QWidget* form = FilterWindow();
        return (!form || form->isHidden()) && main.widget.isEnabled() && qb::Rs().giCancel == 0;
    }
};

} // namespace

TEST_F(FilterFrameTest, SuccessShowsThePathsAndOkReturnsTheMainWindow) {
    const std::string capture = Choose("filters/dialog-all/session.cap", "SESSION.LOG");
    qb::DoCommand(qb::kCmdFilterDialogAll);

    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(prompts.messages.empty());
    QWidget* form = FilterWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Filtering All DIALOG Types to One File");
    EXPECT_EQ(Caption("pnlInFile"), " " + qb::FromPath(capture));
    // The outputs with their folder, which the open dialog made current.
    EXPECT_EQ(Caption("pnlProFile"), " " + qb::FromPath(cwd.Path("SESSION.PRO")));
    EXPECT_EQ(Caption("pnlIndexFile"), " " + qb::FromPath(cwd.Path("SESSION.NDX")));
    EXPECT_EQ(Caption("pnlLineOdom"), " 32 ");
    EXPECT_EQ(Caption("pnlRecOdom"), " 4 ");
    EXPECT_EQ(form->findChild<qb::Panel3D*>("pnlProgress")->floodPercent(), 100);
    EXPECT_TRUE(Button("cmdOkay")->isVisible());
    EXPECT_TRUE(Button("cmdOkay")->isEnabled());
    EXPECT_FALSE(Button("cmdCancel")->isVisible());
    EXPECT_FALSE(main.widget.isEnabled()); // until OK

    using Panel = qb::MainFace::Panel;
    EXPECT_EQ(main.PanelText(Panel::FileSize), QString::number(qb::FileSize("SESSION.LOG")));
    EXPECT_EQ(main.PanelText(Panel::FileLines), "32");
    EXPECT_FALSE(main.PanelText(Panel::StartTime).isEmpty());
    EXPECT_FALSE(main.PanelText(Panel::FinishTime).isEmpty());
    EXPECT_FALSE(main.PanelText(Panel::Elapsed).isEmpty());

    EXPECT_EQ(ReadFile("SESSION.PRO"), ReadFile(Fixture("filters/dialog-all/expected.PRO")));
    EXPECT_EQ(ReadFile("SESSION.FSC"), ReadFile(Fixture("filters/dialog-all/expected.FSC")));
    EXPECT_EQ(IndexMismatch(ReadFile("SESSION.PRO"), ReadIndex("SESSION.NDX")), "");
    // The run's texts are cleared at its end.
    EXPECT_EQ(qb::Rs().gsInFile, "");
    EXPECT_EQ(qb::Rs().gsProFile, "");
    EXPECT_EQ(qb::Rs().gsWorkFile, "");

    Button("cmdOkay")->click();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Caption("pnlLineOdom"), "");
    EXPECT_EQ(Caption("pnlProFile"), "");
}

// A file name is shown as the name the user chose, whatever its letters, in every panel.
TEST_F(FilterFrameTest, NonAsciiFileNamesAreShownAsChosen) {
    const QString name = QString::fromUtf8("my capture caf\u00e9.txt");
    const std::string capture = cwd.Path(qb::ToPath(name));
    WriteFile(capture, ReadFile(Fixture("filters/dialog-all/session.cap")));
    prompts.AnswerFile(qb::FromPath(capture));
    qb::DoCommand(qb::kCmdFilterDialogAll);
    ASSERT_TRUE(errors.empty());
    EXPECT_EQ(Caption("pnlInFile"), " " + QDir(cwd.dir().path()).filePath(name));
    EXPECT_EQ(Caption("pnlProFile"),
              " " + QDir(cwd.dir().path()).filePath(QString::fromUtf8("my capture caf\u00e9.PRO")));
    EXPECT_EQ(Caption("pnlIndexFile"),
              " " + QDir(cwd.dir().path()).filePath(QString::fromUtf8("my capture caf\u00e9.NDX")));
    Button("cmdOkay")->click();
}

// The hint of the Cancel button goes with the button: it is not left in the status bar after the run.
TEST_F(FilterFrameTest, TheCancelHintEndsWithTheRun) {
    using Panel = qb::MainFace::Panel;
    for (const bool cancel : {false, true}) {
        Choose("filters/stn/session.cap", "STN.CAP");
        qb::SetRunYieldHook([&](std::int64_t lines) {
            if (lines != 3)
                return;
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(Button("cmdCancel"), &enter);
            EXPECT_EQ(main.PanelText(Panel::StatusMsg), "Interrupt and quit this filtering.");
            if (cancel)
                Button("cmdCancel")->click();
        });
        qb::DoCommand(qb::kCmdFilterSTN);
        EXPECT_NE(main.PanelText(Panel::StatusMsg), "Interrupt and quit this filtering.") << cancel;
        if (!cancel)
            Button("cmdOkay")->click();
        EXPECT_TRUE(Idle());
    }
}

// A cancelled run leaves no output of its own and every earlier file of its names as it was.
TEST_F(FilterFrameTest, CancelAtLineNLeavesTheEarlierOutputsAsTheyWere) {
    for (const std::int64_t cancelAt : {1, 14, 32}) { // 32 is the last line: cancelled, not finished
        SCOPED_TRACE(cancelAt);
        Choose("filters/dialog-all/session.cap", "SESSION.LOG");
        for (const char* earlier : {"SESSION.PRO", "SESSION.NDX", "SESSION.FSC"})
            WriteFile(earlier, std::string("an earlier ") + earlier);
        WriteFile("SESSION.WRK", "5"); // the sifter's bookmark of the earlier .PRO
        WriteFile("OTHER.PRO", "not this run's");
        std::int64_t seen = 0;
        qb::SetRunYieldHook([&](std::int64_t lines) {
            seen = lines;
            if (lines == cancelAt)
                Button("cmdCancel")->click();
        });
        qb::DoCommand(qb::kCmdFilterDialogAll);

        EXPECT_EQ(seen, cancelAt);
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(prompts.messages.empty());
        for (const char* earlier : {"SESSION.PRO", "SESSION.NDX", "SESSION.FSC"})
            EXPECT_EQ(ReadFile(earlier), std::string("an earlier ") + earlier);
        EXPECT_EQ(ReadFile("SESSION.WRK"), "5");
        EXPECT_TRUE(FileExists("SESSION.LOG"));
        EXPECT_EQ(ReadFile("OTHER.PRO"), "not this run's");
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 6); // no temporary file left
        EXPECT_TRUE(Idle());
        EXPECT_EQ(Caption("pnlLineOdom"), "");
        EXPECT_EQ(qb::Rs().gsProFile, "");
    }
}

// The close box and Esc interrupt a run while it reads its input. Once the input is read (the run's last
// yield, at 100%, before its outputs take their names) the run has ended: it goes through, and the close box
// acts as OK.
TEST_F(FilterFrameTest, CloseBoxDuringARunCancelsItAndAfterItsEndActsAsOk) {
    const auto closeBox = [] { FilterWindow()->close(); };
    const auto esc = [] { QTest::keyClick(FilterWindow(), Qt::Key_Escape); };
    struct Row {
        const char* name;
        std::int64_t atLine; // 0: the last line
        int occurrence; // the yield with that many lines read: the last line has two, a line's and the end's
        std::function<void()> close;
        bool finished;
    };
    const Row rows[] = {
        {"close box at line 8", 8, 1, closeBox, false},
        {"Esc at line 8", 8, 1, esc, false},
        {"close box at the last line", 0, 1, closeBox, false},
        {"close box once the input is read", 0, 2, closeBox, true},
        {"Esc once the input is read", 0, 2, esc, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove("STN.PRO");
        std::remove("STN.NDX");
        Choose("filters/stn/session.cap", "STN.CAP");
        int seen = 0;
        qb::SetRunYieldHook([&](std::int64_t lines) {
            if (lines == (row.atLine ? row.atLine : qb::Rs().glLineCount) && ++seen == row.occurrence)
                row.close();
        });
        qb::DoCommand(qb::kCmdFilterSTN);
        qb::SetRunYieldHook({});
        EXPECT_EQ(seen, row.occurrence);
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(FileExists("STN.PRO"), row.finished);
        EXPECT_EQ(FileExists("STN.NDX"), row.finished);
        if (row.finished) {
            EXPECT_EQ(ReadFile("STN.PRO"), ReadFile(Fixture("filters/stn/expected.PRO")));
            EXPECT_EQ(IndexMismatch(ReadFile("STN.PRO"), ReadIndex("STN.NDX")), "");
        }
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), row.finished ? 3 : 1);
        EXPECT_TRUE(Idle());
        EXPECT_EQ(Caption("pnlLineOdom"), "");
        EXPECT_EQ(Caption("pnlProFile"), "");
        EXPECT_FALSE(Button("cmdOkay")->isVisible());
    }
}

TEST_F(FilterFrameTest, ZeroRecordsShowsTheMessageAndLeavesNothing) {
    struct Case {
        const char* fixture;
        int command;
    };
    // A Dialog capture has no STN record; an empty capture has none at all.
    for (const Case& c :
         {Case{"filters/dialog-all/session.cap", qb::kCmdFilterSTN},
          Case{"filters/dialog-all/session.cap", qb::kCmdFilterOrbit}, Case{"", qb::kCmdFilterDialogAll}}) {
        SCOPED_TRACE(c.command);
        prompts.messages.clear();
        if (*c.fixture) {
            Choose(c.fixture, "ZERO.LOG");
        } else {
            WriteFile("ZERO.LOG", "");
            prompts.AnswerFile(qb::FromPath(cwd.Path("ZERO.LOG")));
        }
        qb::DoCommand(c.command);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, "The filter has recognized no\r\nrecords.  This can be "
                                            "caused\r\nby mis-matching filters and\r\nsystems.");
        EXPECT_EQ(prompts.messages[0].title, "Zero Records");
        EXPECT_EQ(prompts.messages[0].icon, qb::MsgIcon::Exclamation);
        EXPECT_TRUE(errors.empty());
        EXPECT_FALSE(FileExists("ZERO.PRO"));
        EXPECT_FALSE(FileExists("ZERO.NDX"));
        EXPECT_FALSE(FileExists("ZERO.FSC"));
        EXPECT_TRUE(Idle());
    }
}

// The first line's previous line is what the run state held when the run began: its previous line for
// Dialog, its current line for STN. The run leaves both empty.
TEST_F(FilterFrameTest, FirstLineSeesTheRunStateLineOfItsHost) {
    struct Case {
        int command;
        bool setCurrentLine; // else the previous line
        const char* held;
        std::initializer_list<std::string_view> capture, pro;
    };
    const Case cases[] = {
        {qb::kCmdFilterDialogAll, false, "left over", {" 1/5/1", "a"}, {"", "Record - 1", "", "a"}},
        {qb::kCmdFilterDialogAll, true, "left over", {" 1/5/1", "a"}, {"Record - 1", "", "a"}},
        {qb::kCmdFilterSTN,
         true,
         "*** BIBLIO GROUP ***",
         {"-1- (ABC)", "t", "*** BIBLIO GROUP ***", "u"},
         {"Record - 1", "", "u"}},
        {qb::kCmdFilterSTN,
         false,
         "*** BIBLIO GROUP ***",
         {"-1- (ABC)", "t", "*** BIBLIO GROUP ***", "u"},
         {"Record - 1", "", "t", "Record - 2", "", "u"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << (c.setCurrentLine ? " gsLine" : " gsPrevLine"));
        (c.setCurrentLine ? qb::Rs().gsLine : qb::Rs().gsPrevLine) = c.held;
        WriteFile("HELD.LOG", Crlf(c.capture));
        prompts.AnswerFile(qb::FromPath(cwd.Path("HELD.LOG")));
        qb::DoCommand(c.command);
        EXPECT_EQ(ReadFile("HELD.PRO"), Crlf(c.pro));
        EXPECT_EQ(qb::Rs().gsLine, "");
        EXPECT_EQ(qb::Rs().gsPrevLine, "");
        Button("cmdOkay")->click();
    }
}

// STN and Orbit/Questel write no search strategy file: one of the capture's base name is not theirs to
// delete, whether the run ends with zero records or is cancelled.
TEST_F(FilterFrameTest, HostsWithoutAStrategyFileLeaveAnOldOneAlone) {
    for (const int command : {qb::kCmdFilterSTN, qb::kCmdFilterOrbit}) {
        SCOPED_TRACE(command);
        WriteFile("SESSION.FSC", "old strategy");
        WriteFile("SESSION.WRK", "3");
        Choose("filters/dialog-all/session.cap", "SESSION.LOG"); // no STN or Orbit record
        qb::DoCommand(command);
        EXPECT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(ReadFile("SESSION.FSC"), "old strategy");
        EXPECT_EQ(ReadFile("SESSION.WRK"), "3"); // zero records leave the sifter's bookmark
        prompts.messages.clear();
        Choose("filters/stn/session.cap", "SESSION.LOG");
        qb::SetRunYieldHook([&](std::int64_t lines) {
            if (lines == 8)
                Button("cmdCancel")->click();
        });
        qb::DoCommand(command);
        qb::SetRunYieldHook({});
        EXPECT_FALSE(FileExists("SESSION.PRO"));
        EXPECT_FALSE(FileExists("SESSION.NDX"));
        EXPECT_EQ(ReadFile("SESSION.FSC"), "old strategy");
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(Idle());
    }
}

// A .PRO that cannot be created: the error reaches DoCommand, and the old index and strategy file of
// that name, which this run never created, are left alone.
TEST_F(FilterFrameTest, OutputThatCannotBeCreatedTakesTheErrorPath) {
    Choose("filters/dialog-all/session.cap", "SESSION.LOG");
    ASSERT_EQ(::symlink("no-folder/SESSION.PRO", "SESSION.PRO"), 0); // a link whose folder is gone
    WriteFile("SESSION.NDX", "old index");
    WriteFile("SESSION.FSC", "old strategy");
    qb::DoCommand(qb::kCmdFilterDialogAll);

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Error number 53\r\n")) << errors[0].toStdString();
    EXPECT_TRUE(QFileInfo("SESSION.PRO").isSymLink());
    EXPECT_EQ(ReadFile("SESSION.NDX"), "old index");
    EXPECT_EQ(ReadFile("SESSION.FSC"), "old strategy");
    EXPECT_TRUE(Idle());
    EXPECT_EQ(qb::Rs().gsErrNum, " 53");
}

// An output name taken by a folder or a FIFO is refused with the capture, before anything is opened: a FIFO
// would hold the window up until someone read it.
TEST_F(FilterFrameTest, OutputNamesTakenByOtherThanFilesAreRefused) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string output;
    };
    const Case cases[] = {
        {"folder", [] { QDir().mkdir("A.PRO"); }, "A.PRO"},
        {"FIFO index", [] { MakeFifo("A.NDX"); }, "A.NDX"},
        {"FIFO strategy file", [] { MakeFifo("A.FSC"); }, "A.FSC"},
    };
    ::alarm(20);
    for (const Case& c : cases) {
        TempCwd here;
        prompts.messages.clear();
        c.make();
        WriteFile("A.LOG", ReadFile(Fixture("filters/dialog-all/session.cap")));
        prompts.AnswerFile(qb::FromPath(here.Path("A.LOG"))); // then the dialog is cancelled
        qb::DoCommand(qb::kCmdFilterDialogAll);
        ASSERT_EQ(prompts.messages.size(), 1u) << c.name;
        EXPECT_EQ(prompts.messages[0].title, "Open File Error") << c.name;
        EXPECT_EQ(prompts.messages[0].text,
                  QString("The output file %1 is not a regular file.").arg(c.output.c_str()))
            << c.name;
        EXPECT_TRUE(errors.empty()) << c.name;
        EXPECT_TRUE(Idle()) << c.name;
        for (const char* out : {"A.PRO", "A.NDX", "A.FSC"})
            EXPECT_TRUE(out == c.output || !FileExists(out)) << c.name << " " << out;
    }
    ::alarm(0);
}

// A full disk shows only when the buffered output is flushed: the run fails instead of showing OK.
TEST_F(FilterFrameTest, FullDiskAtTheEndTakesTheErrorPath) {
    Choose("filters/dialog-all/session.cap", "SESSION.LOG");
    {
        const DiskFullAfter full(64);
        qb::DoCommand(qb::kCmdFilterDialogAll);
    }

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Error number 61\r\n")) << errors[0].toStdString();
    EXPECT_FALSE(FileExists("SESSION.PRO"));
    EXPECT_FALSE(FileExists("SESSION.NDX"));
    EXPECT_FALSE(Button("cmdOkay")->isVisible());
    EXPECT_TRUE(Idle());
}

// A record file that would pass the limit of one (lowered here) ends the run with the message that says so,
// no error number, the earlier outputs as they were and the main window given back.
TEST_F(FilterFrameTest, ARecordFileThatWouldPassTheLimitStopsTheRunWithItsMessage) {
    struct LowerLimit {
        LowerLimit() { qb::SetRecordFileByteLimitForTests(64); }
        ~LowerLimit() { qb::SetRecordFileByteLimitForTests(0); }
    } lower;
    Choose("filters/dialog-all/session.cap", "SESSION.LOG");
    WriteFile("SESSION.PRO", "old records");
    qb::DoCommand(qb::kCmdFilterDialogAll);

    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, qb::kRecordFileTooLargeTitle);
    EXPECT_TRUE(
        prompts.messages[0].text.startsWith("SESSION.PRO\r\nwould be larger than a record file may be"))
        << prompts.messages[0].text.toStdString();
    EXPECT_EQ(prompts.messages[0].icon, qb::MsgIcon::Exclamation);
    EXPECT_EQ(ReadFile("SESSION.PRO"), "old records");
    EXPECT_FALSE(FileExists("SESSION.NDX"));
    EXPECT_TRUE(Idle());
}

// In a folder the user may not write, the run fails before it has touched anything: the earlier outputs,
// which the user may still write, are not emptied.
TEST_F(FilterFrameTest, AFolderThatMayNotBeWrittenLeavesTheEarlierOutputsAsTheyWere) {
    Choose("filters/dialog-all/session.cap", "SESSION.LOG");
    WriteFile("SESSION.PRO", "old records");
    WriteFile("SESSION.NDX", "old index");
    WriteFile("SESSION.FSC", "old strategy");
    ::chmod(".", 0555);
    {
        const qbtest::PermissionsHold hold;
        qb::DoCommand(qb::kCmdFilterDialogAll);
    }
    ::chmod(".", 0755);

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Error number 70\r\n")) << errors[0].toStdString();
    EXPECT_EQ(ReadFile("SESSION.PRO"), "old records");
    EXPECT_EQ(ReadFile("SESSION.NDX"), "old index");
    EXPECT_EQ(ReadFile("SESSION.FSC"), "old strategy");
    EXPECT_TRUE(Idle());
}

TEST_F(FilterFrameTest, CaptureNamedLikeItsOwnOutputIsRefusedAndKept) {
    WriteFile("X.NDX", "capture");
    prompts.AnswerFile(qb::FromPath(cwd.Path("X.NDX"))); // then the dialog is cancelled
    qb::DoCommand(qb::kCmdFilterSTN);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Open File Error");
    EXPECT_EQ(ReadFile("X.NDX"), "capture");
    EXPECT_FALSE(FileExists("X.PRO"));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(Idle());
}

// A capture in another folder gets its outputs beside it, with or without an extension: the open dialog
// makes its folder current. Nothing lands in the folder the program started in.
TEST_F(FilterFrameTest, ACaptureInAnotherFolderGetsItsOutputsBesideIt) {
    ASSERT_TRUE(QDir().mkdir("in"));
    for (const char* capture : {"in/ORBIT", "in/ORBIT.CAP"}) {
        SCOPED_TRACE(capture);
        WriteFile(cwd.Path(capture), ReadFile(Fixture("filters/orbit/session.cap")));
        prompts.AnswerFile(qb::FromPath(cwd.Path(capture)));
        qb::DoCommand(qb::kCmdFilterOrbit);
        EXPECT_EQ(FilterWindow()->windowTitle(), "Filtering Orbit/Questel Search");
        EXPECT_EQ(Caption("pnlProFile"), " " + qb::FromPath(cwd.Path("in/ORBIT.PRO")));
        EXPECT_EQ(Caption("pnlIndexFile"), " " + qb::FromPath(cwd.Path("in/ORBIT.NDX")));
        EXPECT_EQ(ReadFile(cwd.Path("in/ORBIT.PRO")), ReadFile(Fixture("filters/orbit/expected.PRO")));
        EXPECT_TRUE(FileExists(cwd.Path("in/ORBIT.NDX")));
        EXPECT_FALSE(FileExists(cwd.Path("in/ORBIT.FSC")));
        EXPECT_EQ(QDir(cwd.dir().path()).entryList(QDir::Files), QStringList{});
        Button("cmdOkay")->click();
        EXPECT_TRUE(Idle());
        QFile::remove(qb::FromPath(cwd.Path("in/ORBIT.PRO")));
        QFile::remove(qb::FromPath(cwd.Path("in/ORBIT.NDX")));
    }
}

// A second run numbers its lines from 1 again and writes the same files.
TEST_F(FilterFrameTest, SecondRunStartsClean) {
    for (int run = 0; run < 2; ++run) {
        Choose("filters/stn/session.cap", "STN.CAP");
        qb::DoCommand(qb::kCmdFilterSTN);
        EXPECT_EQ(FilterWindow()->windowTitle(), "Filtering STN Search");
        EXPECT_EQ(ReadFile("STN.PRO"), ReadFile(Fixture("filters/stn/expected.PRO")));
        EXPECT_EQ(IndexMismatch(ReadFile("STN.PRO"), ReadIndex("STN.NDX")), "");
        Button("cmdOkay")->click();
    }
    EXPECT_TRUE(Idle());
}

TEST_F(FilterFrameTest, StatusHints) {
    Choose("filters/stn/session.cap", "STN.CAP");
    qb::SetRunYieldHook([&](std::int64_t lines) {
        if (lines != 1)
            return;
        EXPECT_EQ(main.PanelText(qb::MainFace::Panel::StatusMsg), " Quillbrook is cleaning up a search.");
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(Button("cmdCancel"), &enter);
        EXPECT_EQ(main.PanelText(qb::MainFace::Panel::StatusMsg), "Interrupt and quit this filtering.");
        QApplication::sendEvent(FilterWindow(), &enter);
        EXPECT_EQ(main.PanelText(qb::MainFace::Panel::StatusMsg), "Quillbrook is filtering a search.");
    });
    qb::DoCommand(qb::kCmdFilterSTN);
    Button("cmdOkay")->click();
}

TEST_F(FilterFrameTest, DialmailRunWritesItsRecordsAndStrategyFile) {
    Choose("filters/dialmail/session.cap", "MAIL.LOG");
    QString captionAtFirstLine;
    qb::SetRunYieldHook([&](std::int64_t lines) {
        if (lines == 1)
            captionAtFirstLine = FilterWindow()->windowTitle();
    });
    qb::DoCommand(qb::kCmdFilterDialmail);

    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(captionAtFirstLine, "Filtering DIALMAILed Offline Prints");
    EXPECT_EQ(Caption("pnlLineOdom"), " 38 ");
    EXPECT_EQ(Caption("pnlRecOdom"), " 5 ");
    EXPECT_EQ(ReadFile("MAIL.PRO"), ReadFile(Fixture("filters/dialmail/expected.PRO")));
    EXPECT_EQ(ReadFile("MAIL.FSC"), ReadFile(Fixture("filters/dialmail/expected.FSC")));
    EXPECT_EQ(IndexMismatch(ReadFile("MAIL.PRO"), ReadIndex("MAIL.NDX")), "");
    Button("cmdOkay")->click();
    EXPECT_TRUE(Idle());
}

// While the outputs are opened the window has the filter's first caption: a .PRO that cannot be created
// ends the run there.
TEST_F(FilterFrameTest, DialmailOpensItsFilesUnderItsFirstCaption) {
    Choose("filters/dialmail/session.cap", "MAIL.LOG");
    ASSERT_EQ(::symlink("no-folder/MAIL.PRO", "MAIL.PRO"), 0); // the record file cannot be created
    qb::DoCommand(qb::kCmdFilterDialmail);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(FilterWindow()->windowTitle(), "Filtering DIALMAILed Prints");
    EXPECT_FALSE(FileExists("MAIL.NDX"));
    EXPECT_FALSE(FileExists("MAIL.FSC"));
    EXPECT_TRUE(Idle());
}

// Each showing of the marker dialog starts afresh; OK runs the filter with the markers and mode chosen.
TEST_F(FilterFrameTest, AdHocMarkerDialogChoosesTheMarkersOfTheRun) {
    struct Case {
        bool beginAndEnd;
        const char* expected;
    };
    for (const Case& c : {Case{true, "filters/adhoc/expected-begin-end.PRO"},
                          Case{false, "filters/adhoc/expected-begin-only.PRO"}}) {
        SCOPED_TRACE(c.expected);
        Choose("filters/adhoc/session.cap", "MARKED.TXT");
        WhenMarkerDialogShows([&](qb::FrmFltAdHoc& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Select Ad Hoc Filter Record Markers");
            EXPECT_EQ(dialog.cboBM->currentText(), "");
            EXPECT_EQ(dialog.cboEM->currentText(), "");
            EXPECT_TRUE(dialog.optBMOnly->isChecked());
            EXPECT_FALSE(dialog.cboEM->isVisible());
            EXPECT_FALSE(dialog.pnlEM->isVisible());
            // The printable characters other than letters, digits and the blank, each offered once.
            const QString characters = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
            QStringList beginEntries{"-begin-", "-text-"}, endEntries{"-end-"};
            for (QChar ch : characters) {
                beginEntries << QString(ch);
                endEntries << QString(ch);
            }
            EXPECT_EQ(Entries(dialog.cboBM), beginEntries);
            EXPECT_EQ(Entries(dialog.cboEM), endEntries);

            dialog.cboBM->setCurrentIndex(static_cast<int>(beginEntries.indexOf("*")));
            dialog.optBMandEM->click();
            EXPECT_TRUE(dialog.cboEM->isVisible());
            EXPECT_TRUE(dialog.pnlEM->isVisible());
            dialog.cboEM->setEditText("-");
            if (!c.beginAndEnd) {
                dialog.optBMOnly->click();
                EXPECT_FALSE(dialog.cboEM->isVisible());
                EXPECT_FALSE(dialog.pnlEM->isVisible());
            }
            dialog.cmdOkay->click();
        });
        qb::DoCommand(qb::kCmdFilterAdHoc);

        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(FilterWindow()->windowTitle(), "Ad Hoc Filtering");
        EXPECT_EQ(ReadFile("MARKED.PRO"), ReadFile(Fixture(c.expected)));
        EXPECT_EQ(IndexMismatch(ReadFile("MARKED.PRO"), ReadIndex("MARKED.NDX")), "");
        EXPECT_FALSE(FileExists("MARKED.FSC"));
        Button("cmdOkay")->click();
        EXPECT_TRUE(Idle());
    }
}

// A marker typed beyond ASCII is kept as typed and cleaned as the lines are: it matches the line it was typed
// in, not the lines that hold "?".
TEST_F(FilterFrameTest, AdHocUtf8MarkerIsKeptAsTyped) {
    WriteFile("MARKS.TXT", "?\r\nfirst\r\n??\r\nsecond\r\n\xC3\xA9\xE2\x82\xAC\r\nthird\r\n");
    prompts.AnswerFile(qb::FromPath(cwd.Path("MARKS.TXT")));
    WhenMarkerDialogShows([](qb::FrmFltAdHoc& dialog) {
        qbtest::TypeText(dialog.cboBM->lineEdit(), QString::fromUtf8("\u00E9\u20AC"));
        EXPECT_EQ(dialog.cboBM->currentText(), QString::fromUtf8("\u00E9\u20AC"));
        dialog.cmdOkay->click();
    });
    qb::DoCommand(qb::kCmdFilterAdHoc);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(ReadFile("MARKS.PRO"), "Record - 1\r\n\r\nthird\r\n");
    Button("cmdOkay")->click();
    EXPECT_TRUE(Idle());
}

// The marker boxes hold the markers they offer and the ones typed, side by side within the dialog.
TEST_F(FilterFrameTest, AdHocMarkerBoxesHoldTheirMarkers) {
    WhenMarkerDialogShows([](qb::FrmFltAdHoc& dialog) {
        dialog.optBMandEM->click();
        for (const QString& marker : {QString("-begin-"), QString("*"),
                                      QString("Accession Number of the Record:"), QString(90, 'W')}) {
            SCOPED_TRACE(marker.toStdString());
            dialog.cboBM->lineEdit()->clear();
            qbtest::TypeText(dialog.cboBM->lineEdit(), marker);
            const QRect edit = dialog.cboBM->lineEdit()->geometry();
            const int needed = dialog.cboBM->fontMetrics().horizontalAdvance(marker);
            const int screen = dialog.screen()->availableGeometry().width();
            if (needed < screen / 3)
                EXPECT_GT(edit.width(), needed);
            else
                EXPECT_LE(dialog.width(), screen);
            EXPECT_EQ(dialog.cboEM->width(), dialog.cboBM->width());
            EXPECT_GT(dialog.cboEM->x(), dialog.cboBM->geometry().right());
            EXPECT_LT(dialog.cboEM->geometry().right(), dialog.width());
            EXPECT_LT(dialog.cmdCancel->geometry().right(), dialog.width());
            EXPECT_GE(dialog.cmdOkay->x(), 0);
        }
        dialog.cmdCancel->click();
    });
    qb::DoCommand(qb::kCmdFilterAdHoc);
    EXPECT_TRUE(prompts.fileRequests.empty());
}

// Each host's filter through its command: the caption, the fixture capture's records byte for byte, and
// OK handing the main window back.
TEST_F(FilterFrameTest, HostCommandsFilterTheirCaptures) {
    struct Case {
        int command;
        const char* host; // fixture folder
        const char* caption;
        int records;
    };
    const Case cases[] = {
        {qb::kCmdFilterBRS, "brs", "Filtering BRS .. (dot dot) Search", 5},
        {qb::kCmdFilterOvid, "ovid", "Filtering Ovid Search", 4},
        {qb::kCmdFilterDataStar, "datastar", "Filtering Data-Star Search", 5},
        {qb::kCmdFilterDJ, "djnr", "Filtering DJN/R //TEXT Search", 11},
        {qb::kCmdFilterNLM, "nlm", "Filtering NLM Search", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        Choose(std::string("filters/") + c.host + "/session.cap", "HOST.CAP");
        qb::DoCommand(c.command);
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(prompts.messages.empty());
        ASSERT_NE(FilterWindow(), nullptr);
        EXPECT_EQ(FilterWindow()->windowTitle(), c.caption);
        EXPECT_EQ(Caption("pnlRecOdom"), QString(" %1 ").arg(c.records));
        EXPECT_EQ(Caption("pnlProFile"), " " + qb::FromPath(cwd.Path("HOST.PRO")));
        EXPECT_EQ(ReadFile("HOST.PRO"),
                  ReadFile(Fixture(std::string("filters/") + c.host + "/expected.PRO")));
        EXPECT_EQ(IndexMismatch(ReadFile("HOST.PRO"), ReadIndex("HOST.NDX")), "");
        EXPECT_FALSE(FileExists("HOST.FSC"));
        ASSERT_TRUE(Button("cmdOkay")->isVisible());
        Button("cmdOkay")->click();
        EXPECT_TRUE(Idle());
    }
}

// OK refuses an empty beginning marker or one that cleaning leaves blank, and an empty ending marker when
// one is used; a cancelled dialog (Cancel, Esc or its close box) ends the command with nothing asked,
// written or deleted.
TEST_F(FilterFrameTest, AdHocMarkerDialogRefusesEmptyMarkersAndCancelEndsTheCommand) {
    enum class Way { Cancel, Escape, CloseBox };
    for (const Way way : {Way::Cancel, Way::Escape, Way::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        prompts.messages.clear();
        WriteFile("OLD.PRO", "kept");
        WriteFile("OLD.NDX", "kept");
        WriteFile("OLD.WRK", "1");
        qb::Rs().gsProFile = "OLD.PRO";
        qb::Rs().gsNdxFile = "OLD.NDX";
        qb::Rs().gsBaseName = "OLD";
        std::vector<bool> visibleAfterOk;
        WhenMarkerDialogShows([&](qb::FrmFltAdHoc& dialog) {
            dialog.cboBM->setEditText("  ");
            dialog.cmdOkay->click();
            visibleAfterOk.push_back(dialog.isVisible());
            dialog.cboBM->setEditText(QString::fromUtf8("\u20AC \u6F22\u5B57")); // nothing left by cleaning
            dialog.cmdOkay->click();
            visibleAfterOk.push_back(dialog.isVisible());
            dialog.cboBM->setEditText("-begin-");
            dialog.optBMandEM->click();
            dialog.cmdOkay->click();
            visibleAfterOk.push_back(dialog.isVisible());
            switch (way) {
            case Way::Cancel:
                dialog.cmdCancel->click();
                break;
            case Way::Escape:
                QTest::keyClick(&dialog, Qt::Key_Escape);
                break;
            case Way::CloseBox:
                dialog.close();
                break;
            }
        });
        qb::DoCommand(qb::kCmdFilterAdHoc);

        EXPECT_EQ(visibleAfterOk, (std::vector<bool>{true, true, true}));
        ASSERT_EQ(prompts.messages.size(), 3u);
        EXPECT_EQ(prompts.messages[0].text, "Specify a beginning marker.");
        EXPECT_EQ(prompts.messages[1].text, "The beginning marker has no character the filter can match.");
        EXPECT_EQ(prompts.messages[2].text, "Specify an ending marker, or choose Beginning Marker Only.");
        for (const auto& shown : prompts.messages) {
            EXPECT_EQ(shown.title, "Marker Error");
            EXPECT_EQ(shown.icon, qb::MsgIcon::Exclamation);
        }
        EXPECT_FALSE(qb::LoadedAdHocDialog()->isVisible());
        EXPECT_EQ(qb::LoadedAdHocDialog()->cboBM->count(), 0);
        EXPECT_TRUE(prompts.fileRequests.empty());
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(ReadFile("OLD.PRO"), "kept");
        EXPECT_EQ(ReadFile("OLD.NDX"), "kept");
        EXPECT_EQ(ReadFile("OLD.WRK"), "1");
        EXPECT_EQ(qb::Rs().gsProFile, "");
        EXPECT_TRUE(Idle());
    }
}

// Real exports (outside the repository) go through every filter without a failure or a partial output.
TEST_F(FilterFrameTest, RealSamplesLeaveNoPartialOutput) {
    if (!QDir(QB_REAL_SAMPLES).exists())
        GTEST_SKIP() << "no real samples at " << QB_REAL_SAMPLES;
    QDirIterator it(QB_REAL_SAMPLES, QDir::Files, QDirIterator::Subdirectories);
    int runs = 0;
    while (it.hasNext()) {
        const QString original = it.next();
        if (original.endsWith(".md"))
            continue;
        // A copy here: the open dialog makes the chosen file's folder current, and the outputs land there.
        const QString sample = QDir::current().absoluteFilePath(QFileInfo(original).fileName());
        ASSERT_TRUE(QFile::copy(original, sample));
        for (const qb::FilterHostInfo& host : qb::FilterHosts()) {
            if (std::string_view(host.tool) == "adhoc") // asks for its markers first
                continue;
            const int command = qb::FilterHostCommandOf(host.tool);
            SCOPED_TRACE(sample.toStdString() + " " + std::to_string(command));
            prompts.messages.clear();
            prompts.AnswerFile(sample);
            qb::DoCommand(command);
            ++runs;
            EXPECT_TRUE(errors.empty());
            QStringList outputs = QDir().entryList(QDir::Files);
            outputs.removeAll(QFileInfo(sample).fileName());
            if (!prompts.messages.empty()) {
                EXPECT_EQ(prompts.messages[0].title, "Zero Records");
                EXPECT_TRUE(outputs.isEmpty()) << outputs.join(" ").toStdString();
            } else {
                ASSERT_TRUE(Button("cmdOkay")->isVisible());
                const std::string pro = qb::ToPath(Caption("pnlProFile").mid(1));
                const std::string ndx = qb::ToPath(Caption("pnlIndexFile").mid(1));
                EXPECT_EQ(IndexMismatch(ReadFile(pro), ReadIndex(ndx)), "");
                Button("cmdOkay")->click();
                for (const QString& f : outputs)
                    QFile::remove(f);
            }
            EXPECT_TRUE(Idle());
        }
        QFile::remove(sample);
    }
    EXPECT_GT(runs, 0);
}
