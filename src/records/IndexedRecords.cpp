// The passes over every record in index order, the fit checked as they read.
#include "records/IndexedRecords.h"

#include "platform/RunTimeError.h"
#include "records/IndexFit.h"
#include "records/RecordLines.h"

namespace qb {

namespace {
// The pass over every record that both readers share: the fit checked entry by entry (the text between
// records by lineEndsOnly), readRecord(k, e) reading record k and giving its lines, and the progress report
// after each record.
bool ForEachIndexedRecord(const std::string& ndxPath, const std::string& proPath, std::int64_t fileBytes,
                          const LineEndsCheck& lineEndsOnly, Progress& progress, RecordCounts& live,
                          const std::function<std::int64_t(std::int64_t k, const NdxRec& e)>& readRecord) {
    // live is reset first, so the odometers show zero when the index has no whole entry and no
    // record is visited.
    live = RecordCounts{};
    std::int64_t lines = 0;
    bool cancelled = false;
    // Each entry reaches readRecord only after its fit and the text before its record are checked;
    // returning false on cancel stops the scan, which leaves the text after the last record
    // unchecked.
    ForEachFittingEntry(ndxPath, proPath, fileBytes, lineEndsOnly, [&](std::int64_t k, const NdxRec& e) {
        live.record = k;
        live.recordLine = readRecord(k, e);
        // lines is a running total over all records: records of 3 and 5 lines report 3, then 8.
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

// The cut check comes before the size check; each raises 62 when it finds a change, and only when
// neither does is the mismatch put down to the index.
void MappedMismatch(const std::string& ndxPath, const std::string& proPath,
                    const MappedRecordLines& records) {
    // A file cut short (its bytes read as zeros) or grown, not an index that does not fit.
    records.RaiseIfCut();
    records.RaiseIfSizeChanged();
    throw IndexMismatch(ndxPath, proPath);
}

LinesRead ReadFittingRecord(const std::string& ndxPath, const std::string& proPath,
                            const MappedRecordLines& records, const RecordSpan& span,
                            const std::function<LinesRead()>& readRecord) {
    // The label is checked before readRecord hands out any line of this record.
    if (!HoldsItsLabel(span, records.BytesFrom(span.start)))
        MappedMismatch(ndxPath, proPath, records);
    const LinesRead read = readRecord();
    // A cut found during the read is raised before the line check, so zero bytes read from a
    // shortened file do not count as a mismatch.
    records.RaiseIfCut();
    if (!LinesEndWithBytes(span, read))
        MappedMismatch(ndxPath, proPath, records);
    return read;
}

bool ReadIndexedRecords(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                        RecordCounts& live, const MappedRecordLines& records,
                        const std::function<LinesRead(std::int64_t k, const MappedRecordLines& records,
                                                      const RecordSpan& span)>& readRecord) {
    bool through = false;
    try {
        through = ForEachIndexedRecord(
            ndxPath, proPath, records.Size(),
            [&records](std::int64_t from, std::int64_t to) { return records.LineEndsOnly(from, to); },
            progress, live,
            [&](std::int64_t k, const NdxRec& e) {
                const RecordSpan span = RecordSpan::Of(e);
                const auto read = [&] { return readRecord(k, records, span); };
                return ReadFittingRecord(ndxPath, proPath, records, span, read).lines;
            });
    } catch (const IndexMismatch&) {
        // Mismatches thrown inside the pass, ForEachFittingEntry's own included, go through
        // MappedMismatch, so a changed file reports 62 instead.
        MappedMismatch(ndxPath, proPath, records);
    }
    // The pass is over: a file cut or extended since it was mapped ends the run here.
    if (through)
        records.RaiseIfResized();
    return through;
}

bool ReadIndexedRecords(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                        RecordCounts& live, const std::function<void(std::int64_t k)>& startRecord,
                        const std::function<void(std::string_view line)>& onLine,
                        const std::function<void(std::int64_t k)>& endRecord) {
    // records.Size() is the fileBytes that every entry is checked against.
    RecordLines records(ndxPath, proPath);
    const bool through = ForEachIndexedRecord(
        ndxPath, proPath, records.Size(),
        [&records](std::int64_t from, std::int64_t to) { return records.LineEndsOnly(from, to); }, progress,
        live,
        [&](std::int64_t k, const NdxRec& e) {
            startRecord(k);
            const std::int64_t lines = records.Read(e, onLine);
            endRecord(k);
            return lines;
        });
    if (through)
        records.RaiseIfResized();
    return through;
}

IndexOrderRecords::IndexOrderRecords(const std::string& ndxPath, const std::string& proPath,
                                     std::size_t bufferBytes, const MappedRecordLines* mapped)
    : ndxPath_(ndxPath), proPath_(proPath) {
    // A given mapping is used only while it still maps proPath; otherwise a descriptor reader with
    // bufferBytes is opened.
    if (mapped && mapped->Maps(proPath))
        mapped_ = mapped;
    else
        records_.emplace(ndxPath, proPath, bufferBytes);
    // Size() reads from mapped_ or records_, so it must follow the branch above; every entry is
    // checked and its span stored before any record is read.
    ForEachFittingEntry(ndxPath, proPath, Size(), [this](std::int64_t, const NdxRec& e) {
        spans_.push_back(RecordSpan::Of(e));
        return true;
    });
}

void IndexOrderRecords::CheckLineEndsOnly(std::int64_t from, std::int64_t to) {
    if (!mapped_) {
        if (!records_->LineEndsOnly(from, to))
            throw IndexMismatch(ndxPath_, proPath_);
    } else if (!mapped_->LineEndsOnly(from, to)) {
        MappedMismatch(ndxPath_, proPath_, *mapped_);
    }
}

// Skipped records are still read, through an onLine that discards them, so their labels, lines and
// gaps are checked.
void IndexOrderRecords::ReadOnTo(std::int64_t k) {
    for (; next_ < k; ++next_)
        ReadNext([](std::string_view) {});
}

std::int64_t IndexOrderRecords::ReadNext(const std::function<void(std::string_view)>& onLine) {
    const RecordSpan& span = spans_[static_cast<std::size_t>(next_ - 1)];
    // The gap before record 1 starts at byte 0; before any other record it starts at the end of
    // the one before.
    CheckLineEndsOnly(next_ == 1 ? 0 : spans_[static_cast<std::size_t>(next_ - 2)].end, span.start);
    if (!mapped_)
        return records_->Read(span, onLine);
    return ReadFittingRecord(ndxPath_, proPath_, *mapped_, span,
                             [&] {
                                 return mapped_->ForEachLine(
                                     span,
                                     [&onLine](std::string_view line, std::string_view) { onLine(line); });
                             })
        .lines;
}

// next_ is at least 1, so this also refuses a k below 1; after Read(3), next_ is 4, and Read(3)
// again raises.
std::int64_t IndexOrderRecords::Read(std::int64_t k, const std::function<void(std::string_view)>& onLine) {
    if (k < next_ || k > static_cast<std::int64_t>(spans_.size()))
        RaiseError(kErrBadRecordNumber);
    ReadOnTo(k);
    const std::int64_t lines = ReadNext(onLine);
    // ReadNext does not advance next_, so the record just read is counted here.
    ++next_;
    return lines;
}

void IndexOrderRecords::Finish() {
    // Reading on to Count() + 1 checks every record not yet read; the text after the last one, or
    // the whole file when there are no entries, must then be line ends only.
    ReadOnTo(static_cast<std::int64_t>(spans_.size()) + 1);
    CheckLineEndsOnly(spans_.empty() ? 0 : spans_.back().end, Size());
    if (mapped_)
        mapped_->RaiseIfResized();
    else
        records_->RaiseIfResized();
}

} // namespace qb
