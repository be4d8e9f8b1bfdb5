#include "shell/Commands.h"

#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"
#include "shell/Startup.h"

namespace qb {

void InstallCommandTable() {
    ClearCommandTable();
    SetCommandRow(kCmdExit, {nullptr, ShutDown});
}

} // namespace qb
