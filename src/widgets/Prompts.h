#pragma once
// Every blocking question goes through here: message boxes, the input box, the open, save and font
// dialogs of the common dialog, and help. The desktop answers with Qt's dialogs; tests script the answers.
#include <QFileDialog>
#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace qb {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
// Closed: a Yes/No box dismissed with its close box or Esc, which means "not now" rather than No. A box with
// Cancel reports its dismissal as Cancel, a box with OK alone as Ok.
enum class MsgAnswer { Ok, Cancel, Yes, No, Closed };
// What a box of these buttons answers when it is dismissed without a button.
MsgAnswer DismissedAnswer(MsgButtons buttons);

struct FileDialogRequest {
    QString title;
    // Filter list as "Description|*.EXT;*.EX2|Description|*.*", as the common dialog takes it.
    QString filter;
    int filterIndex = 1;
    QString fileName;            // initial name
    bool overwritePrompt = true; // save dialog asks before replacing a file
    QString directory;           // the folder it opens in (the common dialog asks for the current one)
};

struct FontDialogRequest {
    QFont initial;               // the dialog opens on it
    bool fixedPitchOnly = false; // only fixed-width fonts are offered
};
// The font as the screen shows it: the family found for it where the one asked for is not installed, so that
// a font dialog opens on what the user sees.
QFont ShownFont(const QFont& font);

struct FileChoice {
    QString path;
    int filterIndex = 1;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual MsgAnswer Message(const QString& text, const QString& title, MsgIcon icon,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // The typed text, or nothing when cancelled.
    virtual std::optional<QString> Input(const QString& prompt, const QString& title,
                                         const QString& initial) = 0;
    // Raise the cancel error (32755) when the user cancels.
    virtual FileChoice OpenFile(const FileDialogRequest& request) = 0;
    virtual FileChoice SaveFile(const FileDialogRequest& request) = 0;
    virtual QFont ChooseFont(const FontDialogRequest& request) = 0;
    // Opens the help file at a topic; false when it cannot be shown.
    virtual bool ShowHelp(const QString& helpFile, int topic) = 0;
};

Prompts& Prompt();
// Installs p (not owned) as the prompts of the program; nullptr restores the desktop's.
void SetPrompts(Prompts* p);

// The main window, which owns the dialogs while it is the window the user works in; null before it exists.
void SetDialogOwner(QWidget* owner);
// The window a message box or dialog is placed over: the one the user is working in.
QWidget* DialogOwner();

// Qt's file-dialog filters ("Desc (*.A *.B)", one per type) from the common dialog's "Desc|*.A;*.B|..." form.
QStringList QtFilters(const QString& filter);
// The desktop's file dialog made ready for a request: its folder, its types (each shown by its description
// alone), the type selected, the name offered, the question before replacing a file. It opens in the
// request's folder, never where the toolkit's dialog last browsed: a name offered with a folder of its own
// is offered by its file name there.
void SetUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request, QFileDialog::AcceptMode mode);
// The desktop's file dialog. The toolkit's own lists no name that is not valid UTF-8 and refuses it typed;
// a typed name that is not there is looked for as the program shows names (ChosenFileName) and, when found,
// taken as chosen (a save dialog asking first before it replaces the file). A save dialog refuses a name in a
// folder that is not there and asks again.
class ProgramFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // The file chosen, byte for byte as it is named in its folder.
    QString ChosenName() const;

protected:
    void accept() override;
    void showEvent(QShowEvent* event) override;

private:
    // The file a single typed name stands for, found as the program shows names (ChosenFileName) where the
    // toolkit could not find it as typed; empty when there is none, or it is a folder.
    QString FoundAsShown() const;
    // A save dialog's file in a folder that is not there is refused with a message, and the dialog asks
    // again.
    bool RefusesMissingFolder();
    // The toolkit disables its Open button for a typed name it does not find; one found as the program shows
    // names is there.
    void EnableForFoundName();
    QString found_;
    bool watching_ = false;
};

// The refusal of a folder that is not there (folder as the user named it), in every dialog that asks for one.
QString MissingDirectoryText(const QString& folder);

// A message text with CR LF or lone CR turned into the line breaks a box shows.
QString MessageText(const QString& text);

// Widths across, in pixels, that a box sized from its text must hold.
struct BoxTextWidths {
    int title = 0;        // the title as the frame draws it
    int frameButtons = 0; // the frame's icon and buttons beside the title
    int prompt = 0;       // the prompt's widest line
    int value = 0;        // the value shown in its field
    int margins = 0;      // the box's margins and the field's frame, both sides together
};
// The width of a box sized from its text: the title beside the frame's buttons, the prompt and the value
// each fit, never below least (what the box's own layout needs) nor beyond available (the screen's).
int BoxWidthForText(const BoxTextWidths& text, int least, int available);
// The widths of a box's texts in the faces the box and its frame show them in (an empty prompt or value for
// a box that has none of its own to fit).
BoxTextWidths BoxTextWidthsOf(const QWidget& box, const QString& title, const QString& prompt,
                              const QString& value);

class DesktopPrompts : public Prompts {
public:
    MsgAnswer Message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
    std::optional<QString> Input(const QString& prompt, const QString& title,
                                 const QString& initial) override;
    FileChoice OpenFile(const FileDialogRequest& request) override;
    FileChoice SaveFile(const FileDialogRequest& request) override;
    QFont ChooseFont(const FontDialogRequest& request) override;
    bool ShowHelp(const QString& helpFile, int topic) override;
};

// Replays scripted answers and records every question, for tests and the headless runner.
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString text;
        QString title;
        MsgIcon icon;
    };
    struct Cancel {};
    using Answer = std::variant<MsgAnswer, std::optional<QString>, FileChoice, QFont, Cancel>;

    // Queued answers are taken in order; a question without a queued answer gets the first button
    // (OK or Yes), an empty input, a cancelled file or font dialog.
    void AnswerMessage(MsgAnswer a) { answers_.push_back(a); }
    void AnswerInput(std::optional<QString> text) { answers_.push_back(std::move(text)); }
    // filterIndex 0: the type the dialog opened on.
    void AnswerFile(const QString& path, int filterIndex = 0) {
        answers_.push_back(FileChoice{path, filterIndex});
    }
    void AnswerFont(const QFont& font) { answers_.push_back(font); }
    void AnswerCancel() { answers_.push_back(Cancel{}); }
    // Runs before each question is answered (lets a test act at that moment).
    std::function<void(const QString& question)> onQuestion;

    MsgAnswer Message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
    std::optional<QString> Input(const QString& prompt, const QString& title,
                                 const QString& initial) override;
    FileChoice OpenFile(const FileDialogRequest& request) override;
    FileChoice SaveFile(const FileDialogRequest& request) override;
    QFont ChooseFont(const FontDialogRequest& request) override;
    bool ShowHelp(const QString& helpFile, int topic) override;

    std::vector<Shown> messages;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<FontDialogRequest> fontRequests;
    std::vector<QString> inputPrompts;
    std::vector<std::pair<QString, int>> helpRequests;
    std::size_t pending() const { return answers_.size(); }

private:
    std::optional<Answer> Take(const QString& question);
    std::deque<Answer> answers_;
};

} // namespace qb
