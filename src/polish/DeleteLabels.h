#pragma once
// Delete record labels: a copy of a record file without its label lines. The empty line that filters
// write after a label goes with it; a line there that is not empty (the DIALMAIL filter writes none) is
// kept and tested like any other line.
#include "polish/LineTool.h"

namespace qb {

class DeleteLabelsRule : public LineRule {
public:
    void OnLabel(LineRun& run, std::string& line) override;
    void OnLine(LineRun& run, std::string& line) override;

private:
    bool afterLabel_ = false;
};

} // namespace qb
