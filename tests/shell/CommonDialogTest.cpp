// The one common dialog of every tool: the file name and the type chosen in one tool are where the next tool
// finds them, unless that tool sets them itself.
#include "widgets/CommonDialog.h"
#include "TestSupport.h"
#include "content/FrmQBF.h"
#include "platform/RunTimeError.h"
#include "platform/Settings.h"
#include "polish/FrmCover.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "shell/Commands.h"
#include "shell/FrmFileView.h"
#include "shell/FrmMain.h"
#include "widgets/Prompts.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using namespace qb;
using qbtest::ReadFile;
using qbtest::WriteFile;

namespace {

TEST(CommonDialog, TheNameAndTheTypeCarryFromOneToolToTheNext) {
    qbtest::TempCwd cwd;
    QTemporaryDir store;
    UseSettingsFolder(store.path());
    ScriptedPrompts prompts;
    SetPrompts(&prompts);
    InstallCommandTable();
    MainWindow().show();
    WriteFile("five.PRO", ReadFile(qbtest::Fixture("content/five.PRO")));
    const QString five = QString::fromStdString(cwd.Path("five.PRO"));

    // The viewer's open dialog, left on its third type.
    prompts.AnswerFile(five, 3);
    DoCommand(kCmdViewFile);
    ASSERT_TRUE(FileViewWindow().isVisible());
    FileViewWindow().close();

    // The cover writers set no type: the separate file's save dialog opens on the viewer's type and
    // proposes the name the dialog last held.
    DoCommand(kCmdLoadCoverSettings);
    FrmCover& cover = CoverWindow();
    cover.show();
    cover.optSepFile->setChecked(true);
    prompts.AnswerCancel();
    cover.cmdSave->click();
    ASSERT_EQ(prompts.fileRequests.size(), 2u);
    EXPECT_EQ(prompts.fileRequests[1].filter, kCoverFileList);
    EXPECT_EQ(prompts.fileRequests[1].filterIndex, 3);
    EXPECT_EQ(prompts.fileRequests[1].fileName.toStdString(), five.toStdString());
    cover.cmdCancel->click();

    // A line tool sets its first type, and its open dialog offers the name the dialog last held.
    prompts.AnswerCancel();
    DoCommand(kCmdRenumberRecordLabels);
    ASSERT_EQ(prompts.fileRequests.size(), 3u);
    EXPECT_EQ(prompts.fileRequests[2].filterIndex, 1);
    EXPECT_EQ(prompts.fileRequests[2].fileName.toStdString(), five.toStdString());

    // The query window's reset empties the name: the next dialog offers none.
    prompts.AnswerFile(five);
    DoCommand(kCmdStartQueryByForm);
    ASSERT_TRUE(QueryWindow().isVisible());
    QueryWindow().cmdCancel->click();
    prompts.AnswerCancel();
    DoCommand(kCmdRenumberRecordLabels);
    ASSERT_EQ(prompts.fileRequests.size(), 5u);
    EXPECT_EQ(prompts.fileRequests[4].fileName.toStdString(), "");

    SetPrompts(nullptr);
}

// The open and save dialogs make the chosen file's folder current, so that outputs named without a folder
// land beside it, and give the chosen path whole (a relative one would name another file from there).
// Cancel changes nothing; a folder that is not there is not made current.
TEST(CommonDialog, AChosenFilesFolderBecomesCurrent) {
    qbtest::TempCwd cwd;
    ASSERT_TRUE(QDir().mkpath("sub/deeper"));
    const std::string home = std::filesystem::current_path().string();
    ScriptedPrompts prompts;
    SetPrompts(&prompts);
    const struct {
        const char* name;
        bool save;
        std::string answer; // empty: Cancel
        std::string current;
        std::string chosen;
    } rows[] = {
        {"open, a folder and a name", false, "sub/a.PRO", home + "/sub", home + "/sub/a.PRO"},
        {"save, a whole path", true, home + "/sub/deeper/b.TXT", home + "/sub/deeper",
         home + "/sub/deeper/b.TXT"},
        {"open, a name alone", false, "a.PRO", home, home + "/a.PRO"},
        {"save, a folder that is not there", true, "gone/a.PRO", home, home + "/gone/a.PRO"},
        {"open, Cancel", false, "", home, "earlier"},
        {"save, Cancel", true, "", home, "earlier"},
    };
    for (const auto& row : rows) {
        std::filesystem::current_path(home);
        CommonDialog& dialog = CMDialog1();
        dialog.fileName = "earlier";
        if (row.answer.empty())
            prompts.AnswerCancel();
        else
            prompts.AnswerFile(QString::fromStdString(row.answer));
        std::string returned;
        try {
            returned = (row.save ? dialog.ShowSave(false) : dialog.ShowOpen()).toStdString();
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), kErrCancel) << row.name;
            returned = "earlier";
        }
        EXPECT_EQ(std::filesystem::current_path().string(), row.current) << row.name;
        EXPECT_EQ(returned, row.chosen) << row.name;
        EXPECT_EQ(dialog.fileName.toStdString(), row.chosen) << row.name;
    }
    SetPrompts(nullptr);
    ResetCommonDialog();
}

} // namespace
