/*
 * Replaces each label line with "Record - " and the run's record count; every other line is copied
 * unchanged.
 */
#include "polish/Renumber.h"

#include <charconv>

namespace qb {

void RenumberRule::OnLabel(LineRun& run, std::string&) {
    char label[32] = "Record - ";
    // to_chars stops two bytes short of the buffer's end, which leaves room for the CR LF.
    char* end = std::to_chars(label + 9, label + sizeof label - 2, run.Records()).ptr;
    *end++ = '\r';
    *end++ = '\n';
    run.Out().Write(std::string_view(label, static_cast<std::size_t>(end - label)));
}

void RenumberRule::OnLine(LineRun& run, std::string& line) {
    run.Out().WriteLine(line);
}

} // namespace qb
