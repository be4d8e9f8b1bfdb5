#pragma once
// Reading a processed record file through its record index: entries by number, a record's bytes for display,
// a record's lines for the copiers, the check that an index fits its record file, and the keep marks that the
// sifter stores in the entries. The record file is only ever opened for reading here.
#include "filters/RecordIndex.h"
#include "platform/Files.h"
#include "platform/LineEnds.h"
#include "platform/LineReader.h"
#include "platform/MappedFiles.h"
#include "platform/PendingFile.h"
#include "platform/Progress.h"
#include "platform/RunTimeError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// Where a record starts: byte 0 for the record whose number is 1 (whatever its entry holds), else lOffset.
inline std::int64_t RecordStartByte(const NdxRec& e) {
    return e.lRecNum == 1 ? 0 : e.lOffset;
}
// How many lines a reader takes for a record.
inline std::int64_t RecordLineCount(const NdxRec& e) {
    return static_cast<std::int64_t>(e.lLastLine) - e.lFirstLine + 1;
}

// Where a reader finds a record's lines: kept for many records at once instead of their whole entries.
struct RecordSpan {
    std::int64_t start = 0;
    std::int64_t lines = 0;
    bool first = false;   // the record whose number is 1
    std::int64_t end = 0; // the byte after the record's bytes
    static RecordSpan Of(const NdxRec& e) {
        return {RecordStartByte(e), RecordLineCount(e), e.lRecNum == 1, RecordStartByte(e) + e.lLength};
    }
};

// What a reading of a record's lines found: how many lines, and where the last one ended, before its line
// end (textEnd) and after it (end).
struct LinesRead {
    std::int64_t lines = 0;
    std::int64_t textEnd = 0;
    std::int64_t end = 0;
};
// True when a record's lines end exactly where its bytes end: every line of its entry read, the last one
// ending at the record's last byte, before its line end (as a filter's index counts) or after it (as the
// builder's does). Each reader checks this of every record it reads.
inline bool LinesEndWithBytes(const RecordSpan& span, const LinesRead& read) {
    return read.lines == span.lines && (read.textEnd == span.end || read.end == span.end);
}
// True when a record's bytes (from its start byte on) begin with its label. Record 1 is read from byte 0:
// line ends may come before its label, as they may follow the last record.
bool StartsWithLabel(const RecordSpan& span, std::string_view bytes);
// The spans of entries 1 to min(limit, entries in the file).
std::vector<RecordSpan> ReadRecordSpans(const std::string& ndxPath, std::int64_t limit);

// The length of a file opened for reading; raises 53 (not found), 70 or 75 when it cannot be opened.
std::int64_t ReadableFileLength(const std::string& path);

// Entries in an index file: its length divided by the entry size (a remainder is dropped).
std::int64_t IndexEntryCount(const std::string& ndxPath);
// Entry k (from 1) of an index; raises 62 when the index has no such entry.
NdxRec ReadIndexEntry(const std::string& ndxPath, std::int64_t k);

// Calls visit(k, raw 277 bytes) for entries 1 to min(limit, entries in the file), reading in large blocks.
void ForEachIndexEntry(const std::string& ndxPath, std::int64_t limit,
                       const std::function<void(std::int64_t k, std::string_view raw)>& visit);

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

// Up to maxBytes bytes of a record file from offset (fewer at the end of the file).
std::string ReadRecordBytes(const std::string& proPath, std::int64_t offset, std::int64_t maxBytes);

// The copiers' reader: a record file opened for reading, positioned at each record's start byte and read line
// by line. Records taken in file order are read on without seeking.
class RecordLines {
public:
    // ndxPath: the index the entries come from, named in the refusal of a record out of its place.
    RecordLines(const std::string& ndxPath, const std::string& proPath,
                std::size_t bufferBytes = std::size_t{256} << 10);

    // The byte the next line is read from.
    std::int64_t Position() const { return reader_.Position(); }

