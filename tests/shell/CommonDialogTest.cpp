// The one common dialog of every tool: the file name and the type chosen in one tool are where the next tool
// finds them, unless that tool sets them itself.
#include "TestSupport.h"
#include "content/FrmQBF.h"
#include "platform/Prompts.h"
#include "platform/Settings.h"
#include "polish/FrmCover.h"
#include "shell/CommandCodes.h"
#include "shell/Commands.h"
#include "shell/Dispatcher.h"
#include "shell/FrmFileView.h"
#include "shell/FrmMain.h"
#include "shell/RunState.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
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

} // namespace
