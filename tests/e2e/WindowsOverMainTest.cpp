// The windows a user meets over the main window, through the real main window and command table: every tool,
// progress and dialog window is owned by the main window (so that the window system keeps it in front of
// it, whatever the user clicks) and stays usable while the main window is disabled; the window that shows a
// finished run's Okay takes the keyboard with its focus mark shown, and Return, Space and Esc press it; the
// main window's close box does not end the program under a tool. The open and save dialogs open in the
// current folder; over the sifter and the viewer, their windows are owned by them, and the viewer hands the
// keyboard on to a finished split.
#include "TestSupport.h"
#include "WindowTest.h"

#include "content/FrmDiction.h"
#include "content/FrmKeepFile.h"
#include "content/FrmQBF.h"
#include "content/FrmRank.h"
#include "content/FrmSift.h"
#include "content/FrmSort.h"
#include "content/FrmWriting.h"
#include "filters/FrmFilter.h"
#include "filters/FrmFltAdHoc.h"
#include "filters/FrmTypeChoice.h"
#include "platform/Paths.h"
#include "polish/FrmCover.h"
#include "polish/FrmRenumber.h"
#include "polish/FrmReplaceLabels.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "shell/Commands.h"
#include "shell/FrmError.h"
#include "shell/FrmFileView.h"
#include "shell/FrmMain.h"
#include "shell/FrmSettings.h"
#include "shell/FrmSplit.h"
#include "shell/ShellTestSupport.h"
#include "shell/Startup.h"
#include "widgets/FileDisplay.h"
#include "widgets/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qb;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::When;
using qbtest::WriteFile;

