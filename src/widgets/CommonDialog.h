#pragma once
// The common dialog every tool shares (the main window's CMDialog1): its file name and filter index keep
// their values from one use to the next, whichever tool used it last. A tool sets the filter list, and the
// filter index and the file name where it wants them otherwise; the open and save dialogs go through the
// prompts, so tests script them.
#include <QString>

namespace qb {

class CommonDialog {
public:
    QString filter;      // pairs of shown text and pattern: "Description|*.EXT|..."
    int filterIndex = 1; // 1: the first pair
    QString fileName;    // offered when a dialog opens; the chosen path after it

    // The open and save dialogs. The chosen file's folder becomes the current directory, the chosen path
    // (whole) the file name, the chosen type the filter index; Cancel raises the cancel error (32755) and
    // changes none of them. The save dialog asks before replacing a
    // file only when confirmOverwrite (a tool that refuses an existing file itself says no).
    QString ShowOpen(const QString& title = "Open");
    QString ShowSave(bool confirmOverwrite, const QString& title = "Save As");
};

CommonDialog& CMDialog1();
// The dialog as a fresh program has it (tests).
void ResetCommonDialog();

} // namespace qb
