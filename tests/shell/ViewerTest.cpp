// The file viewer and its split through DoCommand, offscreen, with scripted answers: opening and its
// refusals, the large-file notice, search and the record stepper, jump, top and bottom, copy, the font,
// leaving, and the split with its refusals, its error path and every way out of its dialog.
#include "Pictures.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "WindowTest.h"
#include "platform/Settings.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "run/ToolBarButton.h"
#include "shell/Commands.h"
#include "shell/FrmFileView.h"
#include "shell/FrmMain.h"
#include "shell/FrmSplit.h"
#include "shell/Startup.h"
#include "shell/ViewerFiles.h"
#include "widgets/FileDisplay.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

std::string NumberedLines(int n) {
    std::string bytes;
    for (int i = 1; i <= n; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    return bytes;
}

class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        Rs().Reset();
        SetPrompts(&prompts);
        InstallCommandTable();
        FrmMain& main = MainWindow();
        main.show();
        SetErrorReporter([this](const QString& text) { errors.push_back(text); });
        SetFontOptionsDialog([this] {
            if (fontOptionsCancelled)
                Rs().giCancel = 1;
            return fontOptions;
        });
        WriteFile("five.PRO", ReadFile(qbtest::Fixture("content/five.PRO")));
    }
    void TearDown() override {
        if (FrmSplit* split = qbtest::LoadedWindow<FrmSplit>())
            split->hide();
        if (FrmFileView* view = FileViewWindowIfLoaded()) {
            view->setEnabled(true);
            view->close(); // unloads it: each test starts from a fresh window
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FileDisplay::SetLoadSliceBytes(std::int64_t{8} << 20);
        YieldingProgress::SetDefaultIntervalMs(yieldInterval);
        SetFontOptionsDialog(nullptr);
        SetPrompts(nullptr);
    }

    void Open(const std::string& name) {
        prompts.AnswerFile(QString::fromStdString(cwd.Path(name)));
        DoCommand(kCmdViewFile);
    }
    FrmFileView& V() { return FileViewWindow(); }
    FileDisplay& D() { return *V().MhFileDisplay1; }
    void Item(const char* menu, int index) {
        QAction* item = V().MenuItem(menu, index);
        ASSERT_NE(item, nullptr) << menu << "(" << index << ")";
        item->trigger();
    }
    void Button(int i) {
        auto* button = V().findChild<ToolBarButton*>(QString("cmdTB(%1)").arg(i));
        ASSERT_NE(button, nullptr) << "cmdTB(" << i << ")";
        button->click();
    }
    QString LastTitle() const { return prompts.messages.empty() ? QString() : prompts.messages.back().title; }
    QString LastText() const { return prompts.messages.empty() ? QString() : prompts.messages.back().text; }
    std::string Selected() { return D().SelectedText(); }

    TempCwd cwd;
    ScriptedPrompts prompts;
    std::vector<QString> errors;
    const int yieldInterval = YieldingProgress::DefaultIntervalMs();
    FontOptionsChoice fontOptions;
    bool fontOptionsCancelled = false;
};

TEST_F(Viewer, OpensAFileInPlaceOfTheMainWindowAndGivesItBackOnExit) {
    Open("five.PRO");
    ASSERT_TRUE(V().isVisible());
    EXPECT_EQ(V().windowTitle(), "Quillbrook File Viewer");
    EXPECT_FALSE(MainWindow().isVisible());
    EXPECT_EQ(Rs().gsInFile, cwd.Path("five.PRO"));
    EXPECT_EQ(V().pnlFileName->caption().toStdString(), cwd.Path("five.PRO"));
    EXPECT_EQ(V().pnlLinesInFile->caption(), "23 ");
    EXPECT_EQ(V().pnlViewLine->caption(), "1 ");
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_TRUE(
        prompts.fileRequests[0].filter.startsWith("All Files|*.*|.LOG Files|*.log|.CAP Files|*.cap|"));
    EXPECT_TRUE(prompts.fileRequests[0].filter.endsWith(".BRK Files|*.brk|.DIC Files|*.dic"));
    D().SetTopLine(6);
    EXPECT_EQ(V().pnlViewLine->caption(), "6 ");

    Button(12); // Exit
    EXPECT_FALSE(V().isVisible());
    EXPECT_TRUE(MainWindow().isVisible());
    EXPECT_TRUE(MainWindow().isEnabled());
    EXPECT_FALSE(D().HasFile());
    EXPECT_TRUE(errors.empty());
}

