// Renumber through DoCommand with scripted dialogs: the line-tool frame as a user's clicks run it.
#include "FakeMain.h"
#include "TestSupport.h"
#include "WindowTest.h"
#include "platform/Paths.h"
#include "platform/RunTimeError.h"
#include "polish/FrmRenumber.h"
#include "polish/LineToolFrame.h"
#include "polish/PolishCommands.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::Fixture;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

using qbtest::FakeMain;

// Fixture for driving the line-tool commands through DoCommand. SetUp installs the polish commands
// and makes a FakeMain the main face. Scripted answers queued through Answer stand in for the file
// dialogs, and recorded prompts and errors are then checked.
class RenumberWindow : public qbtest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InstallPolishCommands();
        SetMainFace(&main);
    }
    void TearDown() override {
        // A finished run waits for Okay with the main window disabled. Clicking Okay here ends
        // that wait before the base fixture tears down.
        if (FrmRenumber* f = LoadedRenumberForm(); f && f->phase() == FrmRenumber::Phase::Finished)
            f->cmdOkay->click();
        WindowTest::TearDown();
    }
    std::string Path(const std::string& name) const { return cwd.Path(name); }
    // Each queued answer is taken by the next file dialog in order. A dialog with nothing queued
    // acts as the user's Cancel, as the refusal test relies on.
    void Answer(const std::string& path) { prompts.AnswerFile(FromPath(path)); }

    TempCwd cwd;
    FakeMain main;
};

TEST_F(RenumberWindow, RenumbersAndWaitsForOkay) {
    const std::string expected = ReadFile(Fixture("polish/renumber-labels.expected"));
    // A copy here: the open dialog makes the chosen file's folder current.
    WriteFile(Path("renumber-labels.txt"), ReadFile(Fixture("polish/renumber-labels.txt")));
    // The first answer goes to the open dialog and the second to the save dialog.
    Answer(Path("renumber-labels.txt"));
    Answer(Path("renumbered.txt"));
    // DoCommand returns with the run finished and the form still shown, waiting for Okay.
    DoCommand(kCmdRenumberRecordLabels);

    EXPECT_EQ(ReadFile(Path("renumbered.txt")), expected);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(errors.empty());
    // The open request uses list A with filter index 1. The save request uses list C with no
    // overwrite prompt: the command itself refuses an existing output, as the refusal test shows.
    ASSERT_EQ(prompts.fileRequests.size(), 2u);
    EXPECT_EQ(prompts.fileRequests[0].filter, kLineToolListA);
    EXPECT_EQ(prompts.fileRequests[0].filterIndex, 1);
    EXPECT_EQ(prompts.fileRequests[1].filter, kLineToolListC);
    EXPECT_FALSE(prompts.fileRequests[1].overwritePrompt);

    FrmRenumber* form = LoadedRenumberForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Renumber Record File");
    EXPECT_EQ(form->pnlRenumFile->caption(), "Renumbered File:");
    // Odometer captions carry one space on each side of the number, here 21 lines and 5 records.
    EXPECT_EQ(form->pnlLineOdom->caption(), " 21 ");
    EXPECT_EQ(form->pnlRecOdom->caption(), " 5 ");
    EXPECT_EQ(form->pnlProgress->floodPercent(), 100);
    EXPECT_EQ(form->pnlFileName->caption(), FromPath(Path("renumbered.txt")));
    EXPECT_EQ(form->pnlUnalteredFileName->caption(), FromPath(Path("renumber-labels.txt")));
    EXPECT_TRUE(form->cmdCancel->isHidden());
    EXPECT_FALSE(form->cmdOkay->isHidden());
    // While the finished form waits, the main window stays disabled and the form counts as busy.
    EXPECT_FALSE(main.widget.isEnabled());
    EXPECT_TRUE(qbtest::Busy<FrmRenumber>());
    EXPECT_EQ(main.PanelText(MainFace::Panel::FileSize), "351");
    EXPECT_EQ(main.PanelText(MainFace::Panel::FileLines), "21");
    EXPECT_FALSE(main.PanelText(MainFace::Panel::StartTime).isEmpty());
    EXPECT_FALSE(main.PanelText(MainFace::Panel::FinishTime).isEmpty());

    // The main window's activation must not wipe a finished run's window while it waits for Okay.
    ResetProgressWindows();
    EXPECT_EQ(form->pnlFileName->caption(), FromPath(Path("renumbered.txt")));
    EXPECT_EQ(form->pnlLineOdom->caption(), " 21 ");
    EXPECT_FALSE(form->cmdOkay->isHidden());

    // The close box acts as Okay: main window back, window unloaded.
    form->close();
    EXPECT_TRUE(main.widget.isEnabled());
    EXPECT_FALSE(qbtest::Busy<FrmRenumber>());
    // Closing the form schedules its deletion. Delivering the posted DeferredDelete events carries
    // that out, after which LoadedRenumberForm gives null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LoadedRenumberForm(), nullptr);
}

