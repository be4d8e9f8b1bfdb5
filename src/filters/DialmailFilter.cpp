#include "filters/DialmailFilter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qb {

namespace {

// The Dialog anchors come first, since the strategy rules read their bits; then the rarest byte of each
// phrase the record rules look for inside a line.
constexpr std::string_view kAnchors = "?>:*-qV";
constexpr unsigned kHasStar = 1u << 3;   // "*** Item ", "** For more commands, "
constexpr unsigned kHasHyphen = 1u << 4; // "Record -"
constexpr unsigned kHasQ = 1u << 5;      // "Prints requested"
constexpr unsigned kHasV = 1u << 6;      // "VIA DIALMAIL"
static_assert(kAnchors.substr(0, kDialogAnchors.size()) == kDialogAnchors);

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The mail system's prompts and headers that begin a line.
bool BeginsMailLine(std::string_view line) {
    if (line.empty())
        return false;
    switch (line[0]) {
    case '?':
        return true;
    case ' ':
        return line.size() >= 2 && line[1] == '?';
    case '>':
        return LineBegins(line, ">>>");
    case 'F':
        return LineBegins(line, "From: File ");
    case 'C':
        return LineBegins(line, "Create   ");
    case 'A':
        return LineBegins(line, "Answer   ");
    case 'D':
        return LineBegins(line, "Delete   ");
    case 'H':
        return LineBegins(line, "Help     ");
    default:
        return false;
    }
}

// Where the first run of four blanks at or after from begins, or npos. Text lines hold many single
// blanks and few such runs, so sixteen bytes are looked at a time.
std::size_t FindFourBlanks(std::string_view line, std::size_t from) {
    const char* const p = line.data();
    const std::size_t n = line.size();
#if defined(__SSE2__)
    if (from + 16 <= n) {
        const __m128i blank = _mm_set1_epi8(' ');
        auto blanks = [&](std::size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
        };
        unsigned carried = 0; // the blanks among the last three bytes looked at (bits 0-2)
        std::size_t i = from;
        for (;; i += 16) {
            // The last block ends at the line's end and overlaps the one before: its bytes looked at
            // already are shifted out.
            const bool last = i + 16 >= n;
            const unsigned m = last ? blanks(n - 16) >> (i + 16 - n) : blanks(i);
            const unsigned x = (m << 3) | carried; // bit j: byte i - 3 + j is a blank
            if (const unsigned runs = x & (x >> 1) & (x >> 2) & (x >> 3))
                return i - 3 + static_cast<std::size_t>(__builtin_ctz(runs));
            if (last)
                return std::string_view::npos;
            carried = m >> 13;
        }
    }
#endif
    for (std::size_t i = from, run = 0; i < n; ++i) {
        run = p[i] == ' ' ? run + 1 : 0;
        if (run == 4)
            return i - 3;
    }
    return std::string_view::npos;
}

// "Files(s) searched:", "Sets selected:" or "Dialmail defaults:", looked for at each colon.
bool HasColonPhrase(std::string_view line) {
    for (std::size_t at = line.find(':'); at != std::string_view::npos; at = line.find(':', at + 1)) {
        const std::string_view before = line.substr(0, at);
        if (EndsWith(before, "Files(s) searched") || EndsWith(before, "Sets selected") ||
            EndsWith(before, "Dialmail defaults"))
            return true;
    }
    return false;
}

// "*** Item " or "** For more commands, ", looked for at each asterisk.
bool HasStarPhrase(std::string_view line) {
    for (std::size_t at = line.find('*'); at != std::string_view::npos; at = line.find('*', at + 1)) {
        const std::string_view from = line.substr(at);
        if (LineBegins(from, "*** Item ") || LineBegins(from, "** For more commands, "))
            return true;
    }
    return false;
}

// The menu words and the set table's heading: a word followed by four or more blanks ("Scan     ",
// "Read     ", "EXit     ", "CLear    ", "Set     Items   Description"). Only runs of four blanks or more
// are looked at.
bool HasMenuWord(std::string_view line) {
    for (std::size_t at = FindFourBlanks(line, 0); at != std::string_view::npos;) {
        std::size_t end = at + 4;
        while (end < line.size() && line[end] == ' ')
            ++end;
        const std::size_t run = end - at;
        const std::string_view before = line.substr(0, at);
        if (EndsWith(before, "CLear"))
            return true;
        if (run >= 5 && (EndsWith(before, "Scan") || EndsWith(before, "Read") || EndsWith(before, "EXit")))
            return true;
        if (run == 5 && EndsWith(before, "Set") && LineBegins(line.substr(end), "Items   Description"))
            return true;
        at = FindFourBlanks(line, end);
    }
    return false;
}

bool IsRecordStart(std::string_view line, unsigned anchors) {
    return (anchors & kHasHyphen) && LineHas(line, "Record -", 7);
}

bool IsRecordEnd(std::string_view line, unsigned anchors) {
    if (BeginsMailLine(line))
        return true;
    if ((anchors & kHasStar) && HasStarPhrase(line))
        return true;
    if ((anchors & kDialogColon) && HasColonPhrase(line))
        return true;
    if ((anchors & kHasQ) && LineHas(line, "Prints requested", 9) &&
        LineHas(line, "indicates user print cancellation", 1))
        return true;
    if ((anchors & kHasV) && LineHas(line, "VIA DIALMAIL"))
        return true;
    return HasMenuWord(line);
}

unsigned AnchorsOf(std::string_view line) {
    static const LineScanner scanner(kAnchors);
    return scanner.Scan(line);
}

} // namespace

bool IsDialmailRecordStart(std::string_view line) {
    return IsRecordStart(line, AnchorsOf(line));
}

bool IsDialmailRecordEnd(std::string_view line) {
    return IsRecordEnd(line, AnchorsOf(line));
}

std::string_view DialmailRules::Anchors() const {
    return kAnchors;
}

void DialmailRules::Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& /*prevLineAtStart*/) {
    // No rule looks at the previous line.
    pro_ = &pro;
    strategy_.Begin(fsc);
    inRecord_ = false;
}

void DialmailRules::Line(std::string_view line, unsigned anchors) {
    strategy_.BeforeRecordRules(line, anchors);
    bool recordStart = false; // bRecordStart
    if (IsRecordStart(line, anchors)) {
        inRecord_ = true;
        recordStart = true;
        // The marker line gives way to the label; no empty line is written around it.
        pro_->WriteLabel(pro_->RecordCount() + 1);
    }
    if (inRecord_ && IsRecordEnd(line, anchors))
        inRecord_ = false;
    if (inRecord_ && !recordStart)
        pro_->WriteLine(line);
    strategy_.AfterRecordRules(line);
}

} // namespace qb
