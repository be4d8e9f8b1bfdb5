#pragma once
// The table of hosts whose filters run in the filter run frame: one row per host, from which the headless
// runner registers it. Adding a host is its rules class, its row, and its command in FilterHostCommands.
#include "filters/AdHocFilter.h"
#include "filters/FilterEngine.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace qb {

struct FilterHostInfo {
    const char* tool;    // name in the headless runner
    const char* caption; // caption of frmFilter during the run
    bool strategyFile;   // writes a search strategy file (.FSC)
    // The first line's previous line is the run state's current line (STN, Orbit), not its previous line.
    bool prevFromCurrentLine;
    std::function<std::unique_ptr<HostRules>()> makeRules;
    // The caption while the outputs are opened and the capture's lines counted, when it differs.
    const char* openingCaption = nullptr;
};

// The rows in menu order of their commands. Tests may add a made-up host before the command table and
// the runner are filled.
std::vector<FilterHostInfo>& FilterHosts();
// The host with this runner name, or null.
const FilterHostInfo* FindFilterHost(std::string_view tool);
// The host with this runner name; a name without a row raises 5 (a program fault, not a user's error).
const FilterHostInfo& FilterHostNamed(std::string_view tool);

// The ad hoc filter's row with its rules made for these markers (the user's choice in the marker dialog,
// or the runner's arguments).
FilterHostInfo AdHocHostWith(const AdHocMarkers& markers);

// One host's engine over paths (fsc is ignored for hosts without a search strategy file).
FilterResult RunHostFilter(const FilterHostInfo& host, FilterPaths paths, Progress& progress,
                           const FilterOptions& options, PendingOutputs& outputs);

} // namespace qb