namespace {

// The scripted answers, but the desktop's open and save dialogs, into which a user types.
class DesktopFileDialogs : public ScriptedPrompts {
public:
    FileChoice OpenFile(const FileDialogRequest& request) override { return desktop.OpenFile(request); }
    FileChoice SaveFile(const FileDialogRequest& request) override { return desktop.SaveFile(request); }
    DesktopPrompts desktop;
};

// Answers the next file dialogs as a user does: each typed name put in the dialog's name box and accepted,
// the folder the dialog opened in noted in openedIn.
void TypeIntoFileDialogs(std::vector<QString> typed, std::vector<std::string>* openedIn) {
    if (typed.empty())
        return;
    When([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
         [typed, openedIn] {
             auto* dialog = static_cast<QFileDialog*>(QApplication::activeModalWidget());
             openedIn->push_back(ToPath(dialog->directory().absolutePath()));
             auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
             ASSERT_NE(name, nullptr);
             name->setText(typed.front());
             QMetaObject::invokeMethod(dialog, "accept");
             TypeIntoFileDialogs(std::vector<QString>(typed.begin() + 1, typed.end()), openedIn);
         });
}

// What the window system is told of a window over the main window, and whether the user can work in it.
std::string Ownership(const QWidget& w) {
    std::string problems;
    if (w.windowType() != Qt::Dialog && w.windowType() != Qt::Tool)
        problems += " not a dialog or tool window (a plain window is not kept in front of its owner);";
    if (w.parentWidget())
        problems += " a child of another window;";
    const QWindow* owner = w.windowHandle() ? w.windowHandle()->transientParent() : nullptr;
    if (owner != MainWindow().windowHandle())
        problems += " not owned by the main window;";
    if (!w.isEnabled())
        problems += " disabled;";
    return problems;
}

// The focus mark as the style draws it: the button has the focus, and its window shows where the focus is.
bool ShowsFocusMark(const QWidget* button) {
    QStyleOption option;
    option.initFrom(button);
    return option.state.testFlag(QStyle::State_HasFocus) &&
           option.state.testFlag(QStyle::State_KeyboardFocusChange);
}

// Counts the times a window is activated.
class Activations : public QObject {
public:
    explicit Activations(QWidget* window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};

// A key pressed as the keyboard does: to the widget that has the focus, in the active window.
void PressKey(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
}

class WindowsOverMain : public qbtest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InstallCommandTable();
        FrmMain& main = MainWindow();
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        main.activateWindow();
        Rs().gsAppPath = cwd.Path("app");
    }
    void Answer(const std::string& name) { prompts.AnswerFile(FromPath(cwd.Path(name))); }
    TempCwd cwd;
};

// An input typed with its whole path into the open dialog makes its folder current, and the Save As opens
// there, not in the folder the toolkit's dialog last browsed: the output named in it lands beside the input.
TEST_F(WindowsOverMain, TheSaveAsOpensInTheCurrentFolderWhereverTheDialogLastBrowsed) {
    struct Row {
        const char* name;
        const char* fixture;
        const char* input;  // in the folder data
        const char* output; // typed into the Save As
        int code;
        std::function<void(std::function<void()> answerSave)> run; // after the command, to its end
    };
    const Row rows[] = {
        {"Query", "content/query.PRO", "dlg.PRO", "heart.QRY", kCmdStartQueryByForm,
         [](const std::function<void()>& answerSave) {
             FrmQBF& query = QueryWindow();
             ASSERT_TRUE(query.isVisible());
             QTest::keyClicks(query.txt[0], "heart*");
             answerSave();
             query.cmdSubmit->click();
             query.cmdOkay->click();
         }},
        {"Renumber", "polish/labels.txt", "renum.PRO", "renum.REN", kCmdRenumberRecordLabels,
         [](const std::function<void()>&) {
             ASSERT_NE(LoadedRenumberForm(), nullptr);
             LoadedRenumberForm()->cmdOkay->click();
         }},
    };
    DesktopFileDialogs dialogs;
    SetPrompts(&dialogs);
    const std::string home = ToPath(cwd.dir().path());
    ASSERT_TRUE(QDir().mkdir("data"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDir::setCurrent(FromPath(home));
        {
            // The toolkit's dialog last browsed the folder the program started in.
            QFileDialog browsed;
            browsed.setDirectory(FromPath(home));
        }
        WriteFile("data/" + std::string(row.input), ReadFile(qbtest::Fixture(row.fixture)));
        std::vector<std::string> openedIn;
        const QString typedInput = FromPath(cwd.Path("data/") + row.input);
        const auto answerSave = [&] { TypeIntoFileDialogs({row.output}, &openedIn); };
        // The query asks for its output at Submit, Renumber right after its input.
        if (row.code == kCmdRenumberRecordLabels)
            TypeIntoFileDialogs({typedInput, row.output}, &openedIn);
        else
            TypeIntoFileDialogs({typedInput}, &openedIn);
        DoCommand(row.code);
        row.run(answerSave);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(openedIn, (std::vector<std::string>{home, cwd.Path("data")}));
        EXPECT_TRUE(QFileInfo::exists(FromPath(cwd.Path("data/") + row.output)));
        EXPECT_FALSE(QFileInfo::exists(FromPath(home + "/" + row.output)));
        EXPECT_EQ(ToPath(QDir::currentPath()), cwd.Path("data"));
    }
    SetPrompts(&prompts);
}

// Each tool that ends on a result waiting for Okay: the window is owned by the main window and usable while
// the main window is disabled; at the end it is the active window with its Okay focused, and a key presses
// Okay, which hands the main window back.
TEST_F(WindowsOverMain, AFinishedToolsWindowStaysInFrontAndItsOkayTakesTheKeys) {
    struct Row {
        const char* name;
        std::function<void()> start; // its files, its answers, its command
        std::function<QWidget*()> window;
        Qt::Key key; // presses Okay
    };
    const auto renumberForm = []() -> QWidget* { return LoadedRenumberForm(); };
    const auto lineTool = [this](const char* fixture, const char* input, int code) {
        return [this, fixture, input, code] {
            WriteFile(input, ReadFile(qbtest::Fixture(fixture)));
            Answer(input);
            DoCommand(code);
        };
    };
    const auto labelTool = [this](int code) {
        return [this, code] {
            Answer("labels.txt");
            Answer("out.txt");
            std::remove("out.txt");
            DoCommand(code);
        };
    };
    const Row rows[] = {
        {"STN filter", lineTool("filters/stn/session.cap", "S.LOG", kCmdFilterSTN),
         []() -> QWidget* { return &frmFilter(); }, Qt::Key_Return},
        {"Diction",
         [this] {
             QDir().mkdir("app");
             WriteFile("app/OMIT.LST", ReadFile(qbtest::Fixture("content/diction-omit.LST")));
             WriteFile("diction.txt", ReadFile(qbtest::Fixture("content/diction.txt")));
             Answer("diction.txt");
             DoCommand(kCmdBuildDictionList);
         },
         []() -> QWidget* { return qbtest::LoadedWindow<FrmDiction>(); }, Qt::Key_Return},
        {"Renumber", labelTool(kCmdRenumberRecordLabels), renumberForm, Qt::Key_Space},
        {"Delete", labelTool(kCmdDeleteRecordLabels), renumberForm, Qt::Key_Escape},
        {"Undelimit", labelTool(kCmdUndelimitDialogRecords), renumberForm, Qt::Key_Return},
        {"Page Breaks",
         [this] {
             WriteFile("pages.PRO", ReadFile(qbtest::Fixture("polish/pages.PRO")));
             Answer("pages.PRO");
             prompts.AnswerInput("2");
             DoCommand(kCmdInsertHardPageBreaks);
         },
         renumberForm, Qt::Key_Return},
        {"Line in TAGed", lineTool("polish/tagged.PRO", "tagged.PRO", kCmdRemoveHardLineBreaks), renumberForm,
         Qt::Key_Enter},
        {"Divide", lineTool("polish/divide.PRO", "divide.PRO", kCmdDivideRecordsToFiles), renumberForm,
         Qt::Key_Space},
    };
    WriteFile("labels.txt", ReadFile(qbtest::Fixture("polish/labels.txt")));
    FrmMain& main = MainWindow();
    for (const Row& row : rows) {
        // Whatever the window is while the run is under way (checked once it is up).
        std::string whileRunning = "never seen";
        bool mainDisabled = false;
        When([&row] { return row.window() && row.window()->isVisible(); },
             [&] {
                 whileRunning = Ownership(*row.window());
                 mainDisabled = !main.isEnabled();
             });
        row.start();
        ASSERT_TRUE(prompts.messages.empty()) << row.name << ": " << prompts.messages[0].text.toStdString();
        ASSERT_TRUE(errors.empty()) << row.name << ": " << errors[0].toStdString();
        QPointer<QWidget> window = row.window();
        ASSERT_TRUE(window && window->isVisible()) << row.name;
        EXPECT_EQ(whileRunning, "") << row.name;
        EXPECT_TRUE(mainDisabled) << row.name;
        EXPECT_EQ(Ownership(*window), "") << row.name << ", finished";
        EXPECT_FALSE(main.isEnabled()) << row.name;

        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; })) << row.name;
        auto* okay = window->findChild<QPushButton*>("cmdOkay");
        ASSERT_NE(okay, nullptr) << row.name;
        EXPECT_EQ(QApplication::focusWidget(), okay) << row.name;
        EXPECT_TRUE(ShowsFocusMark(okay)) << row.name << ": no focus mark before a key is pressed";
        PressKey(row.key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!window || !window->isVisible()) << row.name << ": Okay not pressed";
        EXPECT_TRUE(main.isEnabled()) << row.name;
        if (window && window->isVisible() && okay)
            okay->click();
        if (window) // the next row that shows this window shows it before any key
            window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        main.activateWindow();
    }
}