// A file that cannot be opened is reported, and no empty viewer is left beside the main window.
TEST_F(Viewer, AFileThatCannotBeOpenedLeavesNoViewerShown) {
    WriteFile("unopenable.txt", "text\r\n");
    {
        ::chmod("unopenable.txt", 0);
        const qbtest::PermissionsHold hold;
        Open("unopenable.txt");
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Error number 70")) << errors[0].toStdString();
    EXPECT_FALSE(V().isVisible());
    EXPECT_TRUE(MainWindow().isVisible());
    EXPECT_TRUE(MainWindow().isEnabled());

    Open("five.PRO"); // the next opening is as ever
    EXPECT_TRUE(V().isVisible());
    EXPECT_EQ(V().pnlLinesInFile->caption(), "23 ");
}

// A hovered tool-bar button puts its down face and hover colour away when a modal window comes up over the
// viewer.
TEST_F(Viewer, AHoveredButtonLosesItsHoverFaceUnderAModalWindow) {
    Open("five.PRO");
    ToolBarButton* button = V().cmdTB[0];
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    ASSERT_TRUE(button->FaceIsDown());
    bool down = true;
    QColor underTheModal;
    qbtest::OnModal("frmAbout", [&](QWidget* about) {
        down = button->FaceIsDown();
        underTheModal = button->palette().color(QPalette::Active, QPalette::ButtonText);
        about->close();
    });
    Item("mnuHelp", 1);
    EXPECT_FALSE(down);
    EXPECT_EQ(underTheModal, FaceUpColour());
}

// Each button's picture says what it does, no two alike, and swaps to its down face under the pointer.
TEST_F(Viewer, ToolBarPicturesSwapToTheirDownFaceOnEnterAndBackOnLeave) {
    Open("five.PRO");
    const Glyph glyphs[FrmFileView::kToolButtons] = {
        Glyph::Open, Glyph::Terminal, Glyph::Split,  Glyph::Copy, Glyph::Lens, Glyph::RepeatFind, Glyph::Step,
        Glyph::Jump, Glyph::Top,      Glyph::Bottom, Glyph::Font, Glyph::Help, Glyph::Exit,
    };
    std::set<std::string> faces;
    for (std::size_t i = 0; i < std::size(glyphs); ++i) {
        qbtest::ExpectPictureSwap(V().cmdTB[i], glyphs[i]);
        faces.insert(qbtest::PictureKey(V().cmdTB[i]->icon(), kFaceSize));
    }
    EXPECT_EQ(faces.size(), std::size(glyphs));
}

TEST_F(Viewer, MenuItemsAndToolBarButtonsHaveTheirCaptionsKeysAndTips) {
    Open("five.PRO");
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence key;
    };
    const Item items[] = {
        {"mnuFile(0)", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnuFile(1)", "&DOS", QKeySequence(Qt::CTRL | Qt::Key_F1)},
        {"mnuFile(3)", "&Split", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mnuFile(5)", "E&xit Viewer", QKeySequence(Qt::Key_F7)},
        {"mnuEdit(0)", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"mnuSearch(0)", "&Find Text", QKeySequence(Qt::Key_F2)},
        {"mnuSearch(1)", "&Repeat Search", QKeySequence(Qt::Key_F3)},
        {"mnuSearch(2)", "&Jump to Line", QKeySequence(Qt::Key_F4)},
        {"mnuSearch(3)", "Record &Stepper", QKeySequence(Qt::Key_F8)},
        {"mnuSearch(5)", "&Top", QKeySequence()},
        {"mnuSearch(6)", "&Bottom", QKeySequence()},
        {"mnuOptions(0)", "&Font", QKeySequence()},
        {"mnuHelp(0)", "File &Viewer Help", QKeySequence()},
        {"mnuHelp(1)", "&About", QKeySequence()},
    };
    for (const Item& item : items) {
        auto* action = V().findChild<QAction*>(item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), item.caption) << item.name;
        EXPECT_EQ(action->shortcut(), item.key) << item.name;
    }
    const char* captions[] = {"Open", "DOS", "Split",  "Copy", "Find", "Repeat", "Step",
                              "Jump", "Top", "Bottom", "Font", "Help", "Exit"};
    for (int i = 0; i < FrmFileView::kToolButtons; ++i) {
        EXPECT_EQ(V().cmdTB[static_cast<std::size_t>(i)]->text(), captions[i]) << i;
        EXPECT_TRUE(V().cmdTB[static_cast<std::size_t>(i)]->toolTip().startsWith(' ')) << i;
    }
    EXPECT_EQ(V().cmdTB[6]->toolTip(),
              " Step through the file record-by-record, if it is a filtered record file. ");

    // The keys reach their items from the display; F1 opens the viewer's help topic.
    V().activateWindow();
    D().setFocus();
    QTest::keyClick(&D(), Qt::Key_F8);
    EXPECT_EQ(D().TopLine(), 6);
    qbtest::TempCwd programFolder;
    WriteFile(programFolder.Path("QUIL3_B.HLP"), "help");
    Rs().gsAppPath = programFolder.dir().path().toStdString();
    QTest::keyClick(&D(), Qt::Key_F1);
    ASSERT_FALSE(prompts.helpRequests.empty());
    EXPECT_EQ(prompts.helpRequests.back().second, kHelpFileViewer);
    QTest::keyClick(&D(), Qt::Key_C, Qt::ControlModifier); // the label the stepper selected
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Record - ");

    // Shut-down's release reaches the display.
    ReleaseViewerFile();
    EXPECT_FALSE(D().HasFile());
}

TEST_F(Viewer, RefusesEmptyFilesAndNonFilesAndAsksAgainACancelIsSilent) {
    WriteFile("empty.txt", "");
    ASSERT_EQ(::mkfifo(cwd.Path("pipe").c_str(), 0600), 0);
    WriteFile("one.txt", "\r\n");
    prompts.AnswerFile(QString::fromStdString(cwd.Path("empty.txt")));
    prompts.AnswerMessage(MsgAnswer::Ok);
    prompts.AnswerFile(QString::fromStdString(cwd.Path("pipe")));
    prompts.AnswerMessage(MsgAnswer::Ok);
    prompts.AnswerFile(QString::fromStdString(cwd.Path("one.txt")));
    DoCommand(kCmdViewFile);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].title, "Zero-Length File");
    EXPECT_EQ(prompts.messages[0].text.toStdString(),
              cwd.Path("empty.txt") + "\r\n\r\nis a zero-length file.");
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.messages[1].title, "File Open Error");
    EXPECT_EQ(prompts.fileRequests.size(), 3u);
    EXPECT_EQ(V().pnlLinesInFile->caption(), "1 "); // one empty line is a file to show
    EXPECT_TRUE(errors.empty());

    // Open inside the viewer, cancelled: silent, and the display stays empty.
    Item("mnuFile", 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(D().HasFile());
    EXPECT_EQ(V().pnlFileName->caption(), "");
    EXPECT_EQ(Rs().gsInFile, "");

    // A file that is gone: the error is reported.
    prompts.AnswerFile(QString::fromStdString(cwd.Path("gone.txt")));
    DoCommand(kCmdViewFile);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Error number 53")) << errors[0].toStdString();
}

