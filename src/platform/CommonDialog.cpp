/*
 * Keeps one shared file dialog whose file name, filter and filter index carry over between
 * showings. Each show copies them into a request for the prompt layer, then stores back whatever
 * path and filter index the prompt returned.
 */
#include "platform/CommonDialog.h"

#include "platform/Prompts.h"

namespace qb {

namespace {

CommonDialog& Shared() {
    static CommonDialog dialog;
    return dialog;
}

FileDialogRequest Request(const CommonDialog& d, const QString& title) {
    FileDialogRequest request;
    request.title = title;
    request.filter = d.filter;
    request.filterIndex = d.filterIndex;
    request.fileName = d.fileName;
    return request;
}

QString Keep(CommonDialog& d, const FileChoice& choice) {
    d.fileName = choice.path;
    d.filterIndex = choice.filterIndex;
    return choice.path;
}

} // namespace

QString CommonDialog::ShowOpen(const QString& title) {
    return Keep(*this, Prompt().OpenFile(Request(*this, title)));
}

QString CommonDialog::ShowSave(bool confirmOverwrite, const QString& title) {
    FileDialogRequest request = Request(*this, title);
    request.overwritePrompt = confirmOverwrite;
    return Keep(*this, Prompt().SaveFile(request));
}

CommonDialog& CMDialog1() {
    return Shared();
}

void ResetCommonDialog() {
    // Replaces the shared instance with a default one, dropping the remembered name and filter.
    Shared() = CommonDialog{};
}

} // namespace qb
