// The shared run services and the dispatcher, without windows.
#include "shell/Services.h"
#include "FakeMain.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/Prompts.h"
#include "platform/RunTimeError.h"
#include "shell/Dispatcher.h"
#include "shell/RunState.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

using namespace qb;
using qbtest::FileExists;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

using qbtest::FakeMain;

// Fixture for the run service tests. Each test starts with a reset run state and the fixture's
// scripted prompts installed.
class Services : public ::testing::Test {
protected:
    void SetUp() override {
        Rs().Reset();
        SetPrompts(&prompts);
    }
    // Every global a test may set is undone here: prompts, main face, filter form hooks and any
    // open files.
    void TearDown() override {
        SetPrompts(nullptr);
        SetMainFace(nullptr);
        SetFilterFormHooks({});
        Files().CloseAll();
    }
    // Queues answers for dialogs and records each message box shown, which the tests read back.
    ScriptedPrompts prompts;
};

// The folder part is dropped after a slash, a backslash or a drive colon, and then only the last
// extension is removed. A trailing point goes too, and a leading point counts as an extension, so
// .hidden gives an empty name.
TEST(BaseNameOfTest, FileNameWithoutFolderAndLastExtension) {
    struct Case {
        const char* path;
        const char* base;
    };
    const Case cases[] = {
        {"C:\\A\\B.C.LOG", "B.C"},
        {"JAN.LOG", "JAN"},
        {"D:JAN.LOG", "JAN"},
        {"X.PRO.LOG", "X.PRO"},
        // The extension is looked for in the file name only: a point in a folder name does not count.
        {"C:\\DATA.OLD\\CAPTURE", "CAPTURE"},
        {"/home/ann/data.old/capture", "capture"},
        {"/home/ann/jan.cap", "jan"},
        {"captures/feb.log", "feb"},
        {"a/b\\c.d", "c"},
        {"JAN", "JAN"},
        {"C:\\A\\B.", "B"},
        {".hidden", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseNameOf(c.path), c.base) << c.path;
}

TEST(ReplaceAllTest, ReplacesLeftToRightAndResumesAfterTheInsertedText) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        const char* result;
    };
    // Worked case: in aaaa, the first aa becomes a and the search resumes at index 1, where it
    // finds aa again and leaves aa. In aa, each a becomes aa and the search skips past the new
    // text, ending at aaaa instead of looping.
    const Case cases[] = {
        {"aaaa", "aa", "a", "aa"},
        {"aa", "a", "aa", "aaaa"},
        {"x-y-z", "-", "--", "x--y--z"},
        {"a|b||c|", "|", "", "abc"},
        {"no match", "zz", "y", "no match"},
        {"Record - 1", "Record - ", "#", "#1"},
        {"abc", "", "x", "abc"}, // an empty find changes nothing
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.find, c.replacement);
        EXPECT_EQ(text, c.result) << c.text << " / " << c.find << " / " << c.replacement;
    }
}

// ShowElapsedTime reads the start and finish panels, writes hours:minutes:seconds into the elapsed
// panel, and keeps the start text and the seconds in the run state.
TEST_F(Services, ShowElapsedTimeReadsThePanels) {
    FakeMain main{2955, 885};
    SetMainFace(&main);
    struct Case {
        const char* start;
        const char* finish;
        const char* elapsed;
        const char* startText;
        int elapsedSecs;
    };
    // Worked cases: 08:00:00 to 10:30:15 is 2 h 30 min 15 s, or 9015 seconds. 23:59:50 to 00:00:10
    // wraps past midnight to 20. A one-digit hour comes back padded as 09:05:03.
    const Case cases[] = {
        {"13:59:50", "14:00:10", "00:00:20", "13:59:50", 20},
        {"9:05:03", "9:05:03", "00:00:00", "09:05:03", 0},
        {"08:00:00", "10:30:15", "02:30:15", "08:00:00", 9015},
        {"23:59:50", "00:00:10", "00:00:20", "23:59:50", 20}, // across midnight
        {"", "10:00:00", "", "", 0},                          // a cleared panel: no elapsed time
    };
    for (const Case& c : cases) {
        main.SetPanelText(MainFace::Panel::StartTime, c.start);
        main.SetPanelText(MainFace::Panel::FinishTime, c.finish);
        // The elapsed panel is seeded with x so each case shows it was overwritten, or emptied
        // when the start panel is empty.
        main.SetPanelText(MainFace::Panel::Elapsed, "x");
        ShowElapsedTime();
        EXPECT_EQ(main.PanelText(MainFace::Panel::Elapsed), c.elapsed) << c.start << " " << c.finish;
        EXPECT_EQ(Rs().gsStartTime, c.startText) << c.start;
        EXPECT_EQ(Rs().glElapsedSecs, c.elapsedSecs) << c.start << " " << c.finish;
    }
}

