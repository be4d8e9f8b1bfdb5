/*
 * Runs numbered commands from a table of rows, each with an optional pre-step and target. Any
 * exception a command raises becomes a recorded, reported error, so none reaches the event loop. A
 * menu step may run ahead of a command sent from the menu. A depth counter lets only the outermost
 * of nested commands hand the main window back. Errors go to an installed reporter when one is
 * set, else to the main window's error view, or to a message box when a caller asks for one.
 */
#include "run/Dispatcher.h"

#include "platform/Paths.h"
#include "run/MainFace.h"
#include "run/RunState.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <exception>
#include <map>
#include <new>

namespace qb {

namespace {
// Function-local statics, created on first use.
std::map<int, CommandRow>& Table() {
    static std::map<int, CommandRow> table;
    return table;
}
std::map<int, std::function<void()>>& MenuSteps() {
    static std::map<int, std::function<void()>> steps;
    return steps;
}
std::function<void(const QString&)> gReporter;
// Nesting depth of commands under way; a target that calls DoCommand raises it to 2.
int gDepth = 0;

// Counts the commands under way; the outermost one hands the main window back when it ends.
class CommandScope {
public:
    CommandScope() { ++gDepth; }
    ~CommandScope() {
        // Running in the destructor hands the window back on a normal end, on a pre-step's
        // refusal, and after a handled error alike.
        if (--gDepth == 0)
            MainWindowHandedBack();
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

void HandleError(const RunTimeError& e) {
    ReportError(e, ErrorShown::RecoveryWindow);
    // The count is cleared as at a normal end, so a failed command leaves none behind.
    ResetRecordCount();
    EnableMainWindow(true);
}

void ShowErrorRecovery() {
    // A description may quote a file name.
    const QString text =
        QString("Error number") + FromPath(Rs().gsErrNum) + "\r\n" + FromPath(Rs().gsErrDesc);
    if (gReporter)
        gReporter(text);
    else if (MainFace* face = Main())
        face->ShowError(text);
}

void ShowErrorBox() {
    Prompt().Message("Error number " + FromPath(Rs().gsErrNum) + "\r" + FromPath(Rs().gsErrDesc), "Error",
                     MsgIcon::Exclamation);
}
} // namespace

void SetCommandRow(int code, CommandRow row) {
    Table()[code] = std::move(row);
}
CommandRow GetCommandRow(int code) {
    const auto it = Table().find(code);
    // An unknown code gives an empty row, which DoCommand runs as nothing.
    return it == Table().end() ? CommandRow{} : it->second;
}
void ClearCommandTable() {
    Table().clear();
    MenuSteps().clear();
}
void SetMenuStep(int code, std::function<void()> step) {
    MenuSteps()[code] = std::move(step);
}
void SendMenuCommand(int code) {
    const auto it = MenuSteps().find(code);
    // The step runs only when set and non-empty; DoCommand follows regardless, even for an unknown
    // code.
    if (it != MenuSteps().end() && it->second)
        it->second();
    DoCommand(code);
}
void SetErrorReporter(std::function<void(const QString&)> reporter) {
    gReporter = std::move(reporter);
}

void ResetRecordCount() {
    Rs().glRecCount = 0;
}

bool CommandRunning() {
    return gDepth > 0;
}

bool RecordError(const RunTimeError& e) {
    Rs().RecordError(e.number(), e.description());
    // A cancel is recorded like any error, but the true result tells ReportError to show nothing.
    return e.number() == kErrCancel;
}

bool ReportError(const RunTimeError& e, ErrorShown shown) {
    const bool cancel = RecordError(e);
    // The pointer is reset even for a cancel.
    SetPointer(Pointer::Default);
    if (!cancel) {
        if (shown == ErrorShown::RecoveryWindow)
            ShowErrorRecovery();
        else
            ShowErrorBox();
    }
    return cancel;
}

void DoCommand(int code) {
    CommandScope scope;
    try {
        // Cleared both before and after, so each command starts and ends with a count of 0.
        ResetRecordCount();
        // Copy: a target may change the table (tests) while it runs.
        const CommandRow row = GetCommandRow(code);
        // A pre-step returning false ends the command before its target runs.
        if (row.preStep && !row.preStep())
            return;
        if (row.target)
            row.target();
        ResetRecordCount();
    } catch (const RunTimeError& e) {
        HandleError(e);
    } catch (const std::bad_alloc&) {
        // Caught before std::exception, which it derives from; otherwise it would be reported as
        // an invalid call.
        HandleError(RunTimeError(kErrOutOfMemory));
    } catch (const std::exception& e) {
        // Nothing may escape into the event loop: report it like any other failure of the command.
        HandleError(RunTimeError(kErrInvalidCall, e.what()));
    }
}

} // namespace qb
