#pragma once
// The index file's entries read by number or in blocks: what every reader and writer of the index shares.
#include "platform/RawIO.h"
#include "records/RecordIndex.h"
#include "records/RecordSpan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

constexpr std::int64_t kEntryBytes = static_cast<std::int64_t>(NdxRec::kBytes);
// Entries read at a time: a block of about 64 KB, read into the same buffer again and again.
constexpr std::int64_t kEntriesPerRead = (std::int64_t{64} << 10) / kEntryBytes;

// Calls visit(k, raw entry) for entries 1 to min(limit, whole entries in the file), reading in large blocks.
void ScanEntries(const OpenedFile& file, std::int64_t limit,
                 const std::function<void(std::int64_t, std::string_view)>& visit);

// The spans of entries 1 to min(limit, entries in the file).
std::vector<RecordSpan> ReadRecordSpans(const std::string& ndxPath, std::int64_t limit);

// Entries in an index file: its length divided by the entry size (a remainder is dropped).
std::int64_t IndexEntryCount(const std::string& ndxPath);
// Entry k (from 1) of an index; raises 62 when the index has no such entry.
NdxRec ReadIndexEntry(const std::string& ndxPath, std::int64_t k);

// Calls visit(k, raw 277 bytes) for entries 1 to min(limit, entries in the file), reading in large blocks.
void ForEachIndexEntry(const std::string& ndxPath, std::int64_t limit,
                       const std::function<void(std::int64_t k, std::string_view raw)>& visit);

} // namespace qb