// When the form is idle, ResetProgressWindows empties its captions, hides Okay and sets the flood
// back to 0.
TEST_F(RenumberWindow, ActivationResetsAnIdleWindow) {
    ResetRenumberForm();
    FrmRenumber& form = RenumberForm();
    // Fills the form with stale values, so that each one must be cleared by the reset below.
    form.pnlLineOdom->setCaption(" 7 ");
    form.pnlFileName->setCaption("old.txt");
    form.cmdOkay->show();
    form.pnlProgress->setFloodPercent(40);
    ResetProgressWindows();
    EXPECT_EQ(form.pnlLineOdom->caption(), "");
    EXPECT_EQ(form.pnlFileName->caption(), "");
    EXPECT_TRUE(form.cmdOkay->isHidden());
    EXPECT_EQ(form.pnlProgress->floodPercent(), 0);
}

// The mouse moving over Cancel, then over the window's panels and background, in this order. A move
// that the button does not take passes on to its parents, and must not empty the button's hint.
TEST_F(RenumberWindow, StatusHints) {
    // RenumberForm gives a reference to the form, whereas LoadedRenumberForm may give null.
    FrmRenumber& form = RenumberForm();
    QEvent enter(QEvent::Enter);
    // Entering Cancel sets its hint first, so the first move case starts from a set hint.
    QCoreApplication::sendEvent(form.cmdCancel, &enter);
    EXPECT_EQ(main.PanelText(MainFace::Panel::StatusMsg), "Interrupt and abandon this process.");
    struct Case {
        QWidget* under;
        QString hint;
    };
    // Each move to a panel, the background or the form itself comes right after a move on Cancel.
    // That way each expected empty hint follows a set one, and each move on Cancel must bring the
    // hint back.
    const Case cases[] = {
        {form.cmdCancel, "Interrupt and abandon this process."}, {form.pnlLineOdom, ""},
        {form.cmdCancel, "Interrupt and abandon this process."}, {form.pnlBackground, ""},
        {form.cmdCancel, "Interrupt and abandon this process."}, {&form, ""},
    };
    for (const Case& c : cases) {
        // A plain move with no buttons at (2, 2), in the coordinates of the widget it is sent to.
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(c.under, &move);
        EXPECT_EQ(main.PanelText(MainFace::Panel::StatusMsg), c.hint) << c.under->objectName().toStdString();
    }
}

