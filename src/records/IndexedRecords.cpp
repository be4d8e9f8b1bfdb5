// The passes over every record in index order, the fit checked as they read.
#include "records/IndexedRecords.h"

#include "records/IndexFit.h"
#include "records/RecordLines.h"

namespace qb {

namespace {
// The pass over every record that both readers share: the fit checked entry by entry, readRecord(k, e)
// reading record k and giving its lines, and the progress report after each record.
bool ForEachIndexedRecord(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                          RecordCounts& live,
                          const std::function<std::int64_t(std::int64_t k, const NdxRec& e)>& readRecord,
                          std::string_view mapped = {}) {
    live = RecordCounts{};
    std::int64_t lines = 0;
    bool cancelled = false;
    ForEachFittingEntry(
        ndxPath, proPath,
        [&](std::int64_t k, const NdxRec& e) {
            live.record = k;
            live.recordLine = readRecord(k, e);
            lines += live.recordLine;
            cancelled = progress.Update(lines, k);
            return !cancelled;
        },
        mapped);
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
    try {
        return ForEachIndexedRecord(
            ndxPath, proPath, progress, live,
            [&](std::int64_t k, const NdxRec& e) {
                const RecordSpan span = RecordSpan::Of(e);
                if (!HoldsItsLabel(span, records.BytesFrom(span.start)))
                    throw IndexMismatch(ndxPath, proPath);
                const LinesRead read = readRecord(k, records, span);
                records.RaiseIfCut();
                if (!LinesEndWithBytes(span, read))
                    throw IndexMismatch(ndxPath, proPath);
                return read.lines;
            },
            records.BytesFrom(0));
    } catch (const IndexMismatch&) {
        records.RaiseIfCut(); // a file cut short (its bytes read as zeros), not an index that does not fit
        throw;
    }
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

} // namespace qb
