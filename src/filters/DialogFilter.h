#pragma once
// Dialog captures: the record header grammar (H1-H11), the record end rules (E1-E3), the search
// strategy file rules (S1-S6), and the Dialog filters built from them with the copy rules (C1-C3): all
// types to one file, or the records of specified types. The DIALMAIL filter reuses the strategy rules.
#include "filters/FilterEngine.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

// H1-H11: a blank, the set number, "/", the Dialog type, "/", the item number, and optionally five
// blanks and further text. type, when given, receives the Dialog type of a header (the text between
// the slashes).
bool IsDialogRecordHeader(std::string_view line, std::string_view* type = nullptr);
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

inline constexpr std::size_t kDialogTypeSlots = 5;

// Which records a Dialog filter keeps. The all-types filter keeps every record. The specified-types
// filters keep a record whose type equals the type of a slot (the lowest such slot), and a record of
// any other type that follows a kept one with no end line between, as the next record of that one's
// slot; every other record is dropped with its lines.
struct DialogTypeChoice {
    bool allTypes = true;
    std::array<std::string, kDialogTypeSlots> types; // compared exactly; "" matches no header
    bool emptyLineAtEnd = false;                     // one empty line after the last record's lines
};

// The Dialog record rules. Every slot writes to the one .PRO (Begin), or each slot to a record file of
// its own (BeginSeparateFiles), each with its own label sequence.
class DialogRules final : public HostRules {
public:
    explicit DialogRules(DialogTypeChoice choice = {});
    std::string_view Anchors() const override { return kDialogAnchors; }
    void Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) override;
    // writers[k] takes slot k + 1's records; a slot without a writer must have no type.
    void BeginSeparateFiles(const std::array<RecordFileWriter*, kDialogTypeSlots>& writers, OutputFile* fsc,
                            const std::string& prevLineAtStart);
    void Line(std::string_view line, unsigned anchors) override;
    void End() override;
    std::int64_t StrategyLines() const override { return strategy_.Lines(); }
    // The record odometer counts every header seen, kept or not.
    std::int64_t RecordOdometer(std::int64_t) const override { return headers_; }

    std::int64_t Headers() const { return headers_; } // header lines seen
    // Records kept in slot k (1 to kDialogTypeSlots).
    std::int64_t Kept(std::size_t k) const { return kept_[k - 1]; }

private:
    void Start(const std::string& prevLineAtStart);
    // The slot a header of this type opens a record in, 0 when its record is dropped.
    std::size_t SlotOf(std::string_view type);
    void StartRecord(RecordFileWriter& pro);

    DialogTypeChoice choice_;
    std::array<RecordFileWriter*, kDialogTypeSlots> writers_{};
    SearchStrategyRules strategy_;
    std::size_t slot_ = 0;     // iTypeIndex: the slot of the open record, 0 when none is open
    bool inRecord_ = false;    // bInRecord (a kept record is open)
    bool recordStart_ = false; // bRecordStart
    // Input lines since the record's header line. Wider than the 16 bits of old, so that a record of
    // any length is filtered rather than failed.
    std::int64_t recLine_ = 0;
    // What the rules ask of gsPrevLine and sPrevPrev: whether they are empty, and whether gsPrevLine
    // holds more than one character.
    bool prevEmpty_ = true;
    bool prevLong_ = false;
    bool prevPrevEmpty_ = true;
    std::int64_t headers_ = 0;
    std::array<std::int64_t, kDialogTypeSlots> kept_{};
};

} // namespace qb
