// The index's entries, read by number or in blocks.
#include "records/IndexFile.h"

#include "platform/RunTimeError.h"

#include <algorithm>
#include <fcntl.h>

namespace qb {

void ScanEntries(const OpenedFile& file, std::int64_t limit,
                 const std::function<void(std::int64_t, std::string_view)>& visit) {
    // Only whole entries are counted, and limit caps them, so a partial entry at the file's end is
    // never visited.
    const std::int64_t count = std::min(limit, file.Size() / kEntryBytes);
    std::string block;
    // The same buffer is resized for each block; the last block holds count - at entries, fewer
    // than kEntriesPerRead when count is not a multiple of it.
    for (std::int64_t at = 0; at < count; at += kEntriesPerRead) {
        const std::int64_t n = std::min(kEntriesPerRead, count - at);
        block.resize(static_cast<std::size_t>(n * kEntryBytes));
        const std::size_t got = file.ReadAt(block.data(), block.size(), at * kEntryBytes);
        // A short read visits only the whole entries it returned and then ends the scan, even
        // before count is reached.
        const std::int64_t whole = static_cast<std::int64_t>(got) / kEntryBytes;
        for (std::int64_t i = 0; i < whole; ++i)
            visit(at + i + 1, std::string_view(block).substr(static_cast<std::size_t>(i * kEntryBytes),
                                                             static_cast<std::size_t>(kEntryBytes)));
        if (whole < n)
            return;
    }
}

std::int64_t IndexEntryCount(const std::string& ndxPath) {
    return OpenedFile(ndxPath, O_RDONLY).Size() / kEntryBytes;
}

NdxRec ReadIndexEntry(const std::string& ndxPath, std::int64_t k) {
    const OpenedFile file(ndxPath, O_RDONLY);
    std::string raw(NdxRec::kBytes, '\0');
    // A k below 1, or a read that returns fewer than kBytes bytes, raises kErrInputPastEnd.
    if (k < 1 || file.ReadAt(raw.data(), raw.size(), (k - 1) * kEntryBytes) != raw.size())
        RaiseError(kErrInputPastEnd);
    return NdxRec::Decode(raw);
}

void ForEachIndexEntry(const std::string& ndxPath, std::int64_t limit,
                       const std::function<void(std::int64_t, std::string_view)>& visit) {
    // The temporary OpenedFile lives until ScanEntries returns.
    ScanEntries(OpenedFile(ndxPath, O_RDONLY), limit, visit);
}

std::vector<RecordSpan> ReadRecordSpans(const std::string& ndxPath, std::int64_t limit) {
    const OpenedFile file(ndxPath, O_RDONLY);
    std::vector<RecordSpan> spans;
    // Reserving the most entries ScanEntries can visit spares the push_backs any reallocation.
    spans.reserve(static_cast<std::size_t>(std::min(limit, file.Size() / kEntryBytes)));
    NdxRec e;
    ScanEntries(file, limit, [&](std::int64_t, std::string_view raw) {
        NdxRec::DecodeTo(raw, e);
        spans.push_back(RecordSpan::Of(e));
    });
    return spans;
}

} // namespace qb