TEST_F(Viewer, LargeFileNoticeStandsUntilTheLoadIsComplete) {
    FileDisplay::SetLoadSliceBytes(4096); // the load takes several slices of the event loop
    for (const std::size_t size : {std::size_t{200000}, std::size_t{200001}}) {
        SCOPED_TRACE(size);
        std::string bytes(size, 'x');
        for (std::size_t i = 63; i < size; i += 64)
            bytes[i] = '\n';
        WriteFile("big.txt", bytes);
        Open("big.txt");
        FrmBigLoad* notice = BigLoadWindowIfLoaded();
        if (size == 200000) {
            EXPECT_TRUE(!notice || !notice->isVisible());
        } else {
            ASSERT_NE(notice, nullptr);
            EXPECT_TRUE(notice->isVisible());
            EXPECT_EQ(notice->windowTitle(), "Loading");
            EXPECT_EQ(notice->pnlOne->caption(), "Loading a large file.");
            EXPECT_EQ(notice->pnlTwo->caption(), "This will take a moment.");
            EXPECT_EQ(V().pnlLinesInFile->caption(), "");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !D().Loading(); }, 5000));
        EXPECT_TRUE(!BigLoadWindowIfLoaded() || !BigLoadWindowIfLoaded()->isVisible());
        EXPECT_EQ(V().pnlLinesInFile->caption(), QString::number((size + 63) / 64) + " ");
        Item("mnuFile", 5);
    }
    // Left while the load goes on: the notice goes with the file, not left behind the main window.
    Open("big.txt");
    ASSERT_TRUE(D().Loading());
    Item("mnuFile", 5);
    EXPECT_FALSE(BigLoadWindowIfLoaded()->isVisible());
}

TEST_F(Viewer, FindAndRepeatWalkTheMatchesThenStartOverAndShareTheSearchText) {
    WriteFile("abc.txt", "xx abab\r\nyy\r\nab\r\n");
    Open("abc.txt");
    Button(5); // Repeat before any search
    EXPECT_EQ(LastTitle(), "No Search To Repeat");
    EXPECT_EQ(LastText(),
              "There is no prior search to repeat.  You may, however, use the 'Find Text' command "
              "or 'Search' button now, if you like.");
    prompts.AnswerInput(QString("ab"));
    Button(4); // Find
    ASSERT_EQ(prompts.inputPrompts.size(), 1u);
    EXPECT_EQ(prompts.inputPrompts[0], "Search text:");
    EXPECT_EQ(Rs().gsSearchText, "ab");
    EXPECT_EQ(D().SelStart(), 4);
    EXPECT_EQ(Selected(), "ab");
    prompts.messages.clear();
    Item("mnuSearch", 1);
    EXPECT_EQ(D().SelStart(), 6); // the occurrence right after the first is not skipped
    Item("mnuSearch", 1);
    EXPECT_EQ(D().SelStart(), 14);
    EXPECT_EQ(D().SelectedLine(), 3);
    EXPECT_TRUE(prompts.messages.empty());
    Item("mnuSearch", 1);
    EXPECT_EQ(LastTitle(), "Text Not Found");
    EXPECT_EQ(LastText(), "No further occurences of the search text.");
    EXPECT_EQ(D().SelStart(), 0);
    Item("mnuSearch", 1);
    EXPECT_EQ(D().SelStart(), 4); // from the start of the file again

    // A clicked line: the search goes on after it.
    D().SetSelectedLine(2);
    Item("mnuSearch", 1);
    EXPECT_EQ(D().SelStart(), 14);

    // The sifter's last search is the viewer's too; a cancelled Find forgets it.
    Rs().gsSearchText = "yy";
    D().SetSelStart(0);
    Item("mnuSearch", 1);
    EXPECT_EQ(D().SelectedLine(), 2);
    prompts.AnswerInput(std::nullopt);
    Item("mnuSearch", 0);
    EXPECT_EQ(Rs().gsSearchText, "");
    Item("mnuSearch", 1);
    EXPECT_EQ(LastTitle(), "No Search To Repeat");
}

