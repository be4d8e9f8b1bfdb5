#pragma once
// National Library of Medicine captures: an item number line ("12 (ABC)" or "17") starts a record, its
// non-empty lines are copied, and the host's prompts, replies and messages end it.
#include "filters/FilterEngine.h"

#include <string>
#include <string_view>

namespace qb {

// Begins with a digit and is either a number, one blank and one bracketed word without blanks that
// ends the line, or (without both brackets) 1 to 4 digits.
bool IsNlmItemNumberLine(std::string_view line);
// One of the host's prompts, replies, commands and messages.
bool IsNlmRecordEnd(std::string_view line);

class NlmRules final : public HostRules {
public:
    std::string_view Anchors() const override;
    void Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) override;
    void Line(std::string_view line, unsigned anchors) override;

private:
    RecordFileWriter* pro_ = nullptr;
    bool inRecord_ = false; // bInRecord
    // A record line has been copied in this run (sLastWritten is not empty): a blank line goes before
    // every later label.
    bool copied_ = false;
};

} // namespace qb
