// The keep marks written into the index's entries.
#include "records/KeepMarks.h"

#include "commit/CommitJournal.h"

#include "platform/RawIO.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/IndexFile.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <utility>

namespace qb {

namespace {

// The keep mark's fields, iKept and sKeepFile, are the entry's last bytes.
constexpr std::int64_t kMarkAt = static_cast<std::int64_t>(NdxRec::kKeptAt);

} // namespace

// The size test comes first, so the two field tests only ever see a whole entry; a shorter raw
// counts as unmarked.
bool EntryHasKeepMark(std::string_view raw) {
    return raw.size() >= NdxRec::kBytes && (NdxRec::KeptIn(raw) || NdxRec::KeepFileNamedIn(raw));
}

std::int64_t ClearIndexKeepMarks(const std::string& ndxPath, std::int64_t numRecs) {
    // An empty path or a missing index returns 0 without opening anything.
    if (ndxPath.empty() || Exist(ndxPath) == 0)
        return 0;
    const OpenedFile file(ndxPath, O_RDWR);
    std::int64_t cleared = 0;
    // ScanEntries gives each entry's number k, counted from 1, and its bytes; entry k lies at byte
    // (k - 1) * kEntryBytes, so entry 3 is written back at 2 * kEntryBytes.
    ScanEntries(file, numRecs, [&](std::int64_t k, std::string_view raw) {
        if (!EntryHasKeepMark(raw))
            return;
        // The whole entry is decoded and re-encoded with only iKept and the keep-file name
        // changed, so its other fields are written back as they were read.
        NdxRec e = NdxRec::Decode(raw);
        e.iKept = 0;
        e.SetKeepFileName("");
        file.WriteAt(e.Encode(), (k - 1) * kEntryBytes);
        ++cleared;
    });
    return cleared;
}

MarkingIndex::MarkingIndex(const std::string& ndxPath, const LockWait& wait) : file_(ndxPath, O_RDWR) {
    // The deadline is fixed once, when the lock is first asked for: now plus wait.bound.
    TakeLockOrRaise(file_.Descriptor(), ndxPath, std::chrono::steady_clock::now() + wait.bound, wait);
}

NdxRec WriteKeepMark(const std::string& ndxPath, std::int64_t k, bool kept, std::string_view keepFile,
                     const LockWait& wait) {
    // held keeps the lock from the read of the entry to the write of its mark, so no other marking
    // can come between them.
    const MarkingIndex held(ndxPath, wait);
    const OpenedFile& file = held.File();
    std::string raw(NdxRec::kBytes, '\0');
    // k below 1 is refused before an offset is formed; a short read (no entry k in the file)
    // raises the same error.
    if (k < 1 || file.ReadAt(raw.data(), raw.size(), (k - 1) * kEntryBytes) != raw.size())
        RaiseError(kErrInputPastEnd);
    NdxRec e = NdxRec::Decode(raw);
    e.iKept = kept ? 1 : 0;
    e.SetKeepFileName(kept ? keepFile : std::string_view());
    const std::string bytes = e.Encode();
    // Only the bytes from kMarkAt to the end of the encoded entry go to disk, at the entry's
    // offset plus kMarkAt; the returned e keeps the other fields as read.
    file.WriteAt(std::string_view(bytes).substr(kMarkAt), (k - 1) * kEntryBytes + kMarkAt);
    return e;
}

void WriteKeepMarksOf(const std::string& ndxPath, const std::vector<std::int64_t>& entries, bool kept,
                      std::string_view keepFile) {
    // The read of the heads and the write are split so that a caller can prepare the marks and
    // write them later.
    WritePreparedKeepMarks(PrepareKeepMarks(ndxPath, entries, kept, keepFile));
}

namespace {
// Puts n entries together in marks' block from their heads and the mark; returns n.
std::size_t PutMarksTogether(const KeepMarkWrites& marks, const char* heads, std::size_t n) {
    // The caller keeps n within the block: n * kEntryBytes may not pass blockBytes. heads moves
    // kMarkAt bytes per entry and the block a whole entry, so each entry becomes its head followed
    // by the shared mark.
    const auto head = static_cast<std::size_t>(kMarkAt);
    char* to = marks.block.get();
    for (std::size_t k = 0; k < n; ++k, heads += head, to += kEntryBytes) {
        std::memcpy(to, heads, head);
        std::memcpy(to + head, marks.mark.data(), marks.mark.size());
    }
    return n;
}
} // namespace

KeepMarkWrites PrepareKeepMarks(const std::string& ndxPath, const std::vector<std::int64_t>& entries,
                                bool kept, std::string_view keepFile) {
    KeepMarkWrites marks;
    marks.ndxPath = ndxPath;
    // With no entries, marks has no runs and WritePreparedKeepMarks returns without opening the
    // index.
    if (entries.empty())
        return marks;
    const OpenedFile file(ndxPath, O_RDONLY);
    // Marking never lengthens the index.
    if (entries.front() < 1 || entries.back() > file.Size() / kEntryBytes)
        RaiseError(kErrInputPastEnd);
    // A fresh NdxRec serves only to encode the mark fields, which are the same for every entry.
    NdxRec e;
    e.iKept = kept ? 1 : 0;
    e.SetKeepFileName(kept ? keepFile : std::string_view());
    marks.mark = e.Encode().substr(kMarkAt);
    const auto head = static_cast<std::size_t>(kMarkAt);
    const auto entryBytes = static_cast<std::size_t>(kEntryBytes);
    std::string read;
    marks.heads.reserve(entries.size() * head);
    std::size_t longest = 0;
    const auto entry = [&](std::size_t k) { return entries[k]; };
    // Runs split only at gaps in the numbers: entries {2, 3, 4, 9} give runs (2, 3) and (9, 1).
    const auto always = [](std::size_t) { return true; };
    ForEachEntryRun(entries.size(), entry, always, [&](std::size_t i, std::size_t j) {
        const KeepMarkWrites::Run run{entries[i], static_cast<std::int64_t>(j - i)};
        marks.runs.push_back(run);
        // A lone entry reads nothing, since only its mark fields are written. A longer run is read
        // kEntriesPerRead entries at a time, and only each entry's first kMarkAt bytes are kept,
        // in run order.
        for (std::int64_t at = 0; run.count > 1 && at < run.count; at += kEntriesPerRead) {
            const std::int64_t n = std::min(kEntriesPerRead, run.count - at);
            read.resize(static_cast<std::size_t>(n) * entryBytes);
            if (file.ReadAt(read.data(), read.size(), (run.first - 1 + at) * kEntryBytes) != read.size())
                RaiseError(kErrInputPastEnd);
            for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
                marks.heads.append(read, k * entryBytes, head);
        }
        longest = std::max(longest, j - i);
    });
    // The block holds whole entries, the fewer of what fits in kMarkBlockBytes and the longest
    // run; when every run is a lone entry it holds one.
    marks.blockBytes = std::min(KeepMarkWrites::kMarkBlockBytes / entryBytes, longest) * entryBytes;
    marks.block = std::make_unique_for_overwrite<char[]>(marks.blockBytes);
    // heads holds only runs longer than one, so the first such run's heads start at heads.data().
    // With a run of 5000 entries and room for 3000, readyEntries becomes 3000.
    const auto firstRun = std::find_if(marks.runs.begin(), marks.runs.end(),
                                       [](const KeepMarkWrites::Run& r) { return r.count > 1; });
    if (firstRun != marks.runs.end())
        marks.readyEntries = PutMarksTogether(
            marks, marks.heads.data(),
            std::min(marks.blockBytes / entryBytes, static_cast<std::size_t>(firstRun->count)));
    return marks;
}

void WritePreparedKeepMarks(const KeepMarkWrites& marks) {
    if (marks.runs.empty())
        return;
    const OpenedFile file(marks.ndxPath, O_RDWR);
    const auto entryBytes = static_cast<std::size_t>(kEntryBytes);
    // At least 1, so each pass of the inner loop moves on by at least one entry.
    const std::size_t perBlock = std::max<std::size_t>(marks.blockBytes / entryBytes, 1);
    const char* heads = marks.heads.data();
    std::size_t ready = marks.readyEntries;
    for (const KeepMarkWrites::Run& run : marks.runs) {
        if (run.count == 1) {
            file.WriteAt(marks.mark, (run.first - 1) * kEntryBytes + kMarkAt);
            continue;
        }
        for (std::size_t done = 0; done < static_cast<std::size_t>(run.count);) {
            // exchange empties ready, so the ready block is used once: for the first block of the
            // first run longer than one, which is the first run to reach this loop. The 5000-entry
            // run then writes 3000 ready entries, and 2000 put together here.
            const std::size_t n =
                ready > 0 ? std::exchange(ready, 0)
                          : PutMarksTogether(marks, heads,
                                             std::min(perBlock, static_cast<std::size_t>(run.count) - done));
            // heads moves with the entries written, so that it stays at the next entry's head.
            heads += n * static_cast<std::size_t>(kMarkAt);
            file.WriteAt(std::string_view(marks.block.get(), n * entryBytes),
                         (run.first - 1 + static_cast<std::int64_t>(done)) * kEntryBytes);
            done += n;
        }
    }
}

FieldRewrite KeepMarkClearing(const KeepMarkRun& run) {
    // marked is built only for its sKeepFile, the name as the entry stores it, which each entry
    // must still hold at kKeepFileAt to be cleared.
    NdxRec marked;
    marked.iKept = 1;
    marked.SetKeepFileName(run.mark);
    const NdxRec cleared;
    FieldRewrite w;
    w.first = (run.first - 1) * kEntryBytes;
    w.stride = kEntryBytes;
    w.count = run.count;
    w.compareAt = static_cast<std::int64_t>(NdxRec::kKeepFileAt);
    w.expected = marked.sKeepFile;
    w.writeAt = kMarkAt;
    // The replacement is a default entry's fields from kMarkAt on: iKept 0 and a blank name.
    w.replacement = cleared.Encode().substr(static_cast<std::size_t>(kMarkAt));
    return w;
}

KeepMarkRun KeepMarkRunOf(const FieldRewrite& clearing) {
    // The inverse of KeepMarkClearing: a byte offset of 2 * kEntryBytes gives entry 3. Trailing
    // blanks are dropped, and an all-blank name gives an empty mark.
    const std::size_t end = clearing.expected.find_last_not_of(' ');
    return {clearing.first / kEntryBytes + 1, clearing.count,
            clearing.expected.substr(0, end == std::string::npos ? 0 : end + 1)};
}

std::int64_t ClearKeepMarksStillExpected(const std::string& ndxPath, const std::vector<KeepMarkRun>& runs) {
    if (runs.empty())
        return 0;
    const OpenedFile file(ndxPath, O_RDWR);
    std::vector<FieldRewrite> clearings;
    for (const KeepMarkRun& run : runs) {
        // Every run is checked in this loop before the rewrite is called, so a bad run raises
        // before anything is written.
        if (run.first < 1 || run.count < 1)
            RaiseError(kErrInputPastEnd);
        clearings.push_back(KeepMarkClearing(run));
    }
    return RewriteFieldsStillExpected(file.Descriptor(), clearings);
}

std::vector<std::int32_t> KeptEntryNumbers(const std::string& ndxPath, std::int64_t numRecs) {
    std::vector<std::int32_t> kept;
    ForEachIndexEntry(ndxPath, numRecs, [&](std::int64_t k, std::string_view raw) {
        // Only iKept counts here; an entry marked by its keep-file name alone is not listed.
        if (NdxRec::KeptIn(raw))
            kept.push_back(Narrow<std::int32_t>(k));
    });
    return kept;
}

} // namespace qb
