/*
 * Writes every line except label lines, which OnLabel only marks, and an empty line directly after
 * a label.
 */
#include "polish/DeleteLabels.h"

namespace qb {

void DeleteLabelsRule::OnLabel(LineRun&, std::string&) {
    afterLabel_ = true;
}

void DeleteLabelsRule::OnLine(LineRun& run, std::string& line) {
    const bool drop = afterLabel_ && line.empty();
    afterLabel_ = false;
    if (!drop)
        run.Out().WriteLine(line);
}

} // namespace qb
