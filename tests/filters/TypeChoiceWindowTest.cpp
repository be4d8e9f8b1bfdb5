// The type-choice windows of the Dialog specified-types filters through DoCommand, as a user's keys and
// clicks drive them: the open dialog and the messages answered by the scripted prompts.
#include "FakeMain.h"
#include "FilterTestSupport.h"
#include "FilterWindowTest.h"
#include "TestSupport.h"

#include "BenchTools.h"
#include "filters/FilterCommands.h"
#include "filters/FilterFrame.h"
#include "filters/FrmTypeChoice.h"
#include "platform/Paths.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qbtest;

namespace {

// Keys typed into a box: each character pressed and released; "\r" is the Enter key.
void Type(QLineEdit* box, const std::string& text) {
    // Only Enter gets a key code; every other character is sent as event text with key code 0.
    // Press and release are both sent, because the window's checks react on a key release, as the
    // paste cases show by releasing Shift.
    for (char ch : text) {
        const QString t(QChar::fromLatin1(ch));
        const int key = ch == '\r' ? Qt::Key_Return : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
        QApplication::sendEvent(box, &release);
    }
}

// Ctrl with a letter pressed and released in a box, as the keyboard sends it (the control character as text).
void Shortcut(QLineEdit* box, char letter) {
    // The key code counts on from Qt::Key_A and the text is the matching control character, e.g.
    // 'c' gives Qt::Key_C with character 3.
    const int key = Qt::Key_A + (letter - 'a');
    const QString text(QChar(letter - 'a' + 1));
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, text);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, text);
    QApplication::sendEvent(box, &release);
}

// Text put into a box without keys (pasted).
void Paste(QLineEdit* box, const QString& text) {
    // setText sends no key events, so the window's key-release checks do not see the pasted text
    // until a key is released in the box.
    box->setText(text);
}

// A key released in a box without typing into it (Shift, after text was pasted there).
void ReleaseShift(QLineEdit* box) {
    // A Shift release carries no text: it fires the release-time checks on what was pasted without
    // adding a character.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
}

// A focus-in sent straight to the widget with the mouse reason; the windows' sequence checks
// answer it.
void Focus(QWidget* w) {
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(w, &in);
}

// Only a press is sent. Before a run the tests expect Esc to act as Cancel (0), and after a run as
// Okay.
void PressEscape(QWidget* w) {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
}

// Uses prompts, main, errors and cwd from the FilterWindowTest base. Each test works in its own
// temporary folder, and file dialogs are answered by the scripted prompts.
class TypeChoiceTest : public FilterWindowTest {
protected:
    // The fixture capture under name, chosen in the open dialog of command.
    qb::FrmTypeChoice* Open(int command, const std::string& name = "SESSION.LOG") {
        // Copies the Dialog types capture into the temporary folder under name and scripts the
        // open dialog's answer. It then runs the command and fetches the window only afterwards.
        // An open window must be visible, with the main window disabled.
        WriteFile(name, ReadFile(Fixture("filters/dialog-types/session.cap")));
        prompts.AnswerFile(qb::FromPath(cwd.Path(name)));
        qb::DoCommand(command);
        // kCmdGetPikInputFile means the one-file window; any other command is taken as the
        // separate-files window.
        qb::FrmTypeChoice* form = command == qb::kCmdGetPikInputFile
                                      ? static_cast<qb::FrmTypeChoice*>(qb::LoadedPikTypes())
                                      : static_cast<qb::FrmTypeChoice*>(qb::LoadedSepTypes());
        EXPECT_TRUE(form && form->isVisible());
        EXPECT_FALSE(main.widget.isEnabled());
        return form;
    }
    qb::FrmPikTypes& Pik() { return *qb::LoadedPikTypes(); }
    qb::FrmSepTypes& Sep() { return *qb::LoadedSepTypes(); }

    // The messages shown since the last call, as "title: text".
    std::vector<std::string> Shown() {
        // Drains prompts.messages, so each check sees only what was shown since the previous call.
        std::vector<std::string> shown;
        for (const auto& m : prompts.messages)
            shown.push_back((m.title + ": " + m.text).toStdString());
        prompts.messages.clear();
        return shown;
    }

