// A run cancelled through its window, for every tool kind that can be cancelled, through the real command
// table: the earlier outputs of the run's names stay byte for byte as they were, and no file of the run is
// left, not even a temporary one.
#include "TestSupport.h"
#include "WindowTest.h"

#include "commit/PendingFile.h"
#include "content/FrmQBF.h"
#include "content/FrmRank.h"
#include "content/FrmSort.h"
#include "content/RecordIndexBuilder.h"
#include "content/Sifter.h"
#include "filters/FrmTypeChoice.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "shell/Commands.h"
#include "shell/FrmMain.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace qb;
using qbtest::FolderContents;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::When;
using qbtest::WriteFile;

namespace {

// Copies the fixture's bytes, unchanged, to the given name in the current folder.
void Copy(const std::string& fixture, const std::string& name) {
    WriteFile(name, ReadFile(qbtest::Fixture(fixture)));
}

// Each name gets its own one-line text, so any run that rewrites, truncates or deletes one of them
// changes what FolderContents reports.
void Earlier(std::initializer_list<const char*> names) {
    for (const char* name : names)
        WriteFile(name, std::string("an earlier ") + name + "\r\n");
}

// A record file with the index the content tools' choice builds for it again, byte for byte.
void Indexed(const std::string& fixture, const std::string& name) {
    Copy(fixture, name + ".PRO");
    NoProgress quiet;
    // The index goes through PendingOutputs and lands only at Commit; ASSERT_EQ returns from this
    // function on failure, so a failed build commits nothing.
    PendingOutputs index;
    ASSERT_EQ(WriteRecordIndex(name + ".PRO", name + ".NDX", quiet, index).outcome,
              IndexBuildResult::Outcome::Built);
    index.Commit();
}

class CancelledRuns : public ::testing::Test {
protected:
    void SetUp() override {
        // Run state is reset first so that a cancel flag left set by an earlier test cannot end
        // these runs at once.
        Rs().Reset();
        InstallCommandTable();
        SetPrompts(&prompts);
        SetErrorReporter([this](const QString& text) { errors.push_back(text); });
        YieldingProgress::SetDefaultIntervalMs(0);
        MainWindow().show();
        // The Cancel of the run's window, pressed once the run has read the lines given.
        SetRunYieldHook([this](std::int64_t lines) {
            // For the filter row, cancelAt is 20: the first yield that reports 20 or more lines
            // sets giCancel and disarms the hook. Later yields of the same run, or of any later
            // run, are not cancelled again, so cancels reaches exactly 1.
            if (armed && lines >= cancelAt) {
                armed = false;
                ++cancels;
                Rs().giCancel = 1;
            }
        });
    }
    void TearDown() override {
        // The hook and the reporter capture this, so both are cleared before the fixture is
        // destroyed.
        SetRunYieldHook({});
        SetErrorReporter(nullptr);
        SetPrompts(nullptr);
    }
    // The answer is made absolute against the current folder, which is the row's TempCwd when the
    // row runs.
    void Answer(const QString& name) { prompts.AnswerFile(QDir::current().absoluteFilePath(name)); }

