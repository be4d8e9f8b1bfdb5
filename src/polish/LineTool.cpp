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
    : inPath_(std::move(inPath)), outPath_(std::move(outPath)) {}

LineRun::~LineRun() {
    CloseQuietly();
}

void LineRun::Open() {
    inNum_ = Files().FreeFile();
    Files().OpenInput(inNum_, inPath_);
    if (!outPath_.empty())
        CreateOutput(outPath_);
}

void LineRun::CreateOutput(const std::string& path) {
    CloseOutput();
    // The last guard of the rule that no run writes over its own input, whatever the dialogs let by.
    if (SameFile(path, inPath_))
        throw RunTimeError(kErrPathFileAccess, "Path/File access error: the output would be the input file");
    const int n = Files().FreeFile();
    Files().OpenOutput(n, path);
    outNum_ = n;
    out_ = &Files().Out(n);
    outPath_ = path;
    created_.push_back(path);
}

void LineRun::CloseOutput() {
    if (!outNum_)
        return;
    const int n = outNum_;
    bytesBefore_ += out_->BytesWritten();
    outNum_ = 0;
    out_ = nullptr;
    Files().Close(n);
}

OutputFile& LineRun::Out() {
    if (!out_)
        RaiseError(kErrBadFileName);
    return *out_;
}

void LineRun::CloseQuietly() {
    if (inNum_)
        Files().CloseQuietly(inNum_);
    if (outNum_)
        Files().CloseQuietly(outNum_);
    inNum_ = outNum_ = 0;
    out_ = nullptr;
}

void LineRun::DeleteCreatedOutputs() {
    int failed = 0;
    for (const std::string& path : created_) {
        // Exist is true for regular files only: a device chosen as the output is never removed.
        if (Exist(path) == -1 && std::remove(path.c_str()) != 0 && !failed)
            failed = errno;
    }
    created_.clear();
    if (failed)
        RaiseFromErrno(failed, kErrPathFileAccess);
}

bool LineRun::NextRawLine(std::string& line) {
    if (!Files().In(inNum_).Next(line))
        return false;
    ++lines_;
    return true;
}

bool LineRun::AtEnd() {
    return Files().In(inNum_).AtEnd();
}

void LineRun::RefuseFormat(std::string text) {
    refusal_ = std::move(text);
    stop_ = true;
}

LineRun::Outcome LineRun::Run(LineRule& rule, Progress& progress) {
    LineReader& in = Files().In(inNum_);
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
    Files().Close(inNum_);
    inNum_ = 0;
    CloseOutput();
    progress.Finish(lines_, records_);
    return Outcome::Finished;
}

} // namespace qb