TEST_F(Viewer, RecordStepperBringsEachNextLabelToTheTopFromTheLineAfterTheTopLine) {
    Open("five.PRO");
    Button(6); // Step: the label on the top line is passed over
    EXPECT_EQ(D().TopLine(), 6);
    EXPECT_EQ(Selected(), "Record - ");
    Item("mnuSearch", 3);
    EXPECT_EQ(D().TopLine(), 11);
    // A search that selected something further down does not make the stepper skip label 4.
    prompts.AnswerInput(QString("Evans"));
    Item("mnuSearch", 0);
    EXPECT_EQ(D().SelectedLine(), 23);
    D().SetTopLine(11);
    Item("mnuSearch", 3);
    EXPECT_EQ(D().TopLine(), 15);
    Item("mnuSearch", 3);
    EXPECT_EQ(D().TopLine(), 20);
    EXPECT_EQ(V().pnlViewLine->caption(), "20 ");
    prompts.messages.clear();
    for (int i = 0; i < 2; ++i) { // the last label is on top: every further step says so
        Item("mnuSearch", 3);
        EXPECT_EQ(LastTitle(), "Last Record");
        EXPECT_EQ(LastText(), "No further 'Record - N' style record labels found.");
        EXPECT_EQ(D().TopLine(), 20);
    }
    Button(8); // Top, then a step: the first label after the top line
    EXPECT_EQ(D().TopLine(), 1);
    Item("mnuSearch", 3);
    EXPECT_EQ(D().TopLine(), 6);
}

TEST_F(Viewer, JumpAsksUntilItGetsALineOfTheFileAndTakesAnyLineNumber) {
    WriteFile("many.txt", NumberedLines(40000));
    Open("many.txt");
    for (const char* answer : {"abc", "1.5", "40001", "0", "-3", "99999999999999999999999"}) {
        prompts.AnswerInput(QString(answer));
        prompts.AnswerMessage(MsgAnswer::Ok);
    }
    prompts.AnswerInput(QString(" 33000 "));
    Button(7);
    ASSERT_FALSE(prompts.inputPrompts.empty());
    EXPECT_EQ(prompts.inputPrompts[0], "Jump to what line?\r\n\r\n(1 to 40000)");
    const std::vector<std::pair<QString, QString>> expected = {
        {"Zero or Non-numeric Input Error", "Please choose a number."},
        {"Zero or Non-numeric Input Error", "Please choose a number."},
        {"Jump Error", "There aren't that many lines."},
        {"Jump Error", "You chose a line less than 1."},
        {"Jump Error", "You chose a line less than 1."},
        {"Jump Error", "There aren't that many lines."},
    };
    ASSERT_EQ(prompts.messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(prompts.messages[i].title, expected[i].first) << i;
        EXPECT_EQ(prompts.messages[i].text, expected[i].second) << i;
    }
    EXPECT_EQ(D().TopLine(), 33000); // beyond 16 bits
    Item("mnuSearch", 2);            // an empty answer ends it silently
    EXPECT_EQ(prompts.messages.size(), expected.size());
    EXPECT_EQ(D().TopLine(), 33000);
}

TEST_F(Viewer, BottomPutsTheTwentiethLineFromTheEndOnTopWhenThereIsOne) {
    const std::pair<int, std::int64_t> cases[] = {{20, 3}, {21, 1}, {22, 2}, {1000, 980}};
    for (const auto& [lines, top] : cases) {
        WriteFile("n.txt", NumberedLines(lines));
        Open("n.txt");
        D().SetTopLine(3);
        Button(9);
        EXPECT_EQ(D().TopLine(), top) << lines << " lines";
        Button(8);
        EXPECT_EQ(D().TopLine(), 1);
        Item("mnuFile", 5);
    }
}

