// Delete, Undelimit, Replace, line breaks, page breaks and Divide through DoCommand, with scripted dialogs.
#include "FakeMain.h"
#include "TestSupport.h"
#include "TypingSupport.h"
#include "WindowTest.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "polish/FrmRenumber.h"
#include "polish/FrmReplaceLabels.h"
#include "polish/LineToolFrame.h"
#include "polish/PolishCommands.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::Fixture;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

using qbtest::FakeMain;

// Acts on the replace dialog as soon as it is up (it runs its own modal loop).
void WhenReplaceDialogShows(std::function<void(FrmReplaceLabels&)> act, int triesLeft = 500) {
    // The check is posted to the event loop, so it runs inside the dialog's own modal loop once
    // DoCommand opens it. act and triesLeft are copied into the callback because it runs after
    // this function has returned.
    QTimer::singleShot(0, [act, triesLeft] {
        FrmReplaceLabels* dialog = LoadedReplaceLabelsForm();
        // The form can exist before it is shown. Acting only once it is visible lets act see the
        // state the dialog has for this showing.
        if (dialog && dialog->isVisible()) {
            act(*dialog);
            return;
        }
        // Each miss posts one fresh check with one try fewer. With the default 500, the dialog
        // gets 501 event-loop passes to appear before the test records a failure and stops
        // polling.
        if (triesLeft > 0)
            WhenReplaceDialogShows(act, triesLeft - 1);
        else
            ADD_FAILURE() << "the replace dialog did not show";
    });
}

