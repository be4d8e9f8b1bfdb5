#include "polish/LineTool.h"

#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace qb {

bool IsLineToolLabel(std::string_view line) {
    return line.starts_with("Record -");
}

namespace {

// True when some byte of the line is below 32 or above 126: only such a line can be changed by the
// cleaning. Record files are mostly plain ASCII, and this test, eight bytes at a time, costs far less
// than the two cleaning routines' own scans.
bool NeedsCleaning(std::string_view line) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const char* p = line.data();
    std::size_t n = line.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        const std::uint64_t below32 = (x - kOnes * 32) & ~x & kHigh;
        const std::uint64_t above126 = ((x + kOnes * (127 - 126)) | x) & kHigh;
        if (below32 | above126)
            return true;
    }
    for (; n; ++p, --n) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 32 || c > 126)
            return true;
    }
    return false;
}

} // namespace

std::string LineRule::FormatCheck(const LineRun& run) const {
    return run.Records() < 1 ? kNotRecordFileText : "";
}

LineRun::LineRun(std::string inPath, std::string outPath)
    : inPath_(std::move(inPath)), outPath_(std::move(outPath)), outputs_(ownOutputs_) {}

LineRun::LineRun(std::string inPath, std::string outPath, PendingOutputs& outputs)
    : inPath_(std::move(inPath)), outPath_(std::move(outPath)), outputs_(outputs) {}

LineRun::~LineRun() {
    CloseQuietly();
}

void LineRun::Open() {
    in_ = std::make_unique<LineReader>(inPath_);
    if (!outPath_.empty())
        CreateOutput(outPath_);
}

void LineRun::CreateOutput(const std::string& path) {
    CloseOutput();
    // The last guard of the rule that no run writes over its own input, whatever the dialogs let by.
    if (SameFile(path, inPath_))
        throw RunTimeError(kErrPathFileAccess, "Path/File access error: the output would be the input file");
    if (IsNonRegularFile(path))
        throw RunTimeError(kErrPathFileAccess, "Path/File access error: the output is not a regular file");
    out_ = &outputs_.Create(path);
    outPath_ = path;
}

void LineRun::CloseOutput() {
    if (!out_)
        return;
    // Released first: a failed close raises, and the output is closed either way.
    bytesBefore_ += out_->BytesWritten();
    out_ = nullptr;
    outputs_.Close(outPath_);
}

OutputFile& LineRun::Out() {
    if (!out_)
        RaiseError(kErrBadFileName);
    return *out_;
}

void LineRun::CloseQuietly() {
    in_.reset();
    if (out_)
        bytesBefore_ += out_->BytesWritten();
    out_ = nullptr; // the output stays in the set, which closes it when it is committed or thrown away
}

void LineRun::DiscardOutputs() {
    out_ = nullptr;
    if (const int failed = outputs_.Discard())
        RaiseFromErrno(failed, kErrPathFileAccess);
}

bool LineRun::NextRawLine(std::string& line) {
    if (!in_ || !in_->Next(line))
        return false;
    ++lines_;
    return true;
}

void LineRun::RefuseFormat(std::string text) {
    refusal_ = std::move(text);
    stop_ = true;
}

LineRun::Outcome LineRun::Run(LineRule& rule, Progress& progress) {
    try {
        return RunLines(rule, progress);
    } catch (...) {
        // A run that fails leaves nothing of its own behind, whoever drives it.
        CloseQuietly();
        try {
            DiscardOutputs();
        } catch (const RunTimeError&) {
            // The error that ended the run is the one to report.
        }
        throw;
    }
}

LineRun::Outcome LineRun::RunLines(LineRule& rule, Progress& progress) {
    if (!in_)
        RaiseError(kErrBadFileName);
    LineReader& in = *in_;
    rule.Begin(*this);
    std::string line;
    bool checked = false;
    while (!in.AtEnd()) {
        if (!checked && lines_ >= 39) {
            checked = true;
            refusal_ = rule.FormatCheck(*this);
            if (!refusal_.empty())
                return Outcome::FormatRefused;
        }
        in.Next(line);
        ++lines_;
        if (NeedsCleaning(line))
            CleanLine(line);
        rule.Prepare(line);
        if (rule.IsLabel(line)) {
            ++records_;
            rule.OnLabel(*this, line);
        } else {
            rule.OnLine(*this, line);
        }
        if (!refusal_.empty())
            return Outcome::FormatRefused;
        if (progress.Update(lines_, records_))
            return Outcome::Cancelled;
        if (stop_)
            break;
    }
    rule.End(*this);
    in_.reset();
    CloseOutput();
    progress.Finish(lines_, records_);
    return Outcome::Finished;
}

void LineRun::StopWithNotice(std::string title, std::string text) {
    noticeTitle_ = std::move(title);
    noticeText_ = std::move(text);
    stop_ = true;
}

std::optional<LineToolRefusal> RefuseLineToolInput(const std::string& input, std::string_view pathBreak) {
    if (Exist(input) == 0)
        return LineToolRefusal{kFileNotFoundTitle, kFileNotFoundText};
    if (FileSize(input) <= 0)
        return LineToolRefusal{kZeroLengthTitle, input + std::string(pathBreak) + kZeroLengthText};
    return std::nullopt;
}

std::optional<LineToolRefusal> RefuseLineToolOutput(const std::string& output, const std::string& input,
                                                    std::string_view pathBreak) {
    if (output == input || SameFile(output, input))
        return LineToolRefusal{kOwnInputTitle, kOwnInputText};
    // A FIFO or a device is refused as an existing file is: a FIFO would hold the run up until read.
    if (Exist(output) == -1 || IsNonRegularFile(output))
        return LineToolRefusal{kOutputExistsTitle, output + std::string(pathBreak) + kOutputExistsText};
    return std::nullopt;
}

std::string OwnExtensionRefusal(const std::string& input, std::string_view ext) {
    if (!FileNameHasPoint(input) || input.find(ext) == std::string::npos)
        return {};
    return "Input file must not have " + std::string(ext) + " extension.";
}

std::string DerivedBaseName(const std::string& input) {
    return FileNameHasPoint(input) ? BaseNameOf(input) : input;
}

std::string DerivedOutputName(const std::string& input, std::string_view ext) {
    return DerivedBaseName(input) + std::string(ext);
}

} // namespace qb
