#include "platform/LineReader.h"

#include "platform/LineEnds.h"
#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qb {

namespace {
std::size_t gDefaultBufferBytes = std::size_t{4} << 20;
}

std::size_t LineReader::DefaultBufferBytes() {
    return gDefaultBufferBytes;
}
void LineReader::SetDefaultBufferBytes(std::size_t bytes) {
    gDefaultBufferBytes = bytes < 2 ? 2 : bytes;
}

LineReader::LineReader(const std::string& path, std::size_t bufferBytes)
    : bufBytes_(bufferBytes < 2 ? 2 : bufferBytes) {
    buf_ = std::make_unique_for_overwrite<char[]>(bufBytes_);
    fd_ = OpenRegularFile(path, O_RDONLY);
}

LineReader::LineReader(int fd, std::size_t bufferBytes)
    : fd_(fd), ownsFd_(false), bufBytes_(bufferBytes < 2 ? 2 : bufferBytes) {
    buf_ = std::make_unique_for_overwrite<char[]>(bufBytes_);
}

LineReader::~LineReader() {
    if (fd_ >= 0 && ownsFd_)
        ::close(fd_);
}

bool LineReader::Fill() {
    if (eof_)
        return false;
    bufferOffset_ += static_cast<std::int64_t>(len_);
    pos_ = 0;
    len_ = 0;
    // By position: the file's offset is never used, so a descriptor shared with other readers reads the same.
    len_ = ReadAt(fd_, buf_.get(), bufBytes_, bufferOffset_);
    eof_ = len_ == 0;
    return len_ > 0;
}

bool LineReader::AtEnd() {
    return pos_ == len_ && !Fill();
}

void LineReader::Seek(std::int64_t offset) {
    if (offset < 0)
        RaiseFromErrno(EINVAL, kErrBadRecordNumber);
    bufferOffset_ = offset;
    pos_ = len_ = 0;
    eof_ = false;
}

bool LineReader::Next(std::string& line) {
    line.clear();
    lineStart_ = Position();
    bool any = false;
    for (;;) {
        if (pos_ == len_ && !Fill())
            return any;
        const char* b = buf_.get() + pos_;
        const std::size_t n = len_ - pos_;
        const char* lf = static_cast<const char*>(std::memchr(b, '\n', n));
        const std::size_t limit = lf ? static_cast<std::size_t>(lf - b) : n;
        const char* cr = static_cast<const char*>(std::memchr(b, '\r', limit));
        const char* end = cr ? cr : lf;
        if (!end) {
            line.append(b, n);
            pos_ = len_;
            any = true;
            continue;
        }
        line.append(b, static_cast<std::size_t>(end - b));
        pos_ += static_cast<std::size_t>(end - b) + 1;
        if (*end == '\r' && (pos_ < len_ || Fill()) && buf_[pos_] == '\n')
            ++pos_;
        return true;
    }
}

bool LineReader::NextView(std::string_view& line) {
    if (pos_ == len_ && !Fill()) {
        lineStart_ = Position();
        return false;
    }
    const char* b = buf_.get() + pos_;
    const std::size_t n = len_ - pos_;
    const char* end = FindLineEnd(b, b + n);
    // A line that runs past the buffer, or a CR that may be followed by an LF not yet read, takes the
    // copying path.
    if (!end || (*end == '\r' && end + 1 == b + n)) {
        if (!Next(spill_))
            return false;
        line = spill_;
        return true;
    }
    lineStart_ = Position();
    line = std::string_view(b, static_cast<std::size_t>(end - b));
    pos_ += static_cast<std::size_t>(end - b) + 1;
    if (*end == '\r' && buf_[pos_] == '\n')
        ++pos_;
    return true;
}

void LineCounter::Add(std::string_view bytes) {
    // Lines = line ends + a last line without one. A line end is a CR, or an LF not preceded by a CR.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Each byte lane counts its CRs and unpaired LFs (at most one per block); the lanes are summed before
    // they can overflow.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    __m128i carry = afterCR_ ? _mm_cvtsi32_si128(0xFF) : zero; // lane 0: a CR ended the block before
    __m128i lanes = zero;
    int inLanes = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i crs = _mm_cmpeq_epi8(v, cr);
        const __m128i lfs = _mm_cmpeq_epi8(v, lf);
        const __m128i before = _mm_or_si128(_mm_slli_si128(crs, 1), carry); // a CR in the lane before
        lanes = _mm_sub_epi8(lanes, _mm_or_si128(crs, _mm_andnot_si128(before, lfs)));
        carry = _mm_srli_si128(crs, 15);
        if (++inLanes == 255) {
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            ends_ += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
            lanes = zero;
            inLanes = 0;
        }
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    ends_ += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    if (i > 0) {
        afterCR_ = p[i - 1] == '\r';
        open_ = p[i - 1] != '\r' && p[i - 1] != '\n';
    }
#endif
    for (; i < n; ++i) {
        const unsigned char c = p[i];
        if (c == '\r' || (c == '\n' && !afterCR_))
            ++ends_;
        afterCR_ = c == '\r';
        open_ = c != '\r' && c != '\n';
    }
}

std::int64_t LineReader::CountLines() {
    LineCounter counter;
    while (pos_ < len_ || Fill()) {
        counter.Add(std::string_view(buf_.get() + pos_, len_ - pos_));
        pos_ = len_;
    }
    lineStart_ = Position();
    return counter.Lines();
}

} // namespace qb
