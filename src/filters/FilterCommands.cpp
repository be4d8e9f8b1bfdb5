#include "filters/FilterCommands.h"

#include "filters/DialogTypesFrame.h"
#include "filters/FilterFrame.h"
#include "filters/FilterHosts.h"
#include "filters/FrmFilter.h"
#include "filters/FrmFltAdHoc.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"

#include <string>

namespace qb {

std::vector<FilterHostCommand>& FilterHostCommands() {
    static std::vector<FilterHostCommand> commands = {
        {"dialog-all", kCmdFilterDialogAll},
        {"stn", kCmdFilterSTN},
        {"orbit", kCmdFilterOrbit},
        {"dialmail", kCmdFilterDialmail},
        {"adhoc", kCmdFilterAdHoc},
        {"brs", kCmdFilterBRS},
        {"ovid", kCmdFilterOvid},
        {"datastar", kCmdFilterDataStar},
        {"djnr", kCmdFilterDJ},
        {"nlm", kCmdFilterNLM},
    };
    return commands;
}

int FilterHostCommandOf(std::string_view tool) {
    for (const FilterHostCommand& row : FilterHostCommands())
        if (tool == row.tool)
            return row.command;
    return 0;
}

void InstallFilterCommands() {
    for (const FilterHostCommand& row : FilterHostCommands()) {
        SetCommandRow(row.command,
                      {nullptr, [tool = std::string(row.tool)] { RunFilterFrame(FilterHostNamed(tool)); }});
        // The Filter menu puts frmFilter back in its entry state before it sends the code.
        if (row.command != kCmdFilterAdHoc)
            SetMenuStep(row.command, ResetFilterForm);
    }
    // The ad hoc filter asks for its markers first.
    SetCommandRow(kCmdFilterAdHoc, {ShowAdHocMarkerDialog, FilterAdHoc});
    // The specified-types filters: an input choice that opens the type-choice window, whose Begin runs them.
    SetCommandRow(kCmdGetPikInputFile, {nullptr, GetPikInputFile});
    SetCommandRow(kCmdFilterDialogPik, {nullptr, FilterDialogPik});
    SetCommandRow(kCmdGetSepInputFile, {nullptr, GetSepInputFile});
    SetCommandRow(kCmdFilterDialogSep, {nullptr, FilterDialogSep});
}

} // namespace qb