    // Idle means neither type window is visible, the main window is enabled again and giCancel is
    // back at 0. Every way of closing a window is expected to reach this state.
    bool Idle() const {
        for (const QWidget* form : {static_cast<const QWidget*>(qb::LoadedPikTypes()),
                                    static_cast<const QWidget*>(qb::LoadedSepTypes())})
            if (form && form->isVisible())
                return false;
        return main.widget.isEnabled() && qb::Rs().giCancel == 0;
    }
};

} // namespace

TEST_F(TypeChoiceTest, OneFileRunShowsCountsAndPathsAndOkayGivesTheMainWindowBack) {
    qb::FrmTypeChoice* form = Open(qb::kCmdGetPikInputFile);
    EXPECT_EQ(form->windowTitle(), "Specified Dialog Types to One File");
    EXPECT_EQ(main.PanelText(qb::MainFace::Panel::StatusMsg),
              " Choose which Dialog online TYPES to include in a cleaned-up file.");
    // A valid count moves focus to the first type box with no Tab.
    Type(Pik().txtHowManyTypes, "2");
    EXPECT_EQ(Pik().focusWidget(), Pik().txtType[0]); // a valid count moves on at once
    Type(Pik().txtType[0], "5");
    Type(Pik().txtType[1], "3,ab"); // typed letters become capitals
    EXPECT_EQ(Pik().txtType[1]->text(), "3,AB");
    // Begin's click returns only after the run, so the files and captions below are those of the
    // finished run.
    Pik().cmdBegin->click();

    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(ReadFile("SESSION.PRO"), ReadFile(Fixture("filters/dialog-types/pik-5-3AB.PRO")));
    EXPECT_EQ(ReadFile("SESSION.FSC"), ReadFile(Fixture("filters/dialog-types/expected.FSC")));
    EXPECT_EQ(IndexMismatch(ReadFile("SESSION.PRO"), ReadIndex("SESSION.NDX")), "");
    // Type 5 keeps 2 records (its own and the type 7 record after it) and 3,AB keeps 3; the unused
    // third row stays blank. The record count of 7 and line count of 26 match the fixture test of
    // the same capture.
    EXPECT_EQ(Pik().pnlTypeOdom[0]->caption(), " 2 ");
    EXPECT_EQ(Pik().pnlTypeOdom[1]->caption(), " 3 ");
    EXPECT_EQ(Pik().pnlTypeOdom[2]->caption(), "");
    EXPECT_EQ(Pik().pnlRecOdom->caption(), " 7 "); // every header seen
    EXPECT_EQ(Pik().pnlLineOdom->caption(), " 26 ");
    EXPECT_EQ(Pik().pnlProgress->floodPercent(), 100);
    EXPECT_EQ(Pik().pnlInFile->caption(), qb::FromPath(cwd.Path("SESSION.LOG")));
    EXPECT_EQ(Pik().pnlProFile->caption(), qb::FromPath(cwd.Path("SESSION.PRO"))); // with its folder
    EXPECT_EQ(Pik().pnlIndexFile->caption(), qb::FromPath(cwd.Path("SESSION.NDX")));
    // After a run only Okay is live, and the main window stays disabled until Okay is clicked.
    EXPECT_TRUE(Pik().cmdOkay->isEnabled());
    EXPECT_FALSE(Pik().cmdCancel[1]->isEnabled());
    EXPECT_FALSE(Pik().cmdBegin->isEnabled());
    EXPECT_FALSE(Pik().cmdCancel[0]->isEnabled());
    EXPECT_FALSE(main.widget.isEnabled());
    EXPECT_EQ(qb::Rs().gsInFile, "");

    // Okay resets the window: typed text and odometers are cleared and all five type rows are
    // enabled again.
    Pik().cmdOkay->click();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Pik().txtType[0]->text(), "");
    EXPECT_EQ(Pik().pnlTypeOdom[0]->caption(), "");
    EXPECT_TRUE(Pik().txtType[4]->isEnabled());
}