TEST_F(Services, ClearStatusPanelsEmptiesTheFiveTimePanels) {
    FakeMain main{2955, 885};
    SetMainFace(&main);
    // Six panels are filled, the status message panel among them.
    for (auto p : {MainFace::Panel::StartTime, MainFace::Panel::FinishTime, MainFace::Panel::Elapsed,
                   MainFace::Panel::FileSize, MainFace::Panel::FileLines, MainFace::Panel::StatusMsg})
        main.SetPanelText(p, "x");
    ClearStatusPanels();
    EXPECT_EQ(main.PanelText(MainFace::Panel::StartTime), "");
    EXPECT_EQ(main.PanelText(MainFace::Panel::FileLines), "");
    // The status message panel keeps its text after ClearStatusPanels.
    EXPECT_EQ(main.PanelText(MainFace::Panel::StatusMsg), "x");
}

// GetFilterInputFile, one row per way the user answers the open dialog.
TEST_F(Services, GetFilterInputFileRefusesAndAsksAgain) {
    TempCwd cwd;
    const std::string dir = cwd.dir().path().toStdString();
    // Folders with points in their names test which points the extension checks count.
    // CAPTURES/JAN has no extension at all.
    QDir(cwd.dir().path()).mkpath("MY.PROJECTS");
    QDir(cwd.dir().path()).mkpath("CAPTURES");
    for (const char* name : {"JAN.LOG", "OLD.PRO", "MY.PROJECTS/FEB.LOG", "CAPTURES/JAN", "MAR.NDX"})
        WriteFile(dir + "/" + name, "x\r\n");

    // Each case gives the files chosen, the expected message boxes as text and title pairs, the
    // abort flag and, when not aborted, the names the run state must hold.
    struct Case {
        const char* name;
        std::vector<std::string> answers; // files chosen in turn; the dialog is cancelled after them
        std::vector<std::pair<QString, QString>> messages;
        int abort;
        std::string inFile, baseName, proFile, ndxFile;
    };
    const std::pair<QString, QString> notFound{"File not found.", "File Open Error"};
    const std::pair<QString, QString> proRefused{"Input file must not have .PRO extension.",
                                                 "Open File Error"};
    const std::pair<QString, QString> nameClash{
        "The capture must not be named like the filter's output files.", "Open File Error"};
    // A capture with an extension gets bare output names such as JAN.PRO. A name without a point
    // keeps its full path as base name, so its outputs land beside it. A file under MY.PROJECTS is
    // still refused as a .PRO file, and MAR.NDX clashes with the index it would get.
    const std::vector<Case> cases = {
        {"plain capture", {dir + "/JAN.LOG"}, {}, 0, dir + "/JAN.LOG", "JAN", "JAN.PRO", "JAN.NDX"},
        {"missing file, then cancel", {dir + "/GONE.LOG"}, {notFound}, 1, "", "", "", ""},
        {"processed file, then a capture",
         {dir + "/OLD.PRO", dir + "/JAN.LOG"},
         {proRefused},
         0,
         dir + "/JAN.LOG",
         "JAN",
         "JAN.PRO",
         "JAN.NDX"},
        {".PRO in a folder name", {dir + "/MY.PROJECTS/FEB.LOG"}, {proRefused}, 1, "", "", "", ""},
        {"no point: outputs beside it",
         {dir + "/CAPTURES/JAN"},
         {},
         0,
         dir + "/CAPTURES/JAN",
         dir + "/CAPTURES/JAN",
         dir + "/CAPTURES/JAN.PRO",
         dir + "/CAPTURES/JAN.NDX"},
        {"capture that its own index would overwrite", {dir + "/MAR.NDX"}, {nameClash}, 1, "", "", "", ""},
        {"cancel at once", {}, {}, 1, "", "", "", ""},
    };
    for (const Case& c : cases) {
        // State and script are fresh for each case, so the messages and requests read back belong
        // to that case alone.
        Rs().Reset();
        ScriptedPrompts script;
        SetPrompts(&script);
        // Each refusal's message box takes its own answer from the queue.
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            script.AnswerFile(QString::fromStdString(c.answers[i]));
            // An Ok is queued only between files, one for the refusal of each answer that is
            // followed by another.
            if (i + 1 < c.answers.size())
                script.AnswerMessage(MsgAnswer::Ok);
        }
        GetFilterInputFile();
        std::vector<std::pair<QString, QString>> shown;
        for (const auto& m : script.messages)
            shown.emplace_back(m.text, m.title);
        EXPECT_EQ(shown, c.messages) << c.name;
        // giAbort is 1 when the dialog ends in a cancel and 0 when a capture was accepted.
        EXPECT_EQ(Rs().giAbort, c.abort) << c.name;
        if (c.abort)
            continue;
        EXPECT_EQ(Rs().gsInFile, c.inFile) << c.name;
        EXPECT_EQ(Rs().gsBaseName, c.baseName) << c.name;
        EXPECT_EQ(Rs().gsProFile, c.proFile) << c.name;
        EXPECT_EQ(Rs().gsNdxFile, c.ndxFile) << c.name;
        // Every dialog after a refusal comes back with an empty file name and the capture types.
        ASSERT_FALSE(script.fileRequests.empty());
        // The first request carries the capture type list, with the first entry selected.
        EXPECT_EQ(script.fileRequests.front().filter,
                  "All Files (*.*)|*.*|.REF Files|*.REF|.LOG Files|*.LOG|.CAP Files|*.CAP|");
        EXPECT_EQ(script.fileRequests.front().filterIndex, 1);
        for (const auto& request : script.fileRequests)
            EXPECT_EQ(request.fileName, "") << c.name;
    }
}

