#pragma once
// The line tools' table: one row per tool, from which the headless runner registers it (its menu command
// is the window side's, LineToolCommands). A row holds the tool's setup: its texts, its file-type lists,
// how its output is named and its rule. Adding a line tool is its rule, its row, its command and its tests.
// Plain data: the window side (LineToolFrame.h) runs a setup, the runner runs its rule alone.
#include "polish/LineTool.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // A tool's own refusal of a chosen input (after the frame's); the open step starts again. The table puts
    // the refusal of a record file past the limit of one (RecordFileSizeRefusal) first for every tool that
    // writes a record file from its input.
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

struct LineToolInfo {
    const char* tool;  // name in the headless runner
    const char* usage; // the runner's arguments: "INPUT OUTPUT" when the output is chosen, else "INPUT"
    LineToolSetup setup;
};

// The rows. A tool whose window asks more than the frame does (a dialog before the run) gets its
// beforeRun and onCancel from the window side when the commands are installed.
std::vector<LineToolInfo>& LineTools();
// The tool with this runner name, or null.
LineToolInfo* FindLineTool(std::string_view tool);

} // namespace qb
