#include "polish/PolishCommands.h"

#include "polish/LineToolFrame.h"
#include "polish/LineTools.h"
#include "shell/Dispatcher.h"

#include <string>

namespace qb {

void InstallPolishCommands() {
    for (const LineToolInfo& info : LineTools())
        SetCommandRow(info.command, {nullptr, [tool = std::string(info.tool)] {
                                         if (const LineToolInfo* row = FindLineTool(tool))
                                             RunLineTool(row->setup);
                                     }});
}

} // namespace qb
