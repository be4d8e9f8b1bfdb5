#pragma once
// Ovid captures: a bracketed record number such as "<12>" starts a record; its lines are written
// without their first nine characters (the host's field margin), and the database, page and
// end-of-transmission lines are dropped or end it.
#include "filters/FilterEngine.h"

#include <string>
#include <string_view>

namespace qb {

// Once trimmed of blanks: "<", digits or nothing, ">".
bool IsOvidRecordNumberLine(std::string_view line);
// Begins with "Database: ", or holds one of the host's end-of-transmission texts.
bool IsOvidRecordEnd(std::string_view line);
// What of a record line reaches the .PRO: nothing (an empty view) for an empty, blank or page line;
// else the line without its first nine characters when it is longer than nine.
std::string_view OvidWrittenPart(std::string_view line);

class OvidRules final : public HostRules {
public:
    std::string_view Anchors() const override;
    void Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) override;
    void Line(std::string_view line, unsigned anchors) override;

private:
    RecordFileWriter* pro_ = nullptr;
    bool inRecord_ = false; // bInRecord
};

} // namespace qb
