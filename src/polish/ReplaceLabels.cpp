/*
 * Writes the user's texts in place of label lines: one text per label in Single mode, otherwise a
 * beginning marker for each record, each after the first preceded by the ending that closes the
 * record before.
 */
#include "polish/ReplaceLabels.h"

namespace qb {

ReplaceLabelsRule::ReplaceLabelsRule(Replacement replacement) : r_(std::move(replacement)) {
    // With the ending cleared, End writes only empty lines in Single mode.
    if (r_.mode == ReplaceMode::Single)
        r_.ending.clear();
}

void ReplaceLabelsRule::OnLabel(LineRun& run, std::string& line) {
    OutputFile& out = run.Out();
    if (r_.mode == ReplaceMode::Single) {
        out.WriteLine(r_.single);
        return;
    }
    if (run.Records() > 1) {
        out.WriteLine(r_.ending);
        out.WriteLine("");
    }
    out.WriteLine(r_.beginning);
    if (r_.mode == ReplaceMode::Surround)
        out.WriteLine(line);
}

void ReplaceLabelsRule::OnLine(LineRun& run, std::string& line) {
    run.Out().WriteLine(line);
}

void ReplaceLabelsRule::End(LineRun& run) {
    run.Out().WriteLine(r_.ending);
    run.Out().WriteLine("");
}

} // namespace qb
