/*
 * Tests the prompt layer that the program uses for its questions and file choices. ScriptedPrompts
 * answers each call from answers queued beforehand and records every message it shows.
 * DesktopPrompts shows a real message box, and the timer in WhenBoxShows presses or closes that
 * box from inside its modal loop. The file dialog tests install ScriptedPrompts with SetPrompts,
 * so that any question ProgramFileDialog asks is answered and recorded, and they remove it again
 * at the end.
 */
#include "widgets/Prompts.h"
#include "platform/Paths.h"
#include "platform/RunTimeError.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;

namespace {

// One queued answer is spent by each call: the message answer goes to Message, and the file answer
// gives both the path and filter index 2.
TEST(PromptsSeam, ScriptedAnswersAndRecords) {
    ScriptedPrompts p;
    p.AnswerMessage(MsgAnswer::No);
    p.AnswerFile("/tmp/x.cap", 2);
    EXPECT_EQ(p.Message("Line 1\r\nLine 2", "Title", MsgIcon::Exclamation, MsgButtons::YesNo), MsgAnswer::No);
    FileChoice c = p.OpenFile({"Open", "Captures|*.CAP|All|*.*", 1, {}, true, {}});
    EXPECT_EQ(c.path, "/tmp/x.cap");
    EXPECT_EQ(c.filterIndex, 2);
    // The only file answer was used up above, so this call finds none queued and must throw with
    // kErrCancel rather than return an empty choice.
    try {
        p.OpenFile({"Open", "All|*.*", 1, {}, true, {}});
        FAIL() << "an unanswered file dialog must cancel";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), kErrCancel);
    }
    // OpenFile adds nothing to messages, so only the one Message call is recorded.
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].title, "Title");
    EXPECT_EQ(p.messages[0].icon, MsgIcon::Exclamation);
    // A CR LF pair and a lone CR each become one LF, so "a\r\nb\rc" gives two breaks, not three.
    EXPECT_EQ(MessageText("a\r\nb\rc"), "a\nb\nc");
    // Each description|pattern pair becomes "description (patterns)": the ";" in "*.REF;*.LOG"
    // becomes a space, and "*.*" is shown as "*".
    EXPECT_EQ(QtFilters("Captures|*.REF;*.LOG|All Files|*.*"),
              (QStringList{"Captures (*.REF *.LOG)", "All Files (*)"}));
}

// Acts on the desktop's message box as soon as it is up (it runs its own modal loop).
void WhenBoxShows(std::function<void(QMessageBox&)> act, int triesLeft = 500) {
    // A zero-delay shot runs only once Message has entered the box's event loop; each miss posts
    // itself again with one try fewer, so the box gets up to 500 polls before the test fails.
    QTimer::singleShot(0, [act, triesLeft] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            box && box->isVisible()) {
            act(*box);
            return;
        }
        if (triesLeft > 0)
            WhenBoxShows(act, triesLeft - 1);
        else
            ADD_FAILURE() << "the message box did not show";
    });
}

// A box dismissed with its close box or Esc: a Yes/No box tells it from its No ("not now" is not "No"); a
// box with Cancel takes it as Cancel, one with OK alone as OK. The scripted prompts answer the same.
TEST(DesktopMessageBox, ADismissedBoxIsToldFromItsButtons) {
    // Builds an action that presses the given standard button of the box.
    const auto click = [](QMessageBox::StandardButton which) {
        return [which](QMessageBox& box) { box.button(which)->click(); };
    };
    const std::function<void(QMessageBox&)> closeBox = [](QMessageBox& box) { box.close(); };
    const std::function<void(QMessageBox&)> esc = [](QMessageBox& box) {
        QTest::keyClick(&box, Qt::Key_Escape);
    };
    struct Row {
        const char* name;
        MsgButtons buttons;
        std::function<void(QMessageBox&)> act; // empty: a button
        MsgAnswer expected;
        bool dismissed;
    };
    // The close box on a Yes/No box gives Closed, unlike its No; with Cancel present it gives
    // Cancel; an OK-only box gives Ok. The dismissed flag marks the rows that are also checked
    // against the scripted prompts.
    const Row rows[] = {
        {"Yes/No, close box", MsgButtons::YesNo, closeBox, MsgAnswer::Closed, true},
        {"Yes/No, Esc", MsgButtons::YesNo, esc, MsgAnswer::Closed, true},
        {"Yes/No, No", MsgButtons::YesNo, click(QMessageBox::No), MsgAnswer::No, false},
        {"Yes/No, Yes", MsgButtons::YesNo, click(QMessageBox::Yes), MsgAnswer::Yes, false},
        {"Yes/No/Cancel, close box", MsgButtons::YesNoCancel, closeBox, MsgAnswer::Cancel, true},
        {"Yes/No/Cancel, No", MsgButtons::YesNoCancel, click(QMessageBox::No), MsgAnswer::No, false},
        {"OK/Cancel, Esc", MsgButtons::OkCancel, esc, MsgAnswer::Cancel, true},
        {"OK/Cancel, OK", MsgButtons::OkCancel, click(QMessageBox::Ok), MsgAnswer::Ok, false},
        {"OK, close box", MsgButtons::Ok, closeBox, MsgAnswer::Ok, true},
    };
    for (const Row& row : rows) {
        // The action is queued before Message because Message blocks in the modal box until the
        // action ends it.
        DesktopPrompts desktop;
        WhenBoxShows(row.act);
        EXPECT_EQ(desktop.Message("Go on?", "Question", MsgIcon::Exclamation, row.buttons), row.expected)
            << row.name;
        // Queuing Closed must map through the same buttons as the desktop box, e.g. Closed on
        // YesNoCancel yields Cancel.
        if (row.dismissed) {
            ScriptedPrompts scripted;
            scripted.AnswerMessage(MsgAnswer::Closed);
            EXPECT_EQ(scripted.Message("Go on?", "Question", MsgIcon::Exclamation, row.buttons), row.expected)
                << row.name;
        }
    }
}

