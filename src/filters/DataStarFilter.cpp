#include "filters/DataStarFilter.h"

namespace qb {

namespace {

// The rarest byte of each end text; a line without it cannot hold the text.
constexpr std::string_view kAnchors = "UH";
constexpr unsigned kHasU = 1u << 0; // "END OF DOCUMENT"
constexpr unsigned kHasH = 1u << 1; // "D-S - SEARCH MODE - ", "HAPPY HOUR on database "
constexpr unsigned kAllAnchors = kHasU | kHasH;

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

int Capitals(std::string_view line) {
    int n = 0;
    for (char c : line)
        n += c >= 'A' && c <= 'Z';
    return n;
}

bool EndsRecord(std::string_view line, unsigned anchors) {
    return ((anchors & kHasU) && LineHas(line, "END OF DOCUMENT", 10)) ||
           ((anchors & kHasH) &&
            (LineHas(line, "D-S - SEARCH MODE - ", 11) || LineHas(line, "HAPPY HOUR on database ", 0)));
}

} // namespace

bool IsDataStarDocumentLine(std::string_view line) {
    const std::size_t n = line.size();
    if (n < 13 || n > 15)
        return false;
    const std::size_t digit = n - 7; // 0-based column of the number's last digit: 6, 7 or 8
    if (!Digit(line[digit]) || line[digit + 1] != ' ' || line[digit + 2] != ' ' || Capitals(line) != 4)
        return false;
    // The columns before the number's last two are blanks; those two may hold anything...
    if (line.find_first_not_of(' ') >= digit - 2)
        return true;
    // ...and a longer number is digits preceded only by blanks.
    std::size_t i = digit;
    while (i > 0 && Digit(line[i - 1]))
        --i;
    return line.find_first_not_of(' ') == i;
}

bool IsDataStarRecordEnd(std::string_view line) {
    return EndsRecord(line, kAllAnchors);
}

bool IsDataStarCounterLine(std::string_view line) {
    const std::size_t n = line.size();
    if (n < 2 || line.back() != '.' || !LineHas(line, " OF ", 1))
        return false;
    if (LineBegins(line, "TX ") && n < 15)
        return true;
    if (line[0] != ' ' || line[1] != ' ' || !Digit(line[n - 2]))
        return false;
    return Digit(line[line.find_first_not_of(' ')]);
}

std::string_view DataStarRules::Anchors() const {
    return kAnchors;
}

void DataStarRules::Begin(RecordFileWriter& pro, OutputFile*, const std::string&) {
    pro_ = &pro;
    inRecord_ = false;
    copied_ = false;
}

void DataStarRules::Line(std::string_view line, unsigned anchors) {
    if (IsDataStarDocumentLine(line)) {
        inRecord_ = true;
        if (copied_)
            pro_->WriteEmptyLine();
        pro_->WriteLabel(pro_->RecordCount() + 1);
        pro_->WriteEmptyLine();
        return; // the document number line is never copied, and holds no end text
    }
    if (!inRecord_)
        return; // end texts outside a record change nothing
    if (EndsRecord(line, anchors)) {
        inRecord_ = false;
        return;
    }
    if (!line.empty() && !IsDataStarCounterLine(line)) {
        pro_->WriteLine(line);
        copied_ = true;
    }
}

} // namespace qb
