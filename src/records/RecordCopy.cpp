// Records copied to a new record file in an order of their own.
#include "records/RecordCopy.h"

#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/IndexFile.h"

#include <algorithm>
#include <optional>

namespace qb {

bool IsRecordFileOrIndex(const std::string& output, const std::string& ndxPath, const std::string& proPath) {
    return SameFile(output, proPath) || SameFile(output, ndxPath);
}

void RefuseRecordFileOutput(const std::string& output, const std::string& ndxPath,
                            const std::string& proPath) {
    if (IsRecordFileOrIndex(output, ndxPath, proPath))
        RaiseError(kErrPathFileAccess);
}

RecordsWritten
WriteRecordsInOrder(const std::string& ndxPath, const std::string& proPath, const std::string& outPath,
                    std::size_t count, const std::function<std::int32_t(std::size_t i)>& recNumAt,
                    Progress& progress, RecordCounts& live,
                    const std::function<void(OutputFile& out, std::string_view line)>& writeLine,
                    const std::function<void(OutputFile& out, const RecordSpan& e)>& afterRecord,
                    PendingOutputs& outputs, const MappedRecordLines* mapped) {
    RefuseRecordFileOutput(outPath, ndxPath, proPath);
    live = RecordCounts{};
    // The entries in index order, read once: the records are then reached in the given order by position.
    const std::vector<RecordSpan> index = ReadRecordSpans(ndxPath, static_cast<std::int64_t>(count));

    OutputFile& out = outputs.Create(outPath);
    std::optional<MappedRecordLines> own;
    const MappedRecordLines& records = mapped ? *mapped : own.emplace(proPath);
    RecordsWritten written;
    std::int64_t position = 0;
    // The records lie all over the file: each is asked for a few records before its turn, so that its
    // bytes come from memory while the ones before it are written.
    constexpr std::size_t kPrefetchAhead = 8;
    const auto prefetch = [&](std::size_t i) {
        const std::int32_t recNum = recNumAt(i);
        if (recNum < 1 || static_cast<std::size_t>(recNum) > index.size())
            return;
        const std::size_t at = static_cast<std::size_t>(recNum) - 1;
        records.Prefetch(index[at].start, at + 1 < index.size() ? index[at + 1].start : records.Size());
    };
    for (std::size_t i = 0; i < std::min(count, kPrefetchAhead); ++i)
        prefetch(i);
    for (std::size_t i = 0; i < count; ++i) {
        ++position;
        if (i + kPrefetchAhead < count)
            prefetch(i + kPrefetchAhead);
        const std::int32_t recNum = recNumAt(i);
        if (recNum < 1 || static_cast<std::size_t>(recNum) > index.size())
            RaiseError(kErrInputPastEnd);
        const RecordSpan& e = index[static_cast<std::size_t>(recNum - 1)];
        live.record = position;
        live.recordLine = writeLine ? records.Read(e, [&](std::string_view line) { writeLine(out, line); })
                                    : records.CopyTo(e, out);
        records.RaiseIfCut();
        written.lines += live.recordLine;
        if (progress.Update(written.lines, position)) {
            written.cancelled = true;
            return written;
        }
        afterRecord(out, e);
    }
    out.Write("\r\n");
    records.RaiseIfResized();
    written.bytes = out.BytesWritten();
    outputs.Close(outPath);
    progress.Finish(written.lines, position);
    return written;
}

} // namespace qb