// The entry forms and dialogs over the main window: owned by it as they come up, Return presses the focused
// button (Sort's Begin after its tag is typed, then its Okay).
TEST_F(WindowsOverMain, EntryFormsAndDialogsAreOwnedAndReturnPressesTheFocusedButton) {
    WriteFile("sort.PRO", qbtest::FixtureBytes("content/sort.PRO"));
    std::string sortSeen = "never seen";
    bool sorted = false, closedByOkay = false;
    When(
        [] {
            return SortWindowIfLoaded() && SortWindowIfLoaded()->isVisible() &&
                   QApplication::activeWindow() == SortWindowIfLoaded();
        },
        [&] {
            FrmSort& w = SortWindow();
            sortSeen = Ownership(w);
            QTest::keyClicks(w.txtSortFieldTag, "AU -");
            w.cmdBegin->setFocus();
            PressKey(Qt::Key_Return);
            sorted = ReadFile("sort.SRT") == qbtest::FixtureBytes("content/sort-AU.SRT.expected");
            EXPECT_EQ(QApplication::focusWidget(), w.cmdOkay);
            PressKey(Qt::Key_Return);
            closedByOkay = !w.isVisible();
            if (w.isVisible())
                w.cmdOkay->click();
        });
    Answer("sort.PRO");
    DoCommand(kCmdStartSort);
    EXPECT_EQ(sortSeen, "");
    EXPECT_TRUE(sorted);
    EXPECT_TRUE(closedByOkay);

    // Windows that come up modal (or, the settings, modeless with the main window disabled).
    struct Row {
        const char* name;
        std::function<QWidget*()> window;
        std::function<void()> open;
        bool modal = true;
    };
    const Row rows[] = {
        {"rank", [] { return static_cast<QWidget*>(RankWindowIfLoaded()); },
         [this] {
             WriteFile("rank.PRO", qbtest::FixtureBytes("content/SAMPLE.PRO"));
             Answer("rank.PRO");
             DoCommand(kCmdStartRank);
         }},
        {"header or cover", [] { return static_cast<QWidget*>(qbtest::LoadedWindow<FrmCover>()); },
         [] { MainWindow().mnuPolish_Click(5); }},
        {"replace labels", [] { return static_cast<QWidget*>(LoadedReplaceLabelsForm()); },
         [this] {
             Answer("labels.txt");
             WriteFile("labels.txt", ReadFile(qbtest::Fixture("polish/labels.txt")));
             MainWindow().mnuPolishLabel_Click(2);
         }},
        {"about box", [] { return QApplication::activeModalWidget(); },
         [] { MainWindow().mnuHelp_Click(1); }},
        {"settings", [] { return static_cast<QWidget*>(&SettingsDialog()); },
         [] { MainWindow().mnuSettings_Click(0); }, false},
    };
    for (const Row& row : rows) {
        std::string seen = "never seen";
        if (row.modal)
            When([&row] { return row.window() && row.window()->isVisible(); },
                 [&] {
                     seen = Ownership(*row.window());
                     row.window()->close();
                 });
        row.open();
        if (QWidget* w = row.window(); w && w->isVisible()) { // a modeless one
            seen = Ownership(*w);
            w->close();
        }
        EXPECT_EQ(seen, "") << row.name;
        EXPECT_TRUE(MainWindow().isEnabled()) << row.name;
    }
}