// The one-file window's checks: each row is what the user does and what the window says.
TEST_F(TypeChoiceTest, OneFileWindowChecks) {
    // act is what the user does, shown the messages expected, countAfter the count box's text
    // afterwards, and rowsShown how many of the five type rows are visible.
    struct Case {
        const char* name;
        std::function<void(qb::FrmPikTypes&)> act;
        std::vector<std::string> shown;
        const char* countAfter;
        int rowsShown;
    };
    // Zero and non-digits give notNumber; numbers above 5 give outOfRange.
    const std::string notNumber = "Zero or Non-numeric Input Error: Please choose a number from 1 to 5.";
    const std::string outOfRange = "Invalid Number of Types: Valid number of types ranges from 1 to 5.";
    const std::string enter = "Field Navigation Error: Use TAB key to advance from this field.";
    const Case cases[] = {
        {"zero", [](auto& f) { Type(f.txtHowManyTypes, "0"); }, {notNumber}, "", 5},
        {"a letter", [](auto& f) { Type(f.txtHowManyTypes, "x"); }, {notNumber}, "", 5},
        {"seven", [](auto& f) { Type(f.txtHowManyTypes, "7"); }, {outOfRange}, "", 5},
        {"a letter behind a count",
         [](auto& f) {
             // "2" then End then "a" makes "2a", which is refused and cleared. The rows hidden by
             // the valid 2 stay hidden, so rowsShown is 2.
             Type(f.txtHowManyTypes, "2");
             f.txtHowManyTypes->end(false);
             Type(f.txtHowManyTypes, "a");
         },
         {notNumber},
         "",
         2},
        {"05 shows five rows",
         [](auto& f) {
             // Pasted "05" is checked on the Shift release and taken as five rows, and the box
             // keeps the text as pasted.
             Type(f.txtHowManyTypes, "2");
             Paste(f.txtHowManyTypes, "05");
             ReleaseShift(f.txtHowManyTypes);
         },
         {},
         "05",
         5},
        {"3 hides rows 4 and 5, keeping their text",
         [](auto& f) {
             // The typed "x" shows as "X". Cutting the count to 3 hides rows 4 and 5 without
             // clearing them.
             Type(f.txtHowManyTypes, "5");
             Type(f.txtType[3], "x");
             Paste(f.txtHowManyTypes, "3");
             ReleaseShift(f.txtHowManyTypes);
             EXPECT_EQ(f.txtType[3]->text(), "X");
         },
         {},
         "3",
         3},
        {"a type box before the count",
         [](auto& f) { Focus(f.txtType[0]); },
         {"Sequence Error: It is necessary to specify the number of types \r\nbefore going on to which types "
          "they are."},
         "",
         5},
        {"Begin without a count",
         [](auto& f) { f.cmdBegin->click(); },
         {"Sequence Error: It is necessary to specify the number of types before beginning filtering."},
         "",
         5},
        {"Begin with a type left blank",
         [](auto& f) {
             // Row 2 is left blank among three, so Begin refuses and the count of 3 stays.
             Type(f.txtHowManyTypes, "3");
             Type(f.txtType[0], "5");
             Type(f.txtType[2], "3");
             f.cmdBegin->click();
         },
         {"Not All Types Filled Error: One of the types has been left blank.  For this filtering to work "
          "properly, it is necessary to fill as many of the types as the number specified."},
         "3",
         3},
        {"Begin with a pasted count out of range",
         [](auto& f) {
             // A pasted 9 with no key release is first checked at Begin, which shows outOfRange
             // and clears the count.
             Paste(f.txtHowManyTypes, "9");
             f.cmdBegin->click();
         },
         {outOfRange},
         "",
         5},
        {"Enter in the count box and a type box",
         [](auto& f) {
             // Enter in the count box and in a type box each give the navigation message; the
             // count of 1 is kept.
             Type(f.txtHowManyTypes, "1\r");
             Type(f.txtType[0], "5\r");
         },
         {enter, enter},
         "1",
         1},
    };
    // Each case opens the window afresh on the same capture and ends with Esc. Because that must
    // leave the window idle, the next case starts from a reset window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(qb::kCmdGetPikInputFile);
        c.act(Pik());
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Pik().txtHowManyTypes->text().toStdString(), c.countAfter);
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(!Pik().txtType[k]->isHidden(), static_cast<int>(k) < c.rowsShown) << k;
        }
        // After a lone Sequence message, focus is expected back in the count box.
        if (c.shown.size() == 1 && c.shown[0].rfind("Sequence", 0) == 0) {
            EXPECT_EQ(Pik().focusWidget(), Pik().txtHowManyTypes);
        }
        // No run started: the boxes are open, nothing written, the window still there.
        EXPECT_TRUE(Pik().txtHowManyTypes->isEnabled());
        EXPECT_TRUE(Pik().isVisible());
        // No SESSION.PRO shows that no case started a run.
        EXPECT_FALSE(FileExists("SESSION.PRO"));
        PressEscape(&Pik()); // Esc before a run is Cancel (0)
        EXPECT_TRUE(Idle());
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(TypeChoiceTest, OneFileZeroRecordsCancelAndEscape) {
    // No record of the chosen type: the filter's own message, nothing left.
    Open(qb::kCmdGetPikInputFile);
    // No record of the capture has type 99, so the run ends with the Zero Records message.
    Type(Pik().txtHowManyTypes, "1");
    Type(Pik().txtType[0], "99");
    Pik().cmdBegin->click();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Zero Records");
    EXPECT_EQ(prompts.messages[0].text,
              "The filter has recognized no records\nof types you specified.  This can "
              "happen\nwhen no records of the specified types\nare present in the file, by "
              "choosing the\nwrong filter or with Dialog records\nretrieved by accession "
              "number.");
    prompts.messages.clear();
    // On zero records none of the three outputs is left behind.
    for (const char* out : {"SESSION.PRO", "SESSION.NDX", "SESSION.FSC"})
        EXPECT_FALSE(FileExists(out)) << out;
    EXPECT_TRUE(Idle());

    // Cancel (1), the close box and Esc during a run: this run's outputs are thrown away, and the earlier
    // outputs of their names and the bookmark stay as they were.
    for (int way = 0; way < 3; ++way) {
        // way 0 is the second Cancel button, 1 the close box, 2 Esc, each used in the middle of a
        // run.
        SCOPED_TRACE(way);
        // Earlier outputs and a bookmark of "4" are written first, so any overwrite or deletion by
        // the cancelled run shows.
        for (const char* earlier : {"SESSION.PRO", "SESSION.NDX", "SESSION.FSC"})
            WriteFile(earlier, std::string("an earlier ") + earlier);
        WriteFile("SESSION.WRK", "4");
        Open(qb::kCmdGetPikInputFile);
        Type(Pik().txtHowManyTypes, "1");
        Type(Pik().txtType[0], "3,AB");
        qb::SetRunYieldHook([&](std::int64_t lines) {
            if (lines != 12)
                return;
            EXPECT_EQ(ReadFile("SESSION.PRO"), "an earlier SESSION.PRO"); // replaced only at the end
            EXPECT_EQ(Pik().pnlTypeOdom[0]->caption(), " 2 ");
            if (way == 0)
                Pik().cmdCancel[1]->click();
            else if (way == 1)
                Pik().close();
            else
                PressEscape(&Pik());
        });
        Pik().cmdBegin->click();
        qb::SetRunYieldHook({});
        EXPECT_TRUE(prompts.messages.empty());
        for (const char* earlier : {"SESSION.PRO", "SESSION.NDX", "SESSION.FSC"})
            EXPECT_EQ(ReadFile(earlier), std::string("an earlier ") + earlier);
        EXPECT_EQ(ReadFile("SESSION.WRK"), "4");
        // Five files means the capture and the four earlier ones, with no temporary file left.
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 5); // no temporary file left
        EXPECT_TRUE(FileExists("SESSION.LOG"));
        EXPECT_TRUE(Idle());
        // A cancelled run also resets the window, clearing the type box.
        EXPECT_EQ(Pik().txtType[0]->text(), "");
    }

    // After a run, Esc is Okay.
    Open(qb::kCmdGetPikInputFile);
    Type(Pik().txtHowManyTypes, "1");
    Type(Pik().txtType[0], "5");
    Pik().cmdBegin->click();
    // Okay is enabled only once the run is done, so the Esc that follows acts as Okay.
    ASSERT_TRUE(Pik().cmdOkay->isEnabled());
    PressEscape(&Pik());
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(FileExists("SESSION.PRO"));
    EXPECT_TRUE(errors.empty());

    // The close box once the input is read (the run's last yield, after the one of its last line): the run
    // has ended and goes through, and the close box acts as Okay.
    for (const char* earlier : {"SESSION.PRO", "SESSION.NDX"})
        WriteFile(earlier, std::string("an earlier ") + earlier);
    Open(qb::kCmdGetPikInputFile);
    Type(Pik().txtHowManyTypes, "1");
    Type(Pik().txtType[0], "5");
    // Two yields come at the last line's count: the one for that line, then the last one once
    // reading is done. Closing at the second lets the run go through, so the earlier outputs are
    // replaced.
    int atEnd = 0;
    qb::SetRunYieldHook([&](std::int64_t lines) {
        if (lines == qb::Rs().glLineCount && ++atEnd == 2)
            Pik().close();
    });
    Pik().cmdBegin->click();
    qb::SetRunYieldHook({});
    EXPECT_EQ(atEnd, 2);
    EXPECT_TRUE(Idle());
    EXPECT_NE(ReadFile("SESSION.PRO"), "an earlier SESSION.PRO");
    EXPECT_NE(ReadFile("SESSION.NDX"), "an earlier SESSION.NDX");
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(TypeChoiceTest, SeparateFilesRunWritesOneFilePerType) {
    // A separate-files run must leave the bookmark untouched.
    WriteFile("SESSION.WRK", "bookmark");
    qb::FrmTypeChoice* form = Open(qb::kCmdGetSepInputFile);
    EXPECT_EQ(form->windowTitle(), "Specified DIALOG Types to Separate Files");
    Type(Sep().txtHowManyTypes, "3");
    // Each row pairs a type with a file name; each type's outputs are name plus ".PRO" and ".NDX",
    // e.g. "five" gives five.PRO and five.NDX. The lowercase "kwic" checks that typed letters
    // become capitals.
    const char* rows[3][2] = {{"5", "five"}, {"3,AB", "AB"}, {"kwic", "KW"}};
    for (std::size_t k = 0; k < 3; ++k) {
        Type(Sep().txtType[k], rows[k][0]);
        Type(Sep().txtFile[k], rows[k][1]);
    }
    // The count of 3 hides row 4, so its type 9 and name NINE take no part.
    Type(Sep().txtType[3], "9"); // a hidden row takes no part
    Type(Sep().txtFile[3], "NINE");
    Sep().cmdBegin->click();

    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    // Each pair is an output name and the suffix of its fixture.
    const std::pair<const char*, const char*> outputs[] = {{"five", "FIVE"}, {"AB", "AB"}, {"KW", "KW"}};
    for (const auto& [name, fixture] : outputs) {
        SCOPED_TRACE(name);
        const std::string pro = ReadFile(std::string(name) + ".PRO");
        EXPECT_EQ(pro, ReadFile(Fixture(std::string("filters/dialog-types/sep-") + fixture + ".PRO")));
        EXPECT_EQ(IndexMismatch(pro, ReadIndex(std::string(name) + ".NDX")), "");
    }
    // The strategy file is still named after the capture.
    EXPECT_EQ(ReadFile("SESSION.FSC"), ReadFile(Fixture("filters/dialog-types/expected.FSC")));
    EXPECT_FALSE(FileExists("NINE.PRO"));
    // No SESSION.PRO is written, since each type has a file of its own.
    EXPECT_FALSE(FileExists("SESSION.PRO"));
    // After the run a file box shows its name with ".PRO" added; the hidden row keeps its text
    // unchanged.
    EXPECT_EQ(Sep().txtFile[0]->text(), "five.PRO");
    EXPECT_EQ(Sep().txtFile[3]->text(), "NINE");
    // Odometers 2, 3, 2 for types 5, 3,AB and KWIC, out of 7 headers.
    EXPECT_EQ(Sep().pnlTypeOdom[0]->caption(), " 2 ");
    EXPECT_EQ(Sep().pnlTypeOdom[1]->caption(), " 3 ");
    EXPECT_EQ(Sep().pnlTypeOdom[2]->caption(), " 2 ");
    EXPECT_EQ(Sep().pnlRecOdom->caption(), " 7 ");
    EXPECT_EQ(Sep().pnlUnalteredFileName->caption(), qb::FromPath(cwd.Path("SESSION.LOG")));
    // After a run Okay shows in place of the second Cancel button.
    EXPECT_TRUE(Sep().cmdOkay->isVisible());
    EXPECT_FALSE(Sep().cmdCancel2->isVisible());
    EXPECT_FALSE(Sep().txtFile[0]->isEnabled());
    EXPECT_FALSE(main.widget.isEnabled());

    // Okay clears the names and shows every row again; the bookmark is still as written.
    Sep().cmdOkay->click();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Sep().txtFile[0]->text(), "");
    EXPECT_FALSE(Sep().txtType[4]->isHidden());
    EXPECT_EQ(ReadFile("SESSION.WRK"), "bookmark");
}