// Each test runs in its own temporary folder with a fake main window and scripted prompts. The
// inherited prompts and errors collect every dialog, message and error a command raises, so the
// tests can count and inspect them.
class LineToolsWindow : public qbtest::WindowTest {
protected:
    // The base setup comes first, then the polish commands, so their codes reach DoCommand. The
    // main face is set so a command can disable and re-enable main.widget.
    void SetUp() override {
        WindowTest::SetUp();
        InstallPolishCommands();
        // The hook logs the main window's state at each file dialog. Delete and Undelimit expect
        // {false, false}, while Replace expects {true, true}.
        SetMainFace(&main);
        // Whether the main window was enabled when each file dialog came up.
        prompts.onQuestion = [this](const QString&) { enabledAtQuestion.push_back(main.widget.isEnabled()); };
    }
    // A finished form left open by a test is dismissed before the base teardown, so no progress
    // window outlives the test.
    void TearDown() override {
        PressOkay();
        WindowTest::TearDown();
    }
    std::string Path(const std::string& name) const { return cwd.Path(name); }
    // File answers are queued and used in the order the command asks. A command that asks with
    // nothing queued sees the dialog cancelled.
    void Answer(const std::string& path) { prompts.AnswerFile(FromPath(path)); }
    // A fixture copied here and chosen: the open dialog makes the chosen file's folder current, and the
    // outputs named after it land beside it.
    void AnswerCopyOf(const std::string& fixture) {
        // The fixture's name after its last '/'. With no '/', rfind gives npos, and npos + 1 wraps
        // to 0, so the whole string is used.
        const std::string name = fixture.substr(fixture.rfind('/') + 1);
        WriteFile(Path(name), ReadFile(Fixture(fixture)));
        Answer(Path(name));
    }
    // Line tools show their progress in the renumber form. True only when that form exists and has
    // reached its Finished phase.
    static bool Finished() {
        const FrmRenumber* f = LoadedRenumberForm();
        return f && f->phase() == FrmRenumber::Phase::Finished;
    }
    // Only a finished form is clicked. The deferred deletions posted so far are then processed, so
    // an object the click scheduled for deletion is gone before the next step.
    static void PressOkay() {
        if (Finished()) {
            LoadedRenumberForm()->cmdOkay->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Only the records of earlier runs are cleared, so each loop case checks just its own dialogs.
    // Answers still queued are left as they are.
    void Clear() {
        prompts.messages.clear();
        prompts.fileRequests.clear();
        prompts.inputPrompts.clear();
        enabledAtQuestion.clear();
        errors.clear();
    }

    TempCwd cwd;
    FakeMain main;
    // One entry per file dialog, in the order they came up.
    std::vector<bool> enabledAtQuestion;
};

TEST_F(LineToolsWindow, DeleteAndUndelimitCopyWithTheirRule) {
    struct Case {
        int code;
        const char* expected;
        QString title;
    };
    const Case cases[] = {
        {kCmdDeleteRecordLabels, "labels-delete.expected", "Delete Record Labels"},
        {kCmdUndelimitDialogRecords, "labels-undelimit.expected", "Undelimit Dialog Records"},
    };
    for (const Case& c : cases) {
        // out.txt is removed first. An existing output makes the save step refuse with an
        // overwrite message, which would fail the second case.
        Clear();
        ::remove(Path("out.txt").c_str());
        // The first answer is the input; the second is the output that Answer queues next.
        AnswerCopyOf("polish/labels.txt");
        Answer(Path("out.txt"));
        DoCommand(c.code);

        EXPECT_EQ(ReadFile(Path("out.txt")), ReadFile(Fixture(std::string("polish/") + c.expected)))
            << c.code;
        EXPECT_TRUE(prompts.messages.empty()) << c.code;
        EXPECT_TRUE(errors.empty()) << c.code;
        // Exactly two file dialogs are expected: the input with filter B, then the output with
        // filter D.
        ASSERT_EQ(prompts.fileRequests.size(), 2u) << c.code;
        EXPECT_EQ(prompts.fileRequests[0].filter, kLineToolListB) << c.code;
        EXPECT_EQ(prompts.fileRequests[1].filter, kLineToolListD) << c.code;
        EXPECT_EQ(enabledAtQuestion, std::vector<bool>({false, false})) << c.code;
        ASSERT_TRUE(Finished()) << c.code;
        FrmRenumber& form = *LoadedRenumberForm();
        EXPECT_EQ(form.windowTitle(), c.title);
        EXPECT_EQ(form.pnlRenumFile->caption(), "Output File:");
        // The odometers are padded with one blank on each side. labels.txt gives 23 lines and 5
        // records, the same counts the engine test expects.
        EXPECT_EQ(form.pnlLineOdom->caption(), " 23 ");
        EXPECT_EQ(form.pnlRecOdom->caption(), " 5 ");
        EXPECT_EQ(form.pnlFileName->caption(), FromPath(Path("out.txt")));
        // The main window stays disabled while the finished form waits for Okay. Pressing it
        // re-enables the window.
        EXPECT_FALSE(main.widget.isEnabled());
        PressOkay();
        EXPECT_TRUE(main.widget.isEnabled());
    }
}

// The messages of the tools with a save step put one line break after the path.
TEST_F(LineToolsWindow, SaveStepRefusalsBreakTheLineOnce) {
    // A zero-length input, a readable input, and an existing file to offer as output.
    WriteFile(Path("empty.txt"), "");
    WriteFile(Path("earlier.txt"), "an earlier run's output\r\n");
    WriteFile(Path("labels.txt"), ReadFile(Fixture("polish/labels.txt")));
    struct Case {
        std::vector<std::string> answers;
        QString text;
    };
    // The first case answers only the input, which is refused before any output dialog. The second
    // is refused at the output step. Each message is the path, one CRLF, then the reason.
    const Case cases[] = {
        {{Path("empty.txt")}, FromPath(Path("empty.txt")) + "\r\nis a zero-length file."},
        {{Path("labels.txt"), Path("earlier.txt")},
         FromPath(Path("earlier.txt")) + "\r\nalready exits and would be overwritten."},
    };
    // Both commands meet both cases, so there are four runs. earlier.txt must survive every one of
    // them.
    for (int code : {kCmdDeleteRecordLabels, kCmdUndelimitDialogRecords}) {
        for (const Case& c : cases) {
            Clear();
            for (const std::string& a : c.answers)
                Answer(a);
            // Nothing more is queued, so the run ends with the refusal's single message.
            DoCommand(code);
            ASSERT_EQ(prompts.messages.size(), 1u) << code;
            EXPECT_EQ(prompts.messages[0].text, c.text) << code;
            EXPECT_EQ(ReadFile(Path("earlier.txt")), "an earlier run's output\r\n");
            EXPECT_TRUE(main.widget.isEnabled()) << code;
        }
    }
}

TEST_F(LineToolsWindow, ReplaceModesThroughTheDialog) {
    struct Case {
        const char* name;
        std::function<void(FrmReplaceLabels&)> act;
        const char* expected;
    };
    const Case cases[] = {
        {"single",
         [](FrmReplaceLabels& d) {
             QTest::keyClicks(d.txtSingleReplacement, " == ");
             d.cmdReplace->click();
         },
         "labels-replace-single.expected"},
        {"single empty, Enter in its box",
         [](FrmReplaceLabels& d) { QTest::keyClick(d.txtSingleReplacement, Qt::Key_Return); },
         "labels-replace-single-empty.expected"},
        {"double, Enter in the ending marker",
         [](FrmReplaceLabels& d) {
             // Double mode hides the Single box and its panel, shows both markers, and puts the
             // focus on the beginning marker.
             d.optDouble->click();
             EXPECT_TRUE(d.txtSingleReplacement->isHidden());
             EXPECT_TRUE(d.pnlSingleReplacement->isHidden());
             EXPECT_FALSE(d.txtBeginningMarker->isHidden());
             EXPECT_FALSE(d.txtEndingMarker->isHidden());
             EXPECT_EQ(d.focusWidget(), d.txtBeginningMarker);
             QTest::keyClicks(d.txtBeginningMarker, "<rec>");
             // Enter in the beginning marker does nothing.
             QTest::keyClick(d.txtBeginningMarker, Qt::Key_Return);
             // After Return in the beginning marker the dialog must still be up with its text
             // kept, so this case continues.
             EXPECT_TRUE(d.isVisible());
             EXPECT_EQ(d.txtBeginningMarker->text(), "<rec>");
             QTest::keyClicks(d.txtEndingMarker, "</rec> ");
             // Key_Enter, not Key_Return, so both keys are shown to accept from the ending marker.
             QTest::keyClick(d.txtEndingMarker, Qt::Key_Enter);
         },
         "labels-replace-double.expected"},
        {"surround, after a look at Single",
         [](FrmReplaceLabels& d) {
             // This text stays in the hidden Single box. The Surround output expected below shows
             // it is not written.
             QTest::keyClicks(d.txtSingleReplacement, "not used");
             d.optSurround->click();
             // Going back to Single shows its box again with focus, while the markers are hidden.
             d.optSingle->click();
             EXPECT_FALSE(d.txtSingleReplacement->isHidden());
             EXPECT_TRUE(d.txtEndingMarker->isHidden());
             EXPECT_EQ(d.focusWidget(), d.txtSingleReplacement);
             d.optSurround->click();
             // The markers are set directly rather than typed. Only their contents matter for the
             // output.
             d.txtBeginningMarker->setText("<rec>");
             d.txtEndingMarker->setText("</rec> ");
             d.cmdReplace->click();
         },
         "labels-replace-surround.expected"},
    };
    for (const Case& c : cases) {
        Clear();
        ::remove(Path("out.txt").c_str());
        // Every showing starts in Single mode with empty boxes, whatever the last run chose.
        WhenReplaceDialogShows([&c](FrmReplaceLabels& d) {
            // These checks run at every showing, even after the earlier case left the dialog in
            // Double or Surround with text in the boxes.
            EXPECT_TRUE(d.optSingle->isChecked()) << c.name;
            EXPECT_FALSE(d.txtSingleReplacement->isHidden()) << c.name;
            EXPECT_TRUE(d.txtBeginningMarker->isHidden()) << c.name;
            for (QLineEdit* box : {d.txtSingleReplacement, d.txtBeginningMarker, d.txtEndingMarker})
                EXPECT_EQ(box->text(), "") << c.name;
            EXPECT_EQ(d.focusWidget(), d.txtSingleReplacement) << c.name;
            c.act(d);
        });
        AnswerCopyOf("polish/labels.txt");
        Answer(Path("out.txt"));
        DoCommand(kCmdReplaceRecordLabels);

        EXPECT_EQ(ReadFile(Path("out.txt")), ReadFile(Fixture(std::string("polish/") + c.expected)))
            << c.name;
        EXPECT_TRUE(prompts.messages.empty()) << c.name;
        EXPECT_TRUE(errors.empty()) << c.name;
        ASSERT_EQ(prompts.fileRequests.size(), 2u) << c.name;
        EXPECT_EQ(prompts.fileRequests[0].filter, kLineToolListB) << c.name;
        EXPECT_EQ(prompts.fileRequests[1].filter, kLineToolListD) << c.name;
        // Unlike Delete and Undelimit, Replace leaves the main window enabled at both file
        // dialogs.
        EXPECT_EQ(enabledAtQuestion, std::vector<bool>({true, true})) << c.name;
        ASSERT_TRUE(Finished()) << c.name;
        EXPECT_EQ(LoadedRenumberForm()->windowTitle(), "Replace Record Labels");
        EXPECT_EQ(LoadedRenumberForm()->pnlRenumFile->caption(), "Output File:");
        // The dialog is hidden once its answers are taken.
        EXPECT_FALSE(ReplaceLabelsForm().isVisible());
        PressOkay();
    }
}

// Markers typed beyond Latin-1 are written byte for byte as UTF-8.
TEST_F(LineToolsWindow, ReplaceWritesUtf8MarkersAsTyped) {
    // The poll is queued before DoCommand, so it is waiting when the command enters the dialog's
    // modal loop.
    WhenReplaceDialogShows([](FrmReplaceLabels& d) {
        d.optDouble->click();
        qbtest::TypeText(d.txtBeginningMarker, QString::fromUtf8("— € Ł"));
        qbtest::TypeText(d.txtEndingMarker, QString::fromUtf8("Ł € — "));
        d.cmdReplace->click();
    });
    AnswerCopyOf("polish/labels.txt");
    Answer(Path("out.txt"));
    DoCommand(kCmdReplaceRecordLabels);
    // The double replacement's expected output with these markers in place of "<rec>" and "</rec> ".
    std::string expected = ReadFile(Fixture("polish/labels-replace-double.expected"));
    ReplaceAll(expected, "</rec> ", "\xC5\x81 \xE2\x82\xAC \xE2\x80\x94 ");
    ReplaceAll(expected, "<rec>", "\xE2\x80\x94 \xE2\x82\xAC \xC5\x81");
    EXPECT_TRUE(errors.empty());
    // The file is compared as raw bytes. Markers written in any other encoding would not match.
    EXPECT_EQ(ReadFile(Path("out.txt")), expected);
}

// Cancel, the close box and Esc in the dialog end the command before any file dialog; a cancelled open
// dialog after Replace resets the dialog.
TEST_F(LineToolsWindow, ReplaceCancelled) {
    struct Case {
        const char* name;
        std::function<void(FrmReplaceLabels&)> act;
        std::size_t fileDialogs;
    };
    const Case cases[] = {
        {"Cancel", [](FrmReplaceLabels& d) { d.cmdCancel->click(); }, 0},
        {"close box", [](FrmReplaceLabels& d) { d.close(); }, 0},
        {"Esc", [](FrmReplaceLabels& d) { QTest::keyClick(d.txtSingleReplacement, Qt::Key_Escape); }, 0},
        {"open dialog cancelled",
         [](FrmReplaceLabels& d) {
             // Replace is accepted here, but no file answer is queued, so the open dialog that
             // follows is cancelled. That is the single file dialog this case expects.
             d.optDouble->click();
             d.txtBeginningMarker->setText("<rec>");
             d.cmdReplace->click();
         },
         1},
    };
    for (const Case& c : cases) {
        Clear();
        WhenReplaceDialogShows(c.act);
        // The window is disabled beforehand, so its being enabled afterwards shows the cancelled
        // command restored it.
        main.widget.setEnabled(false);
        Rs().glRecCount = 5;
        DoCommand(kCmdReplaceRecordLabels);
        EXPECT_EQ(prompts.fileRequests.size(), c.fileDialogs) << c.name;
        EXPECT_EQ(Rs().giCancel, 0) << c.name;
        EXPECT_TRUE(main.widget.isEnabled()) << c.name;
        EXPECT_TRUE(prompts.messages.empty()) << c.name;
        EXPECT_TRUE(errors.empty()) << c.name;
        // After any cancel the dialog is hidden, back in Single mode, with the marker typed by the
        // last case cleared.
        EXPECT_FALSE(ReplaceLabelsForm().isVisible()) << c.name;
        EXPECT_TRUE(ReplaceLabelsForm().optSingle->isChecked()) << c.name;
        EXPECT_EQ(ReplaceLabelsForm().txtBeginningMarker->text(), "") << c.name;
        // No progress form is left running.
        EXPECT_FALSE(qbtest::Busy<FrmRenumber>()) << c.name;
    }
}

TEST_F(LineToolsWindow, LineBreaksWritesTheReformattedFile) {
    // No answer is queued, so the open dialog returns cancelled. Nothing runs, and the window ends
    // enabled.
    DoCommand(kCmdRemoveHardLineBreaks); // the open dialog cancelled: nothing at all
    EXPECT_TRUE(main.widget.isEnabled());
    // The record of the cancelled first run is dropped before the real run.
    Clear();
    AnswerCopyOf("polish/tagged.PRO");
    DoCommand(kCmdRemoveHardLineBreaks);

    // The output name comes from the input: .PRO becomes .FMT, and the file lands beside the
    // input.
    EXPECT_EQ(ReadFile(Path("tagged.FMT")), ReadFile(Fixture("polish/tagged.FMT.expected")));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(errors.empty());
    // Only the input is asked for, because the output name is derived.
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    // This filter ends with '|'. The page-break filter checked further down does not.
    EXPECT_EQ(prompts.fileRequests[0].filter, ".PRO Files |*.PRO|All Files (*.*)|*.*|");
    EXPECT_EQ(enabledAtQuestion, std::vector<bool>({false}));
    ASSERT_TRUE(Finished());
    FrmRenumber& form = *LoadedRenumberForm();
    EXPECT_EQ(form.windowTitle(), "Remove Hard Line Breaks");
    EXPECT_EQ(form.pnlRenumFile->caption(), "Reformatted File:");
    EXPECT_EQ(form.pnlFileName->caption(), FromPath(Path("tagged.FMT"))); // with its folder
    EXPECT_EQ(form.pnlUnalteredFileName->caption(), FromPath(Path("tagged.PRO")));
    EXPECT_EQ(form.pnlRecOdom->caption(), " 3 ");
    // The input path held in the run state is emptied once the run ends.
    EXPECT_EQ(Rs().gsInFile, "");
}

TEST_F(LineToolsWindow, PageBreaksAskForTheRecordsPerPage) {
    struct Case {
        const char* name;
        std::vector<QString> answers;
        std::vector<QString> titles; // of the refusals, in order
        const char* expected;
    };
    const Case cases[] = {
        {"one", {"1"}, {}, "pages-1.BRK.expected"},
        {"refusals, then two",
         {"x", "0", "100", " 2", "002"},
         {"Non-numeric Input Error", "Zero Input Error", "Invalid Number of Records Per Page",
          "Non-numeric Input Error"},
         "pages-2.BRK.expected"},
    };
    for (const Case& c : cases) {
        Clear();
        // A page-broken file of an earlier run is replaced without a question.
        WriteFile(Path("pages.BRK"), "earlier\r\n");
        AnswerCopyOf("polish/pages.PRO");
        // Every answer but the last is refused. Each refusal's message box takes an Ok before the
        // input box shows again. The address test finds the last element even if two answers share
        // a value.
        for (const QString& a : c.answers) {
            prompts.AnswerInput(a);
            if (&a != &c.answers.back())
                prompts.AnswerMessage(MsgAnswer::Ok); // the refusal's box
        }
        DoCommand(kCmdInsertHardPageBreaks);

        EXPECT_EQ(ReadFile(Path("pages.BRK")), ReadFile(Fixture(std::string("polish/") + c.expected)))
            << c.name;
        EXPECT_EQ(prompts.fileRequests.size(), 1u) << c.name;
        EXPECT_EQ(prompts.fileRequests[0].filter, ".PRO Files |*.PRO|All Files (*.*)|*.*") << c.name;
        // One identical input prompt per answer. In the second case that is five prompts, with "
        // 2" refused and "002" read as 2.
        EXPECT_EQ(prompts.inputPrompts,
                  std::vector<QString>(c.answers.size(), "How many records per page (1 to 99):"))
            << c.name;
        // Only the refusals raise messages. An accepted run adds none.
        ASSERT_EQ(prompts.messages.size(), c.titles.size()) << c.name;
        for (std::size_t i = 0; i < c.titles.size(); ++i) {
            EXPECT_EQ(prompts.messages[i].title, c.titles[i]) << c.name;
            EXPECT_EQ(prompts.messages[i].icon, MsgIcon::Exclamation) << c.name;
        }
        ASSERT_TRUE(Finished()) << c.name;
        EXPECT_EQ(LoadedRenumberForm()->windowTitle(), "Insert Hard Page Breaks");
        EXPECT_EQ(LoadedRenumberForm()->pnlRenumFile->caption(), "Page-broken file:");
        EXPECT_EQ(LoadedRenumberForm()->pnlFileName->caption(), FromPath(Path("pages.BRK")));
        EXPECT_EQ(Rs().gsInFile, "");
        PressOkay();
    }
}

// An empty answer, or Cancel in the input box, ends the tool quietly: no window, nothing written.
TEST_F(LineToolsWindow, PageBreaksEndQuietlyWithoutAnAnswer) {
    // An empty string stands for an empty answer. An empty optional stands for Cancel in the input
    // box.
    for (const std::optional<QString>& answer : {std::optional<QString>(""), std::optional<QString>()}) {
        Clear();
        AnswerCopyOf("polish/pages.PRO");
        prompts.AnswerInput(answer);
        DoCommand(kCmdInsertHardPageBreaks);
        EXPECT_FALSE(FileExists(Path("pages.BRK")));
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(main.widget.isEnabled());
        EXPECT_FALSE(qbtest::Busy<FrmRenumber>());
        EXPECT_FALSE(RenumberForm().isVisible());
        EXPECT_EQ(Rs().gsInFile, "");
        // Every queued answer was used, so the tool asked for the file and the count and nothing
        // more.
        EXPECT_EQ(prompts.pending(), 0u);
    }
}

// Inputs that a tool refuses before it runs; each refusal is followed by the open dialog again.
TEST_F(LineToolsWindow, InputsThatWouldBeTheirOwnOutputAreRefused) {
    ::mkdir(Path("dir.BRK").c_str(), 0777);
    // The folder's name ends in .BRK, and that alone refuses this .PRO input for page breaks.
    WriteFile(Path("dir.BRK/in.PRO"), "Record - 1\r\n\r\nbody\r\n");
    WriteFile(Path("x.FMT"), "Record - 1\r\n\r\nTI- x\r\n");
    WriteFile(Path("a.PRO"), "Record - 1\r\n\r\nTI- a\r\n");
    // a.FMT is a link to a.PRO, so the .FMT name derived from a.PRO would reach the input itself.
    ASSERT_EQ(::symlink(Path("a.PRO").c_str(), Path("a.FMT").c_str()), 0);
    // The name Divide would write fifth, b.005, is this input itself.
    WriteFile(Path("b.005"), "Record - 1\r\n\r\nbody\r\n");
    struct Case {
        int code;
        std::string input;
        QString text, title;
    };
    const QString ownInput = "Output file must not be the\r\nsame as the input file.";
    const Case cases[] = {
        {kCmdRemoveHardLineBreaks, Path("x.FMT"), "Input file must not have .FMT extension.",
         "Open File Error"},
        {kCmdInsertHardPageBreaks, Path("dir.BRK/in.PRO"), "Input file must not have .BRK extension.",
         "Open File Error"},
        {kCmdRemoveHardLineBreaks, Path("a.PRO"), ownInput, "Save File Error"},
        {kCmdDivideRecordsToFiles, Path("b.005"), ownInput, "Save File Error"},
    };
    // Each refusal is followed by a second open dialog with no preset name. Nothing answers it, so
    // it is cancelled and the command ends.
    for (const Case& c : cases) {
        Clear();
        const std::string before = ReadFile(c.input);
        Answer(c.input);
        DoCommand(c.code);
        ASSERT_EQ(prompts.messages.size(), 1u) << c.input;
        EXPECT_EQ(prompts.messages[0].text, c.text) << c.input;
        EXPECT_EQ(prompts.messages[0].title, c.title) << c.input;
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation) << c.input;
        EXPECT_EQ(prompts.fileRequests.size(), 2u) << c.input;
        EXPECT_EQ(prompts.fileRequests[1].fileName, "") << c.input;
        // The refused input is byte for byte as it was.
        EXPECT_EQ(ReadFile(c.input), before) << c.input;
        EXPECT_TRUE(errors.empty()) << c.input;
        EXPECT_TRUE(main.widget.isEnabled()) << c.input;
    }
    // Neither refused tool left an output in the test folder.
    EXPECT_FALSE(FileExists(Path("in.BRK")));
    EXPECT_FALSE(FileExists(Path("b.001")));
}

// Divide asks only for the input and names its outputs itself.
TEST_F(LineToolsWindow, DivideWritesOneFilePerRecord) {
    WriteFile(Path("divide.PRO"), ReadFile(Fixture("polish/divide.PRO")));
    Answer(Path("divide.PRO"));
    DoCommand(kCmdDivideRecordsToFiles);

    for (const char* n : {"001", "002", "003", "004"})
        EXPECT_EQ(ReadFile(Path(std::string("divide.") + n)),
                  ReadFile(Fixture(std::string("polish/divide.") + n + ".expected")))
            << n;
    // The fifth record's label has no line after it, so it gets no file even though five records
    // are counted.
    EXPECT_FALSE(FileExists(Path("divide.005")));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].filter, kLineToolListB);
    EXPECT_EQ(enabledAtQuestion, std::vector<bool>({false}));
    ASSERT_TRUE(Finished());
    FrmRenumber& form = *LoadedRenumberForm();
    EXPECT_EQ(form.windowTitle(), "Divide Records To Files");
    EXPECT_EQ(form.pnlRenumFile->caption(), "Output File:");
    // The form names the last file written.
    EXPECT_EQ(form.pnlFileName->caption(), FromPath(Path("divide.004")));
    EXPECT_EQ(form.pnlUnalteredFileName->caption(), FromPath(Path("divide.PRO")));
    EXPECT_EQ(form.pnlRecOdom->caption(), " 5 ");
}