// Esc leaves an entry form from any of its boxes as the form's Cancel does: no message, the form gone, the
// main window given back; a box that checks each key typed into it takes Esc as no character of its own.
TEST_F(WindowsOverMain, EscLeavesEveryEntryFormFromAnyOfItsBoxes) {
    WriteFile("rank.PRO", qbtest::FixtureBytes("content/SAMPLE.PRO"));
    WriteFile("query.PRO", qbtest::FixtureBytes("content/query.PRO"));
    WriteFile("labels.txt", ReadFile(qbtest::Fixture("polish/labels.txt")));
    WriteFile("S.LOG", ReadFile(qbtest::Fixture("filters/dialog-types/session.cap")));
    using Boxes = std::vector<QWidget*>;
    const auto lineBoxes = [](std::initializer_list<QLineEdit*> boxes) {
        return Boxes(boxes.begin(), boxes.end());
    };
    struct Row {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> window;
        std::function<Boxes()> boxes;
        bool modal = true;
    };
    const Row rows[] = {
        {"rank",
         [this] {
             Answer("rank.PRO");
             DoCommand(kCmdStartRank);
         },
         [] { return static_cast<QWidget*>(RankWindowIfLoaded()); },
         [] {
             Boxes boxes;
             for (std::size_t t = 0; t < RankWindow().txtRankTerm.size(); ++t)
                 boxes.insert(boxes.end(), {RankWindow().txtRankTerm[t], RankWindow().txtRankWt[t]});
             return boxes;
         }},
        {"sort",
         [this] {
             Answer("rank.PRO");
             DoCommand(kCmdStartSort);
         },
         [] { return static_cast<QWidget*>(SortWindowIfLoaded()); },
         [] { return Boxes{SortWindow().txtSortFieldTag}; }},
        {"query by form",
         [this] {
             Answer("query.PRO");
             DoCommand(kCmdStartQueryByForm);
         },
         [] { return static_cast<QWidget*>(QueryWindowIfLoaded()); },
         [] { return Boxes(QueryWindow().txt.begin(), QueryWindow().txt.end()); }, false},
        {"header or cover", [] { MainWindow().mnuPolish_Click(5); },
         [] { return static_cast<QWidget*>(qbtest::LoadedWindow<FrmCover>()); },
         [] {
             FrmCover& w = *qbtest::LoadedWindow<FrmCover>();
             return Boxes{w.txtTo,   w.txtFrom_1, w.txtFrom_2,   w.txtFrom_3, w.txtSubject,
                          w.txtDate, w.txtJobNo,  w.txtDatabase, w.txtMemo};
         }},
        {"replace labels",
         [this] {
             Answer("labels.txt");
             MainWindow().mnuPolishLabel_Click(2);
         },
         [] { return static_cast<QWidget*>(LoadedReplaceLabelsForm()); },
         [lineBoxes] {
             FrmReplaceLabels& w = *LoadedReplaceLabelsForm();
             return lineBoxes({w.txtSingleReplacement, w.txtBeginningMarker, w.txtEndingMarker});
         }},
        {"ad hoc markers", [] { DoCommand(kCmdFilterAdHoc); },
         [] { return static_cast<QWidget*>(&frmFltAdHoc()); },
         [] {
             return Boxes{frmFltAdHoc().cboBM, frmFltAdHoc().cboEM};
         }},
        {"selected types",
         [this] {
             Answer("S.LOG");
             DoCommand(kCmdGetPikInputFile);
         },
         [] { return static_cast<QWidget*>(&frmPikTypes()); },
         [] {
             Boxes boxes{frmPikTypes().txtHowManyTypes};
             boxes.insert(boxes.end(), frmPikTypes().txtType.begin(), frmPikTypes().txtType.end());
             return boxes;
         },
         false},
        {"types to separate files",
         [this] {
             Answer("S.LOG");
             DoCommand(kCmdGetSepInputFile);
         },
         [] { return static_cast<QWidget*>(&frmSepTypes()); },
         [] {
             FrmSepTypes& w = frmSepTypes();
             Boxes boxes{w.txtHowManyTypes};
             boxes.insert(boxes.end(), w.txtType.begin(), w.txtType.end());
             boxes.insert(boxes.end(), w.txtFile.begin(), w.txtFile.end());
             return boxes;
         },
         false},
        {"settings", [] { MainWindow().mnuSettings_Click(0); },
         [] { return static_cast<QWidget*>(&SettingsDialog()); },
         [] { return Boxes{SettingsDialog().txtWorkingDir}; }, false},
    };
    std::vector<std::string> stayed;
    for (const Row& row : rows) {
        for (std::size_t i = 0;; ++i) {
            bool past = false;
            std::string box;
            const auto escape = [&] {
                const Boxes boxes = row.boxes();
                if (i >= boxes.size()) {
                    past = true;
                    row.window()->close();
                    return;
                }
                box = boxes[i]->objectName().toStdString();
                // A box the form opens disabled (a type box before the count) is enabled as typing would.
                boxes[i]->setEnabled(true);
                boxes[i]->setFocus();
                QTest::keyClick(boxes[i], Qt::Key_Escape);
                if (row.window()->isVisible()) {
                    stayed.push_back(std::string(row.name) + ": " + box);
                    row.window()->close();
                }
            };
            prompts.messages.clear();
            if (row.modal) {
                When([&row] { return row.window() && row.window()->isVisible(); }, escape);
                row.open();
            } else {
                row.open();
                if (row.window() && row.window()->isVisible())
                    escape();
            }
            if (past)
                break;
            EXPECT_TRUE(MainWindow().isEnabled()) << row.name << ": " << box;
            EXPECT_TRUE(prompts.messages.empty())
                << row.name << ": " << box << ": " << prompts.messages.front().title.toStdString();
        }
    }
    EXPECT_EQ(stayed, std::vector<std::string>{});
    EXPECT_TRUE(errors.empty());
}

