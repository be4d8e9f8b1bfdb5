// The filters in the headless runner, one tool per row of the host table (dialog-all, stn, orbit, ...):
// the host's engine on INPUT, outputs named and written as the program names them. The ad hoc filter
// takes its markers first: adhoc --begin B [--end E] INPUT (with --end, begin-and-end mode).
#include "AdHocArgs.h"
#include "BenchTools.h"
#include "FilterRuns.h"

#include "filters/FilterHosts.h"
#include "filters/FilterNames.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

namespace {

using qbbench::RunResult;

RunResult RunEngine(const qb::FilterHostInfo& info, const std::vector<std::string>& args) {
    qbbench::NeedArgs(args, 1, 1);
    const std::string& input = args[0];
    // The open dialog's refusals.
    if (qb::Exist(input) == 0)
        throw qbbench::Refused{"File Open Error", "File not found."};
    if (const std::string refusal = qb::FilterInputRefusal(input); !refusal.empty())
        throw qbbench::Refused{"Open File Error", refusal};
    const qb::FilterOutputNames names = qb::NameFilterOutputs(input);
    qb::PendingOutputs outputs;
    qb::NoProgress quiet;
    return qbbench::FinishFilterRun(
        qb::RunHostFilter(info, {input, names.pro, names.ndx, names.fsc}, quiet, {}, outputs), outputs);
}

const qbbench::BenchToolRegistration
    kHosts(qbbench::BenchToolRegistration::Side::Engine, [](std::vector<qbbench::BenchTool>& tools) {
        for (const qb::FilterHostInfo& host : qb::FilterHosts()) {
            const std::string name = host.tool;
            tools.push_back({name, "INPUT",
                             [name](const std::vector<std::string>& args) {
                                 return RunEngine(qb::FilterHostNamed(name), args);
                             },
                             nullptr});
        }
    });

// The ad hoc tool: its markers, checked as the marker dialog checks them, then the host's engine.
const qbbench::BenchToolRegistration
    kAdHoc(qbbench::BenchToolRegistration::Side::Engine, [](std::vector<qbbench::BenchTool>& tools) {
        for (qbbench::BenchTool& tool : tools) {
            if (tool.name != "adhoc")
                continue;
            tool.usage = "--begin MARKER [--end MARKER] INPUT";
            tool.engine = [](const std::vector<std::string>& args) {
                const qbbench::AdHocArgs parsed = qbbench::ParseAdHocArgs(args);
                const qb::AdHocMarkerRefusal refusal = qb::CheckAdHocMarkers(parsed.markers);
                if (refusal.refused())
                    throw qbbench::Refused{refusal.title, refusal.text};
                return RunEngine(qb::AdHocHostWith(parsed.markers), parsed.input);
            };
        }
    });

} // namespace

namespace qbbench {

AdHocArgs ParseAdHocArgs(const std::vector<std::string>& args) {
    AdHocArgs parsed;
    bool haveBegin = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool begin = args[i] == "--begin";
        if ((begin || args[i] == "--end") && i + 1 < args.size()) {
            (begin ? parsed.markers.begin : parsed.markers.end) = args[++i];
            (begin ? haveBegin : parsed.markers.beginAndEnd) = true;
        } else {
            parsed.input.push_back(args[i]);
        }
    }
    if (!haveBegin)
        throw qb::RunTimeError(qb::kErrInvalidCall, "expected --begin MARKER");
    return parsed;
}

} // namespace qbbench
