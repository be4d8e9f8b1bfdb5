// The working-directory, font options and about dialogs.
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "shell/Commands.h"
#include "shell/FrmAbout.h"
#include "shell/FrmMain.h"
#include "shell/FrmOptionsFonts.h"
#include "shell/FrmSettings.h"
#include "shell/Startup.h"
#include "widgets/Prompts.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;

namespace {

// Each test starts from a reset run state and a settings store in a temporary folder of its own.
// Prompts are scripted, so a message or help request is recorded instead of shown, and the main
// window is shown and exposed.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes first so values set by an earlier test, such as giCancel or gsAppPath, do
        // not carry into this one.
        Rs().Reset();
        UseSettingsFolder(store_.path());
        SetPrompts(&prompts);
        InstallCommandTable();
        MainWindow().show();
        // Waiting for exposure keeps focus and active-window checks in later steps from racing the
        // window system; if the window never shows, the test stops here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&MainWindow()));
    }
    // prompts is a member that is destroyed with the fixture, so it is unhooked here and no later
    // code reaches it.
    void TearDown() override { SetPrompts(nullptr); }
    QString Stored(const char* key) { return GetSetting("Working Directory", key, "<none>"); }
    // Settings > Startup Directory, as the user opens it.
    FrmSettings& OpenSettings() {
        // Index 0 of the Settings menu is the path the user takes. SettingsDialog() returns the
        // same object on every opening, so an earlier reference still names the dialog after it is
        // reopened.
        MainWindow().mnuSettings_Click(0);
        return SettingsDialog();
    }
    QTemporaryDir store_;
    ScriptedPrompts prompts;
};

// Cancel writes no key and leaves the current directory as it was. Reopening shows the current
// directory again, not the path that was showing when Cancel was pressed.
TEST_F(Dialogs, SettingsCancelStoresNothingAndTheNextOpeningShowsTheCurrentDirectory) {
    qbtest::TempCwd cwd;
    QTemporaryDir other;
    FrmSettings& dialog = OpenSettings();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(MainWindow().isEnabled());
    EXPECT_EQ(dialog.txtWorkingDir->text(), QDir::currentPath());
    // Changing the directory control updates the text box, which is what Save would read.
    dialog.dir1->setPath(other.path());
    EXPECT_EQ(dialog.txtWorkingDir->text(), other.path());
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(MainWindow().isEnabled());
    EXPECT_EQ(Stored("UserWorkDir"), "<none>");
    EXPECT_EQ(Stored("LastWorkDir"), "<none>");
    EXPECT_EQ(QDir::currentPath(), cwd.dir().path());

    // The return value is ignored because dialog already refers to the same object.
    OpenSettings();
    EXPECT_EQ(dialog.txtWorkingDir->text(), QDir::currentPath());
    // Esc and the close box act as Cancel.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(MainWindow().isEnabled());
    EXPECT_EQ(Stored("UserWorkDir"), "<none>");
}

// Save trims the typed text (the first row stores the path without its spaces). An empty box is
// stored as it is. The radio choice becomes "True" or "False". Every row stores the current
// directory as LastWorkDir.
TEST_F(Dialogs, SettingsSaveStoresTheThreeKeys) {
    qbtest::TempCwd cwd;
    QTemporaryDir user;
    struct Row {
        const char* name;
        QString typed;
        bool override;
        QString userWorkDir, userOverride;
    };
    const Row rows[] = {
        {"override with a directory", "  " + user.path() + " ", true, user.path(), "True"},
        {"override with an empty box", "", true, "", "True"},
        {"last directory", user.path(), false, user.path(), "False"},
    };
    // Each row reopens the same dialog, and its Save overwrites the keys left by the row before.
    for (const Row& row : rows) {
        FrmSettings& dialog = OpenSettings();
        QTest::mouseClick(row.override ? dialog.optUserOverride : dialog.optLastDir, Qt::LeftButton);
        dialog.txtWorkingDir->setText(row.typed);
        QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << row.name;
        EXPECT_TRUE(MainWindow().isEnabled()) << row.name;
        EXPECT_EQ(Stored("UserWorkDir"), row.userWorkDir) << row.name;
        EXPECT_EQ(Stored("UserOverride"), row.userOverride) << row.name;
        EXPECT_EQ(Stored("LastWorkDir"), QDir::currentPath()) << row.name;
        // The stored directory takes effect at the next start only.
        EXPECT_EQ(QDir::currentPath(), cwd.dir().path()) << row.name;
    }
    // Not even the empty box leads to a message, so an empty directory is not checked for
    // existence.
    EXPECT_TRUE(prompts.messages.empty());
}