// Each refusal is followed by the open dialog again, which the user then cancels: nothing is written,
// and a file of the chosen output name from an earlier run is left as it was.
TEST_F(RenumberWindow, RefusalsInTheOpenAndSaveSteps) {
    // in.txt is a valid record file, so the refusals after it come from the save step. The empty
    // file, earlier.txt and the sub folder set up the other refusals.
    WriteFile(Path("in.txt"), "Record - 4\r\nbody\r\n");
    WriteFile(Path("empty.txt"), "");
    WriteFile(Path("earlier.txt"), "an earlier run's output\r\n");
    ::mkdir(Path("sub").c_str(), 0777);
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        QString text;
        QString title;
    };
    // Each case lists the dialog answers it queues. After the last answer, one more open dialog is
    // requested and cancelled.
    const std::vector<Case> cases = {
        {"missing input", {Path("missing.txt")}, "File not found.", "File Open Error"},
        {"empty input",
         {Path("empty.txt")},
         FromPath(Path("empty.txt")) + "\r\n\r\nis a zero-length file.",
         "Zero-Length File"},
        {"output is the input",
         {Path("in.txt"), Path("in.txt")},
         "Output file must not be the\r\nsame as the input file.",
         "Save File Error"},
        {"output is the input under another spelling",
         {Path("in.txt"), Path("sub/../in.txt")},
         "Output file must not be the\r\nsame as the input file.",
         "Save File Error"},
        {"output exists",
         {Path("in.txt"), Path("earlier.txt")},
         FromPath(Path("earlier.txt")) + "\r\n\r\nalready exits and would be overwritten.",
         "File Save Error"},
    };
    for (const Case& c : cases) {
        // Recorded prompts, file requests and errors are cleared so that each case counts only its
        // own.
        prompts.messages.clear();
        prompts.fileRequests.clear();
        errors.clear();
        for (const std::string& a : c.answers)
            Answer(a);
        DoCommand(kCmdRenumberRecordLabels);
        ASSERT_EQ(prompts.messages.size(), 1u) << c.name;
        EXPECT_EQ(prompts.messages[0].text, c.text) << c.name;
        EXPECT_EQ(prompts.messages[0].title, c.title) << c.name;
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation) << c.name;
        // The refusal leads back to the open dialog (the last request), whose Cancel is silent.
        ASSERT_EQ(prompts.fileRequests.size(), c.answers.size() + 1) << c.name;
        EXPECT_EQ(prompts.fileRequests.back().filter, kLineToolListA) << c.name;
        EXPECT_EQ(prompts.fileRequests.back().fileName, "") << c.name;
        EXPECT_TRUE(errors.empty()) << c.name;
        // Neither the existing output nor the input may change in any case.
        EXPECT_EQ(ReadFile(Path("earlier.txt")), "an earlier run's output\r\n") << c.name;
        EXPECT_EQ(ReadFile(Path("in.txt")), "Record - 4\r\nbody\r\n") << c.name;
        EXPECT_TRUE(main.widget.isEnabled()) << c.name;
        EXPECT_FALSE(RenumberForm().isVisible()) << c.name;
        EXPECT_FALSE(qbtest::Busy<FrmRenumber>()) << c.name;
    }
    // After the loop, gsInFile holds in.txt, the input of the last three cases. The final
    // cancelled dialog leaves gsErrNum as a space followed by kErrCancel.
    EXPECT_EQ(Rs().gsInFile, Path("in.txt"));
    EXPECT_EQ(Rs().gsErrNum, " " + std::to_string(kErrCancel));
}

TEST_F(RenumberWindow, FormatCheckOnAFileWithoutLabels) {
    std::string forty;
    for (int i = 1; i <= 40; ++i)
        forty += "plain text line " + std::to_string(i) + "\r\n";
    // Forty lines without a single label trip the check that refuses files with no label among the
    // first 39 lines.
    WriteFile(Path("forty.txt"), forty);
    Answer(Path("forty.txt"));
    Answer(Path("out.txt"));
    DoCommand(kCmdRenumberRecordLabels);

    // The refusal is a single critical message and no error report. No output is created, and the
    // form is hidden and reset with its title in place.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "This does not appear to be a filtered record file.");
    EXPECT_EQ(prompts.messages[0].title, "File Format Error");
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(FileExists(Path("out.txt")));
    EXPECT_EQ(ReadFile(Path("forty.txt")), forty);
    EXPECT_FALSE(RenumberForm().isVisible());
    EXPECT_EQ(RenumberForm().pnlLineOdom->caption(), "");
    EXPECT_EQ(RenumberForm().windowTitle(), "Renumber Record File");
    EXPECT_TRUE(main.widget.isEnabled());
}

