#include "widgets/CommonDialog.h"

#include "platform/Paths.h"
#include "widgets/Prompts.h"

#include <filesystem>
#include <unistd.h>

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
    // The current folder: the one the last chosen file made current, or the one the program started in,
    // so that an output the user names lands beside the input, however the input was chosen.
    request.directory = CurrentFolder();
    return request;
}

// The chosen file's folder made current, as the file dialogs of the desktop the program was made for do, so
// that outputs named without a folder land beside the file the user chose. The path comes back whole: a
// relative one would name another file from the new folder. A folder that cannot be made current (one that
// is not there) leaves the current one as it was.
QString FolderMadeCurrent(const QString& chosen) {
    const std::filesystem::path path = WholePath(ToPath(chosen));
    if (!path.has_parent_path())
        return chosen;
    if (::chdir(path.parent_path().c_str()) != 0) {
        // Left as it was; the tool reports the file it cannot use.
    }
    return FromPath(path.string());
}

QString Keep(CommonDialog& d, const FileChoice& choice) {
    d.fileName = FolderMadeCurrent(choice.path);
    d.filterIndex = choice.filterIndex;
    return d.fileName;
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
    Shared() = CommonDialog{};
}

} // namespace qb
