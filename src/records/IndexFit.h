#pragma once
// The fit of an index to its record file: entry by entry from the index, and each record's label and lines
// as a reader reads them.
#include "platform/RawIO.h"
#include "platform/RunTimeError.h"
#include "records/RecordIndex.h"
#include "records/RecordSpan.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qb {

// True when a record holds its label where its entry puts it. bytes: the file from the record's start byte
// on. Any record begins with its label at its head; record 1 runs from byte 0: where its entry counts from
// byte 0 (the builder's), anything may stand before its label (a header, a cover page, empty lines), which is
// a line of its own anywhere before its end; where its entry counts from its label (a filter's), only line
// ends stand before the label, as between records.
bool HoldsItsLabel(const RecordSpan& span, std::string_view bytes);
// The refusal of an index that does not fit its record file, found by the fit check or by a reading
// (IndexMismatch carries it); it names both files by their whole paths.
Refusal UnfitIndexRefusal(const std::string& ndxPath, const std::string& proPath);

// Raised by a reading that finds that its index does not fit the record file: an entry out of its place, a
// record whose first line is not its label, or one whose lines do not end where its bytes end. It carries
// the fit check's refusal (UnfitIndexRefusal): the run ends as that check ends it, with nothing written.
class IndexMismatch : public RunTimeError {
public:
    IndexMismatch(const std::string& ndxPath, const std::string& proPath);
};

// The fit of an index's entries to their record file, checked entry by entry in index order from the index
// alone: entry k numbered k; its record's bytes (at least one) and lines within the file, starting at or
// after the end of the record before; its kept mark 0 or 1. What stands between two records is checked by the
// reader with the file's bytes (ForEachFittingEntry's lineEndsOnly), what the record's lines are by the
// reading of the record (HoldsItsLabel, LinesEndWithBytes).
class IndexFit {
public:
    explicit IndexFit(std::int64_t fileBytes) : fileBytes_(fileBytes) {}
    bool Fits(std::int64_t k, const NdxRec& e);
    // The byte after the records checked so far.
    std::int64_t End() const { return end_; }
    // The byte after the records before the last one checked: the text from there to that record's start
    // byte lies between two records.
    std::int64_t GapStart() const { return gapStart_; }

private:
    std::int64_t fileBytes_;
    std::int64_t end_ = 0;
    std::int64_t gapStart_ = 0;
};

// True when an index file is one or more whole entries, nothing more: the part of the fit that its length
// tells.
bool IndexIsWholeEntries(const std::string& ndxPath);

// Whether bytes [from, to) of the record file are line ends only, answered by the reader that reads the
// records (RecordLines::LineEndsOnly, MappedRecordLines::LineEndsOnly), from the bytes its own pass reads.
using LineEndsCheck = std::function<bool(std::int64_t from, std::int64_t to)>;

// Calls visit(k, entry) for every entry of the index in order, each checked by IndexFit against fileBytes
// (the size of the record file as the reader opened it), and the text between it and the record before by
// lineEndsOnly, before visit sees it; at the end it checks that only line ends follow the last record. An
// entry or a text between that fails, or a part of an entry after whole ones, raises IndexMismatch; an index
// without a whole entry is read as no records. visit returns false to stop the reading; the end is then not
// checked. The record file is not opened here: the reader passes what its one descriptor or mapping gives,
// so every reader that goes through every entry (query, ranking, sorting) reads the record file once, in its
// own pass, checking each record's label and lines as it reads them.
void ForEachFittingEntry(const std::string& ndxPath, const std::string& proPath, std::int64_t fileBytes,
                         const LineEndsCheck& lineEndsOnly,
                         const std::function<bool(std::int64_t k, const NdxRec& e)>& visit);
// The same without the text between records: the entries alone, for a reader that checks that text later,
// in the pass that reads the records (reordering, IndexOrderRecords).
void ForEachFittingEntry(const std::string& ndxPath, const std::string& proPath, std::int64_t fileBytes,
                         const std::function<bool(std::int64_t k, const NdxRec& e)>& visit);

// The part of the fit that the index and the record file's size tell: it is whole entries and every entry
// fits (IndexFit). The choice of an index checks only this, reading none of the record file; every reader
// checks the rest as it reads (ForEachFittingEntry, HoldsItsLabel, LinesEndWithBytes), in its one pass, and
// ends with IndexMismatch before it writes anything where a record or the text between records does not
// fit: nothing reads past a record file, leaves lines or records out or copies a record's lines twice, and
// no mark is written into a file that is not an index.
bool IndexEntriesFit(const std::string& ndxPath, const std::string& proPath);

} // namespace qb
