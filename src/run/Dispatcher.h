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
// Clears the rows and the menu steps.
void ClearCommandTable();

// What a menu item does before it sends its code (the main window's Filter and Label Changes items put a
// tool's progress window back in its entry state), set by the layer that installs the code's row.
// DoCommand does not run it: other senders (a tool bar's Dialog option, a type-choice window's Begin, the
// runner) send the code alone unless they go through the menu's handler.
void SetMenuStep(int code, std::function<void()> step);
// The code's menu step, if it has one, then DoCommand(code).
void SendMenuCommand(int code);

// How the dispatcher reports an error other than the cancel. By default the error-recovery window frmError
// shows it over the main window (nothing is shown where there is no main window); a reporter set here
// replaces that (the headless runner, tests), and an empty one restores it. After an error the main window
// is given back.
void SetErrorReporter(std::function<void(const QString& text)> reporter);

// Records a caught run-time error in the run state (gsErrNum, gsErrDesc) and shows nothing: the caller
// raises it again, for DoCommand to show, or drops it. Returns true for the cancel (32755).
bool RecordError(const RunTimeError& e);

// Runs body; a run-time error is recorded (RecordError), then onError runs, and the error is raised again.
template <typename Body, typename OnError> void RecordingErrors(Body&& body, OnError&& onError) {
    try {
        body();
    } catch (const RunTimeError& e) {
        RecordError(e);
        onError();
        throw;
    }
}
template <typename Body> void RecordingErrors(Body&& body) {
    RecordingErrors(body, [] {});
}

// Where a caught run-time error is shown.
enum class ErrorShown {
    RecoveryWindow, // "Error number" + gsErrNum + CR LF + gsErrDesc in the error-recovery window, as
                    // DoCommand
    Box,            // "Error number" + gsErrNum + CR + gsErrDesc in a message box titled "Error"
};
// The one way a run-time error becomes what the user sees: it is recorded (RecordError), the pointer is set
// back to its default and the error is shown where `shown` says. The cancel (32755) is recorded but never
// shown. Returns true for the cancel.
bool ReportError(const RunTimeError& e, ErrorShown shown);

} // namespace qb
