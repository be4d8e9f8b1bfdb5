#include "platform/LineIndex.h"

#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {
std::size_t gSearchBlockBytes = std::size_t{4} << 20;
}

void LineIndex::SetSearchBlockBytes(std::size_t bytes) {
    gSearchBlockBytes = std::max<std::size_t>(bytes, 1);
}

LineIndex::LineIndex(const std::string& path) : path_(path) {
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
    if (lines_ % kRunLines == 0 || end - runs_.back().base > std::numeric_limits<std::uint32_t>::max())
        runs_.push_back({lines_, start});
    ends_.push_back(static_cast<std::uint32_t>(end - runs_.back().base));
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

std::int64_t LineIndex::LineEnd(std::int64_t k) const {
    // The run that holds line k: the last one that starts at or before it.
    const auto it = std::upper_bound(runs_.begin(), runs_.end(), k,
                                     [](std::int64_t line, const Run& r) { return line < r.firstLine; });
    return std::prev(it)->base + ends_[static_cast<std::size_t>(k)];
}

std::int64_t LineIndex::LineOfOffset(std::int64_t offset) const {
    if (lines_ == 0)
        return -1;
    std::int64_t lo = 0, hi = lines_ - 1;
    while (lo < hi) { // the first line whose end lies beyond offset
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (LineEnd(mid) > offset)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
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
