#pragma once
// Every request that starts a tool, or a step of one, arrives here as a command code.
#include "platform/RunTimeError.h"

#include <QString>
#include <functional>

namespace qb {

// Runs the command; never lets a run-time error escape. When the outermost command ends, the main window
// is handed back (MainWindowHandedBack) if no tool window still holds it.
void DoCommand(int code);

// Sets glRecCount to 0.
void ResetRecordCount();

// True while a command runs (also while it yields to the event loop).
bool CommandRunning();

// A command's pre-step (may return false to end the command at once) and its target.
struct CommandRow {
    std::function<bool()> preStep;
    std::function<void()> target;
};
void SetCommandRow(int code, CommandRow row);
// The row of a code; an empty row for a code without one.
CommandRow GetCommandRow(int code);
void ClearCommandTable();

// How the dispatcher reports an error other than the cancel. By default the error-recovery window frmError
// shows it over the main window (nothing is shown where there is no main window); a reporter set here
// replaces that (the headless runner, tests), and an empty one restores it. After an error the main window
// is given back.
void SetErrorReporter(std::function<void(const QString& text)> reporter);

// Where a caught run-time error is shown.
enum class ErrorShown {
    Recorded,       // not here: the caller raises it again, for DoCommand to show, or drops it
    RecoveryWindow, // "Error number" + gsErrNum + CR LF + gsErrDesc in the error-recovery window, as
                    // DoCommand
    Box,            // "Error number" + gsErrNum + CR + gsErrDesc in a message box titled "Error"
};
// The one way a run-time error becomes what the user sees: its number and description are recorded in the
// run state (gsErrNum, gsErrDesc); then, unless Recorded, the pointer is set back to its default and the
// error is shown where `shown` says. The cancel (32755) is recorded but never shown. Returns true for the
// cancel.
bool ReportError(const RunTimeError& e, ErrorShown shown);

} // namespace qb
