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
// on. Any record begins with its label at its head; record 1 runs from byte 0 with anything before its label
// (a header, a cover page, empty lines), and where its entry counts from byte 0 (the builder's), its label
// is a line of its own anywhere before its end.
bool HoldsItsLabel(const RecordSpan& span, std::string_view bytes);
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
// after the end of the record before; its kept mark 0 or 1. What stands between two records is checked with
// the file's bytes (LineEndsOnly), what the record's lines are by the reading of the record (HoldsItsLabel,
// LinesEndWithBytes).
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

// Whether the text between records (and after the last) is line ends only, as a filter and the builder leave
// it, read from the mapped file or from the open file through a window that moves on with the records.
class LineEndsOnly {
public:
    explicit LineEndsOnly(const OpenedFile& file) : file_(&file) {}
    explicit LineEndsOnly(std::string_view mapped) : mapped_(mapped) {}
    // True when bytes [from, to) of the file are all CR or LF (none at all when from >= to).
    bool Between(std::int64_t from, std::int64_t to);

private:
    static constexpr std::size_t kWindowBytes = std::size_t{64} << 10;
    const OpenedFile* file_ = nullptr;
    std::string_view mapped_;
    std::string window_;
    std::int64_t windowAt_ = 0;
};

// True when an index file is one or more whole entries, nothing more: the part of the fit that its length
// tells.
bool IndexIsWholeEntries(const std::string& ndxPath);

// Calls visit(k, entry) for every entry of the index in order, each checked by IndexFit, and the text
// between it and the record before by LineEndsOnly, before visit sees it; at the end it checks that only line
// ends follow the last record. An entry or a text between that fails, or a part of an entry after whole ones,
// raises IndexMismatch; an index without a whole entry is read as no records. visit returns false to stop the
// reading; the end is then not checked. mapped: the record file's bytes when the caller has mapped it, so the
// text between records is read from there, else it is read from the file. Every reader that goes through
// every entry (query, ranking, sorting, reordering, the fit check of RecordFileChecks and the sifter) checks
// the fit this way, in its own pass, and each record's label and lines as it reads them; a keep-write reads
// only its kept records, through RecordLines::Read, in an index the sifter checked when it opened it.
void ForEachFittingEntry(const std::string& ndxPath, const std::string& proPath,
                         const std::function<bool(std::int64_t k, const NdxRec& e)>& visit,
                         std::string_view mapped = {});

// The part of the fit that the index alone tells: it is whole entries and ForEachFittingEntry goes through
// it. A reader that checks only this before its run checks each record it reads (RecordLines::Read).
bool IndexEntriesFit(const std::string& ndxPath, const std::string& proPath);

// True when an index can serve its record file: it is whole entries, ForEachFittingEntry goes through it
// (only line ends between records and after the last), and every record holds its label and has its lines
// fit its bytes. The content tools use an index the user picked only when it passes, so nothing reads past a
// record file, leaves lines or records out, copies a record's lines twice or writes marks into a foreign
// file.
bool IndexFitsRecordFile(const std::string& ndxPath, const std::string& proPath);

} // namespace qb
