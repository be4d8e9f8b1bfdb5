#pragma once
// DataStar captures: a document number line (the number right-aligned to column 7, 8 or 9, two
// blanks and a four-letter database code) starts a record; its non-empty lines are copied except the
// host's counter lines, and the end-of-document and mode lines end it.
#include "filters/FilterEngine.h"

#include <string>
#include <string_view>

namespace qb {

// A line of 13, 14 or 15 characters: blanks, the document number ending at column 7, 8 or 9, two
// blanks, and exactly four capitals in the line.
bool IsDataStarDocumentLine(std::string_view line);
bool IsDataStarRecordEnd(std::string_view line);
// "TX 1 OF 3." or "  12 OF 40.": the host's count of documents or pages.
bool IsDataStarCounterLine(std::string_view line);

class DataStarRules final : public HostRules {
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
