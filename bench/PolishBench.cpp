// The line tools in the headless runner, one tool per row of the line tools' table (renumber, ...):
//   TOOL INPUT OUTPUT   a tool whose output is chosen in its save dialog
//   TOOL INPUT          a tool whose output is named after its input or created by its rule
// The line count for the progress bar is taken as the tool takes it, then the rule runs over the input.
#include "BenchTools.h"

#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "polish/LineTools.h"

#include <cstdio>

namespace {

using qbbench::RunResult;

RunResult LineToolEngine(const qb::LineToolInfo& info, const std::vector<std::string>& args) {
    const bool chosen = !info.setup.saveFilter.isEmpty();
    if (args.size() != (chosen ? 2u : 1u))
        throw qb::RunTimeError(qb::kErrInvalidCall, std::string("expected the arguments: ") + info.usage);
    const std::string output =
        chosen ? args[1] : (info.setup.deriveOutput ? info.setup.deriveOutput(args[0]) : std::string());
    const std::int32_t lineCount = qb::LineCount(args[0]);
    (void)lineCount;
    qb::CreatedOutputs created;
    qb::LineRun run(args[0], output, created);
    const std::unique_ptr<qb::LineRule> rule = info.setup.makeRule();
    qb::NoProgress progress;
    run.Open();
    const qb::LineRun::Outcome outcome = run.Run(*rule, progress);
    RunResult r{run.Lines(), run.Records(), run.BytesWritten(), false};
    if (outcome == qb::LineRun::Outcome::FormatRefused) {
        std::fprintf(stderr, "%s\n", run.Refusal().c_str());
        run.CloseQuietly();
        run.DeleteCreatedOutputs();
        r.zeroRecords = true;
    }
    return r;
}

const qbbench::BenchToolRegistration
    kLineTools(qbbench::BenchToolRegistration::Side::Engine, [](std::vector<qbbench::BenchTool>& tools) {
        for (const qb::LineToolInfo& info : qb::LineTools()) {
            const std::string name = info.tool;
            tools.push_back({name, info.usage,
                             [name](const std::vector<std::string>& args) {
                                 return LineToolEngine(*qb::FindLineTool(name), args);
                             },
                             nullptr});
        }
    });

} // namespace
