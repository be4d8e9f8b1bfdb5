// Reading records through an index: in index order for the passes over every record, in an order of their
// own for the writers of ranked and sorted records.
#include "content/IndexFileAccess.h"
#include "content/IndexedRecords.h"
#include "content/RecordIndexBuilder.h"
#include "platform/PendingFile.h"
#include "platform/Routines.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>

namespace qb {

std::string ReadRecordBytes(const std::string& proPath, std::int64_t offset, std::int64_t maxBytes) {
    const OpenedFile file(proPath, O_RDONLY);
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, maxBytes)), '\0');
    bytes.resize(file.ReadAt(bytes.data(), bytes.size(), offset));
    return bytes;
}

RecordLines::RecordLines(const std::string& ndxPath, const std::string& proPath, std::size_t bufferBytes)
    : ndxPath_(ndxPath), proPath_(proPath), reader_(proPath, bufferBytes),
      readOnLimit_(static_cast<std::int64_t>(bufferBytes)) {}

void RecordLines::MoveTo(std::int64_t start) {
    if (reader_.Position() == start)
        return;
    // A record a little further on (records taken in file order with some left out between them) is reached
    // by reading on through the lines between: a seek would throw away the buffer and read it again.
    if (start > reader_.Position() && start - reader_.Position() <= readOnLimit_) {
        std::string_view skipped;
        while (reader_.Position() < start && reader_.NextView(skipped)) {
        }
        if (reader_.Position() == start)
            return;
    }
    reader_.Seek(start);
}

std::int64_t RecordLines::Read(const NdxRec& e, const std::function<void(std::string_view)>& onLine) {
    const RecordSpan span = RecordSpan::Of(e);
    MoveTo(span.start);
    LinesRead read;
    bool labelled = false;
    std::string_view line;
    while (read.lines < span.lines) {
        const std::int64_t lineStart = reader_.Position();
        if (!reader_.NextView(line))
            break;
        if (!labelled) {
            // Record 1 may have empty lines before its label (StartsWithLabel).
            labelled = IsContentRecordLabel(line);
            if (!labelled && !(span.first && line.empty()))
                throw IndexMismatch(ndxPath_, proPath_);
        }
        onLine(line);
        ++read.lines;
        read.textEnd = lineStart + static_cast<std::int64_t>(line.size());
    }
    read.end = reader_.Position();
    if (!labelled || !LinesEndWithBytes(span, read))
        throw IndexMismatch(ndxPath_, proPath_);
    return read.lines;
}

namespace {
// The pass over every record that both readers share: the fit checked entry by entry, readRecord(k, e)
// reading record k and giving its lines, and the progress report after each record.
bool ForEachIndexedRecord(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                          RecordCounts& live,
                          const std::function<std::int64_t(std::int64_t k, const NdxRec& e)>& readRecord) {
    live = RecordCounts{};
    std::int64_t lines = 0;
    bool cancelled = false;
    ForEachFittingEntry(ndxPath, proPath, [&](std::int64_t k, const NdxRec& e) {
        live.record = k;
        live.recordLine = readRecord(k, e);
        lines += live.recordLine;
        cancelled = progress.Update(lines, k);
        return !cancelled;
    });
    if (cancelled)
        return false;
    progress.Finish(lines, live.record);
    return true;
}
} // namespace

bool ReadIndexedRecords(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                        RecordCounts& live, const MappedRecordLines& records,
                        const std::function<LinesRead(std::int64_t k, const MappedRecordLines& records,
                                                      const RecordSpan& span)>& readRecord) {
    return ForEachIndexedRecord(ndxPath, proPath, progress, live, [&](std::int64_t k, const NdxRec& e) {
        const RecordSpan span = RecordSpan::Of(e);
        if (!StartsWithLabel(span, records.BytesFrom(span.start))) {
            records.RaiseIfCut(); // a file cut short, not an index that does not fit
            throw IndexMismatch(ndxPath, proPath);
        }
        const LinesRead read = readRecord(k, records, span);
        records.RaiseIfCut();
        if (!LinesEndWithBytes(span, read))
            throw IndexMismatch(ndxPath, proPath);
        return read.lines;
    });
}

bool ReadIndexedRecords(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                        RecordCounts& live, const std::function<void(std::int64_t k)>& startRecord,
                        const std::function<void(std::string_view line)>& onLine,
                        const std::function<void(std::int64_t k)>& endRecord) {
    RecordLines records(ndxPath, proPath);
    return ForEachIndexedRecord(ndxPath, proPath, progress, live, [&](std::int64_t k, const NdxRec& e) {
        startRecord(k);
        const std::int64_t lines = records.Read(e, onLine);
        endRecord(k);
        return lines;
    });
}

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
    written.bytes = out.BytesWritten();
    outputs.Close(outPath);
    progress.Finish(written.lines, position);
    return written;
}

} // namespace qb
