#pragma once
// The main window as the tools see it: its enabled state, its status hint and its processing-time panels.
#include <QString>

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
    // Reports a failed command to the user (the error-recovery window) and returns when it is dismissed.
    virtual void ShowError(const QString& text) = 0;
};
// Installs the main window (nullptr: none). From then on every tool, progress and dialog window of the
// program that has no parent of its own is given, each time it is shown, the main window as its owner
// (transient parent), so that the window system keeps it in front of the main window whatever the user
// clicks; while the main window is hidden (the sifter, the viewer stand in for it) the window the user
// works in owns it instead, else the window that last stood in for it while that is shown. A held window
// (HandOnToHolder) that the user activates hands the keyboard on; a button that takes the focus other
// than by a click shows its focus mark at once, besides the default frame it then has (UseFocusMarkStyle);
// such a window, and every plain window, fits the screen it comes up on (FitOnScreen: on a short screen
// made smaller, its contents scrolled where they need more room), and stays on its screen when it grows
// while it is shown (KeepGrownWindowOnScreen).
void SetMainFace(MainFace* face);
MainFace* Main();
// The window shown over the main window that holds it while it is disabled: the modal one, else the last
// one given the main window as its owner that is still shown; null when there is none.
QWidget* WindowOverMainWindow();
// A window that holds its owner while it is shown, even once the owner is enabled again (a finished split
// waiting for its Okay over the viewer) carries this property, true.
inline constexpr const char* kHoldsItsOwner = "qbHoldsItsOwner";
// A click on a held window (its title bar) would leave the keyboard with a window that takes no keys: the
// window that holds it (over a disabled window: the one over it; over an enabled one: a shown window it
// owns that holds its owner) comes forward and takes the keyboard. True when there is one.
bool HandOnToHolder(QWidget* held);
// Enables (and gives the focus to) or disables the main window, where there is one. Enabling it hands it
// back to the user (MainWindowHandedBack).
void EnableMainWindow(bool enabled = true);
// What the main window does each time it becomes the user's again: reset the progress windows. Tools that
// give the main window back call it (EnableMainWindow(true) does); the outermost DoCommand calls it when it
// ends. It does nothing while a command runs, nor while the main window is disabled or hidden (a tool
// window still holds it), nor where there is no main window.
void MainWindowHandedBack();
// The status hint in the main window's status bar, shown by a control of window from. The hint goes when
// that window does (it is hidden or closed): a hint never speaks of a window that is no longer there.
void SetStatusHint(const QWidget* from, const QString& text);

// One panel of the main window's status bar, where there is a main window.
void SetMainPanel(MainFace::Panel panel, const QString& text);
// Empties the processing-time panels (start, finish, elapsed, file size, file lines).
void ClearStatusPanels();
// The elapsed time between the start and finish panels, into its panel and the run state.
void ShowElapsedTime();
// The time-of-day text the tools put in the start and finish panels.
QString TimeOfDayText();

} // namespace qb
