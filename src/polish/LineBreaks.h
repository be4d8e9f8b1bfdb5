#pragma once
// Remove hard line breaks in TAGed Dialog records: every field (opened by a line such as "TI- ": two
// capitals, a hyphen and a blank) is joined onto one line, runs of blanks are narrowed, and the bars,
// carets and underscores of Dialog's field syntax become punctuation, with rules of their own for "DE- "
// fields. Label lines and empty lines stand on lines of their own.
#include "polish/LineTool.h"

namespace qb {

inline constexpr const char* kNoTaggedRecordsText =
    "This file does not appear to contain TAGed Dialog records.";

// Narrows a line that holds two blanks in a row: each run of k blanks becomes ceil(k / 16) blanks (four
// halving passes). When the line held a period and two blanks, every period and blank of the narrowed
// line gets a second blank; the same then for a colon.
void NarrowBlanks(std::string& line);

// The punctuation of a joined field, as it is written: in a "DE- " field "||" goes, "|" becomes " / ",
// "^_" and "_" become "; ", trailing blanks and then one trailing "/" go, and "^" becomes ", "; in any
// other field "|" goes, "^_" becomes "; " and "^" becomes ", ".
void PunctuateField(std::string& field);

class LineBreaksRule : public LineRule {
public:
    bool IsLabel(std::string_view line) const override { return line.starts_with("Record - "); }
    void Prepare(std::string& line) override { NarrowBlanks(line); }
    void OnLabel(LineRun& run, std::string& line) override;
    void OnLine(LineRun& run, std::string& line) override;
    void End(LineRun& run) override;
    std::string FormatCheck(const LineRun& run) const override;

private:
    void Flush(LineRun& run);

    std::string field_;
    std::int64_t tagLines_ = 0;
};

} // namespace qb