// With a filter window hook set, an accepted capture shows that window and disables the main
// window.
TEST_F(Services, GetFilterInputFileShowsTheFilterWindowAndDisablesTheMainWindow) {
    TempCwd cwd;
    WriteFile(cwd.Path("JAN.LOG"), "x\r\n");
    FakeMain main{2955, 885};
    SetMainFace(&main);
    QWidget form;
    // The hook lambda captures nothing, so it reaches the local form through a static pointer.
    static QWidget* gForm = nullptr;
    gForm = &form;
    FilterFormHooks hooks;
    hooks.window = [] { return gForm; };
    SetFilterFormHooks(hooks);
    prompts.AnswerFile(QString::fromStdString(cwd.Path("JAN.LOG")));
    GetFilterInputFile();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(main.widget.isEnabled());
    form.hide();
}

// ShowZeroRecords closes the open record file and deletes the record, index and work files named
// in the run state. It shows one exclamation box and leaves the capture in place.
TEST_F(Services, ZeroRecordsDeletesTheOutputsAndSaysSo) {
    TempCwd cwd;
    for (const char* name : {"A.PRO", "A.NDX", "A.FSC", "A.LOG"})
        WriteFile(cwd.Path(name), "x");
    Rs().gsProFile = "A.PRO";
    Rs().gsNdxFile = "A.NDX";
    Rs().gsWorkFile = "A.FSC";
    // The record file is opened on a free file number so the test can see it closed afterwards.
    Rs().glProNum = Files().FreeFile();
    Files().OpenOutput(Rs().glProNum, "A.PRO");
    ShowZeroRecords();
    EXPECT_FALSE(Files().IsOpen(Rs().glProNum));
    EXPECT_FALSE(FileExists(cwd.Path("A.PRO")));
    EXPECT_FALSE(FileExists(cwd.Path("A.NDX")));
    EXPECT_FALSE(FileExists(cwd.Path("A.FSC")));
    EXPECT_TRUE(FileExists(cwd.Path("A.LOG")));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "The filter has recognized no\r\nrecords.  This can be caused\r\nby "
                                        "mis-matching filters and\r\nsystems.");
    EXPECT_EQ(prompts.messages[0].title, "Zero Records");
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
}

