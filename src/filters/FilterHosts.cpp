#include "filters/FilterHosts.h"

#include "filters/DialogFilter.h"
#include "filters/StnFilter.h"
#include "shell/CommandCodes.h"

namespace qb {

const std::vector<FilterHostInfo>& FilterHosts() {
    static const std::vector<FilterHostInfo> hosts = {
        {FilterHost::DialogAll, "dialog-all", kCmdFilterDialogAll, "Filtering All DIALOG Types to One File",
         true, false},
        {FilterHost::Stn, "stn", kCmdFilterSTN, "Filtering STN Search", false, true},
        {FilterHost::Orbit, "orbit", kCmdFilterOrbit, "Filtering Orbit/Questel Search", false, true},
    };
    return hosts;
}

const FilterHostInfo& HostInfo(FilterHost host) {
    for (const FilterHostInfo& info : FilterHosts())
        if (info.host == host)
            return info;
    return FilterHosts().front();
}

const FilterHostInfo* FindFilterHost(std::string_view tool) {
    for (const FilterHostInfo& info : FilterHosts())
        if (tool == info.tool)
            return &info;
    return nullptr;
}

std::unique_ptr<HostRules> MakeHostRules(FilterHost host) {
    switch (host) {
    case FilterHost::DialogAll:
        return std::make_unique<DialogAllRules>();
    case FilterHost::Stn:
        return std::make_unique<StnRules>(StnRules::Host::Stn);
    case FilterHost::Orbit:
        return std::make_unique<StnRules>(StnRules::Host::Orbit);
    }
    return nullptr;
}

FilterResult RunHostFilter(FilterHost host, FilterPaths paths, Progress& progress,
                           const FilterOptions& options, CreatedOutputs& created) {
    if (!HostInfo(host).strategyFile)
        paths.fsc.clear();
    std::unique_ptr<HostRules> rules = MakeHostRules(host);
    return RunFilterEngine(*rules, paths, progress, options, created);
}

} // namespace qb
