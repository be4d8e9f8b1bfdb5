#pragma once
// The fit of an index to its record file: entry by entry from the index, and each record's label and lines
// as a reader reads them.
#include "platform/RunTimeError.h"
#include "records/RecordIndex.h"
#include "records/RecordSpan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qb {

// True when a record's bytes (from its start byte on) begin with its label. Record 1 is read from byte 0:
// line ends may come before its label, as they may follow the last record.
bool StartsWithLabel(const RecordSpan& span, std::string_view bytes);
// The refusal of an index that does not fit its record file, found by the fit check or by a reading
// (IndexMismatch carries it).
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
// after the end of the record before; its kept mark 0 or 1. What the record's lines are is checked by the
// reading of the record (StartsWithLabel, LinesEndWithBytes).
class IndexFit {
public:
    explicit IndexFit(std::int64_t fileBytes) : fileBytes_(fileBytes) {}
    bool Fits(std::int64_t k, const NdxRec& e);
    // The byte after the records checked so far.
    std::int64_t End() const { return end_; }

private:
    std::int64_t fileBytes_;
    std::int64_t end_ = 0;
};

// True when an index file is one or more whole entries, nothing more: the part of the fit that its length
// tells.
bool IndexIsWholeEntries(const std::string& ndxPath);

// Calls visit(k, entry) for every entry of the index in order, each checked by IndexFit before visit sees it,
// and checks at the end that the last record reaches the end of the record file (only line ends may follow
// it). An entry or end that fails, or a part of an entry after whole ones, raises IndexMismatch; an index
// without a whole entry is read as no records. visit returns false to stop the reading; the end is then not
// checked. The readers that go through every entry check the fit this way, in their own pass, and each
// record's lines as they read them.
void ForEachFittingEntry(const std::string& ndxPath, const std::string& proPath,
                         const std::function<bool(std::int64_t k, const NdxRec& e)>& visit);

// The part of the fit that the index alone tells: it is whole entries and ForEachFittingEntry goes through
// it. A reader that checks only this before its run checks each record it reads (RecordLines::Read).
bool IndexEntriesFit(const std::string& ndxPath, const std::string& proPath);

// True when an index can serve its record file: it is whole entries, ForEachFittingEntry goes through it, and
// every record starts with its label and has its lines end where its bytes end. The content tools use an
// index the user picked only when it passes, so nothing reads past a record file, leaves records out, copies
// a record's lines twice or writes marks into a foreign file.
bool IndexFitsRecordFile(const std::string& ndxPath, const std::string& proPath);

} // namespace qb