// FinishFilter closes the input, record and index files and hands the three names to the
// showFinished hook, each with a leading space.
TEST_F(Services, FinishFilterClosesTheRunsFilesAndShowsTheThreeNames) {
    TempCwd cwd;
    // Static so the captureless hook can write to it. It is cleared first because it outlives the
    // test.
    static std::vector<QString> shown;
    shown.clear();
    FilterFormHooks hooks;
    hooks.showFinished = [](const QString& in, const QString& pro, const QString& ndx) {
        shown = {in, pro, ndx};
    };
    SetFilterFormHooks(hooks);
    WriteFile(cwd.Path("JAN.LOG"), "x\r\n");
    RunState& rs = Rs();
    rs.gsInFile = "JAN.LOG";
    rs.gsProFile = "JAN.PRO";
    rs.gsNdxFile = "JAN.NDX";
    rs.giInNum = Files().FreeFile();
    Files().OpenInput(rs.giInNum, "JAN.LOG");
    rs.glProNum = Files().FreeFile();
    Files().OpenOutput(rs.glProNum, "JAN.PRO");
    rs.giNdxNum = Files().FreeFile();
    Files().OpenOutput(rs.giNdxNum, "JAN.NDX");
    FinishFilter();
    EXPECT_FALSE(Files().IsOpen(rs.giInNum));
    EXPECT_FALSE(Files().IsOpen(rs.glProNum));
    EXPECT_FALSE(Files().IsOpen(rs.giNdxNum));
    EXPECT_EQ(shown, (std::vector<QString>{" JAN.LOG", " JAN.PRO", " JAN.NDX"}));
    EXPECT_TRUE(prompts.messages.empty());

    // A record file that cannot be written out at its close is not reported as finished.
    if (!FileExists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    // Second phase: a record file on /dev/full, whose written line cannot be stored when the file
    // is closed.
    shown.clear();
    rs.glProNum = Files().FreeFile();
    Files().OpenOutput(rs.glProNum, "/dev/full");
    Files().Out(rs.glProNum).WriteLine("Record - 1");
    // The failure is reported as error 61 in one box titled Error, and the hook is not called. The
    // file is still closed.
    FinishFilter();
    EXPECT_FALSE(Files().IsOpen(rs.glProNum));
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    // Only the first 16 characters are checked, and the number is printed with two spaces before
    // it.
    EXPECT_EQ(prompts.messages[0].text.left(16), "Error number  61");
    EXPECT_EQ(prompts.messages[0].title, "Error");
}

// DeleteIndexFile sets glExist to -1 when the index existed and was removed, and to 0 when there
// was none.
TEST_F(Services, DeleteIndexFileDeletesOnlyAnExistingIndex) {
    TempCwd cwd;
    WriteFile(cwd.Path("B.NDX"), "x");
    Rs().gsNdxFile = "B.NDX";
    DeleteIndexFile();
    EXPECT_FALSE(FileExists(cwd.Path("B.NDX")));
    EXPECT_EQ(Rs().glExist, -1);
    DeleteIndexFile(); // already gone: nothing to do
    EXPECT_EQ(Rs().glExist, 0);
}

// The service error box shows the number recorded with RecordError, with two spaces before it,
// then the text after a lone carriage return.
TEST_F(Services, FieldNavigationErrorAndServiceErrorBoxTexts) {
    ShowFieldNavigationError();
    Rs().RecordError(53, "File not found");
    ShowServiceErrorBox();
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text, "Use TAB key to advance from this field.");
    EXPECT_EQ(prompts.messages[0].title, "Field Navigation Error");
    EXPECT_EQ(prompts.messages[1].text, "Error number  53\rFile not found");
    EXPECT_EQ(prompts.messages[1].title, "Error");
    EXPECT_EQ(prompts.messages[1].icon, MsgIcon::Exclamation);
}

