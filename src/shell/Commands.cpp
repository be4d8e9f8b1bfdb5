#include "shell/Commands.h"

#include "content/ContentCommands.h"
#include "filters/FilterCommands.h"
#include "polish/PolishCommands.h"
#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"
#include "shell/Startup.h"

namespace qb {

void InstallCommandTable() {
    ClearCommandTable();
    SetCommandRow(kCmdExit, {nullptr, ShutDown});
    InstallFilterCommands();
    InstallContentCommands();
    InstallPolishCommands();
}

} // namespace qb
