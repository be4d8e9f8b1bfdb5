#include "filters/FilterCommands.h"

#include "filters/FilterFrame.h"
#include "filters/FrmFilter.h"
#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"

namespace qb {

void InstallFilterCommands() {
    InstallFilterFormHooks();
    SetCommandRow(kCmdFilterDialogAll, {nullptr, FilterDialogAll});
    SetCommandRow(kCmdFilterOrbit, {nullptr, FilterOrbit});
    SetCommandRow(kCmdFilterSTN, {nullptr, FilterSTN});
}

} // namespace qb
