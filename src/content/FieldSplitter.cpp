#include "content/FieldSplitter.h"

#include "platform/FileText.h"
#include "platform/Routines.h"

#include <QString>

#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qb {

namespace {

// The field delimiter set plus the line ends, which end a field as the end of a line does.
const std::array<bool, 256> kBoundary = [] {
    std::array<bool, 256> table{};
    for (const char c : kFieldDelimiters)
        table[static_cast<unsigned char>(c)] = true;
    table['\r'] = true;
    table['\n'] = true;
    return table;
}();

bool IsBoundary(char c) {
    return kBoundary[static_cast<unsigned char>(c)];
}

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        if (p[at] < 0x80) {
            ++at;
            continue;
        }
        char32_t c;
        const std::size_t n = DecodeUtf8(p + at, text.size() - at, c);
        if (n == 0)
            return false;
        at += n;
    }
    return true;
}

// The first byte of 0x80 or more in text from `from` on, or text.size().
std::size_t NextBeyondAscii(std::string_view text, std::size_t from) {
#if defined(__SSE2__)
    for (; from + 16 <= text.size(); from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        if (const int high = _mm_movemask_epi8(v))
            return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    }
#endif
    for (; from < text.size(); ++from)
        if (static_cast<unsigned char>(text[from]) >= 0x80)
            return from;
    return text.size();
}

bool HoldsDelimiter(std::string_view term) {
    for (const char c : term)
        if (IsBoundary(c))
            return true;
    return false;
}

// Calls found for every occurrence of t that a field split would count, until found returns false. A field
// equal to t (or, truncated, beginning with it) is exactly an occurrence with a boundary or the text's start
// before it (and, whole, a boundary or the text's end after it): the blanks a split trims first are
// delimiters themselves. False when found stopped the scan.
template <typename Found>
bool ScanFields(std::string_view text, std::string_view t, bool truncated, Found& found) {
    if (t.empty() || t.size() > text.size() || HoldsDelimiter(t))
        return true;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    while (at + t.size() <= end) {
        const void* hit = ::memmem(at, static_cast<std::size_t>(end - at), t.data(), t.size());
        if (!hit)
            return true;
        const char* p = static_cast<const char*>(hit);
        const char* after = p + t.size();
        const bool startsField = p == begin || IsBoundary(p[-1]);
        const bool endsField = after == end || IsBoundary(*after);
        if (startsField && (truncated || endsField)) {
            if (!found())
                return false;
        }
        // The term holds no delimiter, so the next field that can count starts after this occurrence.
        at = after;
    }
    return true;
}

// ScanFields for each form of the term. No field counts for both (TypedWordTerm): the folded form is ASCII,
// the typed one is not, and a truncated term whose folded form begins its typed one keeps the folded alone.
template <typename Found> void ScanTermFields(std::string_view text, const WordTerm& term, Found found) {
    for (const std::string* form : {&term.text, &term.folded})
        if (!ScanFields(text, *form, term.truncated, found))
            return;
}

} // namespace

bool UpperCaseAsciiBytes(const char* text, char* out, std::size_t n) {
    unsigned high = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        // Adding 0x80 - 'a' takes 'a' .. 'z', and only them, to the 26 smallest signed bytes.
        const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
        const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
        const __m128i caseBit = _mm_set1_epi8(0x20);
        __m128i any = _mm_setzero_si128();
        for (;;) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(v, shift), limit);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_xor_si128(v, _mm_and_si128(lower, caseBit)));
            any = _mm_or_si128(any, v);
            if (i + 16 == n)
                break;
            i += 16;
            // The last block overlaps the one before: upper-casing twice changes nothing.
            if (i + 16 > n)
                i = n - 16;
        }
        return _mm_movemask_epi8(any) != 0;
    }
#endif
    for (; i < n; ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        high |= u;
        out[i] = static_cast<char>(static_cast<unsigned>(u - 'a') < 26u ? u - ('a' - 'A') : u);
    }
    return (high & 0x80) != 0;
}

void UpperCaseText(std::string_view text, std::string& upper) {
    upper.resize(text.size()); // fills only what the buffer has not held before
    if (!UpperCaseAsciiBytes(text.data(), upper.data(), text.size()))
        return;
    // Only the fields that hold a byte beyond ASCII are taken again; the delimiters are ASCII, so a field
    // never splits a UTF-8 sequence. A field whose upper case keeps its length is written in place; from
    // the first that does not (ß, ı) on, the text is built anew by appending, so a record of such fields
    // costs no more than its length.
    std::string built;
    std::size_t copied = 0; // upper's bytes up to here are in built
    bool building = false;
    for (std::size_t at = NextBeyondAscii(text, 0); at < text.size(); at = NextBeyondAscii(text, at)) {
        std::size_t start = at;
        while (start > 0 && !IsBoundary(text[start - 1]))
            --start;
        while (at < text.size() && !IsBoundary(text[at]))
            ++at;
        const std::string_view field = text.substr(start, at - start);
        if (!IsValidUtf8(field))
            continue;
        // Decoded as it stands: a byte-order mark that begins the field is one of its characters.
        const std::string cased = ShownText(field).toUpper().toStdString();
        if (!building && cased.size() == field.size()) {
            upper.replace(start, field.size(), cased);
            continue;
        }
        if (!building) {
            building = true;
            built.reserve(text.size() + text.size() / 4);
        }
        built.append(upper, copied, start - copied);
        built += cased;
        copied = at;
    }
    if (building) {
        built.append(upper, copied);
        upper.swap(built);
    }
}

std::string UpperCasedText(std::string_view text) {
    std::string upper;
    UpperCaseText(text, upper);
    return upper;
}

WordTerm TypedWordTerm(std::string_view typed, bool truncated) {
    WordTerm term{UpperCasedText(typed), truncated, {}};
    std::string folded = UpperCasedText(CleanedText(typed));
    if (folded.empty() || folded == term.text)
        return term;
    // Every field that begins with the typed form (AB€) begins with the folded one (AB) too: that one counts
    // it.
    if (truncated && term.text.starts_with(folded))
        term.text = std::move(folded);
    else
        term.folded = std::move(folded);
    return term;
}

std::int64_t CountTermFields(std::string_view text, const WordTerm& term) {
    std::int64_t count = 0;
    ScanTermFields(text, term, [&count] {
        ++count;
        return true;
    });
    return count;
}

bool HasTermField(std::string_view text, const WordTerm& term) {
    bool has = false;
    ScanTermFields(text, term, [&has] {
        has = true;
        return false;
    });
    return has;
}

} // namespace qb