// Cancel after some files leaves none of this run's files, and every file of an earlier run, whatever its
// number, as it was.
TEST_F(LineToolsWindow, DivideCancelledLeavesNoFileOfItsOwn) {
    // Eight records of three lines each, plus two files in Divide's naming from an earlier run:
    // one this run would reach and one past its records.
    std::string input;
    for (int r = 1; r <= 8; ++r)
        input += "Record - " + std::to_string(r) + "\r\n\r\nbody " + std::to_string(r) + "\r\n";
    WriteFile(Path("in.PRO"), input);
    WriteFile(Path("in.002"), "an earlier run's file 2\r\n");
    WriteFile(Path("in.009"), "an earlier run's file\r\n");
    Answer(Path("in.PRO"));
    bool pressed = false;
    QTimer clicker;
    // The zero-interval timer fires on every event-loop pass while the run yields. It cancels
    // once, when the line odometer reads 9, which is the end of record 3.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        FrmRenumber* f = LoadedRenumberForm();
        // A label and the two lines after it are read in one pass: line 9 ends record 3's pass.
        if (f && f->isVisible() && f->pnlLineOdom->caption() == " 9 " && !pressed) {
            pressed = true;
            EXPECT_FALSE(FileExists(Path("in.003"))); // the files take their names only at the end
            f->cmdCancel->click();
        }
    });
    clicker.start(0);
    DoCommand(kCmdDivideRecordsToFiles);
    clicker.stop();

    ASSERT_TRUE(pressed);
    // None of this run's own files stay. in.002 keeps the earlier run's text, though this run had
    // reached record 2.
    for (const char* n : {"001", "003", "004"})
        EXPECT_FALSE(FileExists(Path(std::string("in.") + n))) << n;
    EXPECT_EQ(ReadFile(Path("in.002")), "an earlier run's file 2\r\n");
    EXPECT_EQ(ReadFile(Path("in.009")), "an earlier run's file\r\n");
    // Only in.PRO, in.002 and in.009 remain. Hidden files are counted too, so no leftover file of
    // the run goes unseen.
    EXPECT_EQ(QDir(QString::fromStdString(Path(""))).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_EQ(ReadFile(Path("in.PRO")), input);
    EXPECT_TRUE(main.widget.isEnabled());
    EXPECT_FALSE(qbtest::Busy<FrmRenumber>());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(LineToolsWindow, DivideStopsAtTheFilesLimit) {
    YieldingProgress::SetDefaultIntervalMs(1000); // a repaint per line would make this test slow
    std::string input;
    // There are 1000 records, one more than the 999 files allowed.
    for (int r = 1; r <= 1000; ++r)
        input += "Record - " + std::to_string(r) + "\r\n\r\nbody " + std::to_string(r) + "\r\n";
    WriteFile(Path("many.PRO"), input);
    Answer(Path("many.PRO"));
    DoCommand(kCmdDivideRecordsToFiles);

    // The limit is reported in a single message, and the run does not fail.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Files Limit");
    EXPECT_EQ(prompts.messages[0].text, "There have been 999 files created, which is the limit.  To divide "
                                        "more records into separate files, first split the input file.");
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(errors.empty());
    ASSERT_TRUE(Finished()); // the run ends normally: its files stay
    EXPECT_EQ(LoadedRenumberForm()->pnlFileName->caption(), FromPath(Path("many.999")));
    EXPECT_EQ(ReadFile(Path("many.001")), "body 1\r\n");
    EXPECT_EQ(ReadFile(Path("many.999")), "body 999\r\n");
    // No four-digit name is ever written.
    EXPECT_FALSE(FileExists(Path("many.1000")));
}

// The tools' own format refusals end the run through the cleanup: critical icon, no output left.
TEST_F(LineToolsWindow, FormatRefusals) {
    // A label and 44 plain lines give 45 lines, which passes the TAG check point with no TAG line,
    // so the line-breaks tool refuses.
    std::string noTags = "Record - 1\r\n";
    for (int i = 2; i <= 45; ++i)
        noTags += "plain line " + std::to_string(i) + "\r\n";
    WriteFile(Path("notags.PRO"), noTags);
    // The text line before the first label makes Divide refuse the file.
    WriteFile(Path("header.PRO"), "\r\nSearch results\r\nRecord - 1\r\n\r\nbody\r\n");
    struct Case {
        int code;
        std::string input;
        QString text;
        std::string output;
    };
    const Case cases[] = {
        {kCmdRemoveHardLineBreaks, Path("notags.PRO"),
         "This file does not appear to contain TAGed Dialog records.", Path("notags.FMT")},
        {kCmdDivideRecordsToFiles, Path("header.PRO"), "This does not appear to be a filtered record file.",
         Path("header.001")},
    };
    for (const Case& c : cases) {
        Clear();
        Answer(c.input);
        DoCommand(c.code);
        ASSERT_EQ(prompts.messages.size(), 1u) << c.code;
        EXPECT_EQ(prompts.messages[0].text, c.text) << c.code;
        EXPECT_EQ(prompts.messages[0].title, "File Format Error") << c.code;
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Critical) << c.code;
        // The output is gone: notags.FMT for line breaks, and header.001, Divide's first name.
        EXPECT_FALSE(FileExists(c.output)) << c.code;
        EXPECT_TRUE(main.widget.isEnabled()) << c.code;
        EXPECT_FALSE(qbtest::Busy<FrmRenumber>()) << c.code;
    }
}