// PositionRule works in twips. Its arguments are the main window's corner, pane left, strip,
// screen width and height, and form width and height.
TEST(PositionRuleTest, PlacesOverThePaneAndKeepsOnTheScreen) {
    struct Case {
        const char* name;
        qint64 mainLeft, mainTop, formWidth, formHeight;
        qint64 left, top;
    };
    // Pane left 2955, strip 885, screen 19200 x 14400 twips (1280 x 960 pixels).
    const Case cases[] = {
        {"main window at 0,0", 0, 0, 6000, 4000, 3155, 1635},
        {"near the right edge", 14000, 1500, 6000, 4000, 19200 - 6000 - 200, 3135},
        {"near the bottom edge", 500, 12000, 6000, 4000, 3655, 14400 - 4000 - 200},
        {"off the left of the screen", -5000, -3000, 6000, 4000, 200, 500},
        {"beyond 16 bits, off the right of the screen", 40000, 1500, 6000, 4000, 19200 - 6000 - 200, 3135},
        {"wider than the screen", 0, 0, 25000, 4000, 19200 - 25000 - 200, 1635},
    };
    // Worked: at 0,0 the form goes to 0+2955+200 = 3155 and 0+885+750 = 1635. At left 14000 it
    // would reach 17155, whose right edge of 23155 passes 19200, so it is pulled back to 13000. At
    // top 12000 it would reach 13635 and is pulled up to 10200. Off the left it is held at 200 and
    // 500. A form wider than the screen gets a negative left, because the right-edge rule wins.
    for (const Case& c : cases) {
        const PlaceTwips p =
            PositionRule(c.mainLeft, c.mainTop, 2955, 885, 19200, 14400, c.formWidth, c.formHeight);
        EXPECT_EQ(p.left, c.left) << c.name;
        EXPECT_EQ(p.top, c.top) << c.name;
    }
}

// ResetFilterForm and ResetRenumberForm call their own hooks. ResetProgressWindows then calls the
// filter's resetForActivation and the added progress reset, in that order.
TEST_F(Services, HooksOfLaterWindowsAreCalled) {
    static std::vector<std::string> calls;
    calls.clear();
    FilterFormHooks hooks;
    hooks.reset = [] { calls.push_back("ResetFilterForm"); };
    hooks.resetForActivation = [] { calls.push_back("frmFilter"); };
    SetFilterFormHooks(hooks);
    AddProgressWindowReset([] { calls.push_back("frmRenumber"); });
    SetRenumberFormReset([] { calls.push_back("ResetRenumberForm"); });
    ResetFilterForm();
    ResetRenumberForm();
    ResetProgressWindows();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"ResetFilterForm", "ResetRenumberForm", "frmFilter", "frmRenumber"}));
    // The renumber reset is cleared here, as TearDown clears only the filter hooks.
    SetRenumberFormReset(nullptr);
}

// ---- Dispatcher

class Dispatch : public ::testing::Test {
protected:
    // Each test starts with an empty command table and counts error reports and main window
    // enables through the installed callbacks.
    void SetUp() override {
        Rs().Reset();
        ClearCommandTable();
        SetErrorReporter([this](const QString& text) { reports.push_back(text); });
        SetMainWindowEnabler([this] { ++enables; });
    }
    void TearDown() override {
        ClearCommandTable();
        SetErrorReporter(nullptr);
        SetMainWindowEnabler(nullptr);
    }
    std::vector<QString> reports;
    int enables = 0;
};