// The separate-files window's checks of counts and names; none starts a run or writes a file.
TEST_F(TypeChoiceTest, SeparateFilesWindowChecks) {
    struct Case {
        const char* name;
        std::function<void(qb::FrmSepTypes&)> act;
        std::vector<std::string> shown;
    };
    // spec prefixes every message whose title is File Specification Error.
    const std::string spec = "File Specification Error: ";
    const Case cases[] = {
        {"a file box before the count",
         [](auto& f) { Focus(f.txtFile[1]); },
         {"Sequence Error: It is necessary to specify the number of types before naming files for them."}},
        {"Begin without a count",
         [](auto& f) { f.cmdBegin->click(); },
         {"Sequence Error: It is necessary to specify the number of types before attempting this filtering "
          "process."}},
        {"a file name left blank",
         [](auto& f) {
             // Row 2's file name is left blank, so Begin refuses.
             Type(f.txtHowManyTypes, "2");
             Type(f.txtType[0], "5");
             Type(f.txtType[1], "3");
             Type(f.txtFile[0], "A");
             f.cmdBegin->click();
         },
         {"Not All Types Filled Error: One of the files has been left blank.  For this filtering to work "
          "properly, it is necessary to fill as many of the filenames as the number of types specified."}},
        {"a folder mark typed, then pasted",
         [](auto& f) {
             // "/" and "?" are refused as they are typed, each with its own message with an empty
             // title. The pasted "sub/b" gets past the keys and is caught only at Begin.
             Type(f.txtHowManyTypes, "1");
             Type(f.txtType[0], "5");
             Type(f.txtFile[0], "a/b?");
             Paste(f.txtFile[0], "sub/b");
             f.cmdBegin->click();
         },
         {": / is not a valid character in a file name", ": ? is not a valid character in a file name",
          spec + "\"sub/b\" is not a file name of its own: it must hold no folder, no \"..\" and no control "
                 "character."}},
        {"a name with two points",
         [](auto& f) {
             // ".." alone is refused at Begin as not a file name of its own.
             Type(f.txtHowManyTypes, "1");
             Type(f.txtType[0], "5");
             Type(f.txtFile[0], "..");
             f.cmdBegin->click();
         },
         {spec + "\"..\" is not a file name of its own: it must hold no folder, no \"..\" and no control "
                 "character."}},
        {"two rows with one name",
         [](auto& f) {
             // Two rows naming the same file are refused, since each type needs its own outputs.
             Type(f.txtHowManyTypes, "2");
             Type(f.txtType[0], "5");
             Type(f.txtFile[0], "SAME");
             Type(f.txtType[1], "3");
             Type(f.txtFile[1], "SAME");
             f.cmdBegin->click();
         },
         {spec + "Two of the types have the file name \"SAME\".  Each type needs a file of its own."}},
        {"a name whose index is the capture",
         [](auto& f) {
             // The capture is opened as SESSION.NDX in these cases, so a name of SESSION would
             // write its index over the capture.
             Type(f.txtHowManyTypes, "1");
             Type(f.txtType[0], "5");
             Type(f.txtFile[0], "SESSION");
             f.cmdBegin->click();
         },
         {spec + "The file SESSION.NDX would replace the search file or its search strategy file."}},
        {"Ctrl+A and Ctrl+C in a file box select and copy the name",
         [](auto& f) {
             // Ctrl+A selects and Ctrl+C copies the name to the clipboard, leaving the box's text
             // as typed.
             Type(f.txtHowManyTypes, "1");
             Type(f.txtType[0], "5");
             Type(f.txtFile[0], "kept");
             Shortcut(f.txtFile[0], 'a');
             EXPECT_EQ(f.txtFile[0]->selectedText().toStdString(), "kept");
             Shortcut(f.txtFile[0], 'c');
             EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept");
             EXPECT_EQ(f.txtFile[0]->text().toStdString(), "kept");
         },
         {}},
        {"a pasted name over 250 characters",
         [](auto& f) {
             // 300 pasted characters give the length message; the check below expects the box to
             // hold at most 250 afterwards.
             Type(f.txtHowManyTypes, "1");
             Paste(f.txtFile[0], QString(300, 'n'));
         },
         {spec + "Your file name now has over 250 characters."}},
    };
    // Naming the capture SESSION.NDX makes the index-name clash above possible. After each case
    // the capture must be unchanged and the only file in the folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(qb::kCmdGetSepInputFile, "SESSION.NDX");
        c.act(Sep());
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_TRUE(Sep().txtFile[0]->isEnabled());
        EXPECT_TRUE(Sep().cmdBegin->isEnabled());
        EXPECT_LE(Sep().txtFile[0]->text().size(), 250);
        // No case runs the filter, so no file box gets ".PRO" added.
        EXPECT_FALSE(Sep().txtFile[0]->text().endsWith(".PRO"));
        Sep().cmdCancel->click();
        EXPECT_TRUE(Idle());
        EXPECT_EQ(ReadFile("SESSION.NDX"), ReadFile(Fixture("filters/dialog-types/session.cap")));
        EXPECT_EQ(QDir().entryList(QDir::Files).size(), 1)
            << QDir().entryList(QDir::Files).join(" ").toStdString();
    }
}