// Whichever text needs the most room sets a box's width; its own layout's need is the least, the screen the
// most.
TEST(BoxWidth, TheWidestTextSetsIt) {
    // In the first row, 100 and 90 add to 190, beating the least of 150. The next two rows add 20
    // to 300 and 400. In the fourth, every sum stays under 188, so the least wins. In the last
    // two, the available width caps the result, even below the least.
    struct Row {
        const char* what;
        BoxTextWidths text;
        int least, available, width;
    } rows[] = {
        {"title beside the buttons", {100, 90, 80, 0, 20}, 150, 1600, 190},
        {"prompt with the margins", {100, 50, 300, 0, 20}, 150, 1600, 320},
        {"value with the margins", {100, 50, 80, 400, 20}, 150, 1600, 420},
        {"the layout's own need", {40, 50, 80, 10, 20}, 188, 1600, 188},
        {"never beyond the screen", {100, 90, 80, 3000, 20}, 150, 1024, 1024},
        {"the screen before the layout", {0, 0, 0, 0, 0}, 300, 200, 200},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BoxWidthForText(row.text, row.least, row.available), row.width) << row.what;
}

// What the desktop's open dialog lists under a type: "All Files (*.*)" lists every file, one without a point
// among them; a type of its own lists its files only. The dialog shows each type by its description.
TEST(FileDialog, AllFilesListsEveryFile) {
    QTemporaryDir dir;
    // Opening for writing creates each file empty: one name has no point, one a lower-case and one
    // an upper-case extension.
    for (const char* name : {"smith", "notes.kep", "run.LOG"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    struct Row {
        int filterIndex;
        std::string shown;
        std::set<std::string> listed;
    };
    // Index 1 uses "*.*" yet still lists the pointless "smith"; index 3 has the same pattern under
    // another description. The combo shows the description alone, with no pattern appended.
    const Row rows[] = {
        {1, "All Files (*.*)", {"smith", "notes.kep", "run.LOG"}},
        {2, ".KEP Files", {"notes.kep"}},
        {3, "All Files", {"smith", "notes.kep", "run.LOG"}},
    };
    for (const Row& row : rows) {
        QFileDialog dialog;
        // The widget dialog is needed so its children can be found by object name.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        FileDialogRequest request;
        request.filter = "All Files (*.*)|*.*|.KEP Files|*.kep|All Files|*.*";
        request.filterIndex = row.filterIndex;
        SetUpFileDialog(dialog, request, QFileDialog::AcceptOpen);
        dialog.setDirectory(dir.path());
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->currentText().toStdString(), row.shown) << row.filterIndex;
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex folder = model->index(dir.path());
        // The file system model fills in asynchronously, so wait up to five seconds for the
        // folder's rows before reading them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) >= 1; }, 5000));
        std::set<std::string> listed;
        for (int r = 0; r < model->rowCount(folder); ++r) {
            const QModelIndex file = model->index(r, 0, folder);
            // Only enabled rows count, so the check holds whether the filter hides files or shows
            // them disabled.
            if (model->flags(file) & Qt::ItemIsEnabled)
                listed.insert(file.data().toString().toStdString());
        }
        EXPECT_EQ(listed, row.listed) << row.filterIndex;
    }
}

// A name the toolkit's dialog cannot list, typed as the program shows it, is taken as chosen; a save
// dialog asks before it replaces that file, unless told not to.
TEST(FileDialog, ANameTypedAsTheProgramShowsItIsChosen) {
    QTemporaryDir dir;
    const std::string folder = ToPath(dir.path()) + "/";
    // The file is created from raw bytes, while the rows type the name as a QString; ChosenName
    // must give back the on-disk bytes.
    std::ofstream(folder + "caf\xe9.txt").put('x');
    std::ofstream(folder + "plain.txt").put('x');
    ScriptedPrompts prompts;
    // Routes the save dialog's replace question to the scripted prompts until the reset below.
    SetPrompts(&prompts);
    struct Row {
        QFileDialog::AcceptMode mode;
        bool overwritePrompt;
        QString typed;
        std::optional<MsgAnswer> replace; // the answer to the question, when one is asked
        bool accepted;
        std::string chosen;
    } rows[] = {
        {QFileDialog::AcceptOpen, true, QString::fromUtf8("caf\u00e9.txt"), {}, true, "caf\xe9.txt"},
        {QFileDialog::AcceptOpen, true, "plain.txt", {}, true, "plain.txt"},
        {QFileDialog::AcceptSave, true, QString::fromUtf8("caf\u00e9.txt"), MsgAnswer::No, false, ""},
        {QFileDialog::AcceptSave, true, QString::fromUtf8("caf\u00e9.txt"), MsgAnswer::Yes, true,
         "caf\xe9.txt"},
        {QFileDialog::AcceptSave, false, QString::fromUtf8("caf\u00e9.txt"), {}, true, "caf\xe9.txt"},
        {QFileDialog::AcceptSave, true, "new.txt", {}, true, "new.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString() + (row.mode == QFileDialog::AcceptSave ? " saved" : " opened"));
        // Cleared per row, so the count below sees only this row's question.
        prompts.messages.clear();
        if (row.replace)
            prompts.AnswerMessage(*row.replace);
        ProgramFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        FileDialogRequest request;
        request.title = "Title";
        request.filter = "All Files (*.*)|*.*";
        request.overwritePrompt = row.overwritePrompt;
        SetUpFileDialog(dialog, request, row.mode);
        dialog.setDirectory(dir.path());
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Shown so that the line edit and buttons are live; an enabled button shows the typed name
        // is taken as valid.
        dialog.show();
        name->setText(row.typed);
        QPushButton* button = dialog.findChild<QDialogButtonBox*>("buttonBox")
                                  ->button(row.mode == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                               : QDialogButtonBox::Save);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        // Calls the accept slot through the meta-object, directly in this thread, so the dialog's
        // checks have run when result is read.
        QMetaObject::invokeMethod(&dialog, "accept");
        EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted);
        // A question is asked only in rows that queue an answer to it.
        ASSERT_EQ(prompts.messages.size(), row.replace ? 1u : 0u);
        if (row.replace) {
            EXPECT_EQ(prompts.messages[0].text,
                      QString::fromUtf8("caf\u00e9.txt already exists.\nDo you want to "
                                        "replace it?"));
            EXPECT_EQ(prompts.messages[0].title, "Title");
        }
        if (row.accepted) {
            // The chosen path is compared as bytes against the folder plus the raw name.
            EXPECT_EQ(ToPath(dialog.ChosenName()), folder + row.chosen);
        }
    }
    SetPrompts(nullptr);
    ::unlink((folder + "caf\xe9.txt").c_str());
}

// A save into a folder that is not there is refused in the dialog, which asks again: the folder named, typed
// whole or from the dialog's own folder, or a file taken for a folder. A folder that is there, one named as
// the program shows names among them, is taken.
TEST(FileDialog, ASaveIntoAFolderThatIsNotThereIsRefusedAndAskedAgain) {
    QTemporaryDir dir;
    const std::string folder = ToPath(dir.path()) + "/";
    std::ofstream(folder + "plain.txt").put('x');
    // A folder with a raw-byte name, which the last row types as the program shows it.
    ASSERT_EQ(::mkdir((folder + "d\xe9p").c_str(), 0700), 0);
    // The deleter removes the folder when the test leaves, including when an ASSERT returns early.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removed(
        new std::string(folder + "d\xe9p"), [](const std::string* f) {
            ::rmdir(f->c_str());
            delete f;
        });
    ScriptedPrompts prompts;
    SetPrompts(&prompts);
    struct Row {
        QString typed;
        QString refusedFolder; // empty: taken
        std::string chosen;
    } rows[] = {
        {"gone/out.txt", dir.path() + "/gone", ""},
        {dir.path() + "/a/b/out.txt", dir.path() + "/a/b", ""},
        {"plain.txt/out.txt", dir.path() + "/plain.txt", ""},
        {"out.txt", "", "out.txt"},
        {QString::fromUtf8("d\u00e9p/out.txt"), "", "d\xe9p/out.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        prompts.messages.clear();
        ProgramFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        FileDialogRequest request;
        request.title = "Save As";
        request.filter = "All Files (*.*)|*.*";
        SetUpFileDialog(dialog, request, QFileDialog::AcceptSave);
        dialog.setDirectory(dir.path());
        dialog.show();
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(row.typed);
        QMetaObject::invokeMethod(&dialog, "accept");
        // A taken name closes the dialog accepted and asks nothing.
        if (row.refusedFolder.isEmpty()) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(ToPath(dialog.ChosenName()), folder + row.chosen);
            EXPECT_TRUE(prompts.messages.empty());
            continue;
        }
        // A refused save keeps the dialog open and unaccepted, after one exclamation message that
        // names the missing folder under the request's title.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, MissingDirectoryText(row.refusedFolder));
        EXPECT_EQ(prompts.messages[0].title, "Save As");
        EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    }
    SetPrompts(nullptr);
}

} // namespace
