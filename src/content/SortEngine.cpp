#include "content/SortEngine.h"

#include "content/GapOrder.h"
#include "content/IndexedRecords.h"
#include "filters/RecordIndex.h"
#include "platform/PendingFile.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <climits>

namespace qb {

namespace {

std::int32_t RecordNumber(std::int64_t k) {
    if (k > INT32_MAX)
        RaiseError(kErrOverflow);
    return static_cast<std::int32_t>(k);
}

void RefuseOwnInput(const std::string& output, const std::string& ndxPath, const std::string& proPath) {
    if (SameFile(output, proPath) || SameFile(output, ndxPath))
        RaiseError(kErrPathFileAccess);
}

} // namespace

std::string SortKeyOf(std::string_view line, std::string_view tag) {
    std::string value(line.substr(tag.size()).substr(0, kSortKeyLength));
    ReplaceChar(value, '^', ' ');
    ReplaceChar(value, '|', ' ');
    return QPTrim(value);
}

std::vector<SortEntry> ReadSortKeys(const std::string& ndxPath, const std::string& proPath,
                                    std::string_view tag, Progress& progress, bool& cancelled,
                                    SortCounts* counts) {
    SortCounts local;
    SortCounts& live = counts ? *counts : local;
    live = SortCounts{};
    cancelled = false;
    std::vector<SortEntry> entries;
    RecordLines records(proPath);
    std::int64_t lines = 0;
    ForEachIndexEntry(ndxPath, INT64_MAX, [&](std::int64_t k, std::string_view raw) {
        if (cancelled)
            return;
        const NdxRec e = NdxRec::Decode(raw);
        SortEntry entry;
        entry.recNum = RecordNumber(k);
        live.record = k;
        live.recordLine = 0;
        records.Read(e, [&](std::string_view line) {
            if (cancelled)
                return;
            ++live.recordLine;
            ++lines;
            if (line.substr(0, tag.size()) == tag)
                entry.key = SortKeyOf(line, tag);
            if (progress.Update(lines, k))
                cancelled = true;
        });
        entries.push_back(std::move(entry));
    });
    if (cancelled) {
        entries.clear();
        return entries;
    }
    progress.Finish(lines, live.record);
    return entries;
}

void OrderSortEntries(std::vector<SortEntry>& entries) {
    GapOrder(entries, [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });
}

SortWritten WriteSortedRecords(const std::string& ndxPath, const std::string& proPath,
                               const std::string& srtPath, const std::vector<SortEntry>& entries,
                               Progress& progress, SortCounts* counts) {
    RefuseOwnInput(srtPath, ndxPath, proPath);
    SortCounts local;
    SortCounts& live = counts ? *counts : local;
    live = SortCounts{};
    // The entries in index order, read once: the records are then reached in the sorted order by position.
    std::vector<NdxRec> index;
    index.reserve(entries.size());
    ForEachIndexEntry(ndxPath, static_cast<std::int64_t>(entries.size()),
                      [&index](std::int64_t, std::string_view raw) { index.push_back(NdxRec::Decode(raw)); });

    PendingFile out(srtPath);
    RecordLines records(proPath, kRecordOrderBufferBytes);
    SortWritten written;
    std::int64_t position = 0;
    for (const SortEntry& entry : entries) {
        ++position;
        if (entry.recNum < 1 || static_cast<std::size_t>(entry.recNum) > index.size())
            RaiseError(kErrInputPastEnd);
        const NdxRec& e = index[static_cast<std::size_t>(entry.recNum - 1)];
        live.record = position;
        live.recordLine = 0;
        records.Read(e, [&](std::string_view line) {
            ++live.recordLine;
            ++written.lines;
            progress.Update(written.lines, position);
            out.Out().WriteLine(line);
        });
        if (e.lRecNum == 1)
            out.Out().Write("\r\n");
    }
    out.Out().Write("\r\n");
    written.bytes = out.Out().BytesWritten();
    out.Commit();
    progress.Finish(written.lines, position);
    return written;
}

} // namespace qb
