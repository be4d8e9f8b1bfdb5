#pragma once
// The hosts whose filters run in frmFilter, with what the frame and the headless runner need of each.
#include "filters/FilterEngine.h"

#include <memory>
#include <string_view>
#include <vector>

namespace qb {

enum class FilterHost { DialogAll, Stn, Orbit };

struct FilterHostInfo {
    FilterHost host;
    const char* tool;    // name in the headless runner
    int command;         // command code
    const char* caption; // caption of frmFilter during the run
    bool strategyFile;   // writes a search strategy file (.FSC)
    // The first line's previous line is the run state's current line (STN, Orbit), not its previous line.
    bool prevFromCurrentLine;
};

const std::vector<FilterHostInfo>& FilterHosts();
const FilterHostInfo& HostInfo(FilterHost host);
// The host with this runner name, or null.
const FilterHostInfo* FindFilterHost(std::string_view tool);

std::unique_ptr<HostRules> MakeHostRules(FilterHost host);

// One host's engine over paths (fsc is ignored for hosts without a search strategy file).
FilterResult RunHostFilter(FilterHost host, FilterPaths paths, Progress& progress,
                           const FilterOptions& options, CreatedOutputs& created);

} // namespace qb
