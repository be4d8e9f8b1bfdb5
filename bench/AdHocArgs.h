#pragma once
// The ad hoc tool's arguments in the headless runner, for its engine and its window runs.
#include "filters/AdHocFilter.h"

#include <string>
#include <vector>

namespace qbbench {

// --begin B [--end E] INPUT; with --end, begin-and-end mode. A missing --begin raises 5.
struct AdHocArgs {
    qb::AdHocMarkers markers;
    std::vector<std::string> input; // the arguments left: INPUT
};
AdHocArgs ParseAdHocArgs(const std::vector<std::string>& args);

} // namespace qbbench
