#pragma once
// Dialog captures: the record header grammar (H1-H11), the record end rules (E1-E3), the search
// strategy file rules (S1-S6) and the all-types filter built from them with the copy rules (C1-C3).
// The specified-types and DIALMAIL filters reuse the grammar, the end rules and the strategy rules.
#include "filters/FilterEngine.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// H1-H11: a blank, the set number, "/", the Dialog type, "/", the item number, and optionally five
// blanks and further text.
bool IsDialogRecordHeader(std::string_view line);
// E1-E3: a line that begins with "?" or " ?", or is a logoff word or ">>>" once trimmed.
bool IsDialogRecordEnd(std::string_view line);

// The bytes the Dialog rules look for; a filter that uses SearchStrategyRules scans lines for these
// and passes the bits on (bit 0 "?", bit 1 ">", bit 2 ":").
inline constexpr std::string_view kDialogAnchors = "?>:";
inline constexpr unsigned kDialogQuestion = 1u << 0;
inline constexpr unsigned kDialogGreater = 1u << 1;
inline constexpr unsigned kDialogColon = 1u << 2;

// S1-S6: copies the begin, display-sets, combined-search and logoff exchanges into the .FSC.
class SearchStrategyRules {
public:
    void Begin(OutputFile* fsc);
    // S1-S5, on every line before the record rules. anchors: the line's kDialogAnchors bits.
    void BeforeRecordRules(std::string_view line, unsigned anchors);
    // S6, after the record rules.
    void AfterRecordRules(std::string_view line);
    // iWorkLines: lines written, not counting the empty separators.
    std::int64_t Lines() const { return lines_; }

private:
    void Write(std::string_view line);
    void WriteSeparator();

    OutputFile* fsc_ = nullptr;
    bool begin_ = false;     // bBegin
    bool sets_ = false;      // bSets
    bool logoffCmd_ = false; // bLogoffCmd
    bool chevrons_ = false;  // the line in hand holds ">>>"
    std::int64_t lines_ = 0;
};

// The all-types filter: every displayed record, whatever its format, into one .PRO.
class DialogAllRules final : public HostRules {
public:
    std::string_view Anchors() const override { return kDialogAnchors; }
    void Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) override;
    void Line(std::string_view line, unsigned anchors) override;
    std::int64_t StrategyLines() const override { return strategy_.Lines(); }

private:
    void StartRecord();

    RecordFileWriter* pro_ = nullptr;
    SearchStrategyRules strategy_;
    bool inRecord_ = false;    // bInRecord
    bool recordStart_ = false; // bRecordStart
    // Input lines since the record's header line. Wider than the 16 bits of old, so that a record of
    // any length is filtered rather than failed.
    std::int64_t recLine_ = 0;
    // What the rules ask of gsPrevLine and sPrevPrev: whether they are empty, and whether gsPrevLine
    // holds more than one character.
    bool prevEmpty_ = true;
    bool prevLong_ = false;
    bool prevPrevEmpty_ = true;
};

} // namespace qb