// Line breaks, then page breaks, then renumber: the fields joined, a form feed before every record but
// the first, and the labels numbered 1, 2, 3.
TEST_F(LineToolsWindow, LineBreaksThenPageBreaksThenRenumber) {
    // Labels 17, 3 and 9; a TI field continued on an indented line; and a DE field with bars.
    WriteFile(Path("search.PRO"), "Record - 17\r\n\r\nTI- First\r\n    title\r\n\r\n"
                                  "Record - 3\r\n\r\nTI- Second\r\nDE- a|b|\r\n\r\n"
                                  "Record - 9\r\n\r\nTI- Third\r\n");
    Answer(Path("search.PRO"));
    // Each finished form is dismissed before the next command, and each step reads the previous
    // step's output.
    DoCommand(kCmdRemoveHardLineBreaks);
    PressOkay();
    Answer(Path("search.FMT"));
    // One record per page, so every record after the first starts a new page.
    prompts.AnswerInput("1");
    DoCommand(kCmdInsertHardPageBreaks);
    PressOkay();
    // Renumber asks for two files: the page-broken input, then the final output.
    Answer(Path("search.BRK"));
    Answer(Path("final.PRO"));
    DoCommand(kCmdRenumberRecordLabels);
    PressOkay();

    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(errors.empty());
    // The continuation is joined with one blank, the bars come out as " / ", a form feed line
    // precedes records 2 and 3, and the labels read 1, 2, 3.
    EXPECT_EQ(ReadFile(Path("final.PRO")), "Record - 1\r\n\r\nTI- First title\r\n\r\n"
                                           "\f\r\nRecord - 2\r\n\r\nTI- Second\r\nDE- a / b \r\n\r\n"
                                           "\f\r\nRecord - 3\r\n\r\nTI- Third\r\n");
}

} // namespace