    ScriptedPrompts prompts;
    std::vector<QString> errors;
    bool armed = false;
    std::int64_t cancelAt = 0;
    int cancels = 0;
};

TEST_F(CancelledRuns, LeaveTheEarlierOutputsAsTheyWere) {
    // Each row cancels one tool kind in a fresh folder; cancelAt is in lines read by that tool's
    // run.
    struct Row {
        const char* name;
        std::function<void()> make; // the folder, with the earlier outputs
        std::int64_t cancelAt;
        std::function<void()> run; // starts the tool, arming the cancel once its own run is next
    };
    const Row rows[] = {
        {"filter",
         [] {
             Copy("filters/stn/session.cap", "S.LOG");
             Earlier({"S.PRO", "S.NDX"});
         },
         20,
         [this] {
             Answer("S.LOG");
             // Armed only after the prompt answer is queued, so nothing before the tool's own run
             // can trip the cancel.
             armed = true;
             DoCommand(kCmdFilterSTN);
         }},
        {"separate-files filter",
         [] {
             Copy("filters/dialog-types/session.cap", "S.LOG");
             Earlier({"three.PRO", "three.NDX", "S.FSC"});
         },
         20,
         [this] {
             Answer("S.LOG");
             DoCommand(kCmdGetSepInputFile);
             FrmSepTypes& w = frmSepTypes();
             QTest::keyClicks(w.txtHowManyTypes, "1");
             QTest::keyClicks(w.txtType[0], "5");
             QTest::keyClicks(w.txtFile[0], "three");
             // The form's entries are typed first; arming just before Begin targets the run that
             // writes three.PRO, three.NDX and S.FSC.
             armed = true;
             w.cmdBegin->click();
         }},
        {"line tool",
         [] {
             Copy("polish/tagged.PRO", "tagged.PRO");
             Earlier({"tagged.FMT"});
         },
         5,
         [this] {
             Answer("tagged.PRO");
             armed = true;
             DoCommand(kCmdRemoveHardLineBreaks);
         }},
        {"divide",
         [] {
             Copy("polish/divide.PRO", "divide.PRO");
             Earlier({"divide.001", "divide.002"});
         },
         9,
         [this] {
             Answer("divide.PRO");
             armed = true;
             DoCommand(kCmdDivideRecordsToFiles);
         }},
        {"index builder",
         [] {
             Copy("content/five.PRO", "five.PRO");
             Earlier({"five.NDX"});
         },
         8,
         [this] {
             Answer("five.PRO");
             armed = true;
             DoCommand(kCmdOpenSifter);
             // A cancelled index build leaves the sifter closed; five.NDX must still hold its
             // earlier text.
             EXPECT_FALSE(SifterIsOpen());
         }},
        {"query", [] { Indexed("content/five.PRO", "five"); }, 8,
         [this] {
             Answer("five.PRO");
             DoCommand(kCmdStartQueryByForm);
             QueryWindow().findChild<QLineEdit*>("txt11")->setText("alpha");
             Answer("five.QRY");
             armed = true;
             QueryWindow().cmdSubmit->click();
         }},
        {"rank",
         [] {
             Indexed("content/SAMPLE.PRO", "SAMPLE");
             Earlier({"SAMPLE.RNK", "SAMPLE.TBL"});
         },
         4,
         [this] {
             Answer("SAMPLE.PRO");
             // The form is filled from When, registered before DoCommand, because DoCommand
             // returns only after the rank window's run is over.
             When([] { return RankWindowIfLoaded() && RankWindow().isVisible(); },
                  [this] {
                      RankWindow().txtRankTerm[0]->setText("cost*");
                      RankWindow().txtRankWt[0]->setText("5");
                      armed = true;
                      RankWindow().cmdBegin->click();
                  });
             DoCommand(kCmdStartRank);
         }},
        {"sort",
         [] {
             Indexed("content/sort.PRO", "sort");
             Earlier({"sort.SRT"});
         },
         4,
         [this] {
             Answer("sort.PRO");
             When([] { return SortWindowIfLoaded() && SortWindow().isVisible(); },
                  [this] {
                      SortWindow().txtSortFieldTag->setText("AU -");
                      armed = true;
                      SortWindow().cmdBegin->click();
                  });
             DoCommand(kCmdStartSort);
         }},
        {"diction",
         [] {
             WriteFile("notes.txt", "one two\r\nthree four\r\nfive\r\n");
             Earlier({"notes.DIC"});
         },
         2,
         [this] {
             Answer("notes.txt");
             armed = true;
             DoCommand(kCmdBuildDictionList);
         }},
    };
    // Each row runs in its own temporary folder, and the snapshot is taken after make, so only the
    // earlier outputs and inputs are expected.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempCwd here;
        row.make();
        const auto before = FolderContents();
        cancelAt = row.cancelAt;
        cancels = 0;
        row.run();
        // A cancel counted once shows that the run reached the arming line count before it ended.
        EXPECT_EQ(cancels, 1);
        // A cancelled run must not report an error.
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().toStdString());
        EXPECT_EQ(FolderContents(), before);
        // The main window must be handed back even though the run ended early.
        EXPECT_TRUE(MainWindow().isEnabled());
        // Errors and messages are cleared so that the next row's checks see only what its own run
        // produced.
        errors.clear();
        prompts.messages.clear();
    }
}

} // namespace