// Codes with no row in the table only set glRecCount to 0. They report nothing and do not enable
// the main window.
TEST_F(Dispatch, CodesWithoutActionOnlyResetTheRecordCounter) {
    for (int code : {0, 2000, 3100, -1, 32767}) {
        Rs().glRecCount = 9;
        DoCommand(code);
        EXPECT_EQ(Rs().glRecCount, 0) << code;
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(enables, 0);
}

// A command row holds a pre-step and a target. Here only the target is set, for code 500, and it
// ends in each way the dispatcher handles.
TEST_F(Dispatch, RecordCounterIsZeroAfterEveryCommand) {
    struct Case {
        const char* name;
        std::function<void()> target;
        std::vector<QString> reports;
        int enables;
    };
    const std::vector<Case> cases = {
        {"success", [] { Rs().glRecCount = 12; }, {}, 0},
        {"file not found",
         [] {
             Rs().glRecCount = 3;
             RaiseError(kErrFileNotFound);
         },
         {"Error number 53\r\nFile not found"},
         1},
        {"cancelled dialog",
         [] {
             Rs().glRecCount = 3;
             RaiseError(kErrCancel);
         },
         {},
         1},
        {"a foreign exception", [] { throw std::runtime_error("broken"); }, {"Error number 5\r\nbroken"}, 1},
    };
    // Worked outcomes: success neither reports nor enables. A raised file-not-found is reported as
    // Error number 53 with its text and enables the main window once. A cancel enables without a
    // report. A std::runtime_error is reported as error 5 with its message.
    for (const Case& c : cases) {
        reports.clear();
        enables = 0;
        SetCommandRow(500, {nullptr, c.target});
        DoCommand(500);
        EXPECT_EQ(Rs().glRecCount, 0) << c.name;
        EXPECT_EQ(reports, c.reports) << c.name;
        EXPECT_EQ(enables, c.enables) << c.name;
    }
    // After the loop, the error number left in the run state is the last one, from the foreign
    // exception, written with a leading space.
    EXPECT_EQ(Rs().gsErrNum, " 5");
}

// A pre-step that returns false ends the command before the target runs. This one also clears
// giCancel, so the next DoCommand runs the target.
TEST_F(Dispatch, PreStepCanEndTheCommand) {
    int runs = 0;
    SetCommandRow(2600, {[] {
                             if (Rs().giCancel == 1) {
                                 Rs().giCancel = 0;
                                 return false;
                             }
                             return true;
                         },
                         [&] { ++runs; }});
    Rs().giCancel = 1;
    DoCommand(2600);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Rs().giCancel, 0);
    DoCommand(2600);
    EXPECT_EQ(runs, 1);
}

// The outer target sets glRecCount to 7 and runs 1602 inside itself. The nested dispatch ends by
// resetting the counter, so the outer target sees 0 rather than 7 or 4.
TEST_F(Dispatch, NestedCommandsRunTheirOwnStepsAndCommandRunningIsTrueInside) {
    std::vector<std::string> seen;
    SetCommandRow(1602, {nullptr, [&] {
                             seen.push_back(CommandRunning() ? "1602 running" : "1602 idle");
                             Rs().glRecCount = 4;
                         }});
    SetCommandRow(1600, {nullptr, [&] {
                             Rs().glRecCount = 7;
                             DoCommand(1602);
                             seen.push_back("after 1602: " + std::to_string(Rs().glRecCount));
                         }});
    // CommandRunning is false outside any command and true inside a nested one.
    EXPECT_FALSE(CommandRunning());
    DoCommand(1600);
    EXPECT_FALSE(CommandRunning());
    EXPECT_EQ(seen, (std::vector<std::string>{"1602 running", "after 1602: 0"}));
}

} // namespace
