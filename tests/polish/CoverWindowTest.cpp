// The header or cover dialog through DoCommand with scripted dialogs: the template read from and written to
// the settings store, the Save button's choice of writer, the outputs, and the ways out of the dialog.
#include "FakeMain.h"
#include "TestSupport.h"
#include "TypingSupport.h"
#include "WindowTest.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/Settings.h"
#include "polish/FrmCover.h"
#include "polish/PolishCommands.h"
#include "records/RecordFileLimit.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

class CoverWindowTest : public qbtest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UseSettingsFolder(store.path());
        InstallPolishCommands();
        SetMainFace(&main);
    }
    void TearDown() override {
        if (FrmCover* f = qbtest::LoadedWindow<FrmCover>(); f && !f->isHidden())
            f->cmdOkay_Click();
        WindowTest::TearDown();
    }
    // As the main window's Header / Cover Page opens it, without the modal loop.
    FrmCover& Open() {
        DoCommand(kCmdLoadCoverSettings);
        FrmCover& f = CoverWindow();
        f.show();
        return f;
    }
    void Answer(const std::string& path) { prompts.AnswerFile(FromPath(cwd.Path(path))); }

    QTemporaryDir store;
    TempCwd cwd;
    qbtest::FakeMain main;
};

TEST_F(CoverWindowTest, FirstOpeningShowsTheDefaultsAndTodaysDate) {
    FrmCover& f = Open();
    EXPECT_TRUE(f.optRequester->isChecked() && f.optLibrary->isChecked() && f.optPrefix->isChecked());
    EXPECT_TRUE(f.txtTo->text().isEmpty() && f.txtMemo->toPlainText().isEmpty());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(f.txtDate->text().toStdString(), CoverDateText(today.year(), today.month(), today.day()));
    EXPECT_FALSE(f.cmdOkay->isVisibleTo(&f));
    EXPECT_TRUE(f.cmdSave->isVisibleTo(&f));
}

TEST_F(CoverWindowTest, StoredSettingsComeBackTrimmedWithTheirLineBreaks) {
    FrmCover& f = Open();
    f.txtTo->setText("  Dr. Reed  ");
    f.txtMemo->setPlainText("line one\nline two");
    f.optClient->setChecked(true);
    f.optFirm->setChecked(true);
    f.cmdSaveIni->click();
    EXPECT_EQ(f.txtTo->text(), "  Dr. Reed  "); // the box keeps its blanks
    EXPECT_EQ(GetSetting(kCoverSection, "To"), "Dr. Reed");
    EXPECT_EQ(GetSetting(kCoverSection, "Memo"), "line one\r\nline two");
    EXPECT_EQ(GetSetting(kCoverSection, "ToClient"), "True");
    EXPECT_EQ(GetSetting(kCoverSection, "FromLibrary"), "False");

    f.txtSubject->setText("typed, not stored");
    f.optSearcher->setChecked(true);
    f.cmdCancel->click();
    EXPECT_TRUE(f.isHidden());
    Open();
    EXPECT_EQ(f.txtTo->text(), "Dr. Reed");
    EXPECT_EQ(f.txtMemo->toPlainText(), "line one\nline two");
    EXPECT_TRUE(f.txtSubject->text().isEmpty());
    EXPECT_TRUE(f.optFirm->isChecked() && f.optClient->isChecked());
}

// Letters beyond Latin-1 typed into the fields: written byte for byte as UTF-8, stored and read back as
// typed.
TEST_F(CoverWindowTest, Utf8FieldsAreWrittenAndStoredAsTyped) {
    const QString to = QString::fromUtf8("— Résumé € Łódź");
    const QString memo = QString::fromUtf8("Łódź €");
    FrmCover& f = Open();
    f.optSepFile->setChecked(true);
    f.txtDate->clear();
    qbtest::TypeText(f.txtTo, to);
    qbtest::TypeText(f.txtMemo, memo);
    ASSERT_EQ(f.txtTo->text(), to);
    f.cmdSaveIni->click();
    EXPECT_EQ(GetSetting(kCoverSection, "To"), to);
    EXPECT_EQ(GetSetting(kCoverSection, "Memo"), memo);
    Answer("cover.COV");
    f.cmdSave->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("cover.COV"),
              "Requester:  \xE2\x80\x94 R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xC5\x81\xC3\xB3"
              "d\xC5\xBA\r\n\r\n"
              "Memo:\r\n\r\n   \xC5\x81\xC3\xB3"
              "d\xC5\xBA \xE2\x82\xAC\r\n\r\n");
    f.cmdOkay->click();
    Open();
    EXPECT_EQ(f.txtTo->text(), to);
    EXPECT_EQ(f.txtMemo->toPlainText(), memo);
}

