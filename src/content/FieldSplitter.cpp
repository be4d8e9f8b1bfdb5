#include "content/FieldSplitter.h"

#include "platform/Routines.h"

#include <array>
#include <cstring>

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

bool HoldsDelimiter(std::string_view term) {
    for (const char c : term)
        if (IsBoundary(c))
            return true;
    return false;
}

// Calls found for every occurrence of the term that a field split would count, until found returns false.
// A field equal to the term (or, truncated, beginning with it) is exactly an occurrence with a boundary or
// the text's start before it (and, whole, a boundary or the text's end after it): the blanks a split trims
// first are delimiters themselves.
template <typename Found> void ScanTermFields(std::string_view text, const WordTerm& term, Found found) {
    const std::string_view t = term.text;
    if (t.empty() || t.size() > text.size() || HoldsDelimiter(t))
        return;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    while (at + t.size() <= end) {
        const void* hit = ::memmem(at, static_cast<std::size_t>(end - at), t.data(), t.size());
        if (!hit)
            return;
        const char* p = static_cast<const char*>(hit);
        const char* after = p + t.size();
        const bool startsField = p == begin || IsBoundary(p[-1]);
        const bool endsField = after == end || IsBoundary(*after);
        if (startsField && (term.truncated || endsField)) {
            if (!found())
                return;
        }
        // The term holds no delimiter, so the next field that can count starts after this occurrence.
        at = after;
    }
}

} // namespace

std::int64_t CountFields(std::string_view text, std::string_view delimiters) {
    std::int64_t count = 1;
    for (const char d : delimiters)
        count += InCount(text, std::string_view(&d, 1));
    return count;
}

std::vector<std::string> SplitFields(std::string_view text, std::string_view delimiters) {
    const std::string trimmed = QPTrim(text);
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (delimiters.find(trimmed[i]) != std::string_view::npos) {
            fields.push_back(trimmed.substr(start, i - start));
            start = i + 1;
        }
    }
    fields.push_back(trimmed.substr(start));
    return fields;
}

void UpperCaseAscii(std::string& text) {
    // Branch-free, so that the compiler runs it over many bytes at once.
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool lower = static_cast<unsigned char>(u - 'a') < 26;
        c = static_cast<char>(u ^ (static_cast<unsigned>(lower) << 5));
    }
}

std::string UpperCasedAscii(std::string_view text) {
    std::string upper(text);
    UpperCaseAscii(upper);
    return upper;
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
