// The run frame every tool kind goes through: its window step, its cleanup, and its error handling.
#include "FakeMain.h"
#include "TestSupport.h"

#include "platform/RunTimeError.h"
#include "run/MainFace.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <regex>

using namespace qb;
using qbtest::FakeMain;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// A progress window that notes what the frame shows it.
class NotingWindow : public ProgressWindow {
public:
    NotingWindow() : ProgressWindow(Qt::Window, {}) {}
    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override {
        shown = {lines, records, lineCount};
    }
    void ResetForRun() override { ++resets; }
    std::vector<std::int64_t> shown;
    int resets = 0;
};

class RunFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Rs().Reset();
        SetMainFace(&main);
        SetPrompts(&prompts);
        main.widget.show();
        YieldingProgress::SetDefaultIntervalMs(0);
    }
    void TearDown() override {
        SetMainFace(nullptr);
        SetPrompts(nullptr);
    }
    TempCwd cwd;
    ScriptedPrompts prompts;
    FakeMain main;
    NotingWindow window;
};

// Whatever ends a run (an error, out of memory), the window is left idle and hidden, the main window is
// given back, this run's outputs are thrown away (an earlier file of the same name stays as it was, and no
// temporary file is left), and the error is raised again with its number recorded. An error that carries a
// refusal shows that refusal after the cleanup and ends as a cancel, recording nothing.
TEST_F(RunFrameTest, FailuresAbandonTheRunAndRaiseTheirError) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        int number;
        const char* recorded; // gsErrNum after the run
        const char* shown;    // the refusal's title, or "" for none
    };
    const Case cases[] = {
        {"run-time error", [] { RaiseError(kErrDiskFull); }, kErrDiskFull, " 61", ""},
        {"out of memory", [] { throw std::bad_alloc(); }, kErrOutOfMemory, " 7", ""},
        {"refusal",
         [] {
             throw RunTimeError(kErrBadRecordNumber, Refusal{"It does not fit.", "File Format Error", true});
         },
         kErrCancel, "", "File Format Error"},
    };
    for (const Case& c : cases) {
        Rs().gsErrNum.clear();
        prompts.messages.clear();
        WriteFile("EARLIER.OUT", "an earlier run's");
        RunFrame frame(window);
        int cleanups = 0;
        try {
            frame.Guard(
                [&] {
                    frame.ShowWindow();
                    EXPECT_TRUE(window.Running()) << c.name;
                    EXPECT_FALSE(main.widget.isEnabled()) << c.name;
                    frame.Outputs().Create("EARLIER.OUT").Write("partial");
                    c.fail();
                },
                [&] {
                    ++cleanups;
                    frame.Abandon();
                });
            ADD_FAILURE() << c.name << ": nothing raised";
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.name;
        }
        EXPECT_EQ(cleanups, 1) << c.name;
        EXPECT_EQ(Rs().gsErrNum, c.recorded) << c.name;
        if (*c.shown) {
            ASSERT_EQ(prompts.messages.size(), 1u) << c.name;
            EXPECT_EQ(prompts.messages[0].text, "It does not fit.");
            EXPECT_EQ(prompts.messages[0].title, c.shown);
            EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical);
        } else {
            EXPECT_TRUE(prompts.messages.empty()) << c.name;
        }
        EXPECT_EQ(window.phase(), ProgressWindow::Phase::Idle) << c.name;
        EXPECT_FALSE(window.isVisible()) << c.name;
        EXPECT_TRUE(main.widget.isEnabled()) << c.name;
        EXPECT_EQ(ReadFile("EARLIER.OUT"), "an earlier run's") << c.name;
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 1) << c.name;
    }
    EXPECT_EQ(window.resets, 3);
}

TEST_F(RunFrameTest, TheSinkShowsTheCountsAndStopsOnCancel) {
    WriteFile("IN.TXT", "a\r\nb\r\nc\r\n");
    RunFrame frame(window);
    frame.ShowWindow();
    frame.StartPanels("IN.TXT", true);
    EXPECT_EQ(Rs().glLineCount, 3);
    EXPECT_EQ(main.PanelText(MainFace::Panel::FileLines), "3");
    EXPECT_FALSE(frame.Sink().Update(1, 0));
    EXPECT_EQ(window.shown, (std::vector<std::int64_t>{1, 0, 3}));
    window.cmdCancel_Click();
    EXPECT_TRUE(frame.Sink().Update(2, 1));
    EXPECT_TRUE(frame.Interrupted());
    EXPECT_EQ(main.PanelText(MainFace::Panel::FileLines), ""); // the interrupt empties the panels
    frame.Abandon();
    EXPECT_EQ(Rs().giCancel, 0);
    EXPECT_FALSE(window.isVisible());
}

// An entry form's run: the window stays where the user has it, and a phase that cannot be stopped ignores
// the interrupt until the run can be stopped again.
TEST_F(RunFrameTest, ARunInAShownWindowKeepsItsPlaceAndItsPhasesDecideTheInterrupt) {
    window.move(123, 45);
    window.show();
    RunFrame frame(window, {.placement = RunFrame::Options::Placement::AsShown});
    frame.ShowWindow();
    EXPECT_EQ(window.pos(), QPoint(123, 45));
    EXPECT_TRUE(window.Running());
    frame.SetInterruptible(false);
    window.cmdCancel_Click();
    EXPECT_FALSE(frame.Sink().Update(1, 1));
    EXPECT_FALSE(frame.Interrupted());
    frame.SetInterruptible(true);
    EXPECT_TRUE(frame.Sink().Update(2, 2));
    EXPECT_TRUE(frame.Interrupted());
    frame.Abandon();
}

// Every tool's run repaints and yields through the frame's sink: no window keeps a progress class of its
// own beside it.
TEST(RunFrameSources, YieldingProgressHasOneSubclassTheFramesSink) {
    namespace fs = std::filesystem;
    const fs::path sources = fs::path(QB_FIXTURES).parent_path().parent_path() / "src";
    const std::regex subclass(R"((class|struct)\s+(\w+)(\s+final)?\s*:[^{;]*\bYieldingProgress\b)");
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sources)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        const std::string text = qbtest::ReadFile(entry.path().string());
        for (auto m = std::sregex_iterator(text.begin(), text.end(), subclass); m != std::sregex_iterator();
             ++m)
            found.push_back(fs::relative(entry.path(), sources).generic_string() + " " + (*m)[2].str());
    }
    EXPECT_EQ(found, std::vector<std::string>{"run/RunFrame.cpp Repainting"});
}

} // namespace
