#include "widgets/Prompts.h"

#include "platform/FileText.h"
#include "platform/Paths.h"
#include "platform/RunTimeError.h"
#include "widgets/FormParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace qb {

namespace {
Prompts* gPrompts = nullptr;
QPointer<QWidget> gOwner;
} // namespace

Prompts& Prompt() {
    static DesktopPrompts desktop;
    return gPrompts ? *gPrompts : desktop;
}

void SetPrompts(Prompts* p) {
    gPrompts = p;
}
void SetDialogOwner(QWidget* owner) {
    gOwner = owner;
}
QWidget* DialogOwner() {
    // A question belongs to the window the user is working in, which is placed over the main window or
    // stands in for it (the sifter hides it): the active window, else the main window while it is shown,
    // else a tool window that is.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    if (gOwner && gOwner->isVisible())
        return gOwner.data();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            return w;
    return gOwner.data();
}

QStringList QtFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        // "*.*" is every file, as on the desktop the lists were written for, also one without a point.
        for (QString& pattern : patterns)
            if (pattern.trimmed() == "*.*")
                pattern = "*";
        // Qt reads the patterns from the last parentheses; the dialog shows the description alone.
        out << QString("%1 (%2)").arg(parts[i], patterns.join(' '));
    }
    return out;
}

QString MissingDirectoryText(const QString& folder) {
    return "The directory \"" + folder + "\" does not exist.\r\nChoose or type an existing directory.";
}

QString MessageText(const QString& text) {
    QString t = text;
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

// ---- Desktop

MsgAnswer DismissedAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::YesNo:
        return MsgAnswer::Closed;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
        break;
    }
    return MsgAnswer::Cancel;
}

namespace {
// Qt takes a Yes/No box's close box and Esc for its No: this box tells them apart from a click.
class DismissibleBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool dismissed = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        dismissed = true;
        QMessageBox::closeEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel))
            dismissed = true;
        QMessageBox::keyPressEvent(event);
    }
};

// The width across of the screen a box shows on.
int AvailableWidthFor(const QWidget& box) {
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : box.sizeHint().width();
}
} // namespace

MsgAnswer DesktopPrompts::Message(const QString& text, const QString& title, MsgIcon icon,
                                  MsgButtons buttons) {
    DismissibleBox box(DialogOwner());
    box.setWindowFlags(kDialogFrame);
    box.setText(MessageText(text));
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("Quillbrook") : title);
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // The box sizes itself from its text, and would cut a longer title short: its row of buttons, which
    // spans the box, is made to hold the title beside the frame's buttons.
    if (auto* buttonRow = box.findChild<QDialogButtonBox*>(); buttonRow && box.layout()) {
        const QMargins margins = box.layout()->contentsMargins();
        const int width =
            BoxWidthForText(BoxTextWidthsOf(box, box.windowTitle(), {}, {}), 0, AvailableWidthFor(box));
        buttonRow->setMinimumWidth(std::max(0, width - margins.left() - margins.right()));
    }
    const int chosen = box.exec();
    if (box.dismissed || box.clickedButton() == nullptr)
        return DismissedAnswer(buttons);
    switch (chosen) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        return MsgAnswer::Ok;
    }
}

int BoxWidthForText(const BoxTextWidths& text, int least, int available) {
    const int needed = std::max(
        {least, text.title + text.frameButtons, text.prompt + text.margins, text.value + text.margins});
    return std::max(0, std::min(needed, available));
}

BoxTextWidths BoxTextWidthsOf(const QWidget& box, const QString& title, const QString& prompt,
                              const QString& value) {
    // Frames draw their titles in a face of their own, mostly bold; the box's face made bold stands for it.
    QFont titleFace = box.font();
    titleFace.setBold(true);
    const QFontMetrics titleMetrics(titleFace);
    const QFontMetrics metrics(box.font());
    BoxTextWidths widths;
    widths.title = titleMetrics.horizontalAdvance(title);
    // The frame centres its title between the icon on one side and up to three buttons on the other, each
    // about as wide as the title bar is high: the title needs the wider side's room on both sides.
    widths.frameButtons = 2 * 3 * (titleMetrics.height() + 8) + 2 * titleMetrics.averageCharWidth();
    for (const QString& line : MessageText(prompt).split('\n'))
        widths.prompt = std::max(widths.prompt, metrics.horizontalAdvance(line));
    widths.value = metrics.horizontalAdvance(value) + metrics.averageCharWidth();
    const QMargins margins = box.contentsMargins();
    widths.margins = margins.left() + margins.right() +
                     4 * box.style()->pixelMetric(QStyle::PM_LayoutLeftMargin) +
                     2 * box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    return widths;
}

std::optional<QString> DesktopPrompts::Input(const QString& prompt, const QString& title,
                                             const QString& initial) {
    QInputDialog box(DialogOwner(), kDialogFrame);
    box.setWindowTitle(title);
    box.setLabelText(MessageText(prompt));
    box.setTextValue(initial);
    // Sized from its texts: the frame's own width would cut a longer title short.
    box.resize(BoxWidthForText(BoxTextWidthsOf(box, title, prompt, initial), box.sizeHint().width(),
                               AvailableWidthFor(box)),
               box.sizeHint().height());
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void SetUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = QtFilters(request.filter);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    if (request.fileName.isEmpty())
        return;
    // The toolkit would move to the folder of a whole path; the dialog stays in its own.
    dialog.selectFile(request.directory.isEmpty() ? request.fileName
                                                  : QFileInfo(request.fileName).fileName());
}

QString ProgramFileDialog::ChosenName() const {
    if (!found_.isEmpty())
        return found_;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : ChosenFileName(files.first());
}

