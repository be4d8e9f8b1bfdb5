/*
 * Names the divided files and holds the per-record callbacks that LineRun drives; each label
 * closes the current file and opens the next numbered one.
 */
#include "polish/Divide.h"

#include "platform/Routines.h"

#include <cstdio>

namespace qb {

std::string DividedFileName(const std::string& baseName, int n) {
    char number[8];
    // Example: base "report" with n 12 gives "report.012"; the buffer holds up to ".999".
    std::snprintf(number, sizeof number, ".%03d", n);
    return baseName + number;
}

bool DivideWouldWriteItsInput(const std::string& input) {
    const std::string base = DerivedBaseName(input);
    for (int n = 1; n <= kMaxDividedFiles; ++n)
        if (SameFile(DividedFileName(base, n), input))
            return true;
    return false;
}

void DivideRule::OnLabel(LineRun& run, std::string&) {
    run.CloseOutput();
    // The lines up to the file's first line are read here, so the frame never tests them for a label.
    if (!run.NextRawLine(first_))
        return;
    std::string cleaned = first_;
    CleanLine(cleaned);
    // The empty line after a label is skipped; if input ends before a first line, the label gets
    // no file.
    if (cleaned.empty() && !run.NextRawLine(first_))
        return;
    if (created_ == kMaxDividedFiles) {
        run.StopWithNotice(kFilesLimitTitle, kFilesLimitText);
        return;
    }
    run.CreateOutput(DividedFileName(baseName_, ++created_));
    run.Out().WriteLine(first_);
}

void DivideRule::OnLine(LineRun& run, std::string& line) {
    if (run.Records() == 0) {
        if (!line.empty())
            run.RefuseFormat(kNotRecordFileText);
        return;
    }
    run.Out().WriteLine(line);
}

} // namespace qb
