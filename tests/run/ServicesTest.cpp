// The shared run services and the dispatcher, without windows.
#include "run/Services.h"
#include "FakeMain.h"
#include "TestSupport.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "run/ToolWindowParts.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <QDir>
#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>

using namespace qb;
using qbtest::FileExists;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

using qbtest::FakeMain;

// Each test starts from a reset run state with the scripted prompts installed, so any message box
// a service raises is captured in prompts.messages instead of being shown.
class Services : public ::testing::Test {
protected:
    void SetUp() override {
        Rs().Reset();
        SetPrompts(&prompts);
    }
    void TearDown() override {
        SetPrompts(nullptr);
        // The main face is cleared here even though SetUp never sets it: tests set it to a
        // FakeMain that is local to the test body and already destroyed by now, so leaving it set
        // would leave a dangling face for the next test.
        SetMainFace(nullptr);
    }
    ScriptedPrompts prompts;
};

// Both slash kinds act as folder separators ("a/b\\c.d" gives "c"), a drive prefix goes with the
// folder, and only the last point in the file name starts the extension; a name that is all
// extension (".hidden") leaves an empty base, and a trailing point is dropped.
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

// Matches are replaced left to right without overlap, and the search resumes after the inserted
// text: "aaaa" with "aa"→"a" turns the first pair into "a", then the next pair, giving "aa"; "aa"
// with "a"→"aa" gives "aaaa" instead of growing forever.
TEST(ReplaceAllTest, ReplacesLeftToRightAndResumesAfterTheInsertedText) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        const char* result;
    };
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
    // Times read as H:MM:SS and the start is written back with a two-digit hour ("9:05:03" gives
    // "09:05:03"); a finish earlier than the start wraps past midnight: 00:00:10 minus 23:59:50 is
    // -86380 s, plus 86400 is 20 s; 08:00:00 to 10:30:15 is 2 h 30 m 15 s, or 9015 s.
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
        // The elapsed panel is preset to "x", so a case where ShowElapsedTime clears it (an empty
        // start) is told apart from one where it writes nothing.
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
    // StatusMsg is filled too so the test can show it is left alone; of the cleared panels only
    // the first and the last are checked.
    for (auto p : {MainFace::Panel::StartTime, MainFace::Panel::FinishTime, MainFace::Panel::Elapsed,
                   MainFace::Panel::FileSize, MainFace::Panel::FileLines, MainFace::Panel::StatusMsg})
        main.SetPanelText(p, "x");
    ClearStatusPanels();
    EXPECT_EQ(main.PanelText(MainFace::Panel::StartTime), "");
    EXPECT_EQ(main.PanelText(MainFace::Panel::FileLines), "");
    EXPECT_EQ(main.PanelText(MainFace::Panel::StatusMsg), "x");
}

TEST_F(Services, FieldNavigationErrorText) {
    ShowFieldNavigationError();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Use TAB key to advance from this field.");
    EXPECT_EQ(prompts.messages[0].title, "Field Navigation Error");
}