TEST_F(TypeChoiceTest, SeparateFilesCancelZeroRecordsAndRefusedCapture) {
    // Cancel, and the close box, during a run: every file of the run is thrown away, the bookmark stays.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        // The bookmark is rewritten each time, so a cancelled run that touched it would show.
        WriteFile("SESSION.WRK", "bookmark");
        Open(qb::kCmdGetSepInputFile);
        Type(Sep().txtHowManyTypes, "2");
        Type(Sep().txtType[0], "5");
        Type(Sep().txtFile[0], "A");
        Type(Sep().txtType[1], "3,AB");
        Type(Sep().txtFile[1], "B");
        qb::SetRunYieldHook([&](std::int64_t lines) {
            if (lines != 12)
                return;
            EXPECT_FALSE(FileExists("B.PRO")); // named only at the end
            if (way == 0)
                Sep().cmdCancel2->click();
            else
                Sep().close();
        });
        Sep().cmdBegin->click();
        qb::SetRunYieldHook({});
        for (const char* out : {"A.PRO", "A.NDX", "B.PRO", "B.NDX", "SESSION.FSC"})
            EXPECT_FALSE(FileExists(out)) << out;
        EXPECT_EQ(ReadFile("SESSION.WRK"), "bookmark");
        EXPECT_TRUE(Idle());
        EXPECT_EQ(Sep().txtFile[0]->text(), "");
    }

    // Type 99 again matches nothing: Zero Records, and no per-type or strategy file is left.
    Open(qb::kCmdGetSepInputFile);
    Type(Sep().txtHowManyTypes, "1");
    Type(Sep().txtType[0], "99");
    Type(Sep().txtFile[0], "Z");
    Sep().cmdBegin->click();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Zero Records");
    prompts.messages.clear();
    for (const char* out : {"Z.PRO", "Z.NDX", "SESSION.FSC"})
        EXPECT_FALSE(FileExists(out)) << out;
    EXPECT_TRUE(Idle());

    // A capture that the run's strategy file would name is refused, and left as it is.
    WriteFile("X.FSC", "capture");
    prompts.AnswerFile(qb::FromPath(cwd.Path("X.FSC")));
    qb::DoCommand(qb::kCmdGetSepInputFile);
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"Open File Error: The capture must not be named like the filter's "
                                       "output files."});
    EXPECT_EQ(ReadFile("X.FSC"), "capture");
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(errors.empty());
}

