// The line tools in the headless runner, one tool per row of the line tools' table:
//   TOOL INPUT OUTPUT   a tool whose output is chosen in its save dialog (renumber, delete, undelimit)
//   TOOL INPUT          a tool whose output is named after its input or created by its rule (linebreaks,
//                       divide)
//   replace --single TEXT | --double BEGIN,END | --surround BEGIN,END INPUT OUTPUT
//                       the dialog's mode and texts (the markers split at the first comma)
//   pagebreaks --per N INPUT
//                       N as the answer is typed in the input box
// The windows' checks of the files and the answer come first: a refusal is exit 4 with nothing written.
// Then the line count for the progress bar is taken as the tool takes it, and the rule runs over the input.
#include "PolishBench.h"

#include "BenchTools.h"

#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "polish/LineTools.h"
#include "polish/PageBreaks.h"
#include "polish/ReplaceLabels.h"

#include <cstdio>

namespace {

using qbbench::RunResult;

RunResult Counted(long long lines, long long records, long long bytes) {
    RunResult r;
    r.lines = lines;
    r.records = records;
    r.bytes = bytes;
    return r;
}

[[noreturn]] void Refuse(const std::string& title, const std::string& text) {
    throw qbbench::Refused{title, text};
}

[[noreturn]] void Usage(const qb::LineToolInfo&) {
    throw qbbench::BadUsage{};
}

qb::Replacement ReplacementFrom(const qb::LineToolInfo& info, const std::string& mode,
                                const std::string& text) {
    qb::Replacement r;
    if (mode == "--single") {
        r.single = text;
        return r;
    }
    if (mode == "--double")
        r.mode = qb::ReplaceMode::Double;
    else if (mode == "--surround")
        r.mode = qb::ReplaceMode::Surround;
    else
        Usage(info);
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        Usage(info);
    r.beginning = text.substr(0, comma);
    r.ending = text.substr(comma + 1);
    return r;
}

} // namespace

// The leading options of replace and pagebreaks, taken off args.
LineToolOptions TakeLineToolOptions(const qb::LineToolInfo& info, std::vector<std::string>& args) {
    LineToolOptions options;
    const std::string tool = info.tool;
    if (tool != "replace" && tool != "pagebreaks")
        return options;
    if (args.size() < 2 || (tool == "pagebreaks" && args[0] != "--per"))
        Usage(info);
    if (tool == "replace")
        options.replacement = ReplacementFrom(info, args[0], args[1]);
    else
        options.perPageAnswer = args[1];
    args.erase(args.begin(), args.begin() + 2);
    return options;
}

namespace {

RunResult LineToolEngine(const qb::LineToolInfo& info, std::vector<std::string> args) {
    const qb::LineToolSetup& setup = info.setup;
    const LineToolOptions options = TakeLineToolOptions(info, args);
    const bool chosen = !setup.saveFilter.isEmpty();
    if (args.size() != (chosen ? 2u : 1u))
        Usage(info);
    const std::string& input = args[0];
    const std::string pathBreak = qb::TypedBytes(setup.pathBreak);

    // The open step's checks, the tool's own, then the save step's or the derived name's.
    if (const auto refusal = qb::RefuseLineToolInput(input, pathBreak))
        Refuse(refusal->title, refusal->text);
    if (setup.refuseInput)
        if (const auto refusal = setup.refuseInput(input))
            Refuse(qb::TypedBytes(refusal->title), qb::TypedBytes(refusal->text));
    std::string output;
    if (chosen) {
        output = args[1];
        if (const auto refusal = qb::RefuseLineToolOutput(output, input, pathBreak))
            Refuse(refusal->title, refusal->text);
    } else {
        output = setup.deriveOutput ? setup.deriveOutput(input) : std::string();
        if (qb::SameFile(output, input))
            Refuse(qb::kOwnInputTitle, qb::kOwnInputText);
    }

    std::unique_ptr<qb::LineRule> rule;
    if (options.replacement) {
        rule = std::make_unique<qb::ReplaceLabelsRule>(*options.replacement);
    } else if (options.perPageAnswer) {
        const qb::RecordsPerPage answer = qb::ReadRecordsPerPage(*options.perPageAnswer);
        if (answer.verdict == qb::RecordsPerPage::Verdict::Empty)
            Refuse("Records per Page", "no answer: the tool ends without a run");
        if (answer.verdict != qb::RecordsPerPage::Verdict::Accepted)
            Refuse(answer.title, answer.text);
        rule = std::make_unique<qb::PageBreaksRule>(answer.perPage);
    } else {
        rule = setup.makeRule();
    }

    const std::int32_t lineCount = qb::LineCount(input);
    (void)lineCount;
    // The run's own outputs: committed when it finishes, else thrown away when it goes.
    qb::LineRun run(input, output);
    qb::NoProgress progress;
    run.Open();
    const qb::LineRun::Outcome outcome = run.Run(*rule, progress);
    if (outcome == qb::LineRun::Outcome::FormatRefused)
        Refuse("File Format Error", run.Refusal());
    run.CommitOutputs();
    if (!run.NoticeText().empty()) // not a refusal: the run ends normally after it
        std::fprintf(stderr, "%s: %s\n", run.NoticeTitle().c_str(), run.NoticeText().c_str());
    return Counted(run.Lines(), run.Records(), run.BytesWritten());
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
