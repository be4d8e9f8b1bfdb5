#pragma once
// The window side of the polish line tools: choose the input (and the output), show frmRenumber, run the
// tool's rule over the input in the run frame, and end the run, abandon it (CancelLineTool) or pass its
// error on to DoCommand. A line tool describes only what differs (its LineToolSetup, LineTools.h).
#include "polish/LineTools.h"

namespace qb {

// Runs one line tool from its open step to its end; raises a run-time error again after cleaning up.
void RunLineTool(const LineToolSetup& setup);

// Gives the main window back (enabled, focused) at the end of a line tool.
void GiveMainWindowBack();

} // namespace qb