// Every way an error is shown records it first; the cancel is recorded and never shown; only a shown error
// sets the pointer back (a recorded one is shown by DoCommand, which does it then).
TEST_F(Services, ReportErrorRecordsThenShowsWhereAsked) {
    FakeMain main;
    SetMainFace(&main);
    struct Case {
        const char* name;
        int number;
        // Each case either shows the error through ReportError or only records it through
        // RecordError; the expected return tells whether the error was a cancel.
        std::optional<ErrorShown> shown; // none: recorded only (RecordError)
        bool cancel;
        const char* box;    // the message box's text, or "" for none
        const char* window; // the error-recovery window's text, or "" for none
        bool pointerBack;
    };
    // The message box text joins with a lone "\r" after a number padded by two spaces, while the
    // recovery window joins with "\r\n" and one space; a cancel is still recorded (gsErrNum holds
    // " " plus its number) but shows neither.
    const Case cases[] = {
        {"recorded", kErrFileNotFound, std::nullopt, false, "", "", false},
        {"box", kErrFileNotFound, ErrorShown::Box, false, "Error number  53\rFile not found", "", true},
        {"window", kErrFileNotFound, ErrorShown::RecoveryWindow, false, "",
         "Error number 53\r\nFile not found", true},
        {"recorded cancel", kErrCancel, std::nullopt, true, "", "", false},
        {"box cancel", kErrCancel, ErrorShown::Box, true, "", "", true},
        {"window cancel", kErrCancel, ErrorShown::RecoveryWindow, true, "", "", true},
    };
    for (const Case& c : cases) {
        Rs().Reset();
        prompts.messages.clear();
        main.errors.clear();
        // The hourglass is set first so that a pointer set back by the error path shows up as no
        // override cursor at all.
        SetPointer(Pointer::Hourglass);
        const RunTimeError e(c.number);
        EXPECT_EQ(c.shown ? ReportError(e, *c.shown) : RecordError(e), c.cancel) << c.name;
        EXPECT_EQ(Rs().gsErrNum, " " + std::to_string(c.number)) << c.name;
        EXPECT_EQ(Rs().gsErrDesc, ErrorDescription(c.number)) << c.name;
        if (*c.box) {
            ASSERT_EQ(prompts.messages.size(), 1u) << c.name;
            EXPECT_EQ(prompts.messages[0].text, c.box) << c.name;
            EXPECT_EQ(prompts.messages[0].title, "Error") << c.name;
            EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation) << c.name;
        } else {
            EXPECT_TRUE(prompts.messages.empty()) << c.name;
        }
        EXPECT_EQ(main.errors, *c.window ? std::vector<QString>{c.window} : std::vector<QString>{}) << c.name;
        EXPECT_EQ(QGuiApplication::overrideCursor() == nullptr, c.pointerBack) << c.name;
        // The pointer is set back by hand for the cases that leave the hourglass, so no override
        // cursor carries into the next case or test.
        SetPointer(Pointer::Default);
    }
}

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
    for (const Case& c : cases) {
        const TwipsPoint p =
            PositionRule(c.mainLeft, c.mainTop, 2955, 885, 19200, 14400, c.formWidth, c.formHeight);
        EXPECT_EQ(p.left, c.left) << c.name;
        EXPECT_EQ(p.top, c.top) << c.name;
    }
}

// The resets of the noted progress windows, in their order.
std::vector<int>& NotedResets() {
    // One list for every template instance, so the order of resets across different window classes
    // can be compared.
    static std::vector<int> resets;
    return resets;
}

// A progress window as its slot holds it: it notes each reset with its number.
template <int N> class NotedProgressWindow : public ProgressWindow {
public:
    NotedProgressWindow() : ProgressWindow(Qt::Window, {}) {}
    void ShowProgress(std::int64_t, std::int64_t, std::int64_t) override {}
    void ResetForActivation() override { NotedResets().push_back(N); }
};

// The slots are the one list of windows: the activation loads, hidden, the windows of the slots that load
// with the main window, and resets the progress windows that slots hold loaded (no other window; a deleted
// one has left its slot; a slot that is gone has left the list).
TEST_F(Services, ActivationResetsTheProgressWindowsThatSlotsHoldLoaded) {
    // The returned vector is a copy, so each call's result stays as it was after the next call
    // clears the list.
    const auto resetsOfOneActivation = [] {
        NotedResets().clear();
        ResetProgressWindows();
        return NotedResets();
    };
    {
        WindowSlot<NotedProgressWindow<1>> first;
        WindowSlot<NotedProgressWindow<2>> second;
        // Only this slot loads at activation; the plain QWidget slot is loaded by hand but, not
        // being a progress window, is never reset.
        WindowSlot<NotedProgressWindow<3>> withMain(Loading::WithMainWindow);
        WindowSlot<QWidget> plain;
        plain.Get();
        EXPECT_EQ(resetsOfOneActivation(), std::vector<int>{3});
        ASSERT_NE(withMain.IfLoaded(), nullptr);
        EXPECT_TRUE(withMain.IfLoaded()->isHidden());
        EXPECT_EQ(first.IfLoaded(), nullptr);

        first.Get();
        second.Get();
        // The order follows the slots' declaration, not the order the windows were loaded, since
        // withMain was loaded first yet comes last.
        EXPECT_EQ(resetsOfOneActivation(), (std::vector<int>{1, 2, 3}));
        // Deleting a window empties its slot, so the next activation passes it over instead of
        // touching a deleted object.
        delete second.IfLoaded();
        EXPECT_EQ(resetsOfOneActivation(), (std::vector<int>{1, 3}));
        // The remaining windows are deleted before their slots leave scope, after which the slot
        // list itself must be empty.
        delete first.IfLoaded();
        delete withMain.IfLoaded();
        delete plain.IfLoaded();
    }
    EXPECT_TRUE(resetsOfOneActivation().empty());
}

// ---- Dispatcher

