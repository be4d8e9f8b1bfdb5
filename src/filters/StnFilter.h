#pragma once
// STN and Orbit/Questel captures. The two share every rule but two record-start tests that only STN
// makes: the answer line and the reference line.
#include "filters/FilterEngine.h"

#include <string>
#include <string_view>

namespace qb {

// Holds " ANSWER " and also " OF " or " of ".
bool IsAnswerLine(std::string_view line);
// Begins with "REFERENCE  " (the word and two blanks).
bool IsReferenceLine(std::string_view line);
// Holds "*** BIBLIO GROUP ***".
bool IsBiblioGroupLine(std::string_view line);
// A heading such as "-12- (ABC)": a hyphen, digits (or none), a hyphen, a blank, one bracketed run of
// capitals (or none) that ends the line. A dash line is also no line right after a bibliographic group
// line; a dash heading need only have the shape, whatever its number text holds.
bool IsDashLine(std::string_view line, std::string_view prevLine);
bool IsDashHeading(std::string_view line);
// The prompts, commands, cost and session lines that end a record.
bool IsStnRecordEnd(std::string_view line);

class StnRules final : public HostRules {
public:
    enum class Host { Stn, Orbit };
    explicit StnRules(Host host) : host_(host) {}
    std::string_view Anchors() const override;
    void Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) override;
    void Line(std::string_view line, unsigned anchors) override;

private:
    void StartRecord(std::string_view line);

    Host host_;
    RecordFileWriter* pro_ = nullptr;
    bool inRecord_ = false;    // bInRecord
    bool recordStart_ = false; // bRecordStart
    // What the rules ask of gsPrevLine: whether it holds blanks only, and whether it is a
    // bibliographic group line.
    bool prevBlank_ = true;
    bool prevBiblio_ = false;
};

} // namespace qb
