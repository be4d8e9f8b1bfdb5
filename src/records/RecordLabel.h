#pragma once
// The label that starts every record of a processed record file.
#include <string_view>

namespace qb {

// The content tools' label test: "Record - " (with the blank) at column 1, case-sensitive.
inline bool IsContentRecordLabel(std::string_view line) {
    constexpr std::string_view kLabel = "Record - ";
    return line.substr(0, kLabel.size()) == kLabel;
}

} // namespace qb
