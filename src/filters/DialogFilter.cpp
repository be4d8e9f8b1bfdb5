#include "filters/DialogFilter.h"

#include <cstring>
#include <utility>

namespace qb {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares the start of text, upper-cased, with an upper-case pattern.
bool StartsWithUpper(std::string_view text, std::string_view pattern) {
    if (text.size() < pattern.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (Upper(text[i]) != pattern[i])
            return false;
    return true;
}

// True when an upper-case pattern that begins with anchor (a byte that has no lower case) occurs in
// text upper-cased.
bool ContainsUpper(std::string_view text, std::string_view pattern) {
    const char anchor = pattern[0];
    for (std::size_t at = text.find(anchor); at != std::string_view::npos; at = text.find(anchor, at + 1))
        if (StartsWithUpper(text.substr(at), pattern))
            return true;
    return false;
}

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "Logoff:" anywhere, found from its colon, which ordinary lines rarely hold.
bool HasLogoffColon(std::string_view line) {
    return LineHas(line, "Logoff:", 6);
}

} // namespace

bool IsDialogRecordHeader(std::string_view line, std::string_view* typeOut) {
    // H3 and H4: exactly one leading blank. Most lines fail here.
    if (line.size() < 2 || line[0] != ' ' || line[1] == ' ')
        return false;
    // H2: with the leading blank, a "?" can only come first at position 2.
    if (line[1] == '?')
        return false;
    // H8: the first slash at position 5 or earlier.
    const std::size_t p1 = line.find('/');
    if (p1 == std::string_view::npos || p1 > 4)
        return false;
    // H1: exactly two slashes.
    const std::string_view r = line.substr(p1 + 1);
    const std::size_t p2 = r.find('/');
    if (p2 == std::string_view::npos || r.find('/', p2 + 1) != std::string_view::npos)
        return false;
    // H9: a type of at most 10 characters; H5: it does not begin with a blank.
    const std::string_view type = r.substr(0, p2);
    if (type.size() > 10 || (!type.empty() && type[0] == ' '))
        return false;
    // H7: the trimmed line does not end with the second slash, i.e. something follows it.
    const std::string_view a = LineTrimmed(r.substr(p2 + 1));
    if (a.empty())
        return false;
    // H6: the item number is all digits; H10: exactly five blanks after it when text follows.
    const std::size_t blank = a.find(' ');
    const std::string_view item = blank == std::string_view::npos ? a : a.substr(0, blank);
    if (!AllDigits(item))
        return false;
    if (blank != std::string_view::npos) {
        const std::size_t blanks = a.find_first_not_of(' ', blank) - blank;
        if (blanks != 5)
            return false;
    }
    // H11: a type of 1 or 2 characters, or a longer one with "," or "KWIC".
    const bool header =
        type.size() == 1 || type.size() == 2 ||
        (type.size() >= 3 && (type.find(',') != std::string_view::npos || LineHas(type, "KWIC")));
    if (header && typeOut)
        *typeOut = type;
    return header;
}

bool IsDialogRecordEnd(std::string_view line) {
    if (!line.empty() && line[0] == '?') // E1
        return true;
    if (line.size() >= 2 && line[0] == ' ' && line[1] == '?') // E2
        return true;
    // E3. Every end word begins with o, O, l, L or >: other lines need no trimming.
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    switch (line[first]) {
    case 'o':
    case 'O':
    case 'l':
    case 'L':
    case '>':
        break;
    default:
        return false;
    }
    const std::string_view t = LineTrimmed(line);
    switch (t.size()) {
    case 3:
        return t == "off" || t == "OFF" || t == ">>>";
    case 6:
        return t == "logoff" || t == "LOGOFF";
    case 11:
        return t == "logoff hold" || t == "LOGOFF HOLD";
    default:
        return false;
    }
}

// ---- Search strategy file

void SearchStrategyRules::Begin(OutputFile* fsc) {
    *this = SearchStrategyRules{};
    fsc_ = fsc;
}

void SearchStrategyRules::Write(std::string_view line) {
    if (fsc_)
        fsc_->WriteLine(line);
    ++lines_;
}

void SearchStrategyRules::WriteSeparator() {
    if (fsc_)
        fsc_->Write("\r\n");
}

void SearchStrategyRules::BeforeRecordRules(std::string_view line, unsigned anchors) {
    const std::size_t question = (anchors & kDialogQuestion) ? line.find('?') : std::string_view::npos;
    const bool commandLine = question == 0 || question == 1; // the first "?" at position 1 or 2
    // S1: a new command ends the output of a begin or display-sets command.
    if (question == 0) {
        if (begin_) {
            begin_ = false;
            WriteSeparator();
        }
        if (sets_) {
            sets_ = false;
            WriteSeparator();
        }
    }
    // S2, without regard to case.
    if (commandLine) {
        if (StartsWithUpper(line, "?B") || StartsWithUpper(line, "? B"))
            begin_ = true;
        if (StartsWithUpper(line, "?DS") || StartsWithUpper(line, "? DS"))
            sets_ = true;
        if ((StartsWithUpper(line, "?S") || StartsWithUpper(line, "? S")) && ContainsUpper(line, " AND "))
            sets_ = true;
    }
    if (question != std::string_view::npos &&
        (ContainsUpper(line, "?DISPLAY SETS") || ContainsUpper(line, "? DISPLAY SETS")))
        sets_ = true;
    // S3
    if (begin_ || sets_)
        Write(line);
    // S4: a command that holds "off" (logoff, logoff hold, and any other).
    if (commandLine && (LineHas(line, "off") || LineHas(line, "OFF")))
        logoffCmd_ = true;
    // S5: the host's logoff line closes the logoff exchange.
    chevrons_ = (anchors & kDialogGreater) && LineHas(line, ">>>");
    if (chevrons_ || ((anchors & kDialogColon) && HasLogoffColon(line))) {
        if (logoffCmd_ && !chevrons_) {
            Write(line);
            WriteSeparator();
        }
        logoffCmd_ = false;
    }
}

void SearchStrategyRules::AfterRecordRules(std::string_view line) {
    // S6
    if (logoffCmd_ && !chevrons_)
        Write(line);
}

// ---- Record rules with a type choice

DialogRules::DialogRules(DialogTypeChoice choice) : choice_(std::move(choice)) {}

void DialogRules::Begin(RecordFileWriter& pro, OutputFile* fsc, const std::string& prevLineAtStart) {
    writers_.fill(&pro);
    strategy_.Begin(fsc);
    Start(prevLineAtStart);
}

void DialogRules::BeginSeparateFiles(const std::array<RecordFileWriter*, kDialogTypeSlots>& writers,
                                     OutputFile* fsc, const std::string& prevLineAtStart) {
    writers_ = writers;
    strategy_.Begin(fsc);
    Start(prevLineAtStart);
}

void DialogRules::Start(const std::string& prevLineAtStart) {
    slot_ = 0;
    inRecord_ = false;
    recordStart_ = false;
    recLine_ = 0;
    prevEmpty_ = prevLineAtStart.empty();
    prevLong_ = prevLineAtStart.size() > 1;
    prevPrevEmpty_ = true;
    headers_ = 0;
    kept_.fill(0);
}

std::size_t DialogRules::SlotOf(std::string_view type) {
    if (choice_.allTypes)
        return 1;
    for (std::size_t k = 0; k < kDialogTypeSlots; ++k)
        if (!choice_.types[k].empty() && choice_.types[k] == type)
            return k + 1;
    return inRecord_ ? slot_ : 0; // the next record of the open record's slot, or dropped
}

void DialogRules::StartRecord(RecordFileWriter& pro) {
    inRecord_ = true;
    recordStart_ = true;
    recLine_ = 0;
    if (!prevEmpty_) {
        pro.WriteEmptyLine();
        if (!prevPrevEmpty_)
            pro.WriteEmptyLine();
    }
    pro.WriteLabel(pro.RecordCount() + 1);
    pro.WriteEmptyLine();
}

void DialogRules::Line(std::string_view line, unsigned anchors) {
    if (inRecord_)
        ++recLine_;
    strategy_.BeforeRecordRules(line, anchors);
    std::string_view type;
    if (IsDialogRecordHeader(line, &type)) {
        ++headers_;
        if (const std::size_t slot = SlotOf(type); slot != 0) {
            slot_ = slot;
            ++kept_[slot - 1];
            StartRecord(*writers_[slot - 1]);
        }
    }
    if (IsDialogRecordEnd(line)) {
        if (inRecord_ && prevLong_)
            writers_[slot_ - 1]->WriteEmptyLine();
        inRecord_ = false;
        slot_ = 0;
    }
    if (inRecord_) {
        RecordFileWriter& pro = *writers_[slot_ - 1];
        if (recordStart_) // C1: the header line itself is not copied
            recordStart_ = false;
        else if (recLine_ == 1) { // C2: the first line after the header, unless empty
            if (!line.empty())
                pro.WriteLine(line);
        } else if (!line.empty() || !prevEmpty_) { // C3: only the first of a run of empty lines
            pro.WriteLine(line);
        }
    }
    strategy_.AfterRecordRules(line);
    // sPrevPrev = gsPrevLine; gsPrevLine = the line.
    prevPrevEmpty_ = prevEmpty_;
    prevEmpty_ = line.empty();
    prevLong_ = line.size() > 1;
}

void DialogRules::End() {
    // Writers shared by every slot: the one .PRO.
    if (choice_.emptyLineAtEnd && writers_[0] && writers_[0]->RecordCount() > 0)
        writers_[0]->WriteEmptyLine();
}

} // namespace qb