// While a tool holds the main window, a click on it or its close box brings the tool's window forward
// instead of ending the program under it; once the tool is done, it is the exit again.
TEST_F(WindowsOverMain, TheCloseBoxOfTheHeldMainWindowBringsTheToolForward) {
    WriteFile("divide.PRO", ReadFile(qbtest::Fixture("polish/divide.PRO")));
    Answer("divide.PRO");
    DoCommand(kCmdDivideRecordsToFiles);
    FrmRenumber* form = LoadedRenumberForm();
    ASSERT_TRUE(form && form->isVisible());
    FrmMain& main = MainWindow();
    ASSERT_EQ(WindowOverMainWindow(), form);
    // A click on the held main window's title bar hands the keyboard on to the tool's window, where Return
    // presses its Okay.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }));
    main.close();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(ShutDownRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form; }));
    EXPECT_TRUE(form->isVisible());
    form->cmdOkay->click();
    EXPECT_TRUE(main.isEnabled());
}

// The error-recovery window of a command that fails in the sifter is owned by the sifter, also when the
// writing window that had the keyboard has just gone; its OK shows the focus mark as it opens.
TEST_F(WindowsOverMain, TheErrorRecoveryWindowOverTheSifterIsOwnedByTheSifter) {
    SetErrorReporter(ShowErrorWindow);
    WriteFile("five.PRO", ReadFile(qbtest::Fixture("content/five.PRO")));
    Answer("five.PRO");
    DoCommand(kCmdOpenSifter);
    FrmSift& sifter = SifterWindow();
    ASSERT_TRUE(sifter.isVisible());
    ASSERT_FALSE(MainWindow().isVisible());
    When(
        [] {
            return qbtest::LoadedWindow<FrmKeepFile>() && qbtest::LoadedWindow<FrmKeepFile>()->isVisible();
        },
        [] {
            FrmKeepFile& dialog = *qbtest::LoadedWindow<FrmKeepFile>();
            dialog.txtKeepFile->setText("dir.kep");
            dialog.cmdOkay->click();
        });
    DoCommand(kCmdKeepRecord);
    // The keep file's folder is gone before the write: the write fails.
    ASSERT_EQ(::symlink("no-folder/dir.kep", "dir.kep"), 0);
    // The writing window takes the keyboard, as a window manager gives it to a window that comes up.
    SetRunYieldHook([](std::int64_t) { WritingWindow().activateWindow(); });
    const QWindow* owner = nullptr;
    bool reported = false, marked = false;
    qbtest::OnModal("frmError", [&](QWidget* w) {
        reported = true;
        owner = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
        EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }));
        marked = ShowsFocusMark(static_cast<FrmError*>(w)->cmdOkay);
        static_cast<FrmError*>(w)->cmdOkay->click();
    });
    DoCommand(kCmdWriteKeptRecords);
    SetRunYieldHook({});
    ASSERT_TRUE(reported);
    EXPECT_EQ(owner, sifter.windowHandle());
    EXPECT_TRUE(marked);
    EXPECT_TRUE(sifter.isEnabled());
}