// Ctrl+End before the file is loaded: the pass to the end finds the long last line, whose horizontal scroll
// bar takes rows from the view; the last line still stands whole on the last row.
TEST_F(Viewer, CtrlEndAtOnceShowsTheLastLineWholeAboveTheScrollBarItsPassBrought) {
    FileDisplay::SetLoadSliceBytes(4096); // the first screen comes before the long line is indexed
    WriteFile("tail.txt", NumberedLines(30000) + std::string(20000, 'w') + "\r\n");
    Open("tail.txt");
    ASSERT_TRUE(D().Loading());
    ASSERT_FALSE(D().horizontalScrollBar()->isVisible());
    QTest::keyClick(&D(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(D().Loading());
    EXPECT_EQ(V().pnlLinesInFile->caption(), "30001 ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return D().horizontalScrollBar()->isVisible(); }, 5000));
    const int rows = D().viewport()->height() / D().fontMetrics().height();
    EXPECT_EQ(D().TopLine(), 30001 - rows + 1);
}

// What needs the whole file before it is loaded waits for its index in slices, with a yield after each: the
// wait pointer and the notice show it, with how far it is; the viewer takes no command meanwhile; Esc at the
// third slice stops it at once, the viewer where the user had it and the load going on. Asked again without
// Esc, the command finishes.
TEST_F(Viewer, WaitingForTheWholeFileShowsItTakesNoCommandAndEscStopsItWhereTheUserWas) {
    YieldingProgress::SetDefaultIntervalMs(0);
    WriteFile("long.txt", NumberedLines(60000));
    const int rows = [&] {
        Open("long.txt");
        return D().viewport()->height() / D().fontMetrics().height();
    }();
    bool stopAtThird = true;
    struct Way {
        const char* name;
        std::function<void()> ask;
        std::int64_t top; // once finished
    };
    const Way ways[] = {
        {"Ctrl+End", [&] { QTest::keyClick(&D(), Qt::Key_End, Qt::ControlModifier); }, 60000 - rows + 1},
        {"Bottom", [&] { Button(9); }, 59980},
        {"Jump",
         [&] {
             if (!stopAtThird) // stopped, it asks nothing
                 prompts.AnswerInput(QString("100"));
             Button(7);
         },
         100},
    };
    FileDisplay::SetLoadSliceBytes(4096);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Open("long.txt");
        D().SetTopLine(7);
        prompts.inputPrompts.clear();
        std::vector<int> told;
        stopAtThird = true;
        const QMetaObject::Connection tell =
            QObject::connect(&D(), &FileDisplay::IndexWaitProgress, [&](int percent) {
                told.push_back(percent);
                const QCursor* pointer = QGuiApplication::overrideCursor();
                EXPECT_TRUE(pointer && pointer->shape() == Qt::WaitCursor);
                FrmBigLoad* notice = BigLoadWindowIfLoaded();
                ASSERT_TRUE(notice && notice->isVisible());
                EXPECT_EQ(notice->pnlTwo->caption(), QString::number(percent) + "% read. Press Esc to stop.");
                if (told.size() == 2) { // a command key and a click on Top start nothing
                    QTest::keyClick(&D(), Qt::Key_F2);
                    QTest::mouseClick(V().findChild<ToolBarButton*>("cmdTB(8)"), Qt::LeftButton);
                }
                if (told.size() == 3 && stopAtThird)
                    QTest::keyClick(&D(), Qt::Key_Escape);
            });
        way.ask();
        EXPECT_EQ(told.size(), 3u); // no slice after Esc
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_EQ(D().TopLine(), 7);
        EXPECT_TRUE(D().Loading());
        EXPECT_TRUE(prompts.inputPrompts.empty());
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        ASSERT_NE(BigLoadWindowIfLoaded(), nullptr);
        EXPECT_EQ(BigLoadWindowIfLoaded()->pnlTwo->caption(), "This will take a moment.");

        stopAtThird = false;
        way.ask();
        QObject::disconnect(tell);
        EXPECT_FALSE(D().Loading());
        EXPECT_EQ(D().TopLine(), way.top);
        EXPECT_EQ(V().pnlLinesInFile->caption(), "60000 ");
        EXPECT_FALSE(BigLoadWindowIfLoaded()->isVisible());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        Item("mnuFile", 5);
    }
}

TEST_F(Viewer, CopyPutsTheSelectionOnTheClipboardOrSaysThereIsNone) {
    Open("five.PRO");
    QGuiApplication::clipboard()->setText("before");
    Button(3);
    EXPECT_EQ(LastTitle(), "Copy Error");
    EXPECT_EQ(LastText(), "No text has been selected for the copy command.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before"); // left as it was
    const int h = D().fontMetrics().height();
    QTest::mouseClick(D().viewport(), Qt::LeftButton, {}, QPoint(5, 2 * h + h / 2));
    Item("mnuEdit", 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "TI- Alpha one\r\n");
}

// A UTF-8 record file with one byte that is not UTF-8 (a Windows-1252 é): shown, found and copied as
// written.
TEST_F(Viewer, Utf8TextIsShownFoundAndCopiedAsWritten) {
    const std::string bytes = "Record - 1\r\n\r\nAU- M\xC3\xBCller, Jos\xC3\xA9\r\n"
                              "TI- Caf\xE9 au lait, \xC5\x81\xC3\xB3"
                              "d\xC5\xBA \xE2\x82\xAC 5\r\n";
    WriteFile("utf8.PRO", bytes);
    Open("utf8.PRO");
    EXPECT_EQ(D().RowInView(3).text, QString::fromUtf8("AU- Müller, José"));
    EXPECT_EQ(D().RowInView(4).text, QString::fromUtf8("TI- Café au lait, Łódź € 5"));

    prompts.AnswerInput(QString::fromUtf8("José"));
    Button(4); // Find
    EXPECT_EQ(Rs().gsSearchText, "Jos\xC3\xA9");
    EXPECT_EQ(D().SelStart(), static_cast<std::int64_t>(bytes.find("Jos") + 1));
    EXPECT_EQ(Selected(), "Jos\xC3\xA9");
    Item("mnuEdit", 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("José"));

    prompts.AnswerInput(QString::fromUtf8("Café au lait, Łódź"));
    Button(4);
    EXPECT_EQ(D().SelectedLine(), 4);
    Item("mnuEdit", 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Café au lait, Łódź"));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(Viewer, FontIsAppliedAndKeptOnlyWithSaveSettingAndACancelChangesNothing) {
    Open("five.PRO");
    const QFont start = D().font();
    EXPECT_EQ(start.family(), "Courier New");
    EXPECT_EQ(start.pointSizeF(), 10);

    fontOptionsCancelled = true; // the options dialog's Cancel
    Button(10);
    EXPECT_EQ(Rs().giCancel, 0);
    EXPECT_EQ(D().font(), start);
    fontOptionsCancelled = false;

    Item("mnuOptions", 0); // the font dialog's Cancel: nothing, and no message
    EXPECT_EQ(D().font(), start);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(prompts.messages.empty());

    QFont session("DejaVu Sans Mono");
    session.setPointSizeF(12);
    prompts.AnswerFont(session);
    Item("mnuOptions", 0); // "Session Only"
    EXPECT_EQ(D().font().pointSizeF(), 12);
    EXPECT_EQ(GetSetting("File Viewer Fonts", "FontSize", "none"), "none");

    QFont saved("DejaVu Sans Mono");
    saved.setPointSizeF(10.5);
    saved.setBold(true);
    saved.setStrikeOut(true);
    prompts.AnswerFont(saved);
    fontOptions.saveSetting = true;
    Item("mnuOptions", 0);
    EXPECT_EQ(GetSetting("File Viewer Fonts", "FontName"), "DejaVu Sans Mono");
    EXPECT_EQ(GetSetting("File Viewer Fonts", "FontSize"), "10.5");
    EXPECT_EQ(GetSetting("File Viewer Fonts", "FontBold"), "True");
    EXPECT_EQ(GetSetting("File Viewer Fonts", "FontItalic"), "False");
    EXPECT_EQ(GetSetting("File Viewer Fonts", "FontUnderline"), "False");
    EXPECT_EQ(GetSetting("File Viewer Fonts", "FontStrikethru"), "True");

    // The close box unloads the viewer; the next one starts with the stored font.
    V().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FileViewWindowIfLoaded(), nullptr);
    EXPECT_TRUE(MainWindow().isVisible());
    Open("five.PRO");
    EXPECT_EQ(D().font().family(), "DejaVu Sans Mono");
    EXPECT_EQ(D().font().pointSizeF(), 10.5);
    EXPECT_TRUE(D().font().bold());

    // A stored size that cannot be read gives the default size.
    SaveSetting("File Viewer Fonts", "FontSize", "large");
    V().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Open("five.PRO");
    EXPECT_EQ(D().font().pointSizeF(), 10);
    for (const char* key :
         {"FontName", "FontSize", "FontBold", "FontItalic", "FontUnderline", "FontStrikethru"})
        SaveSetting("File Viewer Fonts", key, "");
}

TEST_F(Viewer, ResizeRuleNeverGivesANegativeSize) {
    const ViewerLayoutTwips big = ViewerResizeRule(10800, 7600, 660, 120, 900);
    EXPECT_EQ(big.backgroundHeight, 6940);
    EXPECT_EQ(big.displayWidth, 10430);
    EXPECT_EQ(big.displayHeight, 5190);
    const ViewerLayoutTwips tiny = ViewerResizeRule(300, 500, 660, 120, 900);
    EXPECT_EQ(tiny.backgroundHeight, 400);
    EXPECT_EQ(tiny.displayWidth, 400);
    EXPECT_EQ(tiny.displayHeight, 400);
}

// ---- split ----

class Split : public Viewer {
protected:
    void SetUp() override {
        Viewer::SetUp();
        std::string bytes;
        for (int i = 1; i <= 10; ++i)
            bytes += "line " + std::to_string(i) + (i == 10 ? "" : (i % 2 ? "\n" : "\r\n"));
        WriteFile("ten.txt", bytes);
        ten = bytes;
        Open("ten.txt");
    }
    FrmSplit& S() { return SplitWindow(); }
    void Names(const QString& first, const QString& second) {
        S().txtSplitFile1->setText(first);
        S().txtSplitFile2->setText(second);
    }
    std::string Lines(int from, int to) {
        std::string bytes;
        for (int i = from; i <= to; ++i)
            bytes += "line " + std::to_string(i) + "\r\n";
        return bytes;
    }
    // What of the dialog is not as a fresh one has it: empty boxes, Split and Cancel to press, no Okay, an
    // empty bar.
    std::string Afresh() {
        std::string stale;
        if (!S().txtSplitFile1->text().isEmpty() || !S().txtSplitFile2->text().isEmpty())
            stale += " names kept;";
        if (!S().cmdSplit->isEnabled())
            stale += " Split greyed;";
        if (!S().cmdCancel->isVisible() || !S().cmdCancel->isEnabled())
            stale += " no Cancel;";
        if (S().cmdOkay->isVisible())
            stale += " Okay shown;";
        if (S().pnlProgress->floodPercent() != 0)
            stale += " bar at " + std::to_string(S().pnlProgress->floodPercent()) + "%;";
        return stale;
    }
    std::string ten;
};

TEST_F(Split, WritesTheLinesBeforeTheClickedLineAndTheRestThenShowsTheFileAgain) {
    const int h = D().fontMetrics().height();
    QTest::mouseClick(D().viewport(), Qt::LeftButton, {}, QPoint(5, 3 * h + h / 2)); // line 4
    Button(2);
    ASSERT_TRUE(S().isVisible());
    EXPECT_EQ(S().windowTitle(), "Split File");
    EXPECT_FALSE(V().isEnabled());
    EXPECT_FALSE(S().cmdOkay->isVisible());

    // A box left empty: Split does nothing yet.
    Names("", "two.txt");
    S().cmdSplit->click();
    EXPECT_FALSE(FileExists("two.txt"));
    Names("one.txt", "two.txt");
    S().cmdSplit->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ReadFile("one.txt"), Lines(1, 3));
    EXPECT_EQ(ReadFile("two.txt"), Lines(4, 10)); // CR LF also after a last line that had none
    EXPECT_EQ(ReadFile("ten.txt"), ten);          // the input is not changed
    EXPECT_EQ(S().pnlProgress->floodPercent(), 100);
    EXPECT_TRUE(S().cmdOkay->isVisible());
    EXPECT_FALSE(S().cmdCancel->isVisible());
    EXPECT_TRUE(V().isEnabled());
    EXPECT_EQ(D().File().toStdString(), cwd.Path("ten.txt"));
    EXPECT_EQ(D().SelectedLine(), 0);
    S().cmdOkay->click();
    EXPECT_FALSE(S().isVisible());

    // Nothing is selected after a split: a second one needs a new click.
    Item("mnuFile", 3);
    EXPECT_EQ(LastTitle(), "Split File Error");
    EXPECT_TRUE(LastText().startsWith("To use the Split command it is necessary first to select the line"));
    EXPECT_FALSE(S().isVisible());
}

// A split has no yield of its own, so its copy looks for an end signal: one noted at any line ends the
// program by it at once, with the earlier parts as they were and no temporary file.
TEST_F(Split, ASignalDuringTheCopyEndsItAtOnceWithTheEarlierPartsAsTheyWere) {
    WriteFile("one.txt", "earlier one");
    WriteFile("two.txt", "earlier two");
    const auto before = qbtest::FolderDigest();
    for (const std::int64_t at : {1, 3, 4, 9, 10}) { // in the first part, at its end, in the second, last
        const int status = qbtest::WaitStatusOfChild({}, [at] {
            SplitFileAtLine("ten.txt", 4, "one.txt", "two.txt", [at](std::int64_t lines) {
                if (lines == at)
                    ::raise(SIGTERM);
                else if (lines > at)
                    ::_exit(99); // the copy went on
            });
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "line " << at << ": " << status;
        EXPECT_EQ(qbtest::FolderDigest(), before) << "line " << at;
    }
}

TEST_F(Split, UsesTheLineAFindMovedTheSelectionToAndTheFirstAndLastLines) {
    prompts.AnswerInput(QString("line 7"));
    Item("mnuSearch", 0);
    Item("mnuFile", 3);
    Names("a.txt", "b.txt");
    S().cmdSplit->click();
    EXPECT_EQ(ReadFile("a.txt"), Lines(1, 6));
    EXPECT_EQ(ReadFile("b.txt"), Lines(7, 10));
    S().cmdOkay->click();

    for (const auto& [line, firstEnd] : {std::pair{1, 0}, std::pair{10, 9}}) {
        D().SetSelectedLine(line);
        Item("mnuFile", 3);
        Names("c.txt", "d.txt");
        S().cmdSplit->click();
        EXPECT_EQ(ReadFile("c.txt"), Lines(1, firstEnd)) << line;
        EXPECT_EQ(ReadFile("d.txt"), Lines(line, 10)) << line;
        S().cmdOkay->click();
    }
}

TEST_F(Split, RefusesNamesThatWouldOverwriteTheInputOrEachOtherOrAreNoFiles) {
    D().SetSelectedLine(5);
    Item("mnuFile", 3);
    ::mkdir(cwd.Path("sub").c_str(), 0700);
    const QString viewed = QString::fromStdString(cwd.Path("ten.txt"));
    const std::pair<QString, QString> refused[] = {
        {"same.txt", "same.txt"}, {"same.txt", " same.txt "}, {"ten.txt", "b.txt"},
        {"a.txt", "./ten.txt"},   {"sub/", "b.txt"},          {"a.txt", ".."},
        {"a\tb.txt", "b.txt"},    {"a.txt", "sub/.."},        {"   ", "b.txt"}, // blanks only
        {"a.txt", "sub"},                                                       // a folder
    };
    for (const auto& [first, second] : refused) {
        prompts.messages.clear();
        Names(first, second);
        S().cmdSplit->click();
        ASSERT_EQ(prompts.messages.size(), 1u) << first.toStdString() << " " << second.toStdString();
        EXPECT_EQ(LastTitle(), "Split File Error");
        EXPECT_TRUE(S().cmdSplit->isEnabled()); // the names can be mended
        EXPECT_TRUE(S().cmdCancel->isEnabled());
        EXPECT_EQ(D().File(), viewed);
    }
    EXPECT_EQ(ReadFile("ten.txt"), ten);
    EXPECT_FALSE(FileExists("same.txt"));
    EXPECT_FALSE(FileExists("a.txt"));
    EXPECT_TRUE(errors.empty());

    // A path chosen in the Save As dialog may lie in another folder, which the dialog makes current: a bare
    // name typed then goes there too.
    prompts.AnswerFile(QString::fromStdString(cwd.Path("sub/a.txt")));
    QTest::mouseDClick(S().txtSplitFile1, Qt::LeftButton);
    EXPECT_EQ(S().txtSplitFile1->text().toStdString(), cwd.Path("sub/a.txt"));
    S().txtSplitFile2->setText("b.txt");
    S().cmdSplit->click();
    EXPECT_EQ(ReadFile(cwd.Path("sub/a.txt")), Lines(1, 4));
    EXPECT_EQ(ReadFile(cwd.Path("sub/b.txt")), Lines(5, 10));
}

// Names are used as typed or chosen: a typed name with a folder goes there, a bare name to the current
// folder.
TEST_F(Split, TakesATypedNameWithAFolder) {
    D().SetSelectedLine(5);
    Item("mnuFile", 3);
    ::mkdir(cwd.Path("sub").c_str(), 0700);
    Names(QString::fromStdString(cwd.Path("sub/first.txt")), "sub/second.txt");
    S().cmdSplit->click();
    EXPECT_TRUE(prompts.messages.empty()) << LastText().toStdString();
    EXPECT_EQ(ReadFile("sub/first.txt"), Lines(1, 4));
    EXPECT_EQ(ReadFile("sub/second.txt"), Lines(5, 10));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Split, AFailedSplitLeavesOldFilesWholeAndTheViewerShowingItsFile) {
    WriteFile("old.txt", "old contents\r\n");
    D().SetSelectedLine(3);
    Item("mnuFile", 3);
    prompts.AnswerFile(QString::fromStdString(cwd.Path("missing-folder/two.txt")));
    QTest::mouseDClick(S().txtSplitFile2, Qt::LeftButton);
    S().txtSplitFile1->setText("old.txt");
    S().cmdSplit->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Error number")) << errors[0].toStdString();
    EXPECT_EQ(ReadFile("old.txt"), "old contents\r\n");
    EXPECT_FALSE(S().isVisible());
    EXPECT_TRUE(V().isEnabled());
    EXPECT_EQ(D().File().toStdString(), cwd.Path("ten.txt"));
    EXPECT_EQ(D().LineCount(), 10);
    // No stray part is left beside the names.
    EXPECT_EQ(QDir(cwd.dir().path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // five, ten, old
}

// Every way out of the Split dialog gives the viewer back, and the next Split starts from a fresh dialog:
// Okay, the close box and Esc of a finished split, Cancel and Esc before one, the viewer's Split pressed
// again while a finished one waits for its Okay (a split of its own, from a fresh dialog), and the viewer's
// Exit then (the dialog goes with the viewer and does not come back with the next one).
TEST_F(Split, EveryWayOutGivesTheViewerBackAndTheNextSplitStartsAfresh) {
    struct Row {
        const char* way;
        bool finished; // the split is done first
        std::function<void()> out;
    };
    const Row rows[] = {
        {"Okay", true, [this] { S().cmdOkay->click(); }},
        {"close box", true, [this] { S().close(); }},
        {"Esc", true, [this] { QTest::keyClick(&S(), Qt::Key_Escape); }},
        {"Cancel", false, [this] { S().cmdCancel->click(); }},
        {"Esc before the split", false, [this] { QTest::keyClick(&S(), Qt::Key_Escape); }},
        {"a second Split", true,
         [this] {
             D().SetSelectedLine(7);
             Button(2);
             ASSERT_TRUE(S().isVisible());
             EXPECT_EQ(Afresh(), "") << "the second Split";
             EXPECT_FALSE(V().isEnabled());
             Names("c.txt", "d.txt");
             S().cmdSplit->click();
             EXPECT_EQ(ReadFile("c.txt"), Lines(1, 6));
             EXPECT_EQ(ReadFile("d.txt"), Lines(7, 10));
             ASSERT_TRUE(S().cmdOkay->isVisible());
             S().cmdOkay->click();
         }},
        {"Exit from the viewer", true,
         [this] {
             Item("mnuFile", 5);
             EXPECT_FALSE(V().isVisible());
             EXPECT_FALSE(S().isVisible());
             EXPECT_TRUE(MainWindow().isVisible());
             Open("ten.txt");
             ASSERT_TRUE(V().isVisible());
         }},
    };
    for (const Row& row : rows) {
        D().SetSelectedLine(4);
        Button(2);
        ASSERT_TRUE(S().isVisible()) << row.way;
        if (row.finished) {
            Names("a.txt", "b.txt");
            S().cmdSplit->click();
            ASSERT_TRUE(S().cmdOkay->isVisible()) << row.way;
            ASSERT_TRUE(V().isEnabled()) << row.way;
        }
        row.out();
        EXPECT_FALSE(S().isVisible()) << row.way;
        EXPECT_TRUE(V().isEnabled()) << row.way;
        EXPECT_TRUE(V().isVisible()) << row.way;
        // The next Split: a fresh dialog over a viewer it holds.
        D().SetSelectedLine(2);
        Item("mnuFile", 3);
        ASSERT_TRUE(S().isVisible()) << row.way;
        EXPECT_EQ(Afresh(), "") << row.way;
        EXPECT_FALSE(V().isEnabled()) << row.way;
        S().cmdCancel->click();
        EXPECT_TRUE(V().isEnabled()) << row.way;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Split, CancelAndACancelledSaveAsCloseTheDialogAndGiveTheViewerBack) {
    for (int way = 0; way < 2; ++way) {
        D().SetSelectedLine(2);
        Item("mnuFile", 3);
        ASSERT_TRUE(S().isVisible());
        if (way == 0)
            S().cmdCancel->click();
        else
            QTest::mouseDClick(S().txtSplitFile1, Qt::LeftButton); // the Save As is cancelled
        EXPECT_FALSE(S().isVisible()) << way;
        EXPECT_TRUE(V().isEnabled()) << way;
        EXPECT_EQ(D().SelectedLine(), 0) << way;
    }
    EXPECT_TRUE(errors.empty());
    // A later open dialog's Cancel is still a cancel.
    Item("mnuFile", 0);
    EXPECT_TRUE(errors.empty());
}

} // namespace
