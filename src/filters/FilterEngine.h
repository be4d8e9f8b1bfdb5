#pragma once
// The filter engine: reads a capture line by line, cleans every line, hands it to one host's rules and
// writes the processed record file, its record index and (Dialog) the search strategy file. Plain C++:
// the windows drive it through a Progress sink, the tests and the headless runner drive it directly.
#include "platform/Files.h"
#include "platform/LineReader.h"
#include "platform/Progress.h"
#include "records/RecordWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qb {

struct FilterPaths {
    std::string input;
    std::string pro;
    std::string ndx;
    std::string fsc; // empty: the host writes no search strategy file
};

struct FilterOptions {
    // What the first line of the capture sees as its previous line.
    std::string prevLineAtStart;
    // Runs once every output is open, before the first line is read.
    std::function<void()> afterOpen;
};

struct FilterResult {
    bool cancelled = false;    // the progress sink asked to stop; the outputs are left to the caller
    std::int64_t lines = 0;    // capture lines read
    std::int64_t records = 0;  // records written
    std::int64_t proBytes = 0; // bytes of the .PRO
    std::int64_t proLines = 0; // lines of the .PRO
    std::int64_t fscLines = 0; // lines counted into the .FSC (its empty separators are not counted)
    bool fscKept = false;      // the .FSC stays an output: it received a counted line, or nothing was kept
};

// One pass over a line that tells whether it needs cleaning and which of a host's anchor bytes it
// holds (bit i for anchors[i]). The rules then search for a pattern only in the lines that hold the
// pattern's rarest byte, instead of searching every line for every pattern.
class LineScanner {
public:
    static constexpr std::size_t kMaxAnchors = 8;
    static constexpr unsigned kNeedsCleaning = 1u << 31; // a byte outside 32-126
    explicit LineScanner(std::string_view anchors = {});
    unsigned Scan(std::string_view line) const;
    // The same a byte at a time: what Scan does for short lines, and what it must agree with for long ones.
    unsigned ScanBytes(std::string_view line) const;

private:
    std::array<unsigned, 256> bits_{}; // per byte value: its anchor bits and kNeedsCleaning
    std::array<char, kMaxAnchors> anchors_{};
    std::size_t count_ = 0;
};

// One host's per-line rules.
class HostRules {
public:
    virtual ~HostRules() = default;
    // The bytes whose presence the rules want to know of each line (at most LineScanner::kMaxAnchors).
    virtual std::string_view Anchors() const { return {}; }
    // Called once the outputs are open. fsc is null for hosts without a search strategy file.
    virtual void Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) = 0;
    // One cleaned line, with the anchor bits of its bytes. The view lasts for the call only: rules keep
    // what they need of a previous line as flags, not as text.
    virtual void Line(std::string_view line, unsigned anchors) = 0;
    // Lines counted into the search strategy file.
    virtual std::int64_t StrategyLines() const { return 0; }
    // Called once at the end of a capture that was not stopped, before the last index entry is completed.
    virtual void End() {}
    // The count the record odometer shows, given the records written so far: by default that count.
    virtual std::int64_t RecordOdometer(std::int64_t written) const { return written; }
};

// The line loop every filter engine shares: each capture line, cleaned, to the rules, then to progress
// with the record odometer's count (pro, when there is one, gives the records written).
struct CaptureFeed {
    std::int64_t lines = 0; // lines read
    bool stopped = false;   // the progress sink asked to stop
};
CaptureFeed FeedCapture(LineReader& reader, HostRules& rules, Progress& progress,
                        const RecordFileWriter* pro);

// Refuses (error 75) an output that is the input itself: no run writes, truncates or deletes its input.
void RefuseOutputOverInput(const std::string& input, const std::string& output);

// Runs the rules over the capture, writing its outputs through outputs (the run's pending set). The caller
// commits them after a run that kept records and throws them away after a cancel, an error or zero
// records, so an earlier result of those names survives all three. In a run that kept records, a .FSC that
// received no counted line is withdrawn. Raises RunTimeError.
FilterResult RunFilterEngine(HostRules& rules, const FilterPaths& paths, Progress& progress,
                             const FilterOptions& options, PendingOutputs& outputs);

// The .FSC at the end of a run that was not stopped: closed, and kept (result.fscKept) only when it received
// a counted line or the run kept no record; otherwise withdrawn from the run's outputs.
void SettleStrategyFile(FilterResult& result, const std::string& fsc, PendingOutputs& outputs);

// The two cleaning steps every capture line goes through (LowAscii, then RemCtrl), skipped for the
// common line that holds only printable ASCII.
void CleanCaptureLine(std::string& line);

// Line tests shared by the hosts' rules.
inline bool LineBegins(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}
// True when needle occurs in text. Searches from the needle's rarest byte, given by anchor (an index
// into needle), so that lines without that byte are passed over by one memchr.
bool LineHas(std::string_view text, std::string_view needle, std::size_t anchor = 0);
// The text without leading and trailing blanks (QPTrim, without a copy).
std::string_view LineTrimmed(std::string_view text);

} // namespace qb
