#pragma once
// Dialogs that a tool layer shows but the shell owns (font options), or that a tool layer owns and the
// main window shows (the header or cover window), and the services' own message boxes.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace qb {

class ProgressWindow;

// The header or cover window frmCover (loaded hidden by command 3230), an entry form whose writers run in
// it. The polish layer installs it; the main window's Header / Cover Page places it over the pane and
// shows it modal.
void SetCoverForm(std::function<ProgressWindow*()> window);
ProgressWindow* CoverForm();

// The font options shown before the file viewer's and the sifter's font dialogs (frmOptionsFonts).
struct FontOptionsChoice {
    bool screenFontsOnly = false; // chkFonts(0)
    bool fixedFontsOnly = false;  // chkFonts(1)
    bool ansiOnly = false;        // chkFonts(2)
    bool saveSetting = false;     // optSave(0) "Save Setting"; otherwise "Session Only"
};
// Shows frmOptionsFonts modal and returns its choices. When the user cancelled, giCancel is 1 afterwards
// (the caller sets it back to 0 and stops). The shell installs the dialog.
FontOptionsChoice ShowFontOptions();
void SetFontOptionsDialog(std::function<FontOptionsChoice()> show);

// The about box over owner, as the shell installs it (frmAbout), for the tool windows' Help > About; a
// message box with the program's name where none is installed.
void SetAboutBox(std::function<void(QWidget* owner)> show);
void ShowAboutBox(QWidget* owner);

void ShowFieldNavigationError();

// Starts a program from an argument list (never through a shell). 32 or more: started; below: the error.
int ExecProgram(const QString& program, const QStringList& arguments);

} // namespace qb
