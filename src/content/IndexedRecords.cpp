#include "content/IndexedRecords.h"

#include "content/RecordIndexBuilder.h"
#include "platform/LineEnds.h"
#include "platform/PendingFile.h"
#include "platform/RawIO.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr std::int64_t kEntryBytes = static_cast<std::int64_t>(NdxRec::kBytes);
constexpr std::int64_t kEntriesPerBlock = 4096; // a run of marks written back in one write
// Entries read at a time: a block of about 64 KB, read into the same buffer again and again.
constexpr std::int64_t kEntriesPerRead = (std::int64_t{64} << 10) / kEntryBytes;
// The keep mark's fields, iKept and sKeepFile, are the entry's last bytes.
constexpr std::int64_t kMarkAt = static_cast<std::int64_t>(NdxRec::kKeptAt);

// A file descriptor opened for reading or for reading and writing, closed on every path.
class Fd {
public:
    Fd(const std::string& path, int flags) {
        fd_ = OpenRegularFile(path, flags);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            const int err = errno;
            ::close(fd_);
            RaiseFromErrno(err, kErrDeviceIO);
        }
        size_ = static_cast<std::int64_t>(st.st_size);
    }
    ~Fd() { ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    std::int64_t Size() const { return size_; }
    int Descriptor() const { return fd_; }

    // Reads up to count bytes at offset; fewer at the end of the file.
    std::size_t ReadAt(char* into, std::size_t count, std::int64_t offset) const {
        return qb::ReadAt(fd_, into, count, offset);
    }
    void WriteAt(std::string_view bytes, std::int64_t offset) const { qb::WriteAt(fd_, bytes, offset); }

private:
    int fd_ = -1;
    std::int64_t size_ = 0;
};

void ScanEntries(const Fd& file, std::int64_t limit,
                 const std::function<void(std::int64_t, std::string_view)>& visit) {
    const std::int64_t count = std::min(limit, file.Size() / kEntryBytes);
    std::string block;
    for (std::int64_t at = 0; at < count; at += kEntriesPerRead) {
        const std::int64_t n = std::min(kEntriesPerRead, count - at);
        block.resize(static_cast<std::size_t>(n * kEntryBytes));
        const std::size_t got = file.ReadAt(block.data(), block.size(), at * kEntryBytes);
        const std::int64_t whole = static_cast<std::int64_t>(got) / kEntryBytes;
        for (std::int64_t i = 0; i < whole; ++i)
            visit(at + i + 1, std::string_view(block).substr(static_cast<std::size_t>(i * kEntryBytes),
                                                             static_cast<std::size_t>(kEntryBytes)));
        if (whole < n)
            return;
    }
}

} // namespace

std::int64_t ReadableFileLength(const std::string& path) {
    return Fd(path, O_RDONLY).Size();
}

std::int64_t IndexEntryCount(const std::string& ndxPath) {
    return Fd(ndxPath, O_RDONLY).Size() / kEntryBytes;
}

NdxRec ReadIndexEntry(const std::string& ndxPath, std::int64_t k) {
    const Fd file(ndxPath, O_RDONLY);
    std::string raw(NdxRec::kBytes, '\0');
    if (k < 1 || file.ReadAt(raw.data(), raw.size(), (k - 1) * kEntryBytes) != raw.size())
        RaiseError(kErrInputPastEnd);
    return NdxRec::Decode(raw);
}

void ForEachIndexEntry(const std::string& ndxPath, std::int64_t limit,
                       const std::function<void(std::int64_t, std::string_view)>& visit) {
    ScanEntries(Fd(ndxPath, O_RDONLY), limit, visit);
}

