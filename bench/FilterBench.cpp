// The filters in the headless runner, one tool per row of the host table (dialog-all, stn, orbit, ...):
// the host's engine on INPUT, outputs named and written as the program names them.
#include "BenchTools.h"

#include "filters/FilterHosts.h"
#include "filters/FilterNames.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

namespace {

using qbbench::RunResult;

const std::string& OneInput(const std::vector<std::string>& args) {
    if (args.size() != 1)
        throw qb::RunTimeError(qb::kErrInvalidCall, "expected one argument: INPUT");
    return args[0];
}

RunResult RunEngine(const qb::FilterHostInfo& info, const std::vector<std::string>& args) {
    const std::string& input = OneInput(args);
    // The open dialog's refusals.
    if (qb::Exist(input) == 0)
        throw qbbench::Refused{"File Open Error", "File not found."};
    if (const std::string refusal = qb::FilterInputRefusal(input); !refusal.empty())
        throw qbbench::Refused{"Open File Error", refusal};
    const qb::FilterOutputNames names = qb::NameFilterOutputs(input);
    qb::CreatedOutputs created;
    qb::NoProgress quiet;
    try {
        const qb::FilterResult r =
            qb::RunHostFilter(info, {input, names.pro, names.ndx, names.fsc}, quiet, {}, created);
        RunResult out;
        out.lines = r.lines;
        out.records = r.records;
        out.bytes = r.proBytes;
        if (r.records == 0) { // as the program's zero-records step: nothing is left
            created.DeleteAll();
            out.zeroRecords = true;
        }
        return out;
    } catch (...) {
        created.DeleteAll();
        throw;
    }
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

} // namespace
