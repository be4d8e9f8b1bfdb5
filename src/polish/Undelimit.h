#pragma once
// Undelimit Dialog records: a copy of a record file in which every line has lost the field and record
// delimiters that end it (one bar, or two).
#include "polish/LineTool.h"

namespace qb {

// Drops a "|" at the end of the line, then one more if the shortened line ends in "|" too.
void DropTrailingBars(std::string& line);

class UndelimitRule : public LineRule {
public:
    void OnLabel(LineRun& run, std::string& line) override { OnLine(run, line); }
    void OnLine(LineRun& run, std::string& line) override;
};

} // namespace qb
