/*
 * Asks for the keep file's name in a fixed-size modal dialog. Ask stores the names the keep file
 * may not take, clears giCancel and runs the dialog. Okay trims the typed name and checks it with
 * CheckKeepFileName against those names, accepting only when no fault is found, while Cancel, Esc
 * and the close box all set giCancel to 1. Typing is checked twice: the event filter drops single
 * refused characters with a message, and the text-change handler cuts a name that has grown past
 * kMaxKeepNameLength.
 */
#include "content/FrmKeepFile.h"

#include "content/KeepFiles.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "run/WindowSlot.h"
#include "widgets/FormParts.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qb {

namespace {

WindowSlot<FrmKeepFile> gKeepFile;

// The message has an empty title and no icon.
void ShowInvalidCharacter(const QString& c) {
    Prompt().Message(InvalidCharacterText(c), "", MsgIcon::None);
}

} // namespace

// A check with no fault shows nothing; the message's exclamation flag chooses the icon.
void ShowKeepNameFault(const KeepNameCheck& check, const QString& name) {
    if (check.fault == KeepNameFault::None)
        return;
    const KeepNameMessage message = KeepNameRefusal(check, name);
    Prompt().Message(message.text, message.title, message.exclamation ? MsgIcon::Exclamation : MsgIcon::None);
}

FrmKeepFile::FrmKeepFile() : QDialog(nullptr) {
    setObjectName("frmKeepFile");
    setWindowTitle("Specify Keep File");
    UseDesignFont(this);
    Label1 = MakeLabel(this, "Label1", "Specify just a file name without a drive or path.");
    PlaceTwips(Label1, 240, 180, 4800, 285);
    Label2 = MakeLabel(this, "Label2", "Example:  search.kep");
    PlaceTwips(Label2, 240, 480, 4800, 285);
    // A path of this system, the kind of name the box refuses.
    Label3 = MakeLabel(this, "Label3", "Not:          /home/you/logs/search.kep");
    PlaceTwips(Label3, 240, 780, 4800, 285);
    txtKeepFile = new QLineEdit(this);
    txtKeepFile->setObjectName("txtKeepFile");
    PlaceTwips(txtKeepFile, 240, 1170, 4800, 330);
    txtKeepFile->installEventFilter(this);
    connect(txtKeepFile, &QLineEdit::textChanged, this, &FrmKeepFile::txtKeepFile_Change);
    cmdOkay = MakeButton(this, "cmdOkay", "Okay");
    // Enter in the box reaches the dialog (the event filter lets it through), so it presses Okay
    // even though MakeButton turned auto-default off.
    cmdOkay->setDefault(true);
    PlaceTwips(cmdOkay, 1380, 1710, 1200, 390);
    connect(cmdOkay, &QPushButton::clicked, this, &FrmKeepFile::cmdOkay_Click);
    cmdCancel = MakeButton(this, "cmdCancel", "Cancel");
    PlaceTwips(cmdCancel, 2760, 1710, 1200, 390);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmKeepFile::cmdCancel_Click);
    setFixedSize(TwipsToPixelsX(5280), TwipsToPixelsY(2340));
    CenterForm(this);
}

// The text is not cleared here, so the last name is offered again; selectAll lets a keystroke
// replace it. exec blocks until accept or reject.
void FrmKeepFile::Ask(const std::vector<std::string>& ownFiles) {
    ownFiles_ = ownFiles;
    Rs().giCancel = 0;
    txtKeepFile->setFocus();
    txtKeepFile->selectAll();
    exec();
}

void FrmKeepFile::cmdOkay_Click() {
    const QString typed = txtKeepFile->text();
    // The name is used without its leading and trailing blanks.
    const std::string name = QPTrim(ToPath(typed));
    const KeepNameCheck check = CheckKeepFileName(name, ownFiles_);
    if (check.fault != KeepNameFault::None) {
        // The trimmed name is shown, and the dialog stays open on the box.
        ShowKeepNameFault(check, FromPath(name));
        txtKeepFile->setFocus();
        return;
    }
    accept();
}

void FrmKeepFile::cmdCancel_Click() {
    Rs().giCancel = 1;
    // QDialog::reject is called directly because reject() is overridden to come here; calling it
    // would loop.
    QDialog::reject();
}

void FrmKeepFile::reject() {
    cmdCancel_Click();
}

void FrmKeepFile::closeEvent(QCloseEvent* event) {
    // Emptied so the next Ask offers a blank box.
    txtKeepFile->clear();
    Rs().giCancel = 1;
    QDialog::closeEvent(event);
}

// With a limit of N, typing character N+1 shows the message and cuts the text to N; setText fires
// this handler again, which returns at once.
void FrmKeepFile::txtKeepFile_Change(const QString& text) {
    if (text.size() <= static_cast<qsizetype>(kMaxKeepNameLength))
        return;
    ShowKeepNameFault({KeepNameFault::TooLong, 0}, text);
    txtKeepFile->setText(text.left(static_cast<qsizetype>(kMaxKeepNameLength)));
}

bool FrmKeepFile::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtKeepFile && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            break; // the dialog's keys, not typed characters
        default: {
            // Ctrl+A, Ctrl+C and the other editing keys are shortcuts, not characters typed into the box.
            if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
                break;
            const QString text = key->text();
            // Only a key producing one character is tested; returning true consumes the key, so
            // the character never reaches the box.
            if (text.size() == 1 && IsRefusedTypedCharacter(text.at(0).unicode())) {
                ShowInvalidCharacter(text);
                return true;
            }
        }
        }
    }
    return QDialog::eventFilter(watched, event);
}

FrmKeepFile& KeepFileDialog() {
    return gKeepFile.Get();
}

} // namespace qb
