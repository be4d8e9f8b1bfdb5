#include <utility>

#include "shell/Commands.h"

#include "content/ContentCommands.h"
#include "filters/FilterCommands.h"
#include "polish/PolishCommands.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/Services.h"
#include "shell/FrmAbout.h"
#include "shell/FrmFileView.h"
#include "shell/FrmSplit.h"
#include "shell/Startup.h"
#include "widgets/Prompts.h"

namespace qb {

namespace {
QStringList& Terminals() {
    static QStringList programs = {"x-terminal-emulator", "xterm"};
    return programs;
}

// The file viewer's display lets go of the file it shows (2900's pre-step); harmless when it shows none.
bool ReleaseViewedFile() {
    ReleaseViewerFile();
    return true;
}

// Which terminal programs were tried, none of which started: what the user can install or look into.
QString TerminalNotFoundText(const QStringList& tried) {
    if (tried.isEmpty())
        return "No terminal program is set up to try.";
    return "No terminal program was found. Tried: " + tried.join(", ") + ".";
}

bool OpenTerminalWindow() {
    const int result = StartTerminalWindow();
    if (result < 32)
        Prompt().Message("Error " + QString::number(result) + " executing WinExec function.\r\n" +
                             TerminalNotFoundText(Terminals()),
                         "Quillbrook v3.0 Beta", MsgIcon::None);
    return true;
}
} // namespace

QStringList SetTerminalPrograms(QStringList programs) {
    std::swap(Terminals(), programs);
    return programs;
}

int StartTerminalWindow() {
    int result = 2; // file not found, when there is no candidate at all
    for (const QString& program : Terminals()) {
        result = ExecProgram(program, {});
        if (result >= 32)
            break;
    }
    return result;
}

void InstallCommandTable() {
    ClearCommandTable();
    SetViewerRelease(ReleaseViewerDisplay);
    SetCommandRow(kCmdViewFile, {ReleaseViewedFile, ViewFile});
    SetCommandRow(kCmdSplitViewedFile, {nullptr, SplitViewedFile});
    SetCommandRow(kCmdDos, {OpenTerminalWindow, nullptr});
    SetCommandRow(kCmdExit, {nullptr, ShutDown});
    InstallFilterCommands();
    InstallContentCommands();
    // The tool windows' Help > About shows the program's own about box.
    SetAboutBox([](QWidget* owner) {
        FrmAbout about(owner);
        about.exec();
    });
    InstallPolishCommands();
}

} // namespace qb
