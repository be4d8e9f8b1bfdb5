#include "content/SortEngine.h"

#include "content/GapOrder.h"
#include "content/IndexedRecords.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <algorithm>

namespace qb {

namespace {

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
    std::vector<SortEntry> entries;
    entries.reserve(static_cast<std::size_t>(IndexEntryCount(ndxPath)));
    SortEntry entry;
    cancelled = !ReadIndexedRecords(
        ndxPath, proPath, progress, live,
        [&entry](std::int64_t k) {
            entry = SortEntry{};
            entry.recNum = Narrow<std::int32_t>(k);
        },
        [&entry, tag](std::string_view line) {
            if (line.substr(0, tag.size()) == tag) {
                entry.key = SortKeyOf(line, tag);
                entry.tagged = true;
            }
        },
        [&](std::int64_t) { entries.push_back(std::move(entry)); });
    if (cancelled)
        entries.clear();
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
                               Progress& progress, PendingOutputs& outputs, SortCounts* counts) {
    SortCounts local;
    SortCounts& live = counts ? *counts : local;
    const RecordsWritten written = WriteRecordsInOrder(
        ndxPath, proPath, srtPath, entries.size(), [&entries](std::size_t i) { return entries[i].recNum; },
        progress, live, [](OutputFile& out, std::string_view line) { out.WriteLine(line); },
        [](OutputFile& out, const RecordSpan& e) {
            if (e.first)
                out.Write("\r\n");
        },
        outputs);
    return {written.lines, written.bytes};
}

} // namespace qb
