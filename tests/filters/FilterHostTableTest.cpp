// A host is its rules class, one row of the host table and its command: a made-up host added here reaches
// the command table and the headless runner without any other change.
#include "FakeMain.h"
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "BenchTools.h"
#include "filters/FilterCommands.h"
#include "filters/FilterHosts.h"
#include "filters/FrmFilter.h"
#include "platform/Paths.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "run/RunState.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using namespace qbtest;

namespace {

// Every line "== TITLE" starts a record; the lines after it are copied into it.
class MadeUpRules final : public qb::HostRules {
public:
    void Begin(qb::RecordFileWriter& pro, qb::OutputFile*, const std::string&) override { pro_ = &pro; }
    void Line(std::string_view line, unsigned) override {
        if (qb::LineBegins(line, "== ")) {
            if (pro_->RecordCount() > 0)
                pro_->WriteEmptyLine();
            pro_->WriteLabel(pro_->RecordCount() + 1);
            pro_->WriteEmptyLine();
        } else if (pro_->RecordCount() > 0) {
            pro_->WriteLine(line);
        }
    }

private:
    qb::RecordFileWriter* pro_ = nullptr;
};

constexpr int kMadeUpCommand = 4711;

// Adds the row for the life of the test, and takes it away again.
class MadeUpHost : public ::testing::Test {
protected:
    void SetUp() override {
        qb::FilterHostCommands().push_back({"made-up", kMadeUpCommand});
        qb::FilterHosts().push_back({"made-up", "Filtering a Made-Up Host", false, false,
                                     [] { return std::make_unique<MadeUpRules>(); }});
        qb::Rs().Reset();
        qb::ClearCommandTable();
        qb::InstallFilterCommands();
        qb::YieldingProgress::SetDefaultIntervalMs(0);
    }
    void TearDown() override {
        qb::FilterHosts().pop_back();
        qb::FilterHostCommands().pop_back();
        qb::ClearCommandTable();
        qb::SetPrompts(nullptr);
        qb::SetMainFace(nullptr);
    }
    TempCwd cwd;
};

const std::string kCapture = Crlf({"? logon", "== first", "a line", "== second", "b line"});
const std::string kExpected = Crlf({"Record - 1", "", "a line", "", "Record - 2", "", "b line"});

// The host table and the command table are joined by the runner name: a host without its command row would
// never be installed, a command without its host would run nothing. Each row has exactly one partner.
TEST(FilterHostTable, EveryHostHasOneCommandAndEveryCommandItsHost) {
    std::map<std::string, int> commands;
    std::set<int> codes;
    for (const qb::FilterHostCommand& row : qb::FilterHostCommands()) {
        EXPECT_TRUE(commands.emplace(row.tool, row.command).second) << row.tool << ": two command rows";
        EXPECT_TRUE(codes.insert(row.command).second) << row.command << ": the command of two hosts";
        EXPECT_NE(qb::FindFilterHost(row.tool), nullptr) << row.tool << ": a command row without a host";
    }
    std::set<std::string> tools;
    for (const qb::FilterHostInfo& host : qb::FilterHosts()) {
        EXPECT_TRUE(tools.insert(host.tool).second) << host.tool << ": two host rows";
        EXPECT_EQ(commands.count(host.tool), 1u) << host.tool << ": a host without a command row";
    }
}

TEST_F(MadeUpHost, ItsCommandRunsTheFilterFrame) {
    WriteFile("MADE.LOG", kCapture);
    FakeMain main;
    qb::SetMainFace(&main);
    main.widget.show();
    qb::ScriptedPrompts prompts;
    prompts.AnswerFile(qb::FromPath(cwd.Path("MADE.LOG")));
    qb::SetPrompts(&prompts);
    qb::DoCommand(kMadeUpCommand);

    qb::FrmFilter& form = qb::frmFilter();
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(form.windowTitle(), "Filtering a Made-Up Host");
    EXPECT_EQ(form.pnlRecOdom->caption(), " 2 ");
    EXPECT_EQ(ReadFile("MADE.PRO"), kExpected);
    EXPECT_EQ(IndexMismatch(ReadFile("MADE.PRO"), ReadIndex("MADE.NDX")), "");
    EXPECT_FALSE(FileExists("MADE.FSC"));
    form.cmdOkay->click();
    EXPECT_TRUE(main.widget.isEnabled());
}

TEST_F(MadeUpHost, TheRunnerHasItAsATool) {
    WriteFile("MADE.LOG", kCapture);
    bool listed = false;
    for (const qbbench::BenchTool& tool : qbbench::BenchToolList())
        listed = listed || (tool.name == "made-up" && tool.usage == "INPUT");
    EXPECT_TRUE(listed);
    EXPECT_EQ(qbbench::RunTool("made-up", false, {"MADE.LOG"}), 0);
    EXPECT_EQ(ReadFile("MADE.PRO"), kExpected);

    // No record: exit 3 and nothing left behind.
    WriteFile("NONE.LOG", Crlf({"nothing", "here"}));
    EXPECT_EQ(qbbench::RunTool("made-up", false, {"NONE.LOG"}), 3);
    EXPECT_FALSE(FileExists("NONE.PRO"));
    EXPECT_FALSE(FileExists("NONE.NDX"));
}

} // namespace
