#pragma once
// The record file mapped into memory, for the readers that reach records in an order of their own.
#include "platform/Files.h"
#include "platform/LineEnds.h"
#include "platform/MappedFiles.h"
#include "records/RecordFileWatch.h"
#include "records/RecordSpan.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

// The reader for records taken in an order of their own (ranked, sorted): the record file opened once and
// mapped into memory, so that reaching a record costs no read of its own, and every pass of a run reads the
// file it opened first. Lines end as the line reader ends them (CR LF, a lone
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
    // file gives fewer lines, never invented empty ones): those before its head, then its count from there,
    // and returns how many there were. The fit of the record is not checked: the readers that take records
    // in an order of their own (ranking, sorting) have checked it in a pass in index order.
    std::int64_t Read(const RecordSpan& span, const std::function<void(std::string_view line)>& onLine) const;
    // As Read, onLine(line, lineEnd) also getting the line end that follows the line (empty for an unended
    // last line), and where the lines ended; called inline, for the loops over every line of a file.
    template <typename OnLine> LinesRead ForEachLine(const RecordSpan& span, OnLine&& onLine) const;
    // Appends the span's lines to text, each with CR LF (the record as a copier writes it), and returns what
    // ForEachLine found.
    LinesRead AppendTo(const RecordSpan& span, std::string& text) const;
    // Writes the span's lines to out, each with CR LF, and returns how many there were. Lines that already
    // end in CR LF go out as they stand, a run of them in one write.
    std::int64_t CopyTo(const RecordSpan& span, OutputFile& out) const;
    // True when bytes [from, to) of the file are all CR or LF (none at all when from >= to): the text between
    // two records, read from the mapping the records are read from.
    bool LineEndsOnly(std::int64_t from, std::int64_t to) const {
        if (from >= to)
            return true;
        return from >= 0 && to <= Size() &&
               OnlyLineEnds(std::string_view(data_ + from, static_cast<std::size_t>(to - from)));
    }
    // The file's bytes from offset on (none past the end).
    std::string_view BytesFrom(std::int64_t offset) const;
    // The file's lines, counted as the line reader counts them (LineCount), from the mapping: a window's
    // count of the lines of the record file its run reads costs no reading of the file of its own.
    std::int64_t LineCount() const;
    // Starts loading bytes [from, to) of the file into the cache, for a record that will be read soon.
    void Prefetch(std::int64_t from, std::int64_t to) const;
    std::int64_t Size() const { return static_cast<std::int64_t>(size_); }
    // Raises 62 when another program has cut the file short since it was mapped: what was read of the
    // missing part was zeros, so nothing read since may be written.
    void RaiseIfCut() const {
        if (mapping_)
            mapping_->RaiseIfCut();
    }
    // Raises 62 when the file's size is no longer the size it was mapped with (RecordFileWatch): a cut
    // within the last page gives zeros, no SIGBUS. A reader calls it after each pass over the file, before
    // its commit.
    void RaiseIfResized() const { watch_.RaiseIfResized(); }
    // The same without the test hook (RecordFileWatch::RaiseIfSizeChanged).
    void RaiseIfSizeChanged() const { watch_.RaiseIfSizeChanged(); }
    // True while path names the file this maps, at the size it was mapped with, and no read of the mapping
    // found a page cut from the file: a mapping made earlier may serve a run on path only then.
    bool Maps(const std::string& path) const;

private:
    RecordFileWatch watch_;
    std::optional<ReadOnlyMapping> mapping_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// One line of a mapped file from p on: its text, its line end and where the next line starts.
struct MappedLine {
    std::string_view text;
    std::string_view lineEnd;
    const char* next;
    static MappedLine At(const char* p, const char* end) {
        const char* found = FindLineEnd(p, end);
        const char* e = found ? found : end;
        const char* next = e;
        if (e < end)
            next += (*e == '\r' && e + 1 < end && e[1] == '\n') ? 2 : 1;
        return {std::string_view(p, static_cast<std::size_t>(e - p)),
                std::string_view(e, static_cast<std::size_t>(next - e)), next};
    }
};

template <typename OnLine>
LinesRead MappedRecordLines::ForEachLine(const RecordSpan& span, OnLine&& onLine) const {
    if (span.start < 0 || static_cast<std::uint64_t>(span.start) >= size_)
        return {};
    const char* p = data_ + span.start;
    const char* const end = data_ + size_;
    const char* textEnd = p;
    // Record 1's lines before its head (its label, in a filter's index) are not in the entry's count.
    std::int64_t headLines = 0;
    if (span.head > span.start) {
        const char* const head =
            data_ + std::min<std::uint64_t>(static_cast<std::uint64_t>(span.head), size_);
        for (; p < head; ++headLines) {
            const MappedLine line = MappedLine::At(p, end);
            onLine(line.text, line.lineEnd);
            textEnd = line.lineEnd.data();
            p = line.next;
        }
    }
    const std::int64_t headEnd = p - data_;
    std::int64_t done = 0;
    while (done < span.lines && p < end) {
        const MappedLine line = MappedLine::At(p, end);
        onLine(line.text, line.lineEnd);
        ++done;
        textEnd = line.lineEnd.data();
        p = line.next;
    }
    return {headLines + done, textEnd - data_, p - data_, headLines, headEnd};
}

} // namespace qb
