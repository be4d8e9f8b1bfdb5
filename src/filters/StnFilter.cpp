#include "filters/StnFilter.h"

namespace qb {

namespace {

constexpr std::string_view kBiblioGroup = "*** BIBLIO GROUP ***";

// The rarest byte of each phrase the rules look for inside a line; a line without it cannot hold the phrase.
constexpr std::string_view kAnchors = "W*UFV";
constexpr unsigned kHasW = 1u << 0;    // " ANSWER "
constexpr unsigned kHasStar = 1u << 1; // "*** BIBLIO GROUP ***"
constexpr unsigned kHasU = 1u << 2;    // "COST IN U.S. DOLLARS"
constexpr unsigned kHasF = 1u << 3;    // "FULL ESTIMATED COST"
constexpr unsigned kHasV = 1u << 4;    // "IS NOT A VALID FORMAT"
constexpr unsigned kAllAnchors = kHasW | kHasStar | kHasU | kHasF | kHasV;

bool AllIn(std::string_view text, char lo, char hi) {
    for (char c : text)
        if (c < lo || c > hi)
            return false;
    return true;
}

bool Blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Rows 1 and 3-9 of the dash line test (row 2 looks at the previous line; row 4 at the number text).
enum class DashShape { None, Heading, HeadingWithNumber };

DashShape ShapeOf(std::string_view line) {
    if (line.empty() || line[0] != '-') // row 1
        return DashShape::None;
    const std::size_t second = line.find('-', 1);
    if (second == std::string_view::npos || line.find('-', second + 1) != std::string_view::npos) // row 3
        return DashShape::None;
    const bool digits = AllIn(line.substr(1, second - 1), '0', '9'); // row 4
    if (line.find("- ") == std::string_view::npos)                   // row 5
        return DashShape::None;
    const std::size_t open = line.find('(');
    if (open == std::string_view::npos || line.find('(', open + 1) != std::string_view::npos) // row 6
        return DashShape::None;
    const std::size_t close = line.find(')');
    if (close == std::string_view::npos || line.find(')', close + 1) != std::string_view::npos) // row 7
        return DashShape::None;
    if (close != line.size() - 1) // row 8
        return DashShape::None;
    if (!AllIn(line.substr(open + 1, close - open - 1), 'A', 'Z')) // row 9
        return DashShape::None;
    return digits ? DashShape::HeadingWithNumber : DashShape::Heading;
}

} // namespace

bool IsAnswerLine(std::string_view line) {
    return LineHas(line, " ANSWER ", 4) && (LineHas(line, " OF ", 1) || LineHas(line, " of ", 2));
}

bool IsReferenceLine(std::string_view line) {
    return LineBegins(line, "REFERENCE  ");
}

bool IsBiblioGroupLine(std::string_view line) {
    return LineHas(line, kBiblioGroup, 0);
}

bool IsDashLine(std::string_view line, std::string_view prevLine) {
    return ShapeOf(line) == DashShape::HeadingWithNumber && !IsBiblioGroupLine(prevLine);
}

bool IsDashHeading(std::string_view line) {
    return ShapeOf(line) != DashShape::None;
}

namespace {
bool EndsRecord(std::string_view line, unsigned anchors) {
    if (line.empty())
        return false;
    switch (line[0]) {
    case '=':
        if (LineBegins(line, "=>"))
            return true;
        break;
    case 'S':
        if (LineBegins(line, "SS ") || LineBegins(line, "SESSION"))
            return true;
        break;
    case 'p':
        if (LineBegins(line, "prt "))
            return true;
        break;
    case 'l':
        if (LineBegins(line, "logoff"))
            return true;
        break;
    case 'E':
        if (LineBegins(line, "ELAPSED"))
            return true;
        break;
    case 'Y':
        if (LineBegins(line, "YOUR SESSION"))
            return true;
        break;
    case 'T':
        if (LineBegins(line, "TYMNET:"))
            return true;
        break;
    case ':':
        return true;
    default:
        break;
    }
    return ((anchors & kHasU) && LineHas(line, "COST IN U.S. DOLLARS", 8)) ||
           ((anchors & kHasF) && LineHas(line, "FULL ESTIMATED COST", 0)) ||
           ((anchors & kHasV) && LineHas(line, "IS NOT A VALID FORMAT", 9));
}
} // namespace

bool IsStnRecordEnd(std::string_view line) {
    return EndsRecord(line, kAllAnchors);
}

std::string_view StnRules::Anchors() const {
    return kAnchors;
}

void StnRules::Begin(RecordFileWriter& pro, OutputFile*, const std::string& prevLineAtStart) {
    pro_ = &pro;
    inRecord_ = false;
    recordStart_ = false;
    prevBlank_ = Blank(prevLineAtStart);
    prevBiblio_ = IsBiblioGroupLine(prevLineAtStart);
}

void StnRules::StartRecord(std::string_view line) {
    recordStart_ = true;
    inRecord_ = true;
    pro_->WriteLabel(pro_->RecordCount() + 1);
    if (!IsReferenceLine(line))
        pro_->WriteEmptyLine();
}

void StnRules::Line(std::string_view line, unsigned anchors) {
    const bool biblio = (anchors & kHasStar) && IsBiblioGroupLine(line);
    const DashShape dash = ShapeOf(line);
    // Record-start tests, the first that passes wins. On STN any line with " ANSWER " is decided by
    // the answer test alone.
    if (host_ == Host::Stn && (anchors & kHasW) && LineHas(line, " ANSWER ", 4)) {
        if (LineHas(line, " OF ", 1) || LineHas(line, " of ", 2))
            StartRecord(line);
    } else if (host_ == Host::Stn && IsReferenceLine(line)) {
        StartRecord(line);
    } else if (biblio || (dash == DashShape::HeadingWithNumber && !prevBiblio_)) {
        StartRecord(line);
    }
    // End tests come after the start tests: a line that passes both leaves its record with its label only.
    if (EndsRecord(line, anchors))
        inRecord_ = false;
    const bool blank = Blank(line);
    if (inRecord_) {
        if (recordStart_) // the line that started the record never reaches the file
            recordStart_ = false;
        else if (dash != DashShape::None)
            ; // dash headings are dropped
        else if (blank && prevBlank_)
            ; // only the first of a run of blank lines is written
        else
            pro_->WriteLine(line);
    }
    prevBlank_ = blank;
    prevBiblio_ = biblio;
}

} // namespace qb
