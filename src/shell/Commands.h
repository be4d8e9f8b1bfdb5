#pragma once
#include <QStringList>

namespace qb {

// Fills the dispatcher's command table: the shell's own codes (2900, 2901, 3000, 3010) with their
// pre-steps, then every tool layer's codes.
void InstallCommandTable();

// Command 3000's pre-step: starts the user's terminal window, the first of the candidates that starts
// (each started from an argument list, never through a shell). Below 32: none could be started.
int StartTerminalWindow();
// The candidates, "x-terminal-emulator" then "xterm"; tests replace them (the earlier ones are returned).
QStringList SetTerminalPrograms(QStringList programs);

} // namespace qb
