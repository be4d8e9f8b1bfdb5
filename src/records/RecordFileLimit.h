#pragma once
// The most bytes a record file may hold: its index's positions and lengths are signed 32-bit numbers, so a
// larger file has records no index can point to. Every reader of record files refuses a larger one before
// it reads or writes anything, every writer of one stops before its output would pass the limit, and both
// say so with the one message below.
#include "platform/RunTimeError.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qb {

inline constexpr std::int64_t kRecordFileByteLimit = 2147483647;

// The limit in force: kRecordFileByteLimit, unless a test lowered it.
std::int64_t RecordFileByteLimit();
// Tests and the headless runner (QB_BENCH_RECORD_LIMIT): a lower limit, so that a run reaches it without
// gigabytes of input or output; 0 puts the real one back.
void SetRecordFileByteLimitForTests(std::int64_t bytes);

// Which side of the limit a message is about: a record file to be read, or one a run is writing.
enum class RecordFileSide { Read, Written };

inline constexpr const char* kRecordFileTooLargeTitle = "Record File Too Large";
// The message: the file, the limit, and what to do (split the file, or the capture a filter was writing
// it from, into parts below the limit).
Refusal RecordFileTooLarge(const std::string& file, RecordFileSide side);

// The refusal of a record file at path larger than the limit, or none (also for a path that cannot be
// examined: its reader reports that).
std::optional<Refusal> RecordFileSizeRefusal(const std::string& path);
// Raises the overflow error (6) carrying RecordFileTooLarge, so that the run ends with that message and
// nothing written, when bytes is past the limit.
void RaiseIfPastRecordFileLimit(std::int64_t bytes, const std::string& file, RecordFileSide side);

} // namespace qb