TEST_F(CoverWindowTest, OddStoredValuesStillOpenTheDialog) {
    SaveSetting(kCoverSection, "FromLibrary", "False");
    SaveSetting(kCoverSection, "FromSearcher", "False");
    SaveSetting(kCoverSection, "FromFirm", "False");
    SaveSetting(kCoverSection, "ToRequester", "maybe");
    FrmCover& f = Open();
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(f.optRequester->isChecked());
    EXPECT_FALSE(f.optLibrary->isChecked() || f.optSearcher->isChecked() || f.optFirm->isChecked());
    f.cmdSave->click(); // no From option: nothing happens
    EXPECT_TRUE(f.cmdSave->isVisibleTo(&f));
    EXPECT_TRUE(prompts.fileRequests.empty());
}

TEST_F(CoverWindowTest, LibraryWriterAsSeparateFile) {
    FrmCover& f = Open();
    f.optSepFile->setChecked(true);
    f.txtTo->setText("Ann");
    f.txtDate->setText("June 5, 2024");
    Answer("cover.COV");
    f.cmdSave->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("cover.COV"), "Requester:  Ann\r\n\r\nDate:       June 5, 2024\r\n");
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].filter, kCoverFileList);
    EXPECT_TRUE(f.cmdOkay->isVisibleTo(&f));
    EXPECT_FALSE(f.cmdSave->isVisibleTo(&f) || f.cmdCancel->isVisibleTo(&f));
    f.cmdOkay->click();
    EXPECT_TRUE(f.isHidden());
    EXPECT_TRUE(f.txtTo->text().isEmpty());
}

// An existing output chosen in the save dialog is replaced after the dialog's own question, with no second
// one from the writers; the dialog opens on the type the shared dialog last showed.
TEST_F(CoverWindowTest, AnExistingOutputIsReplacedAfterTheDialogsQuestionAlone) {
    WriteFile("rec.PRO", "Record - 1\r\n");
    struct Row {
        const char* name;
        QRadioButton* FrmCover::*save;
        std::size_t saveRequest;
    };
    const Row rows[] = {{"separate file", &FrmCover::optSepFile, 0}, {"prefix", &FrmCover::optPrefix, 1}};
    for (const Row& row : rows) {
        WriteFile("old.COV", "earlier");
        prompts.fileRequests.clear();
        FrmCover& f = Open();
        (f.*row.save)->setChecked(true);
        f.txtTo->setText("Ann");
        if (row.saveRequest == 1)
            prompts.AnswerFile(FromPath(cwd.Path("rec.PRO")), 4);
        prompts.AnswerFile(FromPath(cwd.Path("old.COV")), 3);
        f.cmdSave->click();
        EXPECT_TRUE(prompts.messages.empty()) << row.name;
        ASSERT_EQ(prompts.fileRequests.size(), row.saveRequest + 1) << row.name;
        EXPECT_TRUE(prompts.fileRequests[row.saveRequest].overwritePrompt) << row.name;
        EXPECT_NE(ReadFile("old.COV"), "earlier") << row.name;
        f.cmdOkay->click();
    }
    // The prefix run's save dialog opened on the type its open dialog was left on.
    EXPECT_EQ(prompts.fileRequests[1].filterIndex, 4);
}

TEST_F(CoverWindowTest, FirmWriterPrefixWithBreakRefusesTheRecordFileAsOutput) {
    WriteFile("rec.PRO", "Record - 1\r\n\r\nTI- A\r\n");
    FrmCover& f = Open();
    f.optFirm->setChecked(true);
    f.optPrefixWithBreak->setChecked(true);
    f.txtFrom_1->setText("Acme Research");
    f.txtDate->setText("May 1, 2020");
    f.txtJobNo->setText("9");
    Answer("rec.PRO");
    Answer("rec.PRO"); // refused, then asked again
    prompts.AnswerMessage(MsgAnswer::Ok);
    Answer("out.txt");
    f.cmdSave->click();
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Save File Error");
    EXPECT_EQ(ReadFile("rec.PRO"), "Record - 1\r\n\r\nTI- A\r\n");
    EXPECT_EQ(ReadFile("out.txt"), "Acme Research\r\n\r\nMay 1, 2020     Job No.:  9\r\n\r\n\f\r\n"
                                   "Record - 1\r\n\r\nTI- A\r\n");
    EXPECT_EQ(f.pnlProgress->floodPercent(), 100);
    EXPECT_FALSE(main.widget.isEnabled()); // a prefix run keeps the main window until Okay
    f.cmdOkay->click();
    EXPECT_TRUE(main.widget.isEnabled());
}

