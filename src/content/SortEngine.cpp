#include "content/SortEngine.h"

#include "content/GapOrder.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/IndexFile.h"
#include "records/IndexedRecords.h"
#include "records/MappedRecordLines.h"
#include "records/RecordCopy.h"
#include "records/RecordSpan.h"

#include <algorithm>
#include <optional>

namespace qb {

namespace {

constexpr char kUntaggedKey[kSortKeyLength] = {};

// line.starts_with(tag), its first byte compared before the call: most lines differ there.
bool Tagged(std::string_view line, std::string_view tag) {
    return tag.empty() || (!line.empty() && line[0] == tag[0] && line.starts_with(tag));
}

} // namespace

std::string_view SortEntry::Key() const {
    return tagged ? std::string_view(key) : std::string_view(kUntaggedKey, kSortKeyLength);
}

std::string SortKeyOf(std::string_view line, std::string_view tag) {
    // "^" and "|" become blanks and blanks are trimmed: so all three are trimmed, and the rest copied once.
    constexpr std::string_view kBlanks = " ^|";
    const std::string_view value = line.substr(tag.size()).substr(0, kSortKeyLength);
    const std::size_t first = value.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    std::string key(value.substr(first, value.find_last_not_of(kBlanks) - first + 1));
    ReplaceChar(key, '^', ' ');
    ReplaceChar(key, '|', ' ');
    return key;
}

std::vector<SortEntry> ReadSortKeys(const std::string& ndxPath, const std::string& proPath,
                                    std::string_view tag, Progress& progress, bool& cancelled,
                                    SortCounts* counts, const MappedRecordLines* records) {
    SortCounts local;
    SortCounts& live = counts ? *counts : local;
    std::vector<SortEntry> entries;
    entries.reserve(static_cast<std::size_t>(IndexEntryCount(ndxPath)));
    // The tag as typed, and as a filter writes it where that differs (Übersicht: as Ubersicht:).
    const std::string cleaned = CleanedText(tag);
    const std::string_view folded = cleaned != tag ? std::string_view(cleaned) : std::string_view();
    std::optional<MappedRecordLines> own;
    cancelled = !ReadIndexedRecords(
        ndxPath, proPath, progress, live, records ? *records : own.emplace(proPath),
        [&entries, tag, folded](std::int64_t k, const MappedRecordLines& mapped, const RecordSpan& span) {
            // Every tagged line overwrites the key: only the last one's is taken.
            std::string_view last;
            std::string_view lastTag;
            bool tagged = false;
            const LinesRead read = mapped.ForEachLine(span, [&](std::string_view line, std::string_view) {
                if (Tagged(line, tag)) {
                    last = line;
                    lastTag = tag;
                    tagged = true;
                } else if (!folded.empty() && Tagged(line, folded)) {
                    last = line;
                    lastTag = folded;
                    tagged = true;
                }
            });
            SortEntry& entry = entries.emplace_back();
            entry.recNum = Narrow<std::int32_t>(k);
            entry.tagged = tagged;
            if (tagged)
                entry.key = SortKeyOf(last, lastTag);
            return read;
        });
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
    byKey = {};
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    GapOrder(order, [&place](std::uint32_t a, std::uint32_t b) { return place[a] < place[b]; });
    // The entries are moved into that order in place, cycle by cycle, so that the table is never held twice
    // (the record file stays mapped from the reading of the keys to the writing).
    for (std::size_t i = 0; i < n; ++i) {
        if (order[i] == i)
            continue;
        SortEntry held = std::move(entries[i]);
        std::size_t at = i;
        while (order[at] != i) {
            const std::size_t from = order[at];
            entries[at] = std::move(entries[from]);
            order[at] = static_cast<std::uint32_t>(at);
            at = from;
        }
        entries[at] = std::move(held);
        order[at] = static_cast<std::uint32_t>(at);
    }
}

SortWritten WriteSortedRecords(const std::string& ndxPath, const std::string& proPath,
                               const std::string& srtPath, const std::vector<SortEntry>& entries,
                               Progress& progress, PendingOutputs& outputs, SortCounts* counts,
                               const MappedRecordLines* records) {
    SortCounts local;
    SortCounts& live = counts ? *counts : local;
    const RecordsWritten written = WriteRecordsInOrder(
        ndxPath, proPath, srtPath, entries.size(), [&entries](std::size_t i) { return entries[i].recNum; },
        progress, live, nullptr,
        [](OutputFile& out, const RecordSpan& e) {
            if (e.first)
                out.Write("\r\n");
        },
        outputs, records);
    return {written.lines, written.bytes, written.cancelled};
}

} // namespace qb