TEST_F(RenumberWindow, CancelDeletesThePartialOutput) {
    std::string input;
    // Each record has four lines: its label, a blank line, its body and another blank line. The
    // labels run from 41 to 50, so the run has something to renumber.
    for (int r = 1; r <= 10; ++r)
        input +=
            "Record - " + std::to_string(r + 40) + "\r\n\r\nbody of record " + std::to_string(r) + "\r\n\r\n";
    WriteFile(Path("in.txt"), input);
    Answer(Path("in.txt"));
    Answer(Path("out.txt"));
    // Press Cancel when the line odometer shows line 6: the run stops after that line.
    QString odometerAtCancel;
    QTimer clicker;
    // A zero-interval timer fires whenever the event loop runs, including while the run yields.
    // Cancel is clicked once, when the line odometer first shows " 6 ", and odometerAtCancel keeps
    // it from being clicked again.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        FrmRenumber* f = LoadedRenumberForm();
        if (f && f->isVisible() && f->pnlLineOdom->caption() == " 6 " && odometerAtCancel.isEmpty()) {
            odometerAtCancel = f->pnlLineOdom->caption();
            // While the run is in progress the main window is disabled.
            EXPECT_FALSE(main.widget.isEnabled());
            f->cmdCancel->click();
        }
    });
    clicker.start(0);
    // A stale start time, which the cancel must empty.
    main.panels[MainFace::Panel::StartTime] = "stale";
    DoCommand(kCmdRenumberRecordLabels);
    clicker.stop();

    EXPECT_EQ(odometerAtCancel, " 6 ");
    EXPECT_FALSE(FileExists(Path("out.txt")));
    EXPECT_EQ(ReadFile(Path("in.txt")), input);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(errors.empty());
    // giCancel is back to 0 after the cancel has been handled.
    EXPECT_EQ(Rs().giCancel, 0);
    EXPECT_FALSE(RenumberForm().isVisible());
    EXPECT_EQ(RenumberForm().pnlLineOdom->caption(), "");
    EXPECT_TRUE(main.widget.isEnabled());
    EXPECT_EQ(main.PanelText(MainFace::Panel::StartTime), ""); // Cancel empties the time panels
}

// With the window repainted only at the end, the last yield is the run's only chance to see Cancel: a
// press then abandons the run like any other, and leaves no cancel flag behind for the next command.
TEST_F(RenumberWindow, CancelDuringTheLastRepaintAbandonsTheRun) {
    // An interval of one hour means that only the final repaint yields to the event loop.
    YieldingProgress::SetDefaultIntervalMs(3600 * 1000);
    const std::string input = "Record - 7\r\nbody\r\n";
    WriteFile(Path("in.txt"), input);
    Answer(Path("in.txt"));
    Answer(Path("out.txt"));
    bool pressed = false;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        FrmRenumber* f = LoadedRenumberForm();
        // Clicks Cancel once, as soon as the shown form has its Cancel button visible.
        if (f && f->isVisible() && !f->cmdCancel->isHidden() && !pressed) {
            pressed = true;
            f->cmdCancel->click();
        }
    });
    clicker.start(0);
    DoCommand(kCmdRenumberRecordLabels);
    clicker.stop();

    ASSERT_TRUE(pressed);
    // The cancel flag is cleared, so the next command does not start out cancelled.
    EXPECT_EQ(Rs().giCancel, 0);
    EXPECT_FALSE(FileExists(Path("out.txt")));
    EXPECT_EQ(ReadFile(Path("in.txt")), input);
    EXPECT_FALSE(RenumberForm().isVisible());
    EXPECT_FALSE(qbtest::Busy<FrmRenumber>());
    EXPECT_TRUE(main.widget.isEnabled());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(errors.empty());
}

