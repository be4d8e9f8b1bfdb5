// The index's entries: read by number or in blocks, and the keep marks written into them.
#include "content/IndexedRecords.h"

#include "content/IndexFileAccess.h"
#include "platform/RawIO.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <fcntl.h>

namespace qb {

namespace {

// Caps a run in WriteKeepMarksOf, so its block buffer holds at most 4096 entries.
constexpr std::int64_t kEntriesPerBlock = 4096; // a run of marks written back in one write
// Entries read at a time: a block of about 64 KB, read into the same buffer again and again.
constexpr std::int64_t kEntriesPerRead = (std::int64_t{64} << 10) / kEntryBytes;
// The keep mark's fields, iKept and sKeepFile, are the entry's last bytes.
constexpr std::int64_t kMarkAt = static_cast<std::int64_t>(NdxRec::kKeptAt);

} // namespace

void ScanEntries(const OpenedFile& file, std::int64_t limit,
                 const std::function<void(std::int64_t, std::string_view)>& visit) {
    // Trailing bytes that do not fill an entry are never visited: a file of 10.5 entries with
    // limit 20 gives count 10.
    const std::int64_t count = std::min(limit, file.Size() / kEntryBytes);
    std::string block;
    for (std::int64_t at = 0; at < count; at += kEntriesPerRead) {
        const std::int64_t n = std::min(kEntriesPerRead, count - at);
        block.resize(static_cast<std::size_t>(n * kEntryBytes));
        const std::size_t got = file.ReadAt(block.data(), block.size(), at * kEntryBytes);
        // A short read yields fewer whole entries; only those are visited, and a partial entry's
        // bytes are dropped.
        const std::int64_t whole = static_cast<std::int64_t>(got) / kEntryBytes;
        for (std::int64_t i = 0; i < whole; ++i)
            visit(at + i + 1, std::string_view(block).substr(static_cast<std::size_t>(i * kEntryBytes),
                                                             static_cast<std::size_t>(kEntryBytes)));
        // The file ended before the size seen when it was opened, so the scan stops.
        if (whole < n)
            return;
    }
}

std::int64_t ReadableFileLength(const std::string& path) {
    return OpenedFile(path, O_RDONLY).Size();
}

std::int64_t IndexEntryCount(const std::string& ndxPath) {
    // The division drops a partial entry at the end of the file.
    return OpenedFile(ndxPath, O_RDONLY).Size() / kEntryBytes;
}

NdxRec ReadIndexEntry(const std::string& ndxPath, std::int64_t k) {
    const OpenedFile file(ndxPath, O_RDONLY);
    std::string raw(NdxRec::kBytes, '\0');
    // k is 1-based, so entry k starts at (k - 1) * kEntryBytes. A k below 1 or a short read raises
    // kErrInputPastEnd.
    if (k < 1 || file.ReadAt(raw.data(), raw.size(), (k - 1) * kEntryBytes) != raw.size())
        RaiseError(kErrInputPastEnd);
    return NdxRec::Decode(raw);
}

void ForEachIndexEntry(const std::string& ndxPath, std::int64_t limit,
                       const std::function<void(std::int64_t, std::string_view)>& visit) {
    // The temporary OpenedFile lasts to the end of the full expression, so the descriptor stays
    // open for the whole scan.
    ScanEntries(OpenedFile(ndxPath, O_RDONLY), limit, visit);
}

std::vector<RecordSpan> ReadRecordSpans(const std::string& ndxPath, std::int64_t limit) {
    const OpenedFile file(ndxPath, O_RDONLY);
    std::vector<RecordSpan> spans;
    spans.reserve(static_cast<std::size_t>(std::min(limit, file.Size() / kEntryBytes)));
    // A single NdxRec is decoded into again for each entry.
    NdxRec e;
    ScanEntries(file, limit, [&](std::int64_t, std::string_view raw) {
        NdxRec::DecodeTo(raw, e);
        spans.push_back(RecordSpan::Of(e));
    });
    return spans;
}

bool EntryHasKeepMark(std::string_view raw) {
    // Raw bytes shorter than an entry never count as marked. Either a kept flag or a named keep
    // file counts as a mark.
    return raw.size() >= NdxRec::kBytes && (NdxRec::KeptIn(raw) || NdxRec::KeepFileNamedIn(raw));
}

std::int64_t ClearIndexKeepMarks(const std::string& ndxPath, std::int64_t numRecs) {
    // An empty path or a missing file clears nothing and returns 0 without opening anything.
    if (ndxPath.empty() || Exist(ndxPath) == 0)
        return 0;
    const OpenedFile file(ndxPath, O_RDWR);
    std::int64_t cleared = 0;
    ScanEntries(file, numRecs, [&](std::int64_t k, std::string_view raw) {
        if (!EntryHasKeepMark(raw))
            return;
        NdxRec e = NdxRec::Decode(raw);
        e.iKept = 0;
        e.SetKeepFileName("");
        // The whole entry is written back in place. ScanEntries has already read the block holding
        // it, so the write cannot alter entries still to be visited.
        file.WriteAt(e.Encode(), (k - 1) * kEntryBytes);
        ++cleared;
    });
    return cleared;
}

NdxRec WriteKeepMark(const std::string& ndxPath, std::int64_t k, bool kept, std::string_view keepFile) {
    const OpenedFile file(ndxPath, O_RDWR);
    std::string raw(NdxRec::kBytes, '\0');
    if (k < 1 || file.ReadAt(raw.data(), raw.size(), (k - 1) * kEntryBytes) != raw.size())
        RaiseError(kErrInputPastEnd);
    NdxRec e = NdxRec::Decode(raw);
    e.iKept = kept ? 1 : 0;
    // When kept is false, keepFile is ignored and the name is cleared.
    e.SetKeepFileName(kept ? keepFile : std::string_view());
    const std::string bytes = e.Encode();
    // Only the mark bytes go to disk; the returned entry carries the new mark together with the
    // rest of the entry as read.
    file.WriteAt(std::string_view(bytes).substr(kMarkAt), (k - 1) * kEntryBytes + kMarkAt);
    return e;
}

void ClearKeepMarksOf(const std::string& ndxPath, const std::vector<std::int64_t>& entries) {
    WriteKeepMarksOf(ndxPath, entries, false, {});
}

void WriteKeepMarksOf(const std::string& ndxPath, const std::vector<std::int64_t>& entries, bool kept,
                      std::string_view keepFile) {
    if (entries.empty())
        return;
    const OpenedFile file(ndxPath, O_RDWR);
    // Marking never lengthens the index.
    if (entries.front() < 1 || entries.back() > file.Size() / kEntryBytes)
        RaiseError(kErrInputPastEnd);
    // The mark bytes are built once from a blank entry and are the same for every entry listed.
    const std::string mark = [&] {
        NdxRec e;
        e.iKept = kept ? 1 : 0;
        e.SetKeepFileName(kept ? keepFile : std::string_view());
        return e.Encode().substr(kMarkAt);
    }();
    std::string block;
    for (std::size_t i = 0; i < entries.size();) {
        // A run of consecutive entries is read and written back whole; a lone entry gets its mark
        // fields alone.
        std::size_t j = i + 1;
        // Entries {3, 4, 5, 9} form a run 3 to 5, which is read, remarked and written back in one
        // block, and then a lone 9, which gets only its mark bytes.
        while (j < entries.size() && entries[j] == entries[j - 1] + 1 &&
               static_cast<std::int64_t>(j - i) < kEntriesPerBlock)
            ++j;
        const std::int64_t first = entries[i];
        const std::int64_t count = static_cast<std::int64_t>(j - i);
        if (count == 1) {
            file.WriteAt(mark, (first - 1) * kEntryBytes + kMarkAt);
        } else {
            block.resize(static_cast<std::size_t>(count * kEntryBytes));
            if (file.ReadAt(block.data(), block.size(), (first - 1) * kEntryBytes) != block.size())
                RaiseError(kErrInputPastEnd);
            for (std::int64_t n = 0; n < count; ++n)
                block.replace(static_cast<std::size_t>(n * kEntryBytes + kMarkAt), mark.size(), mark);
            file.WriteAt(block, (first - 1) * kEntryBytes);
        }
        i = j;
    }
}

std::vector<std::int32_t> KeptEntryNumbers(const std::string& ndxPath, std::int64_t numRecs) {
    std::vector<std::int32_t> kept;
    ForEachIndexEntry(ndxPath, numRecs, [&](std::int64_t k, std::string_view raw) {
        // Only the kept flag counts here, unlike EntryHasKeepMark, which also counts a named keep
        // file. The scan runs in file order, so the numbers come out ascending.
        if (NdxRec::KeptIn(raw))
            kept.push_back(Narrow<std::int32_t>(k));
    });
    return kept;
}

} // namespace qb
