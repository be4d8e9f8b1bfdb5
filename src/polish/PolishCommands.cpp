#include "polish/PolishCommands.h"

#include "polish/FrmCover.h"
#include "polish/LineToolFrame.h"
#include "polish/LineTools.h"
#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"
#include "shell/SharedDialogs.h"

#include <string>

namespace qb {

void InstallPolishCommands() {
    for (const LineToolInfo& info : LineTools())
        SetCommandRow(info.command, {nullptr, [tool = std::string(info.tool)] {
                                         if (const LineToolInfo* row = FindLineTool(tool))
                                             RunLineTool(row->setup);
                                     }});
    SetCoverForm([]() -> QWidget* { return &CoverWindow(); });
    SetCommandRow(kCmdWriteCoverFromLibrary, {nullptr, WriteCoverFromLibrary});
    SetCommandRow(kCmdWriteCoverFromFirm, {nullptr, WriteCoverFromFirm});
    SetCommandRow(kCmdSaveCoverSettings, {nullptr, SaveCoverSettings});
    SetCommandRow(kCmdLoadCoverSettings, {nullptr, LoadCoverSettings});
}

} // namespace qb
