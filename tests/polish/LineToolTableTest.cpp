// A line tool is its rule, one row of the line tools' table and its command: a made-up tool added here
// reaches the command table and the headless runner without any other change.
#include "FakeMain.h"
#include "TestSupport.h"

#include "BenchTools.h"
#include "platform/Paths.h"
#include "polish/FrmRenumber.h"
#include "polish/LineTools.h"
#include "polish/PolishCommands.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "run/RunState.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using namespace qbtest;

namespace {

// Copies the record file with every body line in capitals.
class ShoutRule final : public qb::LineRule {
public:
    void OnLabel(qb::LineRun& run, std::string& line) override { run.Out().WriteLine(line); }
    void OnLine(qb::LineRun& run, std::string& line) override {
        for (char& c : line)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        run.Out().WriteLine(line);
    }
};

constexpr int kShoutCommand = 4712;

class MadeUpLineTool : public ::testing::Test {
protected:
    void SetUp() override {
        qb::LineToolSetup setup;
        setup.title = "Shouting Record File";
        setup.outputLabel = "Shouted File:";
        setup.deriveOutput = [](const std::string& input) { return input + ".LOUD"; };
        setup.makeRule = [] { return std::make_unique<ShoutRule>(); };
        qb::LineToolCommands().push_back({"shout", kShoutCommand});
        qb::LineTools().push_back({"shout", "INPUT", setup});
        qb::Rs().Reset();
        qb::ClearCommandTable();
        qb::InstallPolishCommands();
        qb::YieldingProgress::SetDefaultIntervalMs(0);
        WriteFile("IN.PRO", kInput);
    }
    void TearDown() override {
        qb::LineTools().pop_back();
        qb::LineToolCommands().pop_back();
        qb::ClearCommandTable();
        qb::SetPrompts(nullptr);
        qb::SetMainFace(nullptr);
    }
    TempCwd cwd;
    const std::string kInput = "Record - 1\r\n\r\nTI- quiet words\r\n\r\nRecord - 2\r\n\r\nAB- more\r\n";
    const std::string kExpected = "Record - 1\r\n\r\nTI- QUIET WORDS\r\n\r\nRecord - 2\r\n\r\nAB- MORE\r\n";
};

// The line tools' table and the command table are joined by the runner name: a tool without its command
// row would never be installed, a command without its tool would run nothing. Each row has exactly one
// partner.
TEST(LineToolTable, EveryToolHasOneCommandAndEveryCommandItsTool) {
    std::map<std::string, int> commands;
    std::set<int> codes;
    for (const qb::LineToolCommand& row : qb::LineToolCommands()) {
        EXPECT_TRUE(commands.emplace(row.tool, row.command).second) << row.tool << ": two command rows";
        EXPECT_TRUE(codes.insert(row.command).second) << row.command << ": the command of two tools";
        EXPECT_NE(qb::FindLineTool(row.tool), nullptr) << row.tool << ": a command row without a tool";
    }
    std::set<std::string> tools;
    for (const qb::LineToolInfo& info : qb::LineTools()) {
        EXPECT_TRUE(tools.insert(info.tool).second) << info.tool << ": two tool rows";
        EXPECT_EQ(commands.count(info.tool), 1u) << info.tool << ": a tool without a command row";
    }
}

TEST_F(MadeUpLineTool, ItsCommandRunsTheLineToolFrame) {
    FakeMain main;
    qb::SetMainFace(&main);
    main.widget.show();
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(cwd.Path("IN.PRO")));
    qb::SetPrompts(&prompts);
    qb::DoCommand(kShoutCommand);

    qb::FrmRenumber* form = qb::LoadedRenumberForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(form->phase(), qb::ProgressWindow::Phase::Finished);
    EXPECT_EQ(form->windowTitle(), "Shouting Record File");
    EXPECT_EQ(form->pnlRecOdom->caption(), " 2 ");
    EXPECT_EQ(ReadFile("IN.PRO.LOUD"), kExpected);
    form->cmdOkay->click();
    EXPECT_TRUE(main.widget.isEnabled());
}

TEST_F(MadeUpLineTool, TheRunnerHasItAsATool) {
    bool listed = false;
    for (const qbbench::BenchTool& tool : qbbench::BenchToolList())
        listed = listed || (tool.name == "shout" && tool.usage == "INPUT");
    EXPECT_TRUE(listed);
    EXPECT_EQ(qbbench::RunTool("shout", false, {"IN.PRO"}), 0);
    EXPECT_EQ(ReadFile("IN.PRO.LOUD"), kExpected);
}

} // namespace