QString ProgramFileDialog::FoundAsShown() const {
    const QStringList files = selectedFiles();
    if (files.size() != 1)
        return {};
    const QString named = ChosenFileName(files.first());
    struct stat st {};
    // A folder so named cannot be opened in the dialog: the toolkit reads its name as UTF-8.
    if (named == files.first() || ::stat(ToPath(named).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return {};
    return named;
}

bool ProgramFileDialog::RefusesMissingFolder() {
    const QStringList files = selectedFiles();
    if (acceptMode() != AcceptSave || files.size() != 1)
        return false;
    const std::filesystem::path folder =
        std::filesystem::path(ToPath(ChosenFileName(files.first()))).parent_path();
    struct stat st {};
    if (folder.empty() || (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        return false;
    Prompt().Message(MissingDirectoryText(ShownText(folder.string())), windowTitle(), MsgIcon::Exclamation);
    return true;
}

void ProgramFileDialog::accept() {
    // The toolkit takes a new file's name in any folder, and the run would then fail to create it.
    if (RefusesMissingFolder())
        return;
    found_ = FoundAsShown();
    if (found_.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    if (acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite) &&
        Prompt().Message(ShownText(std::filesystem::path(ToPath(found_)).filename().string()) +
                             " already exists.\nDo you want to replace it?",
                         windowTitle(), MsgIcon::Exclamation, MsgButtons::YesNo) != MsgAnswer::Yes) {
        found_.clear();
        return;
    }
    QDialog::accept();
}

void ProgramFileDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    auto* name = findChild<QLineEdit*>("fileNameEdit");
    if (watching_ || !name)
        return;
    watching_ = true;
    // Connected after the toolkit's own check, so that it runs last.
    connect(name, &QLineEdit::textChanged, this, &ProgramFileDialog::EnableForFoundName);
    EnableForFoundName();
}

void ProgramFileDialog::EnableForFoundName() {
    auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
    QPushButton* accept = buttons ? buttons->button(acceptMode() == AcceptOpen ? QDialogButtonBox::Open
                                                                               : QDialogButtonBox::Save)
                                  : nullptr;
    if (accept && !accept->isEnabled() && !FoundAsShown().isEmpty())
        accept->setEnabled(true);
}

namespace {
FileChoice RunFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    ProgramFileDialog dialog(DialogOwner());
    SetUpFileDialog(dialog, request, mode);
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenName().isEmpty())
        RaiseError(kErrCancel);
    const QStringList filters = dialog.nameFilters();
    FileChoice choice{dialog.ChosenName(),
                      static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
    return choice;
}
} // namespace

FileChoice DesktopPrompts::OpenFile(const FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

FileChoice DesktopPrompts::SaveFile(const FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

QFont ShownFont(const QFont& font) {
    QFont shown = font;
    shown.setFamily(QFontInfo(font).family());
    return shown;
}

QFont DesktopPrompts::ChooseFont(const FontDialogRequest& request) {
    bool ok = false;
    QFontDialog::FontDialogOptions options;
    if (request.fixedPitchOnly)
        options |= QFontDialog::MonospacedFonts;
    QFont font = QFontDialog::getFont(&ok, request.initial, DialogOwner(), QString(), options);
    if (!ok)
        RaiseError(kErrCancel);
    return font;
}

bool DesktopPrompts::ShowHelp(const QString& helpFile, int /*topic*/) {
    if (!QFileInfo::exists(helpFile))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile));
}

// ---- Scripted

std::optional<ScriptedPrompts::Answer> ScriptedPrompts::Take(const QString& question) {
    if (onQuestion)
        onQuestion(question);
    if (answers_.empty())
        return std::nullopt;
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

MsgAnswer ScriptedPrompts::Message(const QString& text, const QString& title, MsgIcon icon,
                                   MsgButtons buttons) {
    messages.push_back({text, title, icon});
    auto a = Take(text);
    if (a && std::holds_alternative<MsgAnswer>(*a)) {
        // A box dismissed without a button answers as the desktop's does.
        const MsgAnswer answer = std::get<MsgAnswer>(*a);
        return answer == MsgAnswer::Closed ? DismissedAnswer(buttons) : answer;
    }
    return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes
                                                                              : MsgAnswer::Ok;
}

std::optional<QString> ScriptedPrompts::Input(const QString& prompt, const QString& title, const QString&) {
    inputPrompts.push_back(prompt);
    auto a = Take(title);
    if (a && std::holds_alternative<std::optional<QString>>(*a))
        return std::get<std::optional<QString>>(*a);
    return std::nullopt;
}

FileChoice ScriptedPrompts::OpenFile(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    auto a = Take(request.title);
    if (a && std::holds_alternative<FileChoice>(*a)) {
        FileChoice choice = std::get<FileChoice>(*a);
        if (choice.filterIndex == 0)
            choice.filterIndex = request.filterIndex;
        return choice;
    }
    RaiseError(kErrCancel);
}

FileChoice ScriptedPrompts::SaveFile(const FileDialogRequest& request) {
    return OpenFile(request);
}

QFont ScriptedPrompts::ChooseFont(const FontDialogRequest& request) {
    fontRequests.push_back(request);
    auto a = Take("Font");
    if (a && std::holds_alternative<QFont>(*a))
        return std::get<QFont>(*a);
    RaiseError(kErrCancel);
}

bool ScriptedPrompts::ShowHelp(const QString& helpFile, int topic) {
    helpRequests.emplace_back(helpFile, topic);
    return QFileInfo::exists(helpFile);
}

} // namespace qb
