#include "content/SortEngine.h"

#include "content/GapOrder.h"
#include "content/IndexedRecords.h"
#include "filters/RecordIndex.h"
#include "platform/PendingFile.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <algorithm>

namespace qb {

namespace {

void RefuseOwnInput(const std::string& output, const std::string& ndxPath, const std::string& proPath) {
    if (SameFile(output, proPath) || SameFile(output, ndxPath))
        RaiseError(kErrPathFileAccess);
}

constexpr char kUntaggedKey[kSortKeyLength] = {};

} // namespace

std::string_view SortEntry::Key() const {
    return tagged ? std::string_view(key) : std::string_view(kUntaggedKey, kSortKeyLength);
}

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
    entries.reserve(static_cast<std::size_t>(IndexEntryCount(ndxPath)));
    RecordLines records(proPath);
    std::int64_t lines = 0;
    ForEachIndexEntry(ndxPath, INT64_MAX, [&](std::int64_t k, std::string_view raw) {
        if (cancelled)
            return;
        const NdxRec e = NdxRec::Decode(raw);
        SortEntry entry;
        entry.recNum = Narrow<std::int32_t>(k);
        live.record = k;
        live.recordLine = 0;
        records.Read(e, [&](std::string_view line) {
            ++live.recordLine;
            ++lines;
            if (line.substr(0, tag.size()) == tag) {
                entry.key = SortKeyOf(line, tag);
                entry.tagged = true;
            }
        });
        entries.push_back(std::move(entry));
        if (progress.Update(lines, k))
            cancelled = true;
    });
    if (cancelled) {
        entries.clear();
        return entries;
    }
    progress.Finish(lines, live.record);
    return entries;
}

void OrderSortEntries(std::vector<SortEntry>& entries) {
    // Each key is compared once here, by its place among the distinct keys; the gap passes then compare those
    // places and move positions, not entries with their keys.
    const std::size_t n = entries.size();
    std::vector<std::uint32_t> byKey(n);
    for (std::size_t i = 0; i < n; ++i)
        byKey[i] = static_cast<std::uint32_t>(i);
    std::sort(byKey.begin(), byKey.end(),
              [&entries](std::uint32_t a, std::uint32_t b) { return entries[a].Key() < entries[b].Key(); });
    std::vector<std::uint32_t> place(n);
    std::uint32_t distinct = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && entries[byKey[i - 1]].Key() != entries[byKey[i]].Key())
            ++distinct;
        place[byKey[i]] = distinct;
    }
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    GapOrder(order, [&place](std::uint32_t a, std::uint32_t b) { return place[a] < place[b]; });
    std::vector<SortEntry> ordered;
    ordered.reserve(n);
    for (const std::uint32_t i : order)
        ordered.push_back(std::move(entries[i]));
    entries = std::move(ordered);
}

SortWritten WriteSortedRecords(const std::string& ndxPath, const std::string& proPath,
                               const std::string& srtPath, const std::vector<SortEntry>& entries,
                               Progress& progress, SortCounts* counts) {
    RefuseOwnInput(srtPath, ndxPath, proPath);
    SortCounts local;
    SortCounts& live = counts ? *counts : local;
    live = SortCounts{};
    // The entries in index order, read once: the records are then reached in the sorted order by position.
    const std::vector<RecordSpan> index = ReadRecordSpans(ndxPath, static_cast<std::int64_t>(entries.size()));

    PendingFile out(srtPath);
    const MappedRecordLines records(proPath);
    SortWritten written;
    std::int64_t position = 0;
    for (const SortEntry& entry : entries) {
        ++position;
        if (entry.recNum < 1 || static_cast<std::size_t>(entry.recNum) > index.size())
            RaiseError(kErrInputPastEnd);
        const RecordSpan& e = index[static_cast<std::size_t>(entry.recNum - 1)];
        live.record = position;
        live.recordLine = 0;
        records.Read(e, [&](std::string_view line) {
            ++live.recordLine;
            ++written.lines;
            out.Out().WriteLine(line);
        });
        progress.Update(written.lines, position);
        if (e.first)
            out.Out().Write("\r\n");
    }
    out.Out().Write("\r\n");
    written.bytes = out.Out().BytesWritten();
    out.Commit();
    progress.Finish(written.lines, position);
    return written;
}

} // namespace qb