// The page in front of a record file past the limit of one (a sparse file) would make a larger one: the open
// dialog refuses it before it is read and asks again (here cancelled, back to the form); nothing is written.
TEST_F(CoverWindowTest, APrefixToARecordFilePastTheLimitIsRefusedBeforeItIsRead) {
    WriteFile("big.PRO", "Record - 1\r\n");
    ASSERT_EQ(::truncate("big.PRO", 2200000000), 0);
    WriteFile("out.txt", "earlier");
    FrmCover& f = Open();
    f.optPrefix->setChecked(true);
    Answer("big.PRO");
    f.cmdSave->click();
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, kRecordFileTooLargeTitle);
    EXPECT_TRUE(prompts.messages[0].text.startsWith(FromPath(cwd.Path("big.PRO")) + "\r\nis larger"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.fileRequests.size(), 2u); // asked again
    EXPECT_EQ(ReadFile("out.txt"), "earlier");
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"big.PRO", "out.txt"}));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.cmdSave->isEnabled());
}

// A cancelled open or save dialog goes back to the form in its editing state, every field as typed; the
// stored settings and the files stay as they were.
TEST_F(CoverWindowTest, ACancelledDialogReturnsToTheFormAsTyped) {
    WriteFile("rec.PRO", "Record - 1\r\n");
    struct Row {
        const char* name;
        QRadioButton* FrmCover::*save;
        int answersBeforeCancel;
    };
    const Row rows[] = {
        {"prefix, open dialog", &FrmCover::optPrefix, 0},
        {"prefix with break, save dialog", &FrmCover::optPrefixWithBreak, 1},
        {"separate file, save dialog", &FrmCover::optSepFile, 0},
    };
    for (const Row& row : rows) {
        FrmCover& f = Open();
        (f.*row.save)->setChecked(true);
        f.optClient->setChecked(true);
        f.optSearcher->setChecked(true);
        f.txtTo->setText("Ann");
        f.txtFrom_1->setText("Bob");
        f.txtSubject->setText("Heart");
        f.txtDate->setText("June 5, 2024");
        f.txtJobNo->setText("17");
        f.txtDatabase->setPlainText("Medline\n1990-2024");
        f.txtMemo->setPlainText("Call me");
        if (row.answersBeforeCancel == 1)
            Answer("rec.PRO");
        prompts.AnswerCancel();
        f.cmdSave->click();
        EXPECT_TRUE(errors.empty()) << row.name;
        EXPECT_FALSE(f.isHidden()) << row.name;
        EXPECT_TRUE(f.cmdSave->isVisibleTo(&f) && f.cmdCancel->isVisibleTo(&f) &&
                    f.cmdHelp->isVisibleTo(&f) && f.cmdSaveIni->isVisibleTo(&f))
            << row.name;
        EXPECT_FALSE(f.cmdOkay->isVisibleTo(&f) || f.pnlProgress->isVisibleTo(&f)) << row.name;
        const CoverFields typed = f.Fields();
        EXPECT_EQ(typed.to, "Ann") << row.name;
        EXPECT_EQ(typed.from1, "Bob") << row.name;
        EXPECT_EQ(typed.subject, "Heart") << row.name;
        EXPECT_EQ(typed.date, "June 5, 2024") << row.name;
        EXPECT_EQ(typed.jobNo, "17") << row.name;
        EXPECT_EQ(typed.database, "Medline\r\n1990-2024") << row.name;
        EXPECT_EQ(typed.memo, "Call me") << row.name;
        EXPECT_TRUE(typed.toClient && typed.fromSearcher && (f.*row.save)->isChecked()) << row.name;
        EXPECT_TRUE(main.widget.isEnabled()) << row.name;
        EXPECT_EQ(ReadFile("rec.PRO"), "Record - 1\r\n") << row.name;

        // The form is the user's again: Cancel closes it, and the next opening shows the stored template.
        f.cmdCancel->click();
        EXPECT_TRUE(f.isHidden()) << row.name;
        EXPECT_TRUE(f.txtTo->text().isEmpty()) << row.name;
    }
}

