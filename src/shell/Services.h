#pragma once
// Small procedures every tool shares: placing tool windows, the filters' input choice and output names,
// the end-of-run and zero-records steps, the processing-time panels, standard messages.
#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace qb {

// What the services need of the main window. The main window installs itself; before that (engine
// tests, the headless runner) the services skip what concerns it.
class MainFace {
public:
    enum class Panel { StartTime, FinishTime, Elapsed, FileSize, FileLines, StatusMsg };
    virtual ~MainFace() = default;
    virtual QWidget* Widget() = 0;
    virtual QString PanelText(Panel p) const = 0;
    virtual void SetPanelText(Panel p, const QString& text) = 0;
    // Left edge of the pane and height of the tool-bar strip, in twips, for PositionForm.
    virtual qint64 PaneLeftTwips() const = 0;
    virtual qint64 ToolBarStripHeightTwips() const = 0;
};
void SetMainFace(MainFace* face);
MainFace* Main();
// Enables (and gives the focus to) or disables the main window, where there is one. Enabling it hands it
// back to the user (MainWindowHandedBack).
void EnableMainWindow(bool enabled = true);
// What the main window does each time it becomes the user's again: close every open file and reset the
// progress windows. Tools that give the main window back call it (EnableMainWindow(true) does); the
// outermost DoCommand calls it when it ends. It does nothing while a command runs, nor while the main
// window is disabled or hidden (a tool window still holds it), nor where there is no main window.
void MainWindowHandedBack();
// The status hint in the main window's status bar.
void SetStatusHint(const QString& text);

// The filters' shared progress window, frmFilter, as the services need it. The filters install it.
struct FilterFormHooks {
    QWidget* (*window)() = nullptr;         // loads it if needed
    void (*reset)() = nullptr;              // ResetFilterForm's field reset
    void (*resetForActivation)() = nullptr; // ResetProgressWindows' row for frmFilter
    void (*showFinished)(const QString& in, const QString& pro, const QString& ndx) = nullptr;
};
void SetFilterFormHooks(const FilterFormHooks& hooks);

// ResetProgressWindows runs each registered reset (frmPikTypes, frmSepTypes, frmRenumber, ...).
void AddProgressWindowReset(std::function<void()> reset);

// ResetRenumberForm: returns frmRenumber, the polish line tools' progress window, to its entry state
// without showing it. The polish layer installs it; the Label Changes menu items call it first.
void SetRenumberFormReset(std::function<void()> reset);
void ResetRenumberForm();

// The header or cover window frmCover (loaded hidden by command 3230). The polish layer installs it; the
// main window's Header / Cover Page places it over the pane and shows it modal.
void SetCoverForm(std::function<QWidget*()> window);
QWidget* CoverForm();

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

// Help: the help file "QUIL3_B.HLP" in the program's folder, opened at a topic by the desktop's handler;
// a message says when it is missing. Widgets keep their topic in the property kHelpTopicProperty.
inline constexpr const char* kHelpFileName = "QUIL3_B.HLP";
inline constexpr const char* kHelpTopicProperty = "helpTopic";
QString HelpFilePath();
void ShowHelpTopic(int topic);
// The topic of w or of its nearest parent that has one (the F1 key on the active window).
int HelpTopicOf(const QWidget* w);

// Places a tool window over the main window's pane, kept on the screen (pure rule on twips).
struct PlaceTwips {
    qint64 left, top;
};
PlaceTwips PositionRule(qint64 mainLeft, qint64 mainTop, qint64 paneLeft, qint64 stripHeight,
                        qint64 screenWidth, qint64 screenHeight, qint64 formWidth, qint64 formHeight);
void PositionForm(QWidget* frm);
// Centres a window on the screen when it is in the normal state.
void CenterForm(QWidget* frm);

// Starts a program from an argument list (never through a shell). 32 or more: started; below: the error.
int ExecProgram(const QString& program, const QStringList& arguments);

void ClearStatusPanels();
void DeleteIndexFile();
void FinishFilter();
void ShowElapsedTime();
// The time-of-day text the tools put in the start and finish panels.
QString TimeOfDayText();
void GetFilterInputFile();
void ResetProgressWindows();
void ResetFilterForm();
void ShowFieldNavigationError();
void ShowZeroRecords();

// The file name without folder ("\", "/" or ":") and without its last extension.
std::string BaseNameOf(const std::string& path);
// True when the file-name part of path (not a folder name) holds a point.
bool FileNameHasPoint(const std::string& path);

// Output names of a capture as the filters' input choice derives them: beside the capture when its file
// name has no ".", otherwise the base name (no folder, no last extension) in the current directory.
struct FilterOutputNames {
    std::string baseName, pro, ndx, fsc, wrk;
};
FilterOutputNames NameFilterOutputs(const std::string& capture);
// The message with which the filters' input choice refuses a capture (a processed record file, or a
// capture that one of its own outputs would name), or "" when the capture can be filtered.
std::string FilterInputRefusal(const std::string& capture);

// Replaces every occurrence of find, left to right; the search resumes after the inserted text.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);

// The services' error box: "Error number" + gsErrNum + CR + gsErrDesc, title "Error".
void ShowServiceErrorBox();

} // namespace qb
