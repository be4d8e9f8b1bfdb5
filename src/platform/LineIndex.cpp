#include "platform/LineIndex.h"

#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {
std::size_t gSearchBlockBytes = std::size_t{4} << 20;
std::int64_t gBlockLines = LineIndex::kBlockLines;
std::int64_t gBlockBytes = LineIndex::kBlockBytes;
// A block is read again through a buffer of this size at most: its lines but the last take less than the
// block's bytes.
constexpr std::size_t kBlockReadBufferBytes = std::size_t{64} << 10;
} // namespace

void LineIndex::SetSearchBlockBytes(std::size_t bytes) {
    gSearchBlockBytes = std::max<std::size_t>(bytes, 1);
}

void LineIndex::SetLineBlockLimits(std::int64_t lines, std::int64_t bytes) {
    gBlockLines = std::max<std::int64_t>(lines, 1);
    gBlockBytes = std::max<std::int64_t>(bytes, 1);
}

LineIndex::LineIndex(const std::string& path)
    : path_(path), blockLines_(gBlockLines), blockBytes_(gBlockBytes) {
    reader_ = std::make_unique<LineReader>(path);
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        RaiseFromErrno(errno, kErrPathFileAccess);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        RaiseFromErrno(error, kErrPathFileAccess);
    }
    fileBytes_ = static_cast<std::int64_t>(st.st_size);
    complete_ = fileBytes_ == 0;
}

LineIndex::~LineIndex() {
    if (fd_ >= 0)
        ::close(fd_);
}

void LineIndex::Append(std::int64_t end) {
    const std::int64_t start = lastEnd_;
    // A new block once the last is full: so the lines of a block but its last take fewer than blockBytes_.
    if (marks_.empty() || static_cast<std::int64_t>(lastBlock_.size()) >= blockLines_ ||
        start - marks_.back().offset >= blockBytes_) {
        marks_.push_back({lines_, start});
        lastBlock_.clear();
    }
    lastBlock_.push_back(end);
    longest_ = std::max(longest_, end - start);
    lastEnd_ = end;
    ++lines_;
}

bool LineIndex::IndexMore(std::int64_t bytes) {
    if (complete_)
        return true;
    std::string_view line;
    const std::int64_t stop = reader_->Position() + bytes;
    // The size when opened bounds the index: a file that grows meanwhile shows what it held then.
    while (reader_->Position() < std::min(stop, fileBytes_)) {
        if (!reader_->NextView(line))
            break;
        Append(std::min(reader_->Position(), fileBytes_));
    }
    if (reader_->Position() >= fileBytes_ || reader_->AtEnd()) {
        complete_ = true;
        reader_.reset(); // its buffer is not needed any more
    }
    return complete_;
}

void LineIndex::IndexThrough(std::int64_t offset) {
    while (!complete_ && lastEnd_ <= offset)
        IndexMore(std::max<std::int64_t>(offset - lastEnd_ + 1, std::int64_t{64} << 10));
}

void LineIndex::IndexAll() {
    while (!IndexMore(std::int64_t{64} << 20)) {
    }
}

std::int64_t LineIndex::MemoryBytes() const {
    std::size_t ends = lastBlock_.capacity();
    for (const ReadBlock& read : readBlocks_)
        ends += read.ends.capacity();
    return static_cast<std::int64_t>(marks_.capacity() * sizeof(Mark) + ends * sizeof(std::int64_t));
}

std::size_t LineIndex::BlockOfLine(std::int64_t k) const {
    const auto it = std::upper_bound(marks_.begin(), marks_.end(), k,
                                     [](std::int64_t line, const Mark& m) { return line < m.firstLine; });
    return static_cast<std::size_t>(it - marks_.begin()) - 1;
}

