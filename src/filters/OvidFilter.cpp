#include "filters/OvidFilter.h"

namespace qb {

namespace {

// The bytes that the start, end and page tests look for; a line without them passes none.
constexpr std::string_view kAnchors = "<TP";
constexpr unsigned kHasLess = 1u << 0; // "<12>"
constexpr unsigned kHasT = 1u << 1;    // "Transmission complete ...", "Turn off screen capture."
constexpr unsigned kHasP = 1u << 2;    // "Press Enter once screen", "Page Number : "
constexpr unsigned kAllAnchors = kHasLess | kHasT | kHasP;

// The field margin that every written line loses.
constexpr std::size_t kCut = 9;

bool RecordNumberLine(std::string_view line, unsigned anchors) {
    if (!(anchors & kHasLess))
        return false;
    const std::string_view t = LineTrimmed(line);
    if (t.size() < 2 || t.front() != '<' || t.back() != '>')
        return false;
    for (char c : t.substr(1, t.size() - 2))
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool EndsRecord(std::string_view line, unsigned anchors) {
    return LineBegins(line, "Database: ") ||
           ((anchors & kHasT) && (LineHas(line, "Transmission complete ...", 0) ||
                                  LineHas(line, "Turn off screen capture.", 0))) ||
           ((anchors & kHasP) && LineHas(line, "Press Enter once screen", 0));
}

std::string_view WrittenPart(std::string_view line, unsigned anchors) {
    if (line.find_first_not_of(' ') == std::string_view::npos)
        return {}; // empty, or blanks only
    if ((anchors & kHasP) && LineHas(line, "Page Number : ", 0))
        return {};
    return line.size() > kCut ? line.substr(kCut) : line;
}

} // namespace

bool IsOvidRecordNumberLine(std::string_view line) {
    return RecordNumberLine(line, kAllAnchors);
}

bool IsOvidRecordEnd(std::string_view line) {
    return EndsRecord(line, kAllAnchors);
}

std::string_view OvidWrittenPart(std::string_view line) {
    return WrittenPart(line, kAllAnchors);
}

std::string_view OvidRules::Anchors() const {
    return kAnchors;
}

void OvidRules::Begin(RecordFileWriter& pro, OutputFile*, const std::string&) {
    pro_ = &pro;
    inRecord_ = false;
}

void OvidRules::Line(std::string_view line, unsigned anchors) {
    if (RecordNumberLine(line, anchors)) {
        inRecord_ = true;
        if (pro_->RecordCount() > 0)
            pro_->WriteEmptyLine();
        pro_->WriteLabel(pro_->RecordCount() + 1);
        pro_->WriteEmptyLine();
        return; // the number line is never written, and holds no end text
    }
    if (!inRecord_)
        return;
    if (EndsRecord(line, anchors)) {
        inRecord_ = false;
        return;
    }
    const std::string_view part = WrittenPart(line, anchors);
    if (!part.empty())
        pro_->WriteLine(part);
}

} // namespace qb
