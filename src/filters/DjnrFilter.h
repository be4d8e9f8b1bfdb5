#pragma once
// Dow Jones News/Retrieval //TEXT captures: a document line ("DOCUMENT=" or the word between two
// blanks on each side) starts a record, its non-empty lines are copied, and the host's end-of-document,
// paging and prompt lines end it, most of them with one empty line after the record.
#include "filters/FilterEngine.h"

#include <string>
#include <string_view>

namespace qb {

// Holds "DOCUMENT=" or "  DOCUMENT  ".
bool IsDjnrDocumentLine(std::string_view line);
// How many of the end tests the line meets, and how many empty lines those write after the record.
struct DjnrEnd {
    int tests = 0;
    int emptyLines = 0;
};
DjnrEnd DjnrRecordEnd(std::string_view line);

class DjnrRules final : public HostRules {
public:
    std::string_view Anchors() const override;
    void Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) override;
    void Line(std::string_view line, unsigned anchors) override;

private:
    RecordFileWriter* pro_ = nullptr;
    bool inRecord_ = false; // bInRecord
};

} // namespace qb