// An output that cannot be created takes the error path: the error reaches DoCommand, what the run created
// is deleted, and the window is reset and hidden.
TEST_F(TypeChoiceTest, OutputThatCannotBeCreatedTakesTheErrorPath) {
    // A link whose folder is gone: the input choice lets it pass, creating the file fails.
    ASSERT_EQ(::symlink("no-folder/SESSION.PRO", "SESSION.PRO"), 0);
    // SESSION.PRO is a link into a folder that does not exist, so the input choice passes but
    // creating the output fails.
    Open(qb::kCmdGetPikInputFile);
    Type(Pik().txtHowManyTypes, "1");
    Type(Pik().txtType[0], "5");
    Pik().cmdBegin->click();
    ASSERT_EQ(errors.size(), 1u);
    // The error reaches DoCommand's handler with its number and a CRLF before the text.
    EXPECT_TRUE(errors[0].startsWith("Error number 53\r\n")) << errors[0].toStdString();
    // The index the run created before the failure is deleted.
    EXPECT_FALSE(FileExists("SESSION.NDX"));
    EXPECT_TRUE(Idle());

    // A per-type output name taken by a folder is refused at Begin, like the other filters' outputs, before
    // anything is written.
    errors.clear();
    // A folder named B.NDX stands in the way of row 2's index. Begin refuses with a message, not
    // an error, before any file is written.
    ASSERT_TRUE(QDir().mkdir("B.NDX"));
    Open(qb::kCmdGetSepInputFile);
    Type(Sep().txtHowManyTypes, "2");
    Type(Sep().txtType[0], "5");
    Type(Sep().txtFile[0], "A");
    Type(Sep().txtType[1], "3,AB");
    Type(Sep().txtFile[1], "B");
    Sep().cmdBegin->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "File Specification Error: The output file B.NDX is not a regular file."});
    for (const char* out : {"A.PRO", "A.NDX", "B.PRO", "SESSION.FSC"})
        EXPECT_FALSE(FileExists(out)) << out;
    EXPECT_TRUE(QFileInfo("B.NDX").isDir());
    Sep().cmdCancel->click();
    EXPECT_TRUE(Idle());
}

