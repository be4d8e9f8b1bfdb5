// The line tools in the headless runner, one tool per row of the line tools' table (renumber, ...):
//   TOOL INPUT OUTPUT   a tool whose output is chosen in its save dialog
//   TOOL INPUT          a tool whose output is named after its input or created by its rule
// The line count for the progress bar is taken as the tool takes it, then the rule runs over the input.
#include "BenchTools.h"

#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "polish/LineTools.h"

#include <cstdio>

namespace {

using qbbench::RunResult;

// The refusals of the line tools' open and save steps, in their order.
void RefuseFiles(const qb::LineToolSetup& setup, const std::string& input, const std::string& output,
                 bool chosen) {
    using qbbench::Refuse;
    const std::string pathBreak = qb::ToPath(setup.pathBreak);
    if (qb::Exist(input) == 0)
        Refuse("File Open Error", "File not found.");
    if (qb::FileSize(input) <= 0)
        Refuse("Zero-Length File", input + pathBreak + "is a zero-length file.");
    if (setup.refuseInput)
        if (const auto refusal = setup.refuseInput(input))
            Refuse(qb::ToPath(refusal->title), qb::ToPath(refusal->text));
    if (output == input || qb::SameFile(output, input))
        Refuse("Save File Error", "Output file must not be the\r\nsame as the input file.");
    if (chosen && (qb::Exist(output) == -1 || qb::IsNonRegularFile(output)))
        Refuse("File Save Error", output + pathBreak + "already exits and would be overwritten.");
}

RunResult LineToolEngine(const qb::LineToolInfo& info, const std::vector<std::string>& args) {
    const bool chosen = !info.setup.saveFilter.isEmpty();
    qbbench::NeedArgs(args, chosen ? 2 : 1, chosen ? 2 : 1);
    const std::string output =
        chosen ? args[1] : (info.setup.deriveOutput ? info.setup.deriveOutput(args[0]) : std::string());
    RefuseFiles(info.setup, args[0], output, chosen);
    const std::int32_t lineCount = qb::LineCount(args[0]);
    (void)lineCount;
    qb::CreatedOutputs created;
    qb::LineRun run(args[0], output, created);
    const std::unique_ptr<qb::LineRule> rule = info.setup.makeRule();
    qb::NoProgress progress;
    run.Open();
    const qb::LineRun::Outcome outcome = run.Run(*rule, progress);
    if (outcome == qb::LineRun::Outcome::FormatRefused) {
        run.CloseQuietly();
        run.DeleteCreatedOutputs();
        qbbench::Refuse("File Format Error", run.Refusal());
    }
    return RunResult{run.Lines(), run.Records(), run.BytesWritten(), false};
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