std::vector<RecordSpan> ReadRecordSpans(const std::string& ndxPath, std::int64_t limit) {
    const Fd file(ndxPath, O_RDONLY);
    std::vector<RecordSpan> spans;
    spans.reserve(static_cast<std::size_t>(std::min(limit, file.Size() / kEntryBytes)));
    NdxRec e;
    ScanEntries(file, limit, [&](std::int64_t, std::string_view raw) {
        NdxRec::DecodeTo(raw, e);
        spans.push_back(RecordSpan::Of(e));
    });
    return spans;
}

bool IndexFit::Fits(std::int64_t k, const NdxRec& e) {
    const std::int64_t start = RecordStartByte(e);
    const std::int64_t lines = RecordLineCount(e);
    // Every line but an unended last one takes at least one byte.
    const bool fits = e.lRecNum == k && e.lOffset >= 0 && e.lOffset <= fileBytes_ && e.lLength >= 0 &&
                      start >= end_ && start + e.lLength <= fileBytes_ && lines >= 1 &&
                      lines <= fileBytes_ - start + 1 && (e.iKept == 0 || e.iKept == 1);
    end_ = start + e.lLength;
    return fits;
}

namespace {
// True when the bytes of file from offset on are line ends only: empty lines after the last record.
bool OnlyLineEndsFrom(const Fd& file, std::int64_t offset) {
    char block[4096];
    for (std::int64_t at = offset; at < file.Size();) {
        const std::size_t got = file.ReadAt(block, sizeof block, at);
        if (got == 0)
            return false; // the file shrank under us
        if (std::any_of(block, block + got, [](char c) { return c != '\r' && c != '\n'; }))
            return false;
        at += static_cast<std::int64_t>(got);
    }
    return true;
}
} // namespace

void ForEachFittingEntry(const std::string& ndxPath, const std::string& proPath,
                         const std::function<bool(std::int64_t k, const NdxRec& e)>& visit) {
    const Fd index(ndxPath, O_RDONLY);
    const Fd records(proPath, O_RDONLY);
    if (index.Size() < kEntryBytes)
        return;
    if (index.Size() % kEntryBytes != 0)
        throw IndexMismatch(ndxPath, proPath);
    IndexFit fit(records.Size());
    NdxRec e;
    bool stopped = false;
    ScanEntries(index, INT64_MAX, [&](std::int64_t k, std::string_view raw) {
        if (stopped)
            return;
        NdxRec::DecodeTo(raw, e);
        if (!fit.Fits(k, e))
            throw IndexMismatch(ndxPath, proPath);
        stopped = !visit(k, e);
    });
    if (!stopped && !OnlyLineEndsFrom(records, fit.End()))
        throw IndexMismatch(ndxPath, proPath);
}

bool IndexIsWholeEntries(const std::string& ndxPath) {
    const std::int64_t bytes = Fd(ndxPath, O_RDONLY).Size();
    return bytes > 0 && bytes % kEntryBytes == 0;
}

bool IndexFitsRecordFile(const std::string& ndxPath, const std::string& proPath) {
    if (!IndexIsWholeEntries(ndxPath))
        return false;
    try {
        ForEachFittingEntry(ndxPath, proPath, [](std::int64_t, const NdxRec&) { return true; });
        return true;
    } catch (const IndexMismatch&) {
        return false;
    }
}

std::string ReadRecordBytes(const std::string& proPath, std::int64_t offset, std::int64_t maxBytes) {
    const Fd file(proPath, O_RDONLY);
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
    return ReadLines(span, !span.first, onLine);
}

std::int64_t RecordLines::Read(const RecordSpan& span, const std::function<void(std::string_view)>& onLine) {
    return ReadLines(span, false, onLine);
}

std::int64_t RecordLines::ReadLines(const RecordSpan& span, bool labelFirst,
                                    const std::function<void(std::string_view)>& onLine) {
    MoveTo(span.start);
    std::int64_t done = 0;
    std::string_view line;
    while (done < span.lines && reader_.NextView(line)) {
        if (done == 0 && labelFirst && !IsContentRecordLabel(line))
            throw IndexMismatch(ndxPath_, proPath_);
        onLine(line);
        ++done;
    }
    if (done == 0 && labelFirst && span.lines > 0)
        throw IndexMismatch(ndxPath_, proPath_); // the record lies past the end of the file
    return done;
}

