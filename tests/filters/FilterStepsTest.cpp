// The steps of a filter run that the filters with windows of their own share: the capture choice, the
// zero-records step, the finish, the old index's deletion.
#include "FakeMain.h"
#include "TestSupport.h"

#include "filters/FilterFrame.h"
#include "filters/FrmFilter.h"
#include "run/MainFace.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qb;
using qbtest::FakeMain;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

class FilterSteps : public ::testing::Test {
protected:
    void SetUp() override {
        Rs().Reset();
        SetPrompts(&prompts);
    }
    void TearDown() override {
        ClearFilterWindow();
        SetPrompts(nullptr);
        SetMainFace(nullptr);
    }
    // The window as a finished test leaves it: idle, hidden, reset.
    static void ClearFilterWindow() {
        FrmFilter& form = frmFilter();
        form.setPhase(ProgressWindow::Phase::Idle);
        form.hide();
        form.ResetFields();
    }
    ScriptedPrompts prompts;
};

// GetFilterInputFile, one row per way the user answers the open dialog.
TEST_F(FilterSteps, GetFilterInputFileRefusesAndAsksAgain) {
    TempCwd cwd;
    const std::string dir = cwd.dir().path().toStdString();
    QDir(cwd.dir().path()).mkpath("MY.PROJECTS");
    QDir(cwd.dir().path()).mkpath("CAPTURES");
    for (const char* name : {"JAN.LOG", "OLD.PRO", "MY.PROJECTS/FEB.LOG", "CAPTURES/JAN", "MAR.NDX"})
        WriteFile(dir + "/" + name, "x\r\n");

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
        Rs().Reset();
        ScriptedPrompts script;
        SetPrompts(&script);
        // Each refusal's message box takes its own answer from the queue.
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            script.AnswerFile(QString::fromStdString(c.answers[i]));
            if (i + 1 < c.answers.size())
                script.AnswerMessage(MsgAnswer::Ok);
        }
        {
            RunFrame frame(frmFilter());
            GetFilterInputFile(frame);
        }
        ClearFilterWindow();
        std::vector<std::pair<QString, QString>> shown;
        for (const auto& m : script.messages)
            shown.emplace_back(m.text, m.title);
        EXPECT_EQ(shown, c.messages) << c.name;
        EXPECT_EQ(Rs().giAbort, c.abort) << c.name;
        if (c.abort)
            continue;
        EXPECT_EQ(Rs().gsInFile, c.inFile) << c.name;
        EXPECT_EQ(Rs().gsBaseName, c.baseName) << c.name;
        EXPECT_EQ(Rs().gsProFile, c.proFile) << c.name;
        EXPECT_EQ(Rs().gsNdxFile, c.ndxFile) << c.name;
        // Every dialog after a refusal comes back with an empty file name and the capture types.
        ASSERT_FALSE(script.fileRequests.empty());
        EXPECT_EQ(script.fileRequests.front().filter,
                  "All Files (*.*)|*.*|.REF Files|*.REF|.LOG Files|*.LOG|.CAP Files|*.CAP|");
        EXPECT_EQ(script.fileRequests.front().filterIndex, 1);
        for (const auto& request : script.fileRequests)
            EXPECT_EQ(request.fileName, "") << c.name;
    }
}

TEST_F(FilterSteps, GetFilterInputFileShowsTheFilterWindowAndDisablesTheMainWindow) {
    TempCwd cwd;
    WriteFile(cwd.Path("JAN.LOG"), "x\r\n");
    FakeMain main{2955, 885};
    SetMainFace(&main);
    FrmFilter& form = frmFilter();
    prompts.AnswerFile(QString::fromStdString(cwd.Path("JAN.LOG")));
    RunFrame frame(form);
    GetFilterInputFile(frame);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Running());
    EXPECT_FALSE(main.widget.isEnabled());
    ClearFilterWindow();
}

// The files named in the run state are earlier results: the run's own outputs are the run frame's to throw
// away, and zero records leave those as they were.
TEST_F(FilterSteps, ZeroRecordsLeavesEarlierFilesAndSaysSo) {
    TempCwd cwd;
    for (const char* name : {"A.PRO", "A.NDX", "A.FSC", "A.LOG"})
        WriteFile(cwd.Path(name), "x");
    Rs().gsProFile = "A.PRO";
    Rs().gsNdxFile = "A.NDX";
    Rs().gsWorkFile = "A.FSC";
    ShowZeroRecords();
    for (const char* name : {"A.PRO", "A.NDX", "A.FSC", "A.LOG"})
        EXPECT_EQ(ReadFile(cwd.Path(name)), "x") << name;
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "The filter has recognized no\r\nrecords.  This can be caused\r\nby "
                                        "mis-matching filters and\r\nsystems.");
    EXPECT_EQ(prompts.messages[0].title, "Zero Records");
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
}

TEST_F(FilterSteps, FinishFilterShowsTheThreeNames) {
    FrmFilter& form = frmFilter();
    auto shown = [&form] {
        return std::vector<QString>{form.pnlInFile->caption(), form.pnlProFile->caption(),
                                    form.pnlIndexFile->caption()};
    };
    form.ResetFields();
    RunState& rs = Rs();
    // Names without a folder are shown with the current one, where the outputs went.
    TempCwd cwd;
    rs.gsInFile = cwd.Path("JAN.LOG");
    rs.gsProFile = "JAN.PRO";
    rs.gsNdxFile = "JAN.NDX";
    FinishFilter();
    const QString in = QString::fromStdString(" " + cwd.Path("JAN.LOG"));
    EXPECT_EQ(shown(), (std::vector<QString>{in, QString::fromStdString(" " + cwd.Path("JAN.PRO")),
                                             QString::fromStdString(" " + cwd.Path("JAN.NDX"))}));
    EXPECT_TRUE(form.cmdOkay->isVisibleTo(&form));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FilterSteps, DeleteIndexFileDeletesOnlyAnExistingIndex) {
    TempCwd cwd;
    WriteFile(cwd.Path("B.NDX"), "x");
    Rs().gsNdxFile = "B.NDX";
    DeleteIndexFile();
    EXPECT_FALSE(FileExists(cwd.Path("B.NDX")));
    EXPECT_EQ(Rs().glExist, -1);
    DeleteIndexFile(); // already gone: nothing to do
    EXPECT_EQ(Rs().glExist, 0);
}

} // namespace
