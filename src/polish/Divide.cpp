#include "polish/Divide.h"

#include "platform/Routines.h"

#include <cstdio>

namespace qb {

std::string DividedFileName(const std::string& baseName, int n) {
    char number[8];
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
    afterLabel_ = true;
    fileDue_ = true;
}

void DivideRule::OnLine(LineRun& run, std::string& line) {
    if (run.Records() == 0) {
        if (!line.empty())
            run.RefuseFormat(kNotRecordFileText);
        return;
    }
    if (afterLabel_) {
        afterLabel_ = false;
        if (line.empty())
            return;
    }
    if (fileDue_) {
        if (created_ == kMaxDividedFiles) {
            run.StopWithNotice(kFilesLimitTitle, kFilesLimitText);
            return;
        }
        run.CreateOutput(DividedFileName(baseName_, ++created_));
        fileDue_ = false;
    }
    run.Out().WriteLine(line);
}

} // namespace qb