std::int64_t RecordLines::Copy(const NdxRec& e, OutputFile& out, bool emptyLineAfterRecord1) {
    const std::int64_t lines = Read(e, [&out](std::string_view line) { out.WriteLine(line); });
    if (emptyLineAfterRecord1 && e.lRecNum == 1)
        out.Write("\r\n");
    return lines;
}

MappedRecordLines::MappedRecordLines(const std::string& proPath) {
    const Fd file(proPath, O_RDONLY);
    size_ = static_cast<std::size_t>(file.Size());
    if (size_ == 0)
        return;
    // Every page is read anyway: populating the mapping at once spares a fault per page.
    void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.Descriptor(), 0);
    if (map == MAP_FAILED)
        RaiseFromErrno(errno, kErrPathFileAccess);
    data_ = static_cast<const char*>(map);
}

MappedRecordLines::~MappedRecordLines() {
    if (data_)
        ::munmap(const_cast<char*>(data_), size_);
}

std::int64_t MappedRecordLines::Read(const RecordSpan& span,
                                     const std::function<void(std::string_view)>& onLine) const {
    return ForEachLine(span, [&onLine](std::string_view line, std::string_view) { onLine(line); });
}

std::int64_t MappedRecordLines::CopyTo(const RecordSpan& span, OutputFile& out) const {
    const char* run = nullptr; // the first of the lines ended in CR LF not yet written
    const char* runEnd = nullptr;
    const std::int64_t lines = ForEachLine(span, [&](std::string_view line, std::string_view lineEnd) {
        if (lineEnd == "\r\n") {
            if (!run)
                run = line.data();
            runEnd = lineEnd.data() + lineEnd.size();
            return;
        }
        if (run)
            out.Write(std::string_view(run, static_cast<std::size_t>(runEnd - run)));
        run = nullptr;
        out.WriteLine(line);
    });
    if (run)
        out.Write(std::string_view(run, static_cast<std::size_t>(runEnd - run)));
    return lines;
}

std::string_view MappedRecordLines::BytesFrom(std::int64_t offset) const {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= size_)
        return {};
    return std::string_view(data_ + offset, size_ - static_cast<std::size_t>(offset));
}

void MappedRecordLines::Prefetch(std::int64_t from, std::int64_t to) const {
    constexpr std::int64_t kCacheLine = 64;
    constexpr std::int64_t kMostBytes = std::int64_t{16} << 10; // the head of a long record is enough
    from = std::max<std::int64_t>(from, 0);
    to = std::min({to, from + kMostBytes, Size()});
    for (std::int64_t at = from; at < to; at += kCacheLine)
        __builtin_prefetch(data_ + at);
}

bool EntryHasKeepMark(std::string_view raw) {
    return raw.size() >= NdxRec::kBytes && (NdxRec::KeptIn(raw) || NdxRec::KeepFileNamedIn(raw));
}

std::int64_t ClearIndexKeepMarks(const std::string& ndxPath, std::int64_t numRecs) {
    if (ndxPath.empty() || Exist(ndxPath) == 0)
        return 0;
    const Fd file(ndxPath, O_RDWR);
    std::int64_t cleared = 0;
    ScanEntries(file, numRecs, [&](std::int64_t k, std::string_view raw) {
        if (!EntryHasKeepMark(raw))
            return;
        NdxRec e = NdxRec::Decode(raw);
        e.iKept = 0;
        e.SetKeepFileName("");
        file.WriteAt(e.Encode(), (k - 1) * kEntryBytes);
        ++cleared;
    });
    return cleared;
}