class Dispatch : public ::testing::Test {
protected:
    // The error reporter captures the recovery-window text, and the main window starts disabled so
    // Enabled() can tell whether the dispatcher gave it back; the command table is cleared at both
    // ends so rows never leak between tests.
    void SetUp() override {
        Rs().Reset();
        ClearCommandTable();
        SetErrorReporter([this](const QString& text) { reports.push_back(text); });
        SetMainFace(&main);
        main.widget.setEnabled(false);
    }
    void TearDown() override {
        ClearCommandTable();
        SetErrorReporter(nullptr);
        SetMainFace(nullptr);
    }
    // 1 when the dispatcher has given the main window back (enabled it).
    int Enabled() const { return main.widget.isEnabled() ? 1 : 0; }
    std::vector<QString> reports;
    FakeMain main;
};

// Codes with no row, including 0, negatives and the 16-bit maximum, do nothing but zero the record
// counter: no report and no re-enabling.
TEST_F(Dispatch, CodesWithoutActionOnlyResetTheRecordCounter) {
    for (int code : {0, 2000, 3100, -1, 32767}) {
        Rs().glRecCount = 9;
        DoCommand(code);
        EXPECT_EQ(Rs().glRecCount, 0) << code;
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Enabled(), 0);
}

TEST_F(Dispatch, RecordCounterIsZeroAfterEveryCommand) {
    struct Case {
        const char* name;
        std::function<void()> target;
        std::vector<QString> reports;
        int enables;
    };
    // Success leaves the main window as it was, while every error re-enables it; a cancel reports
    // nothing, and an exception that is not a run-time error is reported as error 5 with its own
    // text.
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
    for (const Case& c : cases) {
        reports.clear();
        main.widget.setEnabled(false);
        // The first member of the row is the pre-step; nullptr means the target always runs.
        SetCommandRow(500, {nullptr, c.target});
        DoCommand(500);
        EXPECT_EQ(Rs().glRecCount, 0) << c.name;
        EXPECT_EQ(reports, c.reports) << c.name;
        EXPECT_EQ(Enabled(), c.enables) << c.name;
    }
    // The last case left error 5 recorded, so the foreign exception is recorded as well as
    // reported.
    EXPECT_EQ(Rs().gsErrNum, " 5");
}

TEST_F(Dispatch, PreStepCanEndTheCommand) {
    int runs = 0;
    // A pre-step returning false ends the command before its target; this one also clears
    // giCancel, so the second DoCommand runs the target.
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

// A menu item runs the step its code's layer set for menus, then the code; DoCommand alone does not, and
// the table forgets the steps with the rows. An item without a code sends nothing.
TEST_F(Dispatch, MenuItemsRunTheStepSetForTheirCodeFirst) {
    std::vector<std::string> seen;
    SetMenuStep(500, [&] { seen.push_back("step"); });
    SetCommandRow(500, {nullptr, [&] { seen.push_back("500"); }});
    SetCommandRow(600, {nullptr, [&] { seen.push_back("600"); }});
    // The array maps menu positions to codes: 0 at position 1 means an item with no code, and
    // position 3 lies past the end; both make SendItemCode return false.
    const int codes[] = {500, 0, 600};
    struct Case {
        const char* name;
        std::function<void()> send;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"menu item with a step", [&] { EXPECT_TRUE(SendItemCode(codes, 0)); }, {"step", "500"}},
        {"menu item without a code", [&] { EXPECT_FALSE(SendItemCode(codes, 1)); }, {}},
        {"menu item past the end", [&] { EXPECT_FALSE(SendItemCode(codes, 3)); }, {}},
        {"menu item without a step", [&] { EXPECT_TRUE(SendItemCode(codes, 2)); }, {"600"}},
        {"the code sent alone", [] { DoCommand(500); }, {"500"}},
        {"table cleared",
         [&] {
             // Clearing the table drops the menu step for 500 along with its row, so the menu
             // command afterwards runs only the new row.
             ClearCommandTable();
             SetCommandRow(500, {nullptr, [&] { seen.push_back("500"); }});
             SendMenuCommand(500);
         },
         {"500"}},
    };
    for (const Case& c : cases) {
        seen.clear();
        c.send();
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

// The inner DoCommand zeroes the record counter when it ends, so the outer command sees 0 rather
// than the 4 the inner one set; CommandRunning is true within any command and false outside.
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
    EXPECT_FALSE(CommandRunning());
    DoCommand(1600);
    EXPECT_FALSE(CommandRunning());
    EXPECT_EQ(seen, (std::vector<std::string>{"1602 running", "after 1602: 0"}));
}

} // namespace
