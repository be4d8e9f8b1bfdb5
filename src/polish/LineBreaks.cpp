#include "polish/LineBreaks.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace qb {

namespace {

// Replaces every occurrence of find, left to right, the search resuming after the inserted text.
void ReplaceEvery(std::string& text, std::string_view find, std::string_view replacement) {
    std::size_t at = text.find(find);
    if (at == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t from = 0;
    for (; at != std::string::npos; at = text.find(find, from)) {
        out.append(text, from, at - from);
        out.append(replacement);
        from = at + find.size();
    }
    out.append(text, from);
    text.swap(out);
}

// The first i >= from with two blanks at i and i + 1, or n; eight bytes at a time where it can.
std::size_t FindBlankPair(const char* p, std::size_t from, std::size_t n) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
    std::size_t i = from;
    // Each load tests the pairs that start in its first seven bytes; the next load starts at the eighth.
    for (; i + 8 <= n; i += 7) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        const std::uint64_t y = x ^ kBlanks;
        const std::uint64_t blank = ~(((y & kLow7) + kLow7) | y) & ~kLow7; // 0x80 in each blank byte
        const std::uint64_t pairs = blank & (blank >> 8) & 0x0080808080808080ull;
        if (pairs)
            return i + static_cast<std::size_t>(std::countr_zero(pairs)) / 8;
    }
    for (; i + 1 < n; ++i)
        if (p[i] == ' ' && p[i + 1] == ' ')
            return i;
    return n;
}

bool Holds(const std::string& text, char c) {
    return std::memchr(text.data(), c, text.size()) != nullptr;
}

bool IsCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

void NarrowBlanks(std::string& line) {
    char* p = line.data();
    const std::size_t n = line.size();
    std::size_t pair = FindBlankPair(p, 0, n);
    if (pair == n)
        return;
    // From the first pair of blanks on, each run of blanks shrinks in place and the text between runs
    // moves up; a run of two or more blanks also tells whether a period or a colon stood before it.
    bool periodPairs = false, colonPairs = false;
    std::size_t to = pair;
    std::size_t from = pair;
    while (from < n) {
        const char before = to ? p[to - 1] : '\0';
        const std::size_t runStart = from;
        while (from < n && p[from] == ' ')
            ++from;
        const std::size_t run = from - runStart;
        periodPairs = periodPairs || before == '.';
        colonPairs = colonPairs || before == ':';
        const std::size_t kept = (run + 15) / 16;
        std::memset(p + to, ' ', kept);
        to += kept;
        pair = FindBlankPair(p, from, n);
        std::memmove(p + to, p + from, pair - from);
        to += pair - from;
        from = pair;
    }
    line.resize(to);
    if (periodPairs)
        ReplaceEvery(line, ". ", ".  ");
    if (colonPairs)
        ReplaceEvery(line, ": ", ":  ");
}

void PunctuateField(std::string& field) {
    if (field.starts_with("DE- ")) {
        if (Holds(field, '|') || Holds(field, '_')) {
            ReplaceEvery(field, "||", "");
            ReplaceEvery(field, "|", " / ");
            ReplaceEvery(field, "^_", "; ");
            ReplaceEvery(field, "_", "; ");
        }
        while (!field.empty() && field.back() == ' ')
            field.pop_back();
        if (!field.empty() && field.back() == '/')
            field.pop_back();
        ReplaceEvery(field, "^", ", ");
        return;
    }
    if (!Holds(field, '|') && !Holds(field, '^'))
        return;
    ReplaceEvery(field, "|", "");
    ReplaceEvery(field, "^_", "; ");
    ReplaceEvery(field, "^", ", ");
}

void LineBreaksRule::Flush(LineRun& run) {
    PunctuateField(field_);
    run.Out().WriteLine(field_);
    field_.clear();
}

void LineBreaksRule::OnLabel(LineRun& run, std::string& line) {
    // The label goes out at once, so that a line after it that is not a TAG line is not joined to it.
    if (!field_.empty())
        Flush(run);
    field_ = line;
    Flush(run);
}

void LineBreaksRule::OnLine(LineRun& run, std::string& line) {
    if (line.size() >= 4 && line[2] == '-' && line[3] == ' ') {
        if (IsCapital(line[0]) && IsCapital(line[1])) {
            ++tagLines_;
            if (!field_.empty())
                Flush(run);
        }
        field_ += line;
        return;
    }
    if (line.empty()) {
        if (!field_.empty())
            Flush(run);
        run.Out().WriteLine("");
        return;
    }
    field_ += line;
}

void LineBreaksRule::End(LineRun& run) {
    if (!field_.empty())
        Flush(run);
}

std::string LineBreaksRule::FormatCheck(const LineRun& run) const {
    if (run.Records() < 1)
        return kNotRecordFileText;
    return tagLines_ < 1 ? kNoTaggedRecordsText : "";
}

} // namespace qb
