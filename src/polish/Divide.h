#pragma once
// Divide a record file into one file per record: base.001, base.002, ... up to base.999, each holding one
// record's lines without its label. The empty line that filters write after a label is dropped with it.
// The line after that (or the label's next line, when it is not empty) is the file's first line: written
// as read, neither cleaned nor taken for a label, so a label there starts no record of its own. A label
// with no such line gets no file. Empty lines before the first label are skipped; any other line there
// refuses the file.
#include "polish/LineTool.h"

namespace qb {

inline constexpr int kMaxDividedFiles = 999;
inline constexpr const char* kFilesLimitTitle = "Files Limit";
inline constexpr const char* kFilesLimitText =
    "There have been 999 files created, which is the limit.  To divide "
    "more records into separate files, first split the input file.";

// The name of the n-th file of a run: the base name, a point and n in three digits.
std::string DividedFileName(const std::string& baseName, int n);
// True when one of the names a run over input could create is the input itself (or a link to it).
bool DivideWouldWriteItsInput(const std::string& input);

class DivideRule : public LineRule {
public:
    explicit DivideRule(std::string baseName) : baseName_(std::move(baseName)) {}
    // The file is refused at its first line that is neither empty nor a label, not at line 40.
    std::string FormatCheck(const LineRun&) const override { return {}; }
    void OnLabel(LineRun& run, std::string& line) override;
    void OnLine(LineRun& run, std::string& line) override;

private:
    std::string baseName_;
    int created_ = 0;
    std::string first_;
};

} // namespace qb
