#pragma once
// Records copied to a new record file in an order of their own (ranked, sorted), and the refusal of an output
// that is the record file or its index (every reader that writes one: query, rank, sort, reorder).
#include "commit/PendingFile.h"
#include "platform/Files.h"
#include "platform/Progress.h"
#include "records/IndexedRecords.h"
#include "records/MappedRecordLines.h"
#include "records/RecordSpan.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qb {

// True when output is the record file or its index (another name or a link included).
bool IsRecordFileOrIndex(const std::string& output, const std::string& ndxPath, const std::string& proPath);
// Refuses an output that is the record file or its index (raises 75): a run never writes over its input.
void RefuseRecordFileOutput(const std::string& output, const std::string& ndxPath,
                            const std::string& proPath);

struct RecordsWritten {
    std::int64_t lines = 0; // lines read
    std::int64_t bytes = 0; // bytes of the output
    bool cancelled = false; // stopped by progress: the output is left open, for the caller to discard
};
// Writes the records numbered recNumAt(0) .. recNumAt(count - 1), in that order, to outPath: writeLine puts
// each line read (without writeLine each line is copied as it is, with CR LF), afterRecord what follows a
// record, and one more CR LF ends the file. The output is refused
// when it is the record file or its index; it is one of outputs (the run's pending set), closed here and
// taking its name when the caller commits. progress.Update gets the lines read and the output position after
// each record; true stops the writing (cancelled). A record number outside the index raises 62, and so does
// a record file whose size is no longer the one it was mapped with (RaiseIfResized, after the last record and
// before the output is closed). The records' fit is not checked here: the caller has read every record in
// index order first (ReadIndexedRecords). mapped: proPath as the caller mapped it for that first pass, so
// that this pass reads the same file; or null to map it here.
RecordsWritten
WriteRecordsInOrder(const std::string& ndxPath, const std::string& proPath, const std::string& outPath,
                    std::size_t count, const std::function<std::int32_t(std::size_t i)>& recNumAt,
                    Progress& progress, RecordCounts& live,
                    const std::function<void(OutputFile& out, std::string_view line)>& writeLine,
                    const std::function<void(OutputFile& out, const RecordSpan& e)>& afterRecord,
                    PendingOutputs& outputs, const MappedRecordLines* mapped = nullptr);

} // namespace qb
