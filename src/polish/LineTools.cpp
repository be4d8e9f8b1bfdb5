#include "polish/LineTools.h"

#include "polish/Renumber.h"
#include "shell/CommandCodes.h"

namespace qb {

const QString kLineToolListA = "All Files (*.*)|*.*|.PRO Files|*.PRO|.ORD Files|*.ORD|.BRK Files|*.BRK|"
                               ".FMT Files|*.FMT|.QRY Files|*.QRY";
const QString kLineToolListB = "All Files (*.*)|*.*|.PRO Files|*.PRO|.ORD Files|*.ORD|.RNK Files|*.RNK|"
                               ".SRT Files|*.SRT|.BRK Files|*.BRK|.FMT Files|*.FMT|.QRY Files|*.QRY";
const QString kLineToolListC =
    "All Files (*.*)|*.*|.REF Files|*.REF|.LOG Files|*.LOG|.CAP Files|*.CAP|.PRO Files|*.PRO";
const QString kLineToolListD = "All Files (*.*)|*.*";

std::vector<LineToolInfo>& LineTools() {
    static std::vector<LineToolInfo> tools = [] {
        std::vector<LineToolInfo> rows;

        LineToolSetup renumber;
        renumber.title = "Renumber Record File";
        renumber.outputLabel = "Renumbered File:";
        renumber.openFilter = kLineToolListA;
        renumber.saveFilter = kLineToolListC;
        renumber.pathBreak = "\r\n\r\n";
        renumber.makeRule = [] { return std::make_unique<RenumberRule>(); };
        rows.push_back({"renumber", kCmdRenumberRecordLabels, "INPUT OUTPUT", renumber});

        return rows;
    }();
    return tools;
}

LineToolInfo* FindLineTool(std::string_view tool) {
    for (LineToolInfo& info : LineTools())
        if (tool == info.tool)
            return &info;
    return nullptr;
}

} // namespace qb