// The writers run on the run frame with the dialog as its progress window: the bar follows the record
// file's lines at the frame's yields, the run offers no interrupt (the close box does nothing while it
// runs), and Okay ends it.
TEST_F(CoverWindowTest, WritersRunOnTheRunFrameWithoutAnInterrupt) {
    WriteFile("rec.PRO", "Record - 1\r\nTI- A\r\nRecord - 2\r\nTI- B\r\n");
    FrmCover& f = Open();
    f.txtDate->clear();
    f.txtTo->setText("Ann");
    Answer("rec.PRO");
    Answer("out.txt");
    std::vector<std::int64_t> yields;
    SetRunYieldHook([&](std::int64_t lines) {
        yields.push_back(lines);
        EXPECT_TRUE(f.Running());
        EXPECT_EQ(f.pnlProgress->floodPercent(), ProgressPercent(lines, 4));
        EXPECT_FALSE(f.cmdCancel->isVisibleTo(&f));
        f.close();
        EXPECT_TRUE(f.isVisible()) << "the close box stopped the run at line " << lines;
    });
    f.cmdSave->click();
    SetRunYieldHook({});
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(yields, (std::vector<std::int64_t>{1, 2, 3, 4, 4})); // each line, then the end
    EXPECT_EQ(Rs().glLineCount, 4);
    EXPECT_EQ(ReadFile("out.txt"), "Requester:  Ann\r\n\r\nRecord - 1\r\nTI- A\r\nRecord - 2\r\nTI- B\r\n");
    EXPECT_EQ(f.phase(), ProgressWindow::Phase::Finished);
    EXPECT_FALSE(main.widget.isEnabled());
    f.close(); // after the run the close box is Okay
    EXPECT_TRUE(f.isHidden());
    EXPECT_EQ(f.phase(), ProgressWindow::Phase::Idle);
    EXPECT_TRUE(main.widget.isEnabled());
}

// The output takes its name only when its run went through: a failed run leaves an earlier file of that
// name as it was and no temporary file beside it, and the dialog's failure path gives the main window back.
TEST_F(CoverWindowTest, AFailedRunLeavesTheEarlierOutputAndNoTemporaryFile) {
    WriteFile("rec.PRO", "Record - 1\r\n" + std::string(4000, 'x') + "\r\n");
    struct Case {
        const char* name;
        bool prefix;
        std::string recordFile;
        int error;
    };
    const Case cases[] = {
        {"prefix, disk full", true, "rec.PRO", kErrDiskFull},
        {"prefix, record file missing", true, "missing.PRO", kErrFileNotFound},
        {"separate file, disk full", false, "", kErrDiskFull},
    };
    for (const Case& c : cases) {
        WriteFile("out.txt", "earlier");
        errors.clear();
        FrmCover& f = Open();
        f.txtMemo->setPlainText(QString(3000, 'm'));
        (c.prefix ? f.optPrefix : f.optSepFile)->setChecked(true);
        if (c.prefix)
            Answer(c.recordFile);
        Answer("out.txt");
        {
            const qbtest::DiskFullAfter full(1024);
            f.cmdSave->click();
        }
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(Rs().gsErrNum, " " + std::to_string(c.error)) << c.name;
        EXPECT_EQ(ReadFile("out.txt"), "earlier") << c.name;
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{"out.txt", "rec.PRO"}))
            << c.name;
        EXPECT_TRUE(f.isHidden()) << c.name;
        EXPECT_EQ(f.phase(), ProgressWindow::Phase::Idle) << c.name;
        EXPECT_TRUE(main.widget.isEnabled()) << c.name;
    }
    // A run that goes through replaces the earlier file.
    errors.clear();
    FrmCover& f = Open();
    f.optSepFile->setChecked(true);
    f.txtDate->setText("May 1, 2020");
    Answer("out.txt");
    f.cmdSave->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("out.txt"), "Date:       May 1, 2020\r\n");
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"out.txt", "rec.PRO"}));
}

} // namespace
