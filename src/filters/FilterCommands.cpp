#include "filters/FilterCommands.h"

#include "filters/DialogTypesFrame.h"
#include "filters/FilterFrame.h"
#include "filters/FilterHosts.h"
#include "filters/FrmFltAdHoc.h"
#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"

#include <string>

namespace qb {

void InstallFilterCommands() {
    for (const FilterHostInfo& host : FilterHosts())
        SetCommandRow(host.command,
                      {nullptr, [tool = std::string(host.tool)] { RunFilterFrame(FilterHostNamed(tool)); }});
    // The ad hoc filter asks for its markers first.
    SetCommandRow(kCmdFilterAdHoc, {ShowAdHocMarkerDialog, FilterAdHoc});
    // The specified-types filters: an input choice that opens the type-choice window, whose Begin runs them.
    SetCommandRow(kCmdGetPikInputFile, {nullptr, GetPikInputFile});
    SetCommandRow(kCmdFilterDialogPik, {nullptr, FilterDialogPik});
    SetCommandRow(kCmdGetSepInputFile, {nullptr, GetSepInputFile});
    SetCommandRow(kCmdFilterDialogSep, {nullptr, FilterDialogSep});
}

} // namespace qb