// A tool whose rule creates one output per record, as the divide tool does: the window shows the input
// from the start and each output as it comes, and a cancel deletes every output of the run and nothing
// else.
class OnePerRecord : public LineRule {
public:
    explicit OnePerRecord(std::string stem) : stem_(std::move(stem)) {}
    void OnLabel(LineRun& run, std::string&) override {
        // With stem "part", the first label creates part1.txt. Records() therefore already counts
        // the label being handled when OnLabel runs.
        run.CreateOutput(stem_ + std::to_string(run.Records()) + ".txt");
    }
    // The label line is not written: part1.txt ends up holding only "one\r\n".
    void OnLine(LineRun& run, std::string& line) override { run.Out().WriteLine(line); }

private:
    std::string stem_;
};

TEST_F(RenumberWindow, ARuleThatCreatesItsOutputs) {
    WriteFile(Path("in.txt"), "Record - 1\r\none\r\nRecord - 2\r\ntwo\r\n");
    WriteFile(Path("part3.txt"), "an earlier run's output\r\n");
    LineToolSetup setup;
    setup.title = "Divide Records To Files";
    setup.outputLabel = "Output File:";
    setup.openFilter = kLineToolListB;
    // The tool derives no output name, and each case answers only the open dialog.
    setup.deriveOutput = [](const std::string&) { return std::string(); };
    setup.showPathsWhileRunning = true;
    setup.makeRule = [this] { return std::make_unique<OnePerRecord>(cwd.Path("part")); };
    // Binds the divide command to RunLineTool with this setup, so DoCommand drives the rule
    // defined above.
    SetCommandRow(kCmdDivideRecordsToFiles, {nullptr, [&setup] { RunLineTool(setup); }});
    struct Case {
        const char* name;
        int cancelAtLine; // 0: run to the end
        bool partsKept;   // else the parts a run before wrote stay as they were
    };
    const Case cases[] = {{"finished", 0, true}, {"cancelled", 4, false}};
    for (const Case& c : cases) {
        // Before the cancelled case, part1 and part2 are rewritten with earlier text. After the
        // cancel they must read as that text again, so the cancelled run leaves no trace in them.
        if (!c.partsKept)
            for (const char* part : {"part1.txt", "part2.txt"})
                WriteFile(Path(part), std::string("an earlier ") + part);
        Answer(Path("in.txt"));
        // Records the file-name and input-name panels as first seen at each line-odometer caption.
        std::map<QString, std::pair<std::string, std::string>> shown; // line odometer -> path panels
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            FrmRenumber* f = LoadedRenumberForm();
            if (!f || !f->isVisible() || f->phase() != FrmRenumber::Phase::Running)
                return;
            const QString line = f->pnlLineOdom->caption();
            if (!shown.count(line))
                shown[line] = {f->pnlFileName->caption().toStdString(),
                               f->pnlUnalteredFileName->caption().toStdString()};
            if (line == " " + QString::number(c.cancelAtLine) + " ")
                f->cmdCancel->click();
        });
        watcher.start(0);
        DoCommand(kCmdDivideRecordsToFiles);
        watcher.stop();

        EXPECT_TRUE(errors.empty()) << c.name;
        const auto first = std::make_pair(Path("part1.txt"), Path("in.txt"));
        const auto second = std::make_pair(Path("part2.txt"), Path("in.txt"));
        EXPECT_EQ(shown[" 2 "], first) << c.name;
        EXPECT_EQ(shown[" 3 "], second) << c.name;
        EXPECT_EQ(ReadFile(Path("part1.txt")), c.partsKept ? "one\r\n" : "an earlier part1.txt") << c.name;
        EXPECT_EQ(ReadFile(Path("part2.txt")), c.partsKept ? "two\r\n" : "an earlier part2.txt") << c.name;
        // The input has only two records, so part3.txt is never opened.
        EXPECT_EQ(ReadFile(Path("part3.txt")), "an earlier run's output\r\n") << c.name;
        if (c.partsKept) {
            // When the run finishes, gsOutFile and the file panel both name the last output
            // created, part2.txt.
            EXPECT_EQ(Rs().gsOutFile, Path("part2.txt"));
            EXPECT_EQ(LoadedRenumberForm()->pnlFileName->caption(), FromPath(Path("part2.txt")));
            EXPECT_EQ(LoadedRenumberForm()->windowTitle(), "Divide Records To Files");
            LoadedRenumberForm()->cmdOkay->click();
            // Okay is clicked and the deletion is delivered, so the next case starts without a
            // loaded form.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            EXPECT_FALSE(RenumberForm().isVisible());
            EXPECT_TRUE(main.widget.isEnabled());
        }
    }
}