// An override naming a missing folder brings an exclamation box that shows the path. The dialog
// stays open, the main window stays disabled, and no key is written.
TEST_F(Dialogs, SettingsRefusesADirectoryThatDoesNotExist) {
    qbtest::TempCwd cwd;
    FrmSettings& dialog = OpenSettings();
    QTest::mouseClick(dialog.optUserOverride, Qt::LeftButton);
    dialog.txtWorkingDir->setText(cwd.dir().path() + "/gone");
    QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Startup Directory Error");
    EXPECT_TRUE(prompts.messages[0].text.contains(cwd.dir().path() + "/gone"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(MainWindow().isEnabled());
    EXPECT_EQ(Stored("UserWorkDir"), "<none>");
    EXPECT_EQ(Stored("UserOverride"), "<none>");
    // Cancel closes the dialog so the main window is enabled again for the fixture's teardown.
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
}

// A start-up folder whose name is not valid UTF-8 (made on another system) is stored byte for byte and made
// current again at the next start: as the last working directory, and as the user's, whether the dialog
// showed it or the user typed it as the program shows names. The store stays UTF-8 text, its keys as they
// are.
TEST_F(Dialogs, AStartupFolderWhoseNameIsNotUtf8IsRestoredAsItIs) {
    qbtest::TempCwd cwd;
    // The folder name is built from raw bytes appended to the native form of the temporary path,
    // so it cannot be made through the Qt path classes.
    const std::string folder = ToPath(cwd.dir().path()) + "/d\xe9p";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The toolkit cannot remove a folder so named.
    const std::unique_ptr<const char, void (*)(const char*)> removed(folder.c_str(),
                                                                     [](const char* f) { ::rmdir(f); });
    // This is the same path in the form the program displays, with the name as a Unicode string.
    const QString asShown = cwd.dir().path() + QString::fromUtf8("/d\u00e9p");
    // std::filesystem gives the native bytes, so the check against folder is byte for byte.
    const auto current = [] { return std::filesystem::current_path().string(); };
    struct Row {
        const char* name;
        std::function<void()> store; // run with the folder current
        const char* key;             // where it is stored
    };
    const Row rows[] = {
        {"the last working directory", [] { SaveStartupSettings(); }, "LastWorkDir"},
        {"the user's, as the dialog shows it",
         [&] {
             // No text is typed, so Save stores whatever the dialog showed for the current
             // directory, which is the odd folder.
             FrmSettings& dialog = OpenSettings();
             QTest::mouseClick(dialog.optUserOverride, Qt::LeftButton);
             QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
             EXPECT_FALSE(dialog.isVisible());
             dialog.reject(); // where it was refused
             // Emptying LastWorkDir means the restore at load can only come from UserWorkDir.
             SaveSetting("Working Directory", "LastWorkDir", "");
         },
         "UserWorkDir"},
        {"the user's, typed as the program shows it",
         [&] {
             FrmSettings& dialog = OpenSettings();
             QTest::mouseClick(dialog.optUserOverride, Qt::LeftButton);
             // The Unicode form is typed, so the program must map it back to the raw bytes on
             // disk.
             dialog.txtWorkingDir->setText(asShown);
             QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
             EXPECT_FALSE(dialog.isVisible());
             dialog.reject(); // where it was refused
             SaveSetting("Working Directory", "LastWorkDir", "");
         },
         "UserWorkDir"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty store, so no key left by an earlier row can restore the
        // folder.
        QFile::remove(SettingsFilePath());
        // The folder is entered with POSIX chdir and its raw bytes.
        ASSERT_EQ(::chdir(folder.c_str()), 0);
        row.store();
        // Leaving the folder before loading means that finding it current afterwards can only be
        // the work of LoadStartupSettings.
        ASSERT_EQ(::chdir(ToPath(cwd.dir().path()).c_str()), 0);
        // The next start reads the store from the disk (this process keeps what it wrote).
        QTemporaryDir next;
        // The written file is copied under the name the store takes in the new folder, so the load
        // reads it from disk rather than from this process's copy.
        ASSERT_TRUE(QFile::copy(SettingsFilePath(), next.filePath(QString(kSettingsApp) + ".ini")));
        UseSettingsFolder(next.path());
        LoadStartupSettings();
        EXPECT_EQ(current(), folder);
        // QFile keeps the path to the copy in next, so the switch back to the fixture's store does
        // not change which file is read. The switch comes before the open, so later rows and
        // teardown use store_.
        QFile store(SettingsFilePath());
        UseSettingsFolder(store_.path());
        ASSERT_TRUE(store.open(QIODevice::ReadOnly));
        const QByteArray text = store.readAll();
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString decoded = utf8.decode(text);
        // Any invalid sequence sets hasError, so the raw byte has to be written escaped and not as
        // it is.
        EXPECT_FALSE(utf8.hasError()) << text.toStdString();
        // The section name's space is written percent-encoded in the ini text, while the key
        // appears at the start of a line just as it is named.
        EXPECT_TRUE(decoded.contains("[Working%20Directory]")) << text.toStdString();
        EXPECT_TRUE(decoded.contains(QString("\n") + row.key + "=")) << text.toStdString();
    }
    EXPECT_TRUE(prompts.messages.empty());
}

// The dialog has no parent, so the disabled main window does not disable it as well. The frame
// title keeps its leading and trailing spaces.
TEST_F(Dialogs, SettingsPlacedOverThePaneAndUsableWhileTheMainWindowIsDisabled) {
    FrmSettings& dialog = OpenSettings();
    EXPECT_TRUE(dialog.isWindow());
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    EXPECT_EQ(dialog.Frame3D1->title(), " Startup Working Directory ");
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
}

TEST_F(Dialogs, F1InTheSettingsDialogOpensItsOwnHelpTopic) {
    qbtest::TempCwd programFolder;
    // The help file is written into the folder that gsAppPath then names as the program's folder.
    qbtest::WriteFile(programFolder.Path("QUIL3_B.HLP"), "help");
    Rs().gsAppPath = programFolder.dir().path().toStdString();
    FrmSettings& dialog = OpenSettings();
    // Key presses go to the active window, so the test waits up to 2000 ms for the dialog to
    // become active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 2000));
    // The main window is disabled behind it: the dialog answers F1 itself, from any of its controls.
    for (QWidget* target : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(dialog.txtWorkingDir)}) {
        // The list is cleared for each target, so each press is counted alone.
        prompts.helpRequests.clear();
        QTest::keyClick(target, Qt::Key_F1);
        ASSERT_EQ(prompts.helpRequests.size(), 1u) << target->objectName().toStdString();
        // The second member of the recorded request is the help topic, here 141.
        EXPECT_EQ(prompts.helpRequests[0].second, 141);
    }
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
}

TEST_F(Dialogs, FontOptionsStartClearedEachTimeAndCancelSetsTheFlag) {
    // The defaults are the opposite of the expected values, so a handler that never runs fails the
    // checks.
    struct Seen {
        bool anyChecked = true, sessionOnly = false;
    };
    Seen first, second;
    // The handler runs once the window named frmOptionsFonts is shown modally. ShowFontOptions
    // returns after the handler closes that window.
    qbtest::OnModal("frmOptionsFonts", [&](QWidget* w) {
        auto& d = static_cast<FrmOptionsFonts&>(*w);
        first = {d.chkFonts[0]->isChecked() || d.chkFonts[1]->isChecked() || d.chkFonts[2]->isChecked(),
                 d.optSave[1]->isChecked()};
        // Going by the checks below, the second box becomes fixedFontsOnly and optSave[0] becomes
        // saveSetting.
        QTest::mouseClick(d.chkFonts[1], Qt::LeftButton);
        QTest::mouseClick(d.optSave[0], Qt::LeftButton);
        QTest::mouseClick(d.cmdOkay, Qt::LeftButton);
    });
    const FontOptionsChoice chosen = ShowFontOptions();
    EXPECT_FALSE(first.anyChecked);
    EXPECT_TRUE(first.sessionOnly);
    EXPECT_FALSE(chosen.screenFontsOnly);
    EXPECT_TRUE(chosen.fixedFontsOnly);
    EXPECT_FALSE(chosen.ansiOnly);
    EXPECT_TRUE(chosen.saveSetting);
    EXPECT_EQ(Rs().giCancel, 0);

    // The box checked at the first opening is clear again, so the choices are not kept between
    // openings.
    qbtest::OnModal("frmOptionsFonts", [&](QWidget* w) {
        auto& d = static_cast<FrmOptionsFonts&>(*w);
        second = {d.chkFonts[0]->isChecked() || d.chkFonts[1]->isChecked() || d.chkFonts[2]->isChecked(),
                  d.optSave[1]->isChecked()};
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    ShowFontOptions();
    EXPECT_FALSE(second.anyChecked);
    EXPECT_TRUE(second.sessionOnly);
    EXPECT_EQ(Rs().giCancel, 1);

    // giCancel is cleared so that only Escape can set it back to 1.
    Rs().giCancel = 0;
    qbtest::OnModal("frmOptionsFonts", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    ShowFontOptions();
    EXPECT_EQ(Rs().giCancel, 1);
    EXPECT_EQ(FontOptionsWindow().windowTitle(), "Font Options");
    EXPECT_EQ(FontOptionsWindow().chkFonts[2]->toolTip(),
              " Allow choice among fonts with alphanumeric characters only, not among fonts that have only "
              "symbols.");
}

TEST_F(Dialogs, FontOptionsButtonsStandApartAndClearOfTheEdge) {
    FrmOptionsFonts& d = FontOptionsWindow();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QRect okay = d.cmdOkay->geometry();
    const QRect cancel = d.cmdCancel->geometry();
    // right() is left + width - 1, so the extra -1 gives the blank pixels between the buttons. For
    // example, Okay ending at 99 and Cancel starting at 106 leaves 6.
    EXPECT_GE(cancel.left() - okay.right() - 1, 6) << "between Okay and Cancel";
    // The same count against the window's width gives the blank pixels after Cancel.
    EXPECT_GE(d.width() - cancel.right() - 1, 8) << "between Cancel and the window's edge";
    d.hide();
}

TEST_F(Dialogs, AboutBoxTextsAndSystemInformation) {
    struct Seen {
        QString caption, title, version, description, disclaimer;
        bool stillOpenAfterSysInfo = false;
    } seen;
    qbtest::OnModal("frmAbout", [&](QWidget* w) {
        auto& about = static_cast<FrmAbout&>(*w);
        seen.caption = about.windowTitle();
        seen.title = about.lblTitle->text();
        seen.version = about.lblVersion->text();
        seen.description = about.lblDescription->text();
        seen.disclaimer = about.lblDisclaimer->text();
        // The system information goes through the prompts as a message, and the about box stays
        // open behind it.
        QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
        seen.stillOpenAfterSysInfo = about.isVisible();
        QTest::mouseClick(about.cmdOK, Qt::LeftButton);
    });
    MainWindow().mnuHelp_Click(1);
    EXPECT_EQ(seen.caption, "About Quillbrook v3.0 Beta");
    EXPECT_EQ(seen.title, "Quillbrook v3.0 Beta");
    EXPECT_EQ(seen.version, "Version 2.40.9");
    EXPECT_EQ(seen.description,
              "Database search post-processor for searches of BRS.., DataStar, Dialog, DJN/R "
              "//TEXT, NLM, Orbit, Ovid and STN.");
    // The legal notice, one blank, the company.
    EXPECT_EQ(seen.disclaimer, "Copyright (C) 2026 Quillbrook Software");
    EXPECT_TRUE(seen.stillOpenAfterSysInfo);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "System Information");
    EXPECT_TRUE(prompts.messages[0].text.contains("Kernel: ")) << prompts.messages[0].text.toStdString();
    // The Qt version shown must be the running library's, as qVersion reports it.
    EXPECT_TRUE(prompts.messages[0].text.contains("Qt: " + QString::fromLatin1(qVersion())));
}

// Message boxes, the input box, the about box and the font options carry the dialog frame: a title and a
// close button, and nothing to minimise or maximise them with.
TEST_F(Dialogs, DialogsCarryTheDialogFrameOnly) {
    // DesktopPrompts builds real boxes, so their window flags can be read. OnModal catches each
    // box before it waits for input.
    DesktopPrompts desktop;
    struct Case {
        const char* what;
        const char* name; // the object name of the modal window, "" for Qt's own boxes
        std::function<void()> open;
    } cases[] = {
        {"message box", "", [&] { desktop.Message("Text", "Title", MsgIcon::Exclamation, MsgButtons::Ok); }},
        {"question box", "", [&] { desktop.Message("Text", "Title", MsgIcon::Question, MsgButtons::YesNo); }},
        {"input box", "", [&] { desktop.Input("Prompt", "Title", ""); }},
        {"about box", "frmAbout", [] { MainWindow().mnuHelp_Click(1); }},
        {"font options", "frmOptionsFonts", [] { ShowFontOptions(); }},
    };
    // Qt gives a close button its window menu (Close, Move); the frame is customised, so nothing else.
    const Qt::WindowFlags frame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    for (const Case& c : cases) {
        Qt::WindowFlags seen;
        bool shown = false;
        // An empty name matches the message and input boxes, which have no object name of their
        // own.
        qbtest::OnModal(c.name, [&](QWidget* w) {
            shown = true;
            seen = w->windowFlags();
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject(); // a question without Cancel ignores its close box
        });
        c.open();
        ASSERT_TRUE(shown) << c.what;
        // The fixed-size hint is masked out, so it is allowed whether set or not. On failure the
        // seen flags are printed in hex.
        EXPECT_EQ(seen & ~Qt::MSWindowsFixedSizeDialogHint, frame)
            << c.what << ": " << std::hex << seen.toInt();
    }
}

} // namespace

namespace {
// A frame draws its title between its icon and its buttons: a box as narrow as its field cut "Reorder
// Records" to "Reord…ecords", a message box as wide as its text "Invalid Number of Records Per Page" to
// "Invalid Nu…Per Page". Each box holds its title beside the frame's buttons; an input box also its prompt
// and its value (a message box wraps a long text itself).
TEST_F(Dialogs, BoxesAreSizedFromTheirTexts) {
    // Each box has to be wider than its bold title plus six title-bar heights for the frame's icon
    // and buttons. For example, a title 120 px wide with a 16 px bar needs 216 px.
    DesktopPrompts desktop;
    struct Case {
        QString title, prompt, value;
        bool message = false;
    } cases[] = {
        {"Reorder Records", "lOrder: (1 to 5)", ""},
        {"Jump to Record", "Jump to what record?\r\n\r\n(1 to 5)", ""},
        {"Quillbrook", "Search text:", ""},
        {"Records per Page", "How many records per page (1 to 99):", ""},
        {"Find Text", "Search text:", QString(60, 'w')},
        {"Invalid Number of Records Per Page", "The valid range is 1 to 99.", "", true},
        {"Non-numeric Input Error", "Please choose a number from 1 to 99.", "", true},
        {"Reordering Oversight", "Go on?", "", true},
    };
    for (const Case& c : cases) {
        // width starts at -1 so the ASSERT below catches a box that never reached the handler.
        int width = -1, promptLine = 0, value = 0, title = 0, titleBar = 0;
        qbtest::OnModal("", [&](QWidget* w) {
            width = w->width();
            QFont bold = w->font();
            bold.setBold(true);
            title = QFontMetrics(bold).horizontalAdvance(c.title);
            titleBar = QFontMetrics(bold).height();
            // Only the prompt's first line is measured, so "Jump to what record?" counts and the
            // range line below it does not.
            promptLine = w->fontMetrics().horizontalAdvance(c.prompt.section("\r\n", 0, 0));
            // An empty value measures 0 and passes at once; only the 60-character Find Text value
            // tests the width.
            value = w->fontMetrics().horizontalAdvance(c.value);
            // Rejecting the box lets Message or Input return, so the loop goes on.
            static_cast<QDialog*>(w)->reject();
        });
        if (c.message)
            desktop.Message(c.prompt, c.title, MsgIcon::Exclamation, MsgButtons::Ok);
        else
            desktop.Input(c.prompt, c.title, c.value);
        ASSERT_GE(width, 0) << c.title.toStdString();
        EXPECT_GE(width, title + 6 * titleBar) << c.title.toStdString();
        EXPECT_GT(width, promptLine) << c.title.toStdString();
        EXPECT_GT(width, value) << c.title.toStdString();
    }
}
} // namespace
