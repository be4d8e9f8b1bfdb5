// The record file mapped into memory, for the readers that reach records in an order of their own.
#include "records/MappedRecordLines.h"

#include "platform/LineReader.h"
#include "platform/RawIO.h"
#include "platform/Routines.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace qb {

MappedRecordLines::MappedRecordLines(const std::string& proPath) : watch_(proPath) {
    // An empty file is not mapped: data_ stays null, and ForEachLine and BytesFrom return nothing,
    // since every offset is at or past size_.
    size_ = static_cast<std::size_t>(watch_.Size());
    if (size_ == 0)
        return;
    // The mapping is made on the descriptor watch_ opened, so the size checks and the reads refer
    // to the same file.
    data_ = mapping_.emplace(watch_.File().Descriptor(), size_).Data();
}

MappedRecordLines::~MappedRecordLines() = default;

bool MappedRecordLines::Maps(const std::string& path) const {
    struct stat named {};
    struct stat mapped {};
    // Three tests: path still names the same inode, that file still has the mapped size, and no
    // read found a page cut from it.
    return ::stat(path.c_str(), &named) == 0 && ::fstat(watch_.File().Descriptor(), &mapped) == 0 &&
           SameInode(named, mapped) && static_cast<std::uint64_t>(mapped.st_size) == size_ &&
           !(mapping_ && mapping_->WasCut());
}

std::int64_t MappedRecordLines::Read(const RecordSpan& span,
                                     const std::function<void(std::string_view)>& onLine) const {
    return ForEachLine(span, [&onLine](std::string_view line, std::string_view) { onLine(line); }).lines;
}

LinesRead MappedRecordLines::AppendTo(const RecordSpan& span, std::string& text) const {
    return ForEachLine(span, [&text](std::string_view line, std::string_view) {
        text.append(line);
        text.append("\r\n");
    });
}

std::int64_t MappedRecordLines::CopyTo(const RecordSpan& span, OutputFile& out) const {
    // Lines ended in CR LF lie one after another in the mapping, so a run of them is one range
    // from the first line's start to the last line end.
    const char* run = nullptr; // the first of the lines ended in CR LF not yet written
    const char* runEnd = nullptr;
    const LinesRead read = ForEachLine(span, [&](std::string_view line, std::string_view lineEnd) {
        if (lineEnd == "\r\n") {
            if (!run)
                run = line.data();
            runEnd = lineEnd.data() + lineEnd.size();
            return;
        }
        // Any other line end flushes the pending run first, so the output keeps the file's order,
        // and then the line goes out through WriteLine.
        if (run)
            out.Write(std::string_view(run, static_cast<std::size_t>(runEnd - run)));
        run = nullptr;
        out.WriteLine(line);
    });
    // A run still pending at the span's end is written here.
    if (run)
        out.Write(std::string_view(run, static_cast<std::size_t>(runEnd - run)));
    return read.lines;
}

std::string_view MappedRecordLines::BytesFrom(std::int64_t offset) const {
    // An offset equal to the size also gives an empty view.
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= size_)
        return {};
    return std::string_view(data_ + offset, size_ - static_cast<std::size_t>(offset));
}

std::int64_t MappedRecordLines::LineCount() const {
    LineCounter counter;
    counter.Add(std::string_view(data_, size_));
    return counter.Lines();
}

void MappedRecordLines::Prefetch(std::int64_t from, std::int64_t to) const {
    constexpr std::int64_t kCacheLine = 64;
    constexpr std::int64_t kMostBytes = std::int64_t{16} << 10; // the head of a long record is enough
    from = std::max<std::int64_t>(from, 0);
    // to is held to kMostBytes past from and to the file's end: from 100 and to 50000 give 16484.
    to = std::min({to, from + kMostBytes, Size()});
    for (std::int64_t at = from; at < to; at += kCacheLine)
        __builtin_prefetch(data_ + at);
}

} // namespace qb
