/*
 * Keeps the dialogs installed by other layers and falls back when none is installed. CoverForm
 * then gives null, ShowFontOptions gives all choices off, and ShowAboutBox shows a plain message
 * box.
 */
#include "run/SharedDialogs.h"

#include "widgets/Prompts.h"

#include <QProcess>

namespace qb {

namespace {
std::function<ProgressWindow*()> gCoverForm;
std::function<FontOptionsChoice()> gFontOptions;
std::function<void(QWidget*)> gAboutBox;
} // namespace

void SetCoverForm(std::function<ProgressWindow*()> window) {
    gCoverForm = std::move(window);
}
ProgressWindow* CoverForm() {
    return gCoverForm ? gCoverForm() : nullptr;
}

void SetFontOptionsDialog(std::function<FontOptionsChoice()> show) {
    gFontOptions = std::move(show);
}
FontOptionsChoice ShowFontOptions() {
    return gFontOptions ? gFontOptions() : FontOptionsChoice{};
}

void SetAboutBox(std::function<void(QWidget*)> show) {
    gAboutBox = std::move(show);
}
void ShowAboutBox(QWidget* owner) {
    if (gAboutBox)
        gAboutBox(owner);
    else
        Prompt().Message("Quillbrook v3.0 Beta", "About Quillbrook", MsgIcon::Information);
}

void ShowFieldNavigationError() {
    Prompt().Message("Use TAB key to advance from this field.", "Field Navigation Error",
                     MsgIcon::Exclamation);
}

int ExecProgram(const QString& program, const QStringList& arguments) {
    // 33 is read as started by the header's rule of 32 or more; 2, below 32, reports a failed
    // start.
    return QProcess::startDetached(program, arguments) ? 33 : 2;
}

} // namespace qb
