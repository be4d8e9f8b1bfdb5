#include "filters/NlmFilter.h"

#include <algorithm>

namespace qb {

namespace {

// The rarest byte of each text the end tests look for inside a line; a line without it cannot hold it.
constexpr std::string_view kAnchors = "?:YP";
constexpr unsigned kHasQuestion = 1u << 0; // "CONTINUE PRINTING?"
constexpr unsigned kHasColon = 1u << 1;    // "USER:"
constexpr unsigned kHasY = 1u << 2;        // "READY TO PRINT FROM", "YOUR LAST SEARCH"
constexpr unsigned kHasP = 1u << 3;        // "REPRINT PRIOR SEARCH", "'PRINTSPECS'", "SUPERPRINT COMPLETED."
constexpr unsigned kAllAnchors = kHasQuestion | kHasColon | kHasY | kHasP;

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), Digit);
}

// The replies and commands the end tests know by the line's start.
bool EndsByStart(std::string_view line) {
    switch (line[0]) {
    case 'O':
        return line == "OK";
    case 'Y':
    case 'N':
    case 'n':
        return line.size() == 1;
    case 'p':
        return LineBegins(line, "print");
    case 'P':
        return LineBegins(line, "PRINT") || LineBegins(line, "PROG:");
    case 'a':
        return LineBegins(line, "all");
    case 'C':
        return LineBegins(line, "CNT");
    case 'S':
        return LineBegins(line, "SS");
    case 's':
        return LineBegins(line, "stop");
    case 'T':
        return LineBegins(line, "TIME") || LineBegins(line, "THE");
    case '.':
        return LineBegins(line, "...");
    case 'G':
        return LineBegins(line, "GOOD");
    case '*':
        return LineBegins(line, "***");
    default:
        return false;
    }
}

bool EndsRecord(std::string_view line, unsigned anchors) {
    if (line.empty())
        return false;
    return EndsByStart(line) || ((anchors & kHasQuestion) && LineHas(line, "CONTINUE PRINTING?", 17)) ||
           ((anchors & kHasColon) && LineHas(line, "USER:", 4)) ||
           ((anchors & kHasY) &&
            (LineHas(line, "READY TO PRINT FROM", 4) || LineHas(line, "YOUR LAST SEARCH", 0))) ||
           ((anchors & kHasP) &&
            (LineHas(line, "REPRINT PRIOR SEARCH", 2) || LineHas(line, "'PRINTSPECS'", 1) ||
             LineHas(line, "SUPERPRINT COMPLETED.", 2)));
}

} // namespace

bool IsNlmItemNumberLine(std::string_view line) {
    if (line.empty() || !Digit(line[0]))
        return false;
    const std::size_t open = line.find('(');
    const std::size_t close = line.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos)
        return line.size() < 5 && AllDigits(line); // the bare form: 1 to 4 digits
    // The bracketed form: digits, one blank, "(", a word without blanks, ")" at the end. Positions
    // are as wide as the line, so a long line is tested, not failed.
    const std::size_t blank = line.find(' ');
    return line.find('(', open + 1) == std::string_view::npos &&
           line.find(')', close + 1) == std::string_view::npos && close == line.size() - 1 &&
           blank != std::string_view::npos && line.find(' ', blank + 1) == std::string_view::npos &&
           open == blank + 1 && AllDigits(line.substr(0, blank));
}

bool IsNlmRecordEnd(std::string_view line) {
    return EndsRecord(line, kAllAnchors);
}

std::string_view NlmRules::Anchors() const {
    return kAnchors;
}

void NlmRules::Begin(RecordFileWriter& pro, OutputFile*, const std::string&) {
    pro_ = &pro;
    inRecord_ = false;
    copied_ = false;
}

void NlmRules::Line(std::string_view line, unsigned anchors) {
    const bool start = IsNlmItemNumberLine(line);
    if (start) {
        inRecord_ = true;
        if (copied_)
            pro_->WriteEmptyLine();
        pro_->WriteLabel(pro_->RecordCount() + 1);
        pro_->WriteEmptyLine();
    }
    if (!inRecord_)
        return; // outside a record the end tests change nothing
    if (EndsRecord(line, anchors))
        inRecord_ = false; // "12 (USER:)" opens a record and closes it at once
    else if (!start && !line.empty()) {
        pro_->WriteLine(line);
        copied_ = true;
    }
}

} // namespace qb
