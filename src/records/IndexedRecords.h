#pragma once
// The passes over every record of a record file in index order, the index's fit checked as they read.
#include "platform/Progress.h"
#include "records/MappedRecordLines.h"
#include "records/RecordLines.h"
#include "records/RecordSpan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// What a window's odometers show during a run over records; kept current before each progress report.
struct RecordCounts {
    std::int64_t record = 0;     // the record being read, or the output position being written
    std::int64_t recordLine = 0; // the line within that record
};

// Reads every record of the index (entries 1 to its end) in index order through records (proPath mapped),
// in one pass that checks the index's fit as it goes (ForEachFittingEntry: the entries, and the text between
// records and after the last, read from the mapping): readRecord(k, records, span) reads record k's lines
// (through records.ForEachLine) and returns what ForEachLine found, each record checked as ReadFittingRecord
// checks it; then progress.Update with the lines read and k: true stops the reading, and the result is false.
// progress.Finish follows a reading that went through, then records.RaiseIfResized, so that the next pass
// reads the file this one read. IndexMismatch when the index does not fit, 62 when the file changed under
// the reading.
bool ReadIndexedRecords(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                        RecordCounts& live, const MappedRecordLines& records,
                        const std::function<LinesRead(std::int64_t k, const MappedRecordLines& records,
                                                      const RecordSpan& span)>& readRecord);
// The same pass read line by line through one descriptor (RecordLines), for a reader that goes through the
// file once from its start and needs no mapping of it (a read into a buffer costs less than a first reading
// of a mapping): startRecord(k), onLine with each of record k's lines, endRecord(k), then the progress
// report; each record checked as RecordLines::Read checks it.
bool ReadIndexedRecords(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                        RecordCounts& live, const std::function<void(std::int64_t k)>& startRecord,
                        const std::function<void(std::string_view line)>& onLine,
                        const std::function<void(std::int64_t k)>& endRecord);

// Record span read through records with its fit checked as every reader through a mapping checks it: its
// label (HoldsItsLabel) before readRecord reads its lines (through records.ForEachLine, returning what that
// found), and after, that they end with its bytes (LinesEndWithBytes). IndexMismatch when it does not fit;
// 62 instead when the file was cut or changed size under the reading (MappedMismatch).
LinesRead ReadFittingRecord(const std::string& ndxPath, const std::string& proPath,
                            const MappedRecordLines& records, const RecordSpan& span,
                            const std::function<LinesRead()>& readRecord);
// What a reading through records that finds a record or the text between records out of its place raises:
// 62 when the file was cut or changed size since it was mapped (another program changed it: what was read
// is not the file the entries were checked against), else IndexMismatch.
[[noreturn]] void MappedMismatch(const std::string& ndxPath, const std::string& proPath,
                                 const MappedRecordLines& records);

// The records of an index read in index order, some of them given to the caller, in one pass that checks the
// whole index's fit as it goes: the entries first (IndexFit, against the size of the record file as it was
// opened), then, as the reading moves on, every record's label and lines and the text between records, those
// of the records passed over too. For a reader that copies only some records (keep-write) yet reads the file
// once: through one descriptor, or through a mapping of the file made earlier (the sifter's, which holds the
// pages it has read already) while that mapping still maps the file proPath names (MappedRecordLines::Maps).
class IndexOrderRecords {
public:
    IndexOrderRecords(const std::string& ndxPath, const std::string& proPath,
                      std::size_t bufferBytes = std::size_t{256} << 10,
                      const MappedRecordLines* mapped = nullptr);

    // Entries in the index.
    std::int64_t Count() const { return static_cast<std::int64_t>(spans_.size()); }
    // Calls onLine with each line of record k (as RecordLines::Read does) and returns how many there were,
    // the records between the last one read and k read and checked on the way. k must be after the last
    // record read (62 otherwise).
    std::int64_t Read(std::int64_t k, const std::function<void(std::string_view line)>& onLine);
    // Reads on to the end of the file, checking the records not read yet and the text after the last, then
    // raises 62 when the file's size has changed since it was opened (RaiseIfResized).
    void Finish();

private:
    void ReadOnTo(std::int64_t k);
    std::int64_t ReadNext(const std::function<void(std::string_view line)>& onLine);
    std::int64_t Size() const { return mapped_ ? mapped_->Size() : records_->Size(); }
    // The text from byte from to byte to is line ends only: IndexMismatch otherwise.
    void CheckLineEndsOnly(std::int64_t from, std::int64_t to);

    std::string ndxPath_;
    std::string proPath_;
    const MappedRecordLines* mapped_ = nullptr;
    std::optional<RecordLines> records_; // when there is no mapping
    std::vector<RecordSpan> spans_;
    std::int64_t next_ = 1; // the record to be read next
};

} // namespace qb