const std::vector<std::int64_t>& LineIndex::BlockEnds(std::size_t b) const {
    if (b + 1 == marks_.size())
        return lastBlock_;
    ReadBlock* const first = std::begin(readBlocks_);
    ReadBlock* const last = std::end(readBlocks_);
    ReadBlock* const kept = std::find_if(first, last, [b](const ReadBlock& read) { return read.block == b; });
    if (kept != last) {
        std::rotate(first, kept, kept + 1);
        return first->ends;
    }
    std::rotate(first, last - 1, last); // the one used longest ago makes room
    ReadBlock& read = *first;
    read.block = b;
    read.ends.clear();
    const Mark& mark = marks_[b];
    const Mark& next = marks_[b + 1];
    if (!blockReader_)
        blockReader_ = std::make_unique<LineReader>(
            fd_, std::min(LineReader::DefaultBufferBytes(), kBlockReadBufferBytes));
    blockReader_->Seek(mark.offset);
    // Its last line ends where the next block starts; the others where the reader ends them again (a file
    // changed meanwhile keeps them in order, within the block).
    std::string_view line;
    std::int64_t end = mark.offset;
    for (std::int64_t k = mark.firstLine; k + 1 < next.firstLine; ++k) {
        end = blockReader_->NextView(line) ? std::clamp(blockReader_->Position(), end, next.offset)
                                           : next.offset;
        read.ends.push_back(end);
    }
    read.ends.push_back(next.offset);
    return read.ends;
}

std::int64_t LineIndex::LineStart(std::int64_t k) const {
    const std::size_t b = BlockOfLine(k);
    const std::int64_t i = k - marks_[b].firstLine;
    return i == 0 ? marks_[b].offset : BlockEnds(b)[static_cast<std::size_t>(i - 1)];
}

std::int64_t LineIndex::LineEnd(std::int64_t k) const {
    const std::size_t b = BlockOfLine(k);
    return BlockEnds(b)[static_cast<std::size_t>(k - marks_[b].firstLine)];
}

std::int64_t LineIndex::LineOfOffset(std::int64_t offset) const {
    if (lines_ == 0)
        return -1;
    if (offset >= lastEnd_)
        return lines_ - 1;
    // The block, then the line in it: the first whose end lies beyond offset.
    const auto it = std::upper_bound(marks_.begin(), marks_.end(), offset,
                                     [](std::int64_t at, const Mark& m) { return at < m.offset; });
    const std::size_t b = it == marks_.begin() ? 0 : static_cast<std::size_t>(it - marks_.begin()) - 1;
    const std::vector<std::int64_t>& ends = BlockEnds(b);
    return marks_[b].firstLine + (std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin());
}

std::string LineIndex::Bytes(std::int64_t from, std::int64_t count) const {
    if (from < 0 || count <= 0 || from >= fileBytes_)
        return {};
    std::string bytes(static_cast<std::size_t>(std::min(count, fileBytes_ - from)), '\0');
    bytes.resize(ReadAt(fd_, bytes.data(), bytes.size(), from));
    return bytes;
}

std::string LineIndex::LineText(std::int64_t k, std::int64_t from, std::int64_t maxBytes) const {
    if (k < 0 || k >= lines_)
        return {};
    const std::int64_t start = LineStart(k) + from;
    const std::int64_t end = LineEnd(k);
    std::string text = Bytes(start, std::min(end - start, maxBytes));
    // The text holds no CR or LF: the first one is where the line end begins.
    const std::size_t cut = text.find_first_of("\r\n");
    if (cut != std::string::npos)
        text.resize(cut);
    return text;
}

void LineIndex::FindEach(std::string_view text, std::int64_t from, const ByteHit& found) const {
    if (text.empty())
        return;
    const std::size_t overlap = text.size() - 1;
    std::vector<char> block(gSearchBlockBytes + overlap);
    std::int64_t at = std::max<std::int64_t>(from, 0);
    while (at < fileBytes_) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), fileBytes_ - at));
        const std::size_t got = ReadAt(fd_, block.data(), want, at);
        if (got < text.size())
            return;
        // A match that starts in the overlap is the next block's: each is reported once.
        const std::size_t last = at + static_cast<std::int64_t>(got) >= fileBytes_ ? got : got - overlap;
        for (std::size_t i = 0; i < last;) {
            const void* hit = ::memmem(block.data() + i, got - i, text.data(), text.size());
            if (!hit)
                break;
            const auto offset = static_cast<std::size_t>(static_cast<const char*>(hit) - block.data());
            if (offset >= last)
                break;
            if (found(at + static_cast<std::int64_t>(offset), std::string_view(block.data(), got), at))
                return;
            i = offset + 1;
        }
        if (at + static_cast<std::int64_t>(got) >= fileBytes_)
            return;
        at += static_cast<std::int64_t>(got - overlap);
    }
}

} // namespace qb
