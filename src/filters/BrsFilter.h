#pragma once
// Captures of searches made in the BRS ".." (dot dot) command mode: an answer-number line starts a
// document, the non-empty lines after it are copied, and the host's prompt, count, cost and sign-off
// lines end it.
#include "filters/FilterEngine.h"

#include <string>
#include <string_view>

namespace qb {

// Exactly 8 characters: 0 to 7 blanks, then 1 to 8 digits and nothing else.
bool IsBrsAnswerNumberLine(std::string_view line);
// The prompts, counts, cost and sign-off lines that end a document.
bool IsBrsRecordEnd(std::string_view line);

class BrsRules final : public HostRules {
public:
    std::string_view Anchors() const override;
    void Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) override;
    void Line(std::string_view line, unsigned anchors) override;

private:
    RecordFileWriter* pro_ = nullptr;
    bool inRecord_ = false; // bInRecord
};

} // namespace qb