    // Calls onLine with each of the record's lines (without their line ends) and returns how many there were.
    // The record must fit (StartsWithLabel, LinesEndWithBytes): IndexMismatch otherwise, before onLine sees a
    // line that is not empty when the label is not there, after the last line when the lines and bytes
    // disagree.
    std::int64_t Read(const NdxRec& e, const std::function<void(std::string_view line)>& onLine);

private:
    void MoveTo(std::int64_t start);

    std::string ndxPath_;
    std::string proPath_;
    LineReader reader_;
    std::int64_t readOnLimit_;
};

// The reader for records taken in an order of their own (ranked, sorted): the record file mapped into memory,
// so that reaching a record costs no read of its own. Lines end as the line reader ends them (CR LF, a lone
// CR or a lone LF; no empty line after a last line end). A pass that reads every record before such an order
// reads them through the same mapping (the sort's keys): the pages of a new mapping cost the most when they
// are first reached, and a read into a buffer would copy the file once more.
class MappedRecordLines {
public:
    explicit MappedRecordLines(const std::string& proPath);
    ~MappedRecordLines();
    MappedRecordLines(const MappedRecordLines&) = delete;
    MappedRecordLines& operator=(const MappedRecordLines&) = delete;

    // Calls onLine with each of the span's lines (without their line ends; a span cut short by the end of the
    // file gives fewer lines, never invented empty ones) and returns how many there were. The fit of the
    // record is not checked: the readers that take records in an order of their own have checked it in a
    // pass in index order.
    std::int64_t Read(const RecordSpan& span, const std::function<void(std::string_view line)>& onLine) const;
    // As Read, onLine(line, lineEnd) also getting the line end that follows the line (empty for an unended
    // last line), and where the lines ended; called inline, for the loops over every line of a file.
    template <typename OnLine> LinesRead ForEachLine(const RecordSpan& span, OnLine&& onLine) const;
    // Writes the span's lines to out, each with CR LF, and returns how many there were. Lines that already
    // end in CR LF go out as they stand, a run of them in one write.
    std::int64_t CopyTo(const RecordSpan& span, OutputFile& out) const;
    // The file's bytes from offset on (none past the end).
    std::string_view BytesFrom(std::int64_t offset) const;
    // Starts loading bytes [from, to) of the file into the cache, for a record that will be read soon.
    void Prefetch(std::int64_t from, std::int64_t to) const;
    std::int64_t Size() const { return static_cast<std::int64_t>(size_); }
    // Raises 62 when another program has cut the file short since it was mapped: what was read of the
    // missing part was zeros, so nothing read since may be written.
    void RaiseIfCut() const {
        if (mapping_)
            mapping_->RaiseIfCut();
    }

private:
    std::optional<ReadOnlyMapping> mapping_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

template <typename OnLine>
LinesRead MappedRecordLines::ForEachLine(const RecordSpan& span, OnLine&& onLine) const {
    if (span.start < 0 || static_cast<std::uint64_t>(span.start) >= size_)
        return {};
    const char* p = data_ + span.start;
    const char* const end = data_ + size_;
    const char* textEnd = p;
    std::int64_t done = 0;
    while (done < span.lines && p < end) {
        const char* found = FindLineEnd(p, end);
        const char* e = found ? found : end;
        const char* next = e;
        if (e < end)
            next += (*e == '\r' && e + 1 < end && e[1] == '\n') ? 2 : 1;
        onLine(std::string_view(p, static_cast<std::size_t>(e - p)),
               std::string_view(e, static_cast<std::size_t>(next - e)));
        ++done;
        textEnd = e;
        p = next;
    }
    return {done, textEnd - data_, p - data_};
}

// What a window's odometers show during a run over records; kept current before each progress report.
struct RecordCounts {
    std::int64_t record = 0;     // the record being read, or the output position being written
    std::int64_t recordLine = 0; // the line within that record
};

// Reads every record of the index (entries 1 to its end) in index order: startRecord(k), onLine with each of
// its lines, endRecord(k), then progress.Update with the lines read and k; true stops the reading, and the
// result is false. progress.Finish follows a reading that went through. The index's fit is checked as it is
// read (ForEachFittingEntry, and each record's label and lines as RecordLines::Read checks them):
// IndexMismatch when it does not fit.
bool ReadIndexedRecords(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                        RecordCounts& live, const std::function<void(std::int64_t k)>& startRecord,
                        const std::function<void(std::string_view line)>& onLine,
                        const std::function<void(std::int64_t k)>& endRecord);
// As above, through records (proPath mapped): readRecord(k, records, span) reads record k's lines (through
// records.ForEachLine), after its label has been checked, and returns what ForEachLine found, which must
// end where the record's bytes end.
bool ReadIndexedRecords(const std::string& ndxPath, const std::string& proPath, Progress& progress,
                        RecordCounts& live, const MappedRecordLines& records,
                        const std::function<LinesRead(std::int64_t k, const MappedRecordLines& records,
                                                      const RecordSpan& span)>& readRecord);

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
// each record; true stops the writing (cancelled). A record number outside the index raises 62. mapped:
// proPath already mapped by the caller, or null to map it here.
RecordsWritten
WriteRecordsInOrder(const std::string& ndxPath, const std::string& proPath, const std::string& outPath,
                    std::size_t count, const std::function<std::int32_t(std::size_t i)>& recNumAt,
                    Progress& progress, RecordCounts& live,
                    const std::function<void(OutputFile& out, std::string_view line)>& writeLine,
                    const std::function<void(OutputFile& out, const RecordSpan& e)>& afterRecord,
                    PendingOutputs& outputs, const MappedRecordLines* mapped = nullptr);

// Keep marks. An entry is marked when iKept is not 0 or its keep-file name is not all blanks.
bool EntryHasKeepMark(std::string_view raw);
// Clears the marks of entries 1 to min(numRecs, entries in the file); only marked entries are rewritten, and
// nothing is done when the index does not exist. Returns how many entries were cleared.
std::int64_t ClearIndexKeepMarks(const std::string& ndxPath, std::int64_t numRecs);
// Numbers of the entries whose iKept is not 0, in increasing order.
std::vector<std::int32_t> KeptEntryNumbers(const std::string& ndxPath, std::int64_t numRecs);
// Sets entry k's keep mark (iKept 1 and the name, or 0 and blanks) and writes only those two fields back, so
// the entry's other fields stay as they are on disk. Returns the entry as it now stands; raises 62 when the
// index has no entry k.
NdxRec WriteKeepMark(const std::string& ndxPath, std::int64_t k, bool kept, std::string_view keepFile);
// Sets the marks of the given entries (numbers in increasing order) as WriteKeepMark does, a run of
// consecutive entries in one write; raises 62 when a number lies outside the index.
void WriteKeepMarksOf(const std::string& ndxPath, const std::vector<std::int64_t>& entries, bool kept,
                      std::string_view keepFile);
// Clears the marks of the given entries (numbers in increasing order, each within the index).
void ClearKeepMarksOf(const std::string& ndxPath, const std::vector<std::int64_t>& entries);

// Marks to write later, made ready from the index as it is now, so that writing them takes little more
// than the writes: a run of consecutive entries is written whole from the fields before each entry's mark
// (as read here) and the mark, in blocks of kMarkBlockBytes, the first block of the first run already put
// together (a run of a few thousand entries is then one write of ready bytes); a lone entry gets its mark
// fields alone. The memory is taken here.
struct KeepMarkWrites {
    static constexpr std::size_t kMarkBlockBytes = std::size_t{4} << 20;
    struct Run {
        std::int64_t first = 0, count = 0;
    };
    std::string ndxPath;
    std::string mark;              // the mark fields every entry gets
    std::vector<Run> runs;         // in increasing order
    std::string heads;             // of each entry of the runs of more than one, its bytes before the mark
    std::unique_ptr<char[]> block; // where the entries are put together for their write
    std::size_t blockBytes = 0;
    std::size_t readyEntries = 0; // entries of the first run of more than one that block holds already
};
// The writes WriteKeepMarksOf would make; raises 62 when a number lies outside the index.
KeepMarkWrites PrepareKeepMarks(const std::string& ndxPath, const std::vector<std::int64_t>& entries,
                                bool kept, std::string_view keepFile);
void WritePreparedKeepMarks(const KeepMarkWrites& marks);

} // namespace qb