// Split File: Tab goes from the first box to the second, then to Split, where Return splits. The finished
// dialog waits for its Okay in front of the viewer: a click on the viewer's title bar hands the keyboard on
// to it, where Return presses Okay (the focus mark shown before any key); then the viewer keeps it.
TEST_F(WindowsOverMain, SplitTabsThroughItsBoxesAndItsFinishedDialogTakesTheKeyboardFromTheViewer) {
    std::string lines;
    for (int i = 1; i <= 6; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    WriteFile("six.txt", lines);
    Answer("six.txt");
    DoCommand(kCmdViewFile);
    FrmFileView& view = FileViewWindow();
    ASSERT_TRUE(view.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const int h = view.MhFileDisplay1->fontMetrics().height();
    QTest::mouseClick(view.MhFileDisplay1->viewport(), Qt::LeftButton, {},
                      QPoint(5, 2 * h + h / 2)); // line 3
    view.MenuItem("mnuFile", 3)->trigger();
    FrmSplit& split = SplitWindow();
    ASSERT_TRUE(split.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &split; }));
    ASSERT_EQ(QApplication::focusWidget(), split.txtSplitFile1);
    QTest::keyClicks(split.txtSplitFile1, "one.txt");
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), split.txtSplitFile2);
    QTest::keyClicks(split.txtSplitFile2, "two.txt");
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), split.cmdSplit);
    split.setAttribute(Qt::WA_KeyboardFocusChange, false); // as if the boxes had been clicked into
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(errors.empty()) << errors[0].toStdString();
    EXPECT_EQ(ReadFile("one.txt"), "line 1\r\nline 2\r\n");
    ASSERT_TRUE(split.cmdOkay->isVisible());
    EXPECT_TRUE(view.isEnabled());
    EXPECT_EQ(split.windowHandle()->transientParent(), view.windowHandle());
    EXPECT_TRUE(ShowsFocusMark(split.cmdOkay));

    Activations viewActivated(&view);
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewActivated.count > 0; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &split; }));
    EXPECT_EQ(QApplication::focusWidget(), split.cmdOkay);
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(split.isVisible());
    view.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &view; }));
    view.close();
}

} // namespace
