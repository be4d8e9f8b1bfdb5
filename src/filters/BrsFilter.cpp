#include "filters/BrsFilter.h"

namespace qb {

namespace {

// The rarest byte of each end text; a line without it cannot hold the text.
constexpr std::string_view kAnchors = ">*UC";
constexpr unsigned kHasGreater = 1u << 0; // "ENTER ANSWER NUMBER-->", "--> "
constexpr unsigned kHasStar = 1u << 1;    // "*CONNECT TIME  ", "*SIGN OFF  "
constexpr unsigned kHasU = 1u << 2;       // " REQUEST", "END OF DOCUMENTS IN LIST", "DOCUMENTS FOUND"
constexpr unsigned kHasC = 1u << 3;       // "..., COMMAND, OR ", "SESSION COST: ", "BRS DISCONNECTED "
constexpr unsigned kAllAnchors = kHasGreater | kHasStar | kHasU | kHasC;

// True when line holds text, searched from its byte rare.
bool Has(std::string_view line, std::string_view text, char rare) {
    return LineHas(line, text, text.find(rare));
}

bool EndsRecord(std::string_view line, unsigned anchors) {
    if ((anchors & kHasGreater) &&
        (Has(line, "ENTER ANSWER NUMBER-->", '>') || (Has(line, "--> ", '>') && Has(line, "SEARCH  ", 'H'))))
        return true;
    if ((anchors & kHasStar) && (Has(line, "*CONNECT TIME  ", '*') || Has(line, "*SIGN OFF  ", '*')))
        return true;
    if ((anchors & kHasU) && ((Has(line, " REQUEST", 'Q') && Has(line, "END OF ", 'F')) ||
                              Has(line, "END OF DOCUMENTS IN LIST", 'U') ||
                              (Has(line, "DOCUMENTS FOUND", 'U') && Has(line, "ANSWER ", 'W'))))
        return true;
    return (anchors & kHasC) && (Has(line, "ENTER SEARCH TERMS, COMMAND, OR ", ',') ||
                                 (Has(line, "SESSION COST: ", ':') && Has(line, "ESTIMATED", 'M')) ||
                                 Has(line, "BRS DISCONNECTED ", 'C'));
}

} // namespace

bool IsBrsAnswerNumberLine(std::string_view line) {
    if (line.size() != 8)
        return false;
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    if (i == line.size())
        return false; // eight blanks
    for (; i < line.size(); ++i)
        if (line[i] < '0' || line[i] > '9')
            return false;
    return true;
}

bool IsBrsRecordEnd(std::string_view line) {
    return EndsRecord(line, kAllAnchors);
}

std::string_view BrsRules::Anchors() const {
    return kAnchors;
}

void BrsRules::Begin(RecordFileWriter& pro, OutputFile*, const std::string&) {
    pro_ = &pro;
    inRecord_ = false;
}

void BrsRules::Line(std::string_view line, unsigned anchors) {
    if (IsBrsAnswerNumberLine(line)) {
        inRecord_ = true;
        if (pro_->RecordCount() > 0)
            pro_->WriteEmptyLine();
        pro_->WriteLabel(pro_->RecordCount() + 1);
        pro_->WriteEmptyLine();
        return; // the answer-number line is never written, and holds no end text
    }
    if (!inRecord_)
        return; // end texts outside a document change nothing
    if (EndsRecord(line, anchors))
        inRecord_ = false;
    else if (!line.empty())
        pro_->WriteLine(line); // a line of blanks only is written
}

} // namespace qb