// The open dialog cancelled right after a finished run, or its save dialog: that run's output stays.
TEST_F(RenumberWindow, ACancelledDialogKeepsTheLastRunsOutput) {
    WriteFile(Path("in.txt"), "Record - 8\r\nbody\r\n");
    // The second command either cancels the open dialog, or answers it with the input and then
    // cancels the save dialog.
    const std::vector<std::vector<std::string>> secondRuns = {{}, {Path("in.txt")}};
    for (const auto& answers : secondRuns) {
        ::remove(Path("out.txt").c_str());
        Answer(Path("in.txt"));
        Answer(Path("out.txt"));
        DoCommand(kCmdRenumberRecordLabels);
        ASSERT_TRUE(LoadedRenumberForm() && LoadedRenumberForm()->phase() == FrmRenumber::Phase::Finished);
        LoadedRenumberForm()->cmdOkay->click();
        for (const std::string& a : answers)
            Answer(a);
        DoCommand(kCmdRenumberRecordLabels);
        // The first run renumbered label 8 to 1, and the cancelled second command must leave that
        // output as it was.
        EXPECT_EQ(ReadFile(Path("out.txt")), "Record - 1\r\nbody\r\n") << answers.size();
        EXPECT_EQ(Rs().gsErrNum, " " + std::to_string(kErrCancel));
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(main.widget.isEnabled());
    }
}

TEST_F(RenumberWindow, WriteErrorsEndTheRunThroughTheErrorPath) {
    WriteFile(Path("in.txt"), "Record - 9\r\n\r\nbody\r\n");
    struct Case {
        const char* name;
        std::string output;
        int error;
    };
    // One case fails because the output folder does not exist; the other fails when writing hits a
    // full disk.
    const std::vector<Case> cases = {{"output folder missing", Path("nofolder/out.txt"), kErrFileNotFound},
                                     {"disk full", Path("out.txt"), kErrDiskFull}};
    for (const Case& c : cases) {
        errors.clear();
        Answer(Path("in.txt"));
        Answer(c.output);
        {
            // The disk-full guard covers the whole command in both cases.
            const qbtest::DiskFullAfter full(8);
            DoCommand(kCmdRenumberRecordLabels);
        }
        ASSERT_EQ(errors.size(), 1u) << c.name;
        // The error report reads "Error number", then the number, CRLF, and ErrorDescription of
        // that number.
        EXPECT_EQ(errors[0].toStdString(),
                  "Error number " + std::to_string(c.error) + "\r\n" + ErrorDescription(c.error))
            << c.name;
        EXPECT_EQ(Rs().gsErrNum, " " + std::to_string(c.error)) << c.name;
        EXPECT_FALSE(RenumberForm().isVisible()) << c.name;
        EXPECT_TRUE(main.widget.isEnabled()) << c.name;
        EXPECT_FALSE(qbtest::Busy<FrmRenumber>()) << c.name;
        EXPECT_EQ(ReadFile(Path("in.txt")), "Record - 9\r\n\r\nbody\r\n") << c.name;
        // Neither case leaves an output file behind.
        EXPECT_FALSE(FileExists(c.output)) << c.name; // nothing of the run is left
    }
}

} // namespace
