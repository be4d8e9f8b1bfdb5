#pragma once
// The window side of the polish line tools: choose the input (and the output), show frmRenumber, run the
// tool's rule over the input, and end the run, abandon it (CancelLineTool) or pass its error on to
// DoCommand. A line tool describes only what differs and hands its rule to RunLineTool.
#include "polish/LineTool.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qb {

// File-type lists of the line tools' dialogs, in the common dialog's "text|pattern|..." form.
extern const QString kLineToolListA; // open step of Renumber
extern const QString kLineToolListB; // open step of Delete, Undelimit, Replace, Divide
extern const QString kLineToolListC; // save step of Renumber
extern const QString kLineToolListD; // save step of Delete, Undelimit, Replace

// A refusal of a chosen input beyond the frame's own: the message box's text and title.
struct InputRefusal {
    QString text;
    QString title;
};

struct LineToolSetup {
    QString title;       // caption of frmRenumber, e.g. "Renumber Record File"
    QString outputLabel; // caption of pnlRenumFile, e.g. "Renumbered File:"
    QString openFilter = kLineToolListA;
    // The output comes from the save dialog with this list, which refuses the input and any existing
    // file; when the list is empty, from deriveOutput (an existing file of that name is replaced). When
    // deriveOutput gives "", the rule creates its outputs itself (LineRun::CreateOutput).
    QString saveFilter;
    std::function<std::string(const std::string& input)> deriveOutput;
    // What stands between the path and the text of the "Zero-Length File" and "File Save Error" boxes.
    QString pathBreak = "\r\n\r\n";
    // Before every open step: glRecCount to 0, and the main window disabled.
    bool resetCountBeforeOpen = false;
    bool disableMainBeforeOpen = false;
    // A tool's own refusal of a chosen input (after the frame's); the open step starts again.
    std::function<std::optional<InputRefusal>(const std::string& input)> refuseInput;
    // After the files are chosen, before the window: false ends the tool quietly, nothing written.
    std::function<bool()> beforeRun;
    std::function<std::unique_ptr<LineRule>()> makeRule;
    // The tool's own part of CancelLineTool (Replace resets its dialog).
    std::function<void()> onCancel;
    // The file tools with derived names forget the input after a finished run.
    bool forgetInputAtEnd = false;
    // For a rule that creates its outputs itself: the window shows the input path from the file-opening
    // step on and each output as it is created, and gsOutFile follows the current output.
    bool showPathsWhileRunning = false;
};

// Runs one line tool from its open step to its end; raises a run-time error again after cleaning up.
void RunLineTool(const LineToolSetup& setup);

// True from the moment a line tool shows frmRenumber until Okay or the cleanup gives the main window
// back: what the main window does on activation must wait.
bool LineToolActive();

// Gives the main window back (enabled, focused) at the end of a line tool.
void GiveMainWindowBack();

} // namespace qb
