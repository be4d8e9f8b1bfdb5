/*
 * Starts the renumbering tool: the shared line-tool frame runs a RenumberRule over the chosen
 * record file, with these captions and file filters.
 */
#include "polish/LabelTools.h"

#include "polish/LineToolFrame.h"
#include "polish/Renumber.h"

namespace qb {

void RenumberRecordLabels() {
    LineToolSetup setup;
    setup.title = "Renumber Record File";
    setup.outputLabel = "Renumbered File:";
    setup.openFilter = kLineToolListA;
    setup.saveFilter = kLineToolListC;
    setup.pathBreak = "\r\n\r\n";
    setup.makeRule = [] { return std::make_unique<RenumberRule>(); };
    RunLineTool(setup);
}

} // namespace qb
