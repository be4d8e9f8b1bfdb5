/*
 * Holds shell-wide hooks and small message boxes that other windows call without knowing who
 * provides them. A window registers a provider with SetCoverForm or SetFontOptionsDialog, and the
 * matching getter calls it. The error box reads the last error number and description from the run
 * state.
 */
#include "shell/SharedDialogs.h"

#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "shell/RunState.h"

#include <QProcess>

namespace qb {

namespace {
std::function<ProgressWindow*()> gCoverForm;
std::function<FontOptionsChoice()> gFontOptions;
} // namespace

void SetCoverForm(std::function<ProgressWindow*()> window) {
    gCoverForm = std::move(window);
}
ProgressWindow* CoverForm() {
    // While no provider is set, or after an empty function is set, there is no cover form and
    // callers get nullptr.
    return gCoverForm ? gCoverForm() : nullptr;
}

void SetFontOptionsDialog(std::function<FontOptionsChoice()> show) {
    gFontOptions = std::move(show);
}
FontOptionsChoice ShowFontOptions() {
    // With no dialog set, callers get a default-constructed choice.
    return gFontOptions ? gFontOptions() : FontOptionsChoice{};
}

void ShowFieldNavigationError() {
    Prompt().Message("Use TAB key to advance from this field.", "Field Navigation Error",
                     MsgIcon::Exclamation);
}

void ShowServiceErrorBox() {
    // A description may quote a file name.
    Prompt().Message("Error number " + FromPath(Rs().gsErrNum) + "\r" + FromPath(Rs().gsErrDesc), "Error",
                     MsgIcon::Exclamation);
}

int ExecProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments) ? 33 : 2;
}

} // namespace qb