NdxRec WriteKeepMark(const std::string& ndxPath, std::int64_t k, bool kept, std::string_view keepFile) {
    const Fd file(ndxPath, O_RDWR);
    std::string raw(NdxRec::kBytes, '\0');
    if (k < 1 || file.ReadAt(raw.data(), raw.size(), (k - 1) * kEntryBytes) != raw.size())
        RaiseError(kErrInputPastEnd);
    NdxRec e = NdxRec::Decode(raw);
    e.iKept = kept ? 1 : 0;
    e.SetKeepFileName(kept ? keepFile : std::string_view());
    const std::string bytes = e.Encode();
    file.WriteAt(std::string_view(bytes).substr(kMarkAt), (k - 1) * kEntryBytes + kMarkAt);
    return e;
}

void ClearKeepMarksOf(const std::string& ndxPath, const std::vector<std::int64_t>& entries) {
    WriteKeepMarksOf(ndxPath, entries, false, {});
}

void WriteKeepMarksOf(const std::string& ndxPath, const std::vector<std::int64_t>& entries, bool kept,
                      std::string_view keepFile) {
    if (entries.empty())
        return;
    const Fd file(ndxPath, O_RDWR);
    // Marking never lengthens the index.
    if (entries.front() < 1 || entries.back() > file.Size() / kEntryBytes)
        RaiseError(kErrInputPastEnd);
    const std::string mark = [&] {
        NdxRec e;
        e.iKept = kept ? 1 : 0;
        e.SetKeepFileName(kept ? keepFile : std::string_view());
        return e.Encode().substr(kMarkAt);
    }();
    std::string block;
    for (std::size_t i = 0; i < entries.size();) {
        // A run of consecutive entries is read and written back whole; a lone entry gets its mark
        // fields alone.
        std::size_t j = i + 1;
        while (j < entries.size() && entries[j] == entries[j - 1] + 1 &&
               static_cast<std::int64_t>(j - i) < kEntriesPerBlock)
            ++j;
        const std::int64_t first = entries[i];
        const std::int64_t count = static_cast<std::int64_t>(j - i);
        if (count == 1) {
            file.WriteAt(mark, (first - 1) * kEntryBytes + kMarkAt);
        } else {
            block.resize(static_cast<std::size_t>(count * kEntryBytes));
            if (file.ReadAt(block.data(), block.size(), (first - 1) * kEntryBytes) != block.size())
                RaiseError(kErrInputPastEnd);
            for (std::int64_t n = 0; n < count; ++n)
                block.replace(static_cast<std::size_t>(n * kEntryBytes + kMarkAt), mark.size(), mark);
            file.WriteAt(block, (first - 1) * kEntryBytes);
        }
        i = j;
    }
}

std::vector<std::int32_t> KeptEntryNumbers(const std::string& ndxPath, std::int64_t numRecs) {
    std::vector<std::int32_t> kept;
    ForEachIndexEntry(ndxPath, numRecs, [&](std::int64_t k, std::string_view raw) {
        if (NdxRec::KeptIn(raw))
            kept.push_back(Narrow<std::int32_t>(k));
    });
    return kept;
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
                        const std::function<std::int64_t(std::int64_t k, const MappedRecordLines& records,
                                                         const RecordSpan& span)>& readRecord) {
    return ForEachIndexedRecord(ndxPath, proPath, progress, live, [&](std::int64_t k, const NdxRec& e) {
        const RecordSpan span = RecordSpan::Of(e);
        // The label holds no line end, so it is the first line's start.
        if (!span.first && !IsContentRecordLabel(records.BytesFrom(span.start)))
            throw IndexMismatch(ndxPath, proPath);
        return readRecord(k, records, span);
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
        written.lines += live.recordLine;
        progress.Update(written.lines, position);
        afterRecord(out, e);
    }
    out.Write("\r\n");
    written.bytes = out.BytesWritten();
    outputs.Close(outPath);
    progress.Finish(written.lines, position);
    return written;
}

} // namespace qb
