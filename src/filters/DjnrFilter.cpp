#include "filters/DjnrFilter.h"

namespace qb {

namespace {

// The rarest byte of each text the rules look for inside a line; a line without it cannot hold it.
constexpr std::string_view kAnchors = "U*EP";
constexpr unsigned kHasU = 1u << 0;    // "DOCUMENT=", "  DOCUMENT  "
constexpr unsigned kHasStar = 1u << 1; // "* END OF DOCUMENT."
constexpr unsigned kHasE = 1u << 2;    // "End of document.", "End of documents in list"
constexpr unsigned kHasP = 1u << 3;    // "Press ENTER"
constexpr unsigned kAllAnchors = kHasU | kHasStar | kHasE | kHasP;

bool DocumentLine(std::string_view line, unsigned anchors) {
    return (anchors & kHasU) && (LineHas(line, "DOCUMENT=", 3) || LineHas(line, "  DOCUMENT  ", 5));
}

bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (c != upper[i])
            return false;
    }
    return true;
}

// The nine end tests, each whatever the others found.
DjnrEnd RecordEnd(std::string_view line, unsigned anchors) {
    DjnrEnd end;
    const auto met = [&end](bool test, bool writesEmptyLine) {
        if (test) {
            ++end.tests;
            end.emptyLines += writesEmptyLine;
        }
    };
    const std::size_t first = line.find_first_not_of(' ');
    const std::string_view left = first == std::string_view::npos ? std::string_view() : line.substr(first);
    const char lead = left.empty() ? '\0' : left[0];
    const bool star = anchors & kHasStar;
    const bool capitalE = anchors & kHasE;
    met(star && LineHas(line, "* END OF DOCUMENT.", 0), true);
    met(capitalE && LineHas(line, "End of document.", 0), true);
    met(lead == '.' && EqualsIgnoringCase(LineTrimmed(line), "..S"), false);
    met(lead == 'D' && LineTrimmed(line) == "DOC+1", true);
    met(LineBegins(line, "CURRENT ") && line.find('_') != std::string_view::npos &&
            line.find(':') != std::string_view::npos,
        true);
    met(capitalE && LineHas(line, "End of documents in list", 0), true);
    met(lead == '.' && LineBegins(left, ".."), true);
    met(lead == 'd' && LineBegins(left, "doc="), true);
    met((anchors & kHasP) && LineHas(line, "Press ENTER", 0), false);
    return end;
}

} // namespace

bool IsDjnrDocumentLine(std::string_view line) {
    return DocumentLine(line, kAllAnchors);
}

DjnrEnd DjnrRecordEnd(std::string_view line) {
    return RecordEnd(line, kAllAnchors);
}

std::string_view DjnrRules::Anchors() const {
    return kAnchors;
}

void DjnrRules::Begin(RecordFileWriter& pro, OutputFile*, const std::string&) {
    pro_ = &pro;
    inRecord_ = false;
}

void DjnrRules::Line(std::string_view line, unsigned anchors) {
    const bool document = DocumentLine(line, anchors);
    if (document) {
        inRecord_ = true;
        pro_->WriteLabel(pro_->RecordCount() + 1); // never an empty line before a label
        pro_->WriteEmptyLine();
    }
    if (!inRecord_)
        return; // outside a record the end tests are not applied
    const DjnrEnd end = RecordEnd(line, anchors);
    if (end.tests > 0) {
        inRecord_ = false;
        for (int i = 0; i < end.emptyLines; ++i)
            pro_->WriteEmptyLine();
    } else if (!document && !line.empty()) {
        pro_->WriteLine(line);
    }
}

} // namespace qb