// The headless runner's engine runs apply the windows' checks: a refusal exits with 4 and writes nothing.
TEST_F(TypeChoiceTest, RunnerRefusesAsTheWindowsDo) {
    // Each case runs a headless tool on S.LOG and expects an exit code: 0 writes the outputs, and
    // 4 is a refusal that writes nothing. Type 99 matches no record and gives 3. "3,ab" checks
    // that lowercase is accepted, and "5=S" names the type 5 outputs S.PRO and S.NDX.
    WriteFile("S.LOG", ReadFile(Fixture("filters/dialog-types/session.cap")));
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        int exit;
    };
    const Case cases[] = {
        {"dialog-pik", {"--type", "5", "--type", "3,ab", "S.LOG"}, 0},
        {"dialog-pik", {"S.LOG"}, 4},                              // no count
        {"dialog-pik", {"--type", "5", "--type", "", "S.LOG"}, 4}, // a type left blank
        {"dialog-pik", {"--type", "99", "S.LOG"}, 3},
        {"dialog-sep", {"--type", "5=a/b", "S.LOG"}, 4},
        {"dialog-sep", {"--type", "5=X", "--type", "3=X", "S.LOG"}, 4},
        {"dialog-sep", {"--type", "5=S", "S.LOG"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool + (" " + c.args[0]));
        EXPECT_EQ(qbbench::RunTool(c.tool, false, c.args), c.exit);
        // S.PRO exists exactly when the tool exits 0; for dialog-sep it is the output of "5=S".
        EXPECT_EQ(FileExists("S.PRO"), c.exit == 0);
        // Every output name any case could write is removed, so S.LOG must be the only file left
        // before the next case.
        for (const char* out : {"S.PRO", "S.NDX", "S.FSC", "A.PRO", "X.PRO", "X.NDX"})
            QFile::remove(out);
        EXPECT_EQ(QDir().entryList(QDir::Files).size(), 1)
            << QDir().entryList(QDir::Files).join(" ").toStdString();
    }
    EXPECT_TRUE(errors.empty());
}
