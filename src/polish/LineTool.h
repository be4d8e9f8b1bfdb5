#pragma once
// The engine of the polish line tools: read a record file line by line, clean each line, count lines
// and record labels, and hand every line to the tool's own rule, which writes the output. No widgets here;
// the window side (LineToolFrame.h) chooses the files, shows frmRenumber and cleans up.
#include "commit/PendingFile.h"
#include "platform/LineReader.h"
#include "platform/Progress.h"
#include "platform/Routines.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// "Record -" at column 1, case-sensitive, nothing required after the hyphen: the label test of the
// line tools.
bool IsLineToolLabel(std::string_view line);

// The format check's refusal, shown with the critical icon under "File Format Error".
inline constexpr const char* kNotRecordFileText = "This does not appear to be a filtered record file.";

// The refusals of the file choices, shown with the exclamation icon; the open or save step starts again.
// Where two texts join a path, the tool's own line break stands between them.
inline constexpr const char* kFileNotFoundTitle = "File Open Error";
inline constexpr const char* kFileNotFoundText = "File not found.";
inline constexpr const char* kZeroLengthTitle = "Zero-Length File";
inline constexpr const char* kZeroLengthText = "is a zero-length file.";
inline constexpr const char* kOutputExistsTitle = "File Save Error";
inline constexpr const char* kOutputExistsText = "already exits and would be overwritten.";
inline constexpr const char* kOwnExtensionTitle = "Open File Error";

struct LineToolRefusal {
    std::string title, text;
};
// The open step's checks of a chosen input, for callers without the open dialog (the headless runner):
// a missing file, an empty file.
std::optional<LineToolRefusal> RefuseLineToolInput(const std::string& input, std::string_view pathBreak);
// The save step's checks of a chosen output: the input itself (also by another name), an existing file.
std::optional<LineToolRefusal> RefuseLineToolOutput(const std::string& output, const std::string& input,
                                                    std::string_view pathBreak);
// The refusal text for an input whose path names the tool's own output type (".FMT", ".BRK"; case-
// sensitive, in a file name with a point), or "" when the input may be used.
std::string OwnExtensionRefusal(const std::string& input, std::string_view ext);

class LineRun;

// What one line tool does with the lines. The frame has read, cleaned and counted the line (and, for a
// label, raised the record count) before it calls OnLabel or OnLine.
class LineRule {
public:
    virtual ~LineRule() = default;
    virtual bool IsLabel(std::string_view line) const { return IsLineToolLabel(line); }
    // Reshapes a cleaned line before the label test (the line-break tool narrows its blanks there).
    virtual void Prepare(std::string&) {}
    // After the files are open, before the first line.
    virtual void Begin(LineRun&) {}
    virtual void OnLabel(LineRun& run, std::string& line) = 0;
    virtual void OnLine(LineRun& run, std::string& line) = 0;
    // After the last line of a run that was neither cancelled nor refused, before the files close.
    virtual void End(LineRun&) {}
    // Asked once, when 39 lines have been read and a 40th follows: the refusal text, or "" to go on.
    virtual std::string FormatCheck(const LineRun& run) const;
};

// One run of a line tool over one input. Every tool reads its input to the end; the line count taken
// beforehand is only for the progress bar. Both loop styles of the line tools (over the line count and
// until the end of the file) come down to this one loop, in this order per pass: end-of-file test,
// format check, read, cleaning, count, label test and the rule, progress report (yield and cancel poll).
class LineRun {
public:
    enum class Outcome { Finished, Cancelled, FormatRefused };

    // outPath "" when the rule creates its outputs itself (CreateOutput). The outputs are asked of outputs
    // (the run frame's pending set), or of a set of the run's own.
    LineRun(std::string inPath, std::string outPath);
    LineRun(std::string inPath, std::string outPath, PendingOutputs& outputs);
    ~LineRun(); // closes quietly; outputs of the run's own set that were not committed are thrown away
    LineRun(const LineRun&) = delete;
    LineRun& operator=(const LineRun&) = delete;

    // Opens the input and asks for the output.
    void Open();
    // The line loop; at its normal end the rule's End runs and both files are closed (a failed close
    // raises). On Cancelled and FormatRefused the files are left open for the cleanup. A run-time error
    // closes the files and throws this run's outputs away before it is raised again.
    Outcome Run(LineRule& rule, Progress& progress);
    void CloseQuietly();
    // A finished run: its outputs take their names.
    void CommitOutputs() { outputs_.Commit(); }
    // Any other end: its outputs are thrown away, earlier files of their names left as they were. Raises
    // the error of the first removal that fails, after trying them all.
    void DiscardOutputs();

    // ---- For rules
    OutputFile& Out();
    // Closes the current output (checked) and asks for the next one; refuses the input itself and a name
    // taken by other than a regular file (75).
    void CreateOutput(const std::string& path);
    // Closes the current output, checked; a later Out() raises until the next CreateOutput.
    void CloseOutput();
    // Reads one more line as it stands (not cleaned, not tested for a label) and counts it; false at
    // the end of the input.
    bool NextRawLine(std::string& line);
    // Ends the loop after the line in hand with the format refusal text.
    void RefuseFormat(std::string text);
    // Ends the loop after the line in hand as a finished run that the window explains with a message
    // box (exclamation icon) before it shows the run finished.
    void StopWithNotice(std::string title, std::string text);

    std::int64_t Lines() const { return lines_; }
    std::int64_t Records() const { return records_; }
    const std::string& OutputPath() const { return outPath_; } // the current (or last) output
    const std::string& Refusal() const { return refusal_; }
    const std::string& NoticeTitle() const { return noticeTitle_; }
    const std::string& NoticeText() const { return noticeText_; }
    std::int64_t BytesWritten() const { return bytesBefore_ + (out_ ? out_->BytesWritten() : 0); }

private:
    Outcome RunLines(LineRule& rule, Progress& progress);

    std::string inPath_;
    std::string outPath_;
    std::unique_ptr<LineReader> in_;
    OutputFile* out_ = nullptr; // the current output, held by outputs_
    PendingOutputs ownOutputs_;
    PendingOutputs& outputs_;
    std::int64_t lines_ = 0;
    std::int64_t records_ = 0;
    std::int64_t bytesBefore_ = 0; // bytes of outputs already closed
    bool stop_ = false;
    std::string refusal_;
    std::string noticeTitle_, noticeText_;
};

// The output name a tool derives from its input: the base name (no folder, no last extension) plus ext,
// in the current directory; beside the input (the whole path plus ext) when its file name has no ".".
std::string DerivedOutputName(const std::string& input, std::string_view ext);
// The base name itself, by the same rule.
std::string DerivedBaseName(const std::string& input);

} // namespace qb
