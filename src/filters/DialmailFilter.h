#pragma once
// DIALMAIL captures: Dialog prints read through the mail system. Every printed record carries a line that
// holds "Record -"; a line of the mail system's dialogue ends the record. The search strategy file is
// written by the Dialog rules.
#include "filters/DialogFilter.h"
#include "filters/FilterEngine.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// A line that holds "Record -" anywhere.
bool IsDialmailRecordStart(std::string_view line);
// The prompts, menus and headers of the mail system.
bool IsDialmailRecordEnd(std::string_view line);

class DialmailRules final : public HostRules {
public:
    std::string_view Anchors() const override;
    void Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) override;
    void Line(std::string_view line, unsigned anchors) override;
    std::int64_t StrategyLines() const override { return strategy_.Lines(); }

private:
    RecordFileWriter* pro_ = nullptr;
    SearchStrategyRules strategy_;
    bool inRecord_ = false; // bInRecord
};

} // namespace qb
