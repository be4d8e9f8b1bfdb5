// The file viewer and its split in the headless runner, without windows.
//   view FILE          Index FILE as the viewer's display does; lines=N is its line count
//   split FILE LINE OUT1 OUT2
//                      Split FILE at line LINE (the selected line): lines before it to OUT1, the rest to OUT2
#include "BenchTools.h"

#include "platform/LineIndex.h"
#include "platform/RunTimeError.h"
#include "shell/ViewerFiles.h"

#include <charconv>

namespace {

using qbbench::Refused;
using qbbench::RunResult;

void NeedArgs(const std::vector<std::string>& args, std::size_t n) {
    if (args.size() != n)
        throw qb::RunTimeError(qb::kErrInvalidCall, "wrong number of arguments");
}

// The open step's refusals, as the viewer makes them.
void CheckViewable(const std::string& path) {
    const qb::ViewableFile check = qb::CheckViewableFile(path);
    if (!check.refusalTitle.empty())
        throw Refused{check.refusalTitle, check.refusalText};
}

RunResult ViewEngine(const std::vector<std::string>& args) {
    NeedArgs(args, 1);
    CheckViewable(args[0]);
    qb::LineIndex index(args[0]);
    index.IndexAll();
    return RunResult{index.Lines(), 0, index.FileBytes(), false};
}

// The selected line: a line of the file, or the viewer's refusal of a split without one.
std::int64_t SplitLine(const std::string& text, std::int64_t lines) {
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > lines)
        throw Refused{"Split File Error", qb::kSplitNeedsALine};
    return n;
}

RunResult SplitEngine(const std::vector<std::string>& args) {
    NeedArgs(args, 4);
    CheckViewable(args[0]);
    qb::LineIndex index(args[0]);
    index.IndexAll();
    const std::int64_t at = SplitLine(args[1], index.Lines());
    if (const std::string refusal = qb::SplitNamesRefusal(args[0], args[2], args[3]); !refusal.empty())
        throw Refused{"Split File Error", refusal};
    const qb::SplitCounts counts = qb::SplitFileAtLine(args[0], at, args[2], args[3]);
    return RunResult{counts.firstLines + counts.secondLines, 0, counts.bytes, false};
}

const qbbench::BenchToolRegistration kView({"view", "FILE", ViewEngine, nullptr});
const qbbench::BenchToolRegistration kSplit({"split", "FILE LINE OUT1 OUT2", SplitEngine, nullptr});

} // namespace
