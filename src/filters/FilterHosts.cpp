/*
 * Holds the filter hosts' rows and turns a row into a run: each row's makeRules builds a fresh
 * rules object, RunHostFilter hands it to the filter engine, and the lookups find a row by its
 * runner name. The ad hoc row is copied and given rules for the chosen markers, so the table's own
 * row keeps its default markers.
 */
#include "filters/FilterHosts.h"

#include "filters/BrsFilter.h"
#include "filters/DataStarFilter.h"
#include "filters/DialmailFilter.h"
#include "filters/DialogFilter.h"
#include "filters/DjnrFilter.h"
#include "filters/NlmFilter.h"
#include "filters/OvidFilter.h"
#include "filters/StnFilter.h"
#include "platform/RunTimeError.h"

namespace qb {

namespace {

// Captures args by value, so every call of the returned factory makes a new Rules from the same
// copies and no rules object is shared between runs.
template <class Rules, class... Args> std::function<std::unique_ptr<HostRules>()> Make(Args... args) {
    return [=] { return std::make_unique<Rules>(args...); };
}

} // namespace

std::vector<FilterHostInfo>& FilterHosts() {
    // Built on the first call. The returned reference lets rows be appended, and pointers from
    // FindFilterHost stay valid only while no row is added, since appending may move the vector's
    // storage.
    static std::vector<FilterHostInfo> hosts = {
        {"dialog-all", "Filtering All DIALOG Types to One File", true, false, Make<DialogRules>()},
        {"stn", "Filtering STN Search", false, true, Make<StnRules>(StnRules::Host::Stn)},
        {"orbit", "Filtering Orbit/Questel Search", false, true, Make<StnRules>(StnRules::Host::Orbit)},
        {"dialmail", "Filtering DIALMAILed Offline Prints", true, false, Make<DialmailRules>(),
         "Filtering DIALMAILed Prints"},
        // Its markers are the user's: see AdHocHostWith. Without a choice, the marker dialog's first offer.
        {"adhoc", "Ad Hoc Filtering", false, false, Make<AdHocRules>(AdHocMarkers{"-begin-", "", false})},
        {"brs", "Filtering BRS .. (dot dot) Search", false, false, Make<BrsRules>()},
        {"ovid", "Filtering Ovid Search", false, false, Make<OvidRules>()},
        {"datastar", "Filtering Data-Star Search", false, false, Make<DataStarRules>()},
        {"djnr", "Filtering DJN/R //TEXT Search", false, false, Make<DjnrRules>()},
        {"nlm", "Filtering NLM Search", false, false, Make<NlmRules>()},
    };
    return hosts;
}

// A linear search by tool name; if two rows share a name, the first one wins.
const FilterHostInfo* FindFilterHost(std::string_view tool) {
    for (const FilterHostInfo& info : FilterHosts())
        if (tool == info.tool)
            return &info;
    return nullptr;
}

const FilterHostInfo& FilterHostNamed(std::string_view tool) {
    if (const FilterHostInfo* info = FindFilterHost(tool))
        return *info;
    throw RunTimeError(kErrInvalidCall, "no filter host named " + std::string(tool));
}

FilterHostInfo AdHocHostWith(const AdHocMarkers& markers) {
    FilterHostInfo host = FilterHostNamed("adhoc");
    host.makeRules = Make<AdHocRules>(markers);
    return host;
}

FilterResult RunHostFilter(const FilterHostInfo& host, FilterPaths paths, Progress& progress,
                           const FilterOptions& options, PendingOutputs& outputs) {
    // paths is taken by copy, so clearing fsc here leaves the caller's paths as they are.
    if (!host.strategyFile)
        paths.fsc.clear();
    std::unique_ptr<HostRules> rules = host.makeRules();
    return RunFilterEngine(*rules, paths, progress, options, outputs);
}

} // namespace qb
