#pragma once
// The names of a filter run's outputs, and the captures the filters refuse.
#include <string>

namespace qb {

// Output names of a capture as the filters' input choice derives them: beside the capture when its file
// name has no ".", otherwise the base name (no folder, no last extension) in the current directory.
struct FilterOutputNames {
    std::string baseName, pro, ndx, fsc, wrk;
};
FilterOutputNames NameFilterOutputs(const std::string& capture);
// The message with which the filters' input choice refuses a capture (a processed record file, or a
// capture that one of its own outputs would name), or "" when the capture can be filtered.
std::string FilterInputRefusal(const std::string& capture);
inline constexpr const char* kCaptureNamedLikeOutputs =
    "The capture must not be named like the filter's output files.";

} // namespace qb
