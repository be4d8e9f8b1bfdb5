#pragma once
// The sifter's keep marks, the last two fields of each index entry: read, set and cleared in place.
#include "commit/CommitJournal.h"
#include "commit/FileLocks.h"
#include "platform/RawIO.h"
#include "records/RecordIndex.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// Groups n entry numbers in increasing order (entry(i) the i-th) into runs of consecutive numbers, and calls
// each(begin, end) for each run in order: positions begin to end - 1, each number one more than the one
// before it. joins(i) bounds a run further: false ends a run before position i.
template <typename Entry, typename Joins, typename Each>
void ForEachEntryRun(std::size_t n, const Entry& entry, const Joins& joins, const Each& each) {
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && entry(j) == entry(j - 1) + 1 && joins(j))
            ++j;
        each(i, j);
        i = j;
    }
}

// Keep marks. An entry is marked when iKept is not 0 or its keep-file name is not all blanks.
bool EntryHasKeepMark(std::string_view raw);
// Clears the marks of entries 1 to min(numRecs, entries in the file); only marked entries are rewritten, and
// nothing is done when the index does not exist. Returns how many entries were cleared.
std::int64_t ClearIndexKeepMarks(const std::string& ndxPath, std::int64_t numRecs);
// Numbers of the entries whose iKept is not 0, in increasing order.
std::vector<std::int32_t> KeptEntryNumbers(const std::string& ndxPath, std::int64_t numRecs);
// The index held for one write of keep marks: open for writing and locked (flock) as a keep-write locks it
// from reading the marks to clearing them, so that a mark set or cleared while a write runs waits for that
// write to end instead of being lost to it. Another run's lock is waited for as wait says; one still held at
// its end raises 55 naming the index. On a file system without locks it goes on unlocked. The lock goes
// when the object does.
class MarkingIndex {
public:
    explicit MarkingIndex(const std::string& ndxPath, const LockWait& wait = {});
    const OpenedFile& File() const { return file_; }

private:
    OpenedFile file_;
};

// Sets entry k's keep mark (iKept 1 and the name, or 0 and blanks) and writes only those two fields back, so
// the entry's other fields stay as they are on disk; the index is held as MarkingIndex holds it. Returns the
// entry as it now stands; raises 62 when the index has no entry k.
NdxRec WriteKeepMark(const std::string& ndxPath, std::int64_t k, bool kept, std::string_view keepFile,
                     const LockWait& wait = {});
// Sets the marks of the given entries (numbers in increasing order) as WriteKeepMark sets them, a run of
// consecutive entries in one write, without a lock of its own (its callers hold the index: a keep-write, its
// settling, a MarkingIndex); raises 62 when a number lies outside the index.
void WriteKeepMarksOf(const std::string& ndxPath, const std::vector<std::int64_t>& entries, bool kept,
                      std::string_view keepFile);

// Marks to write later, made ready from the index as it is now, so that writing them takes little more
// than the writes: a run of consecutive entries is written whole from the fields before each entry's mark
// (as read here) and the mark, in blocks of kMarkBlockBytes, the first block of the first run already put
// together (a run of a few thousand entries is then one write of ready bytes); a lone entry gets its mark
// fields alone. The memory is taken here.
struct KeepMarkWrites {
    static constexpr std::size_t kMarkBlockBytes = std::size_t{4} << 20;
    struct Run {
        std::int64_t first = 0, count = 0;
    };
    std::string ndxPath;
    std::string mark;              // the mark fields every entry gets
    std::vector<Run> runs;         // in increasing order
    std::string heads;             // of each entry of the runs of more than one, its bytes before the mark
    std::unique_ptr<char[]> block; // where the entries are put together for their write
    std::size_t blockBytes = 0;
    std::size_t readyEntries = 0; // entries of the first run of more than one that block holds already
};
// The writes WriteKeepMarksOf would make; raises 62 when a number lies outside the index.
KeepMarkWrites PrepareKeepMarks(const std::string& ndxPath, const std::vector<std::int64_t>& entries,
                                bool kept, std::string_view keepFile);
void WritePreparedKeepMarks(const KeepMarkWrites& marks);

// Entries first to first + count - 1 as a write found them: each marked for one keep file, mark being the
// keep-file name as the entries held it (without its trailing blanks).
struct KeepMarkRun {
    std::int64_t first = 0, count = 0;
    std::string mark;
    bool operator==(const KeepMarkRun&) const = default;
};
// Clears the marks of the runs' entries (runs in increasing order) that still hold the mark their run names,
// each entry's mark fields read again just before it is written: an entry marked meanwhile for another keep
// file, or unmarked, keeps what it holds. The caller holds the index's lock. Returns how many entries were
// cleared; raises 62, with nothing written, when a run lies outside the index.
std::int64_t ClearKeepMarksStillExpected(const std::string& ndxPath, const std::vector<KeepMarkRun>& runs);
// The clearing of a run's marks as a commit's journal gives it (commit/CommitJournal.h): each entry's
// mark fields cleared where its keep-file name is still the run's; and the run a clearing stands for.
FieldRewrite KeepMarkClearing(const KeepMarkRun& run);
KeepMarkRun KeepMarkRunOf(const FieldRewrite& clearing);

} // namespace qb
