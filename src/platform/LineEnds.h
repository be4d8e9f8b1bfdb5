#pragma once
// The scan for line ends that every reader of lines shares: the line reader over its buffer and the mapped
// reader over a whole record file.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string_view>

namespace qb {

// The first CR or LF in [b, e), or null: sixteen bytes at a time, in one pass where two memchr calls would
// read a line twice.
inline const char* FindLineEnd(const char* b, const char* e) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; e - b >= 16; b += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (hits)
            return b + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    for (; b < e; ++b)
        if (*b == '\r' || *b == '\n')
            return b;
    return nullptr;
}

// True when every byte is a CR or an LF (none at all included).
inline bool OnlyLineEnds(std::string_view bytes) {
    return bytes.find_first_not_of("\r\n") == std::string_view::npos;
}

} // namespace qb
