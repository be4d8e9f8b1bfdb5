/*
 * Copies every line, label lines included, after stripping at most two trailing bars.
 */
#include "polish/Undelimit.h"

namespace qb {

void DropTrailingBars(std::string& line) {
    for (int i = 0; i < 2 && !line.empty() && line.back() == '|'; ++i)
        line.pop_back();
}

void UndelimitRule::OnLine(LineRun& run, std::string& line) {
    DropTrailingBars(line);
    run.Out().WriteLine(line);
}

} // namespace qb
