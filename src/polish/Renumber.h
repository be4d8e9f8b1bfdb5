#pragma once
// Renumber record labels: a copy of a record file whose labels read "Record - 1", "Record - 2", ... in
// file order. Whatever followed "Record -" on a label line is not copied; every other line is.
#include "polish/LineTool.h"

namespace qb {

class RenumberRule : public LineRule {
public:
    void OnLabel(LineRun& run, std::string& line) override;
    void OnLine(LineRun& run, std::string& line) override;
};

} // namespace qb
