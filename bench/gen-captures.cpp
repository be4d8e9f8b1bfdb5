// gen-captures: writes a synthetic capture of an online session, of any size, for the filter benchmarks.
//   gen-captures HOST MEGABYTES OUTPUT [SEED]      HOST: dialog, dialmail, stn, orbit or adhoc
// Each session has the host's own shape: a logon, searches, a display command with its records, cost
// lines, the prompts between them and a logoff (adhoc: records between "-begin-" and "-end-" marker lines,
// with unmarked text between them). The text is pseudo-random but the same for a seed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

class Random {
public:
    explicit Random(std::uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ULL) {}
    std::uint64_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

private:
    std::uint64_t s_;
};

constexpr const char* kWords[] = {
    "the",       "of",          "and",      "in",         "a",           "to",       "with",
    "for",       "by",          "was",      "were",       "patients",    "study",    "results",
    "effect",    "effects",     "cells",    "treatment",  "analysis",    "protein",  "activity",
    "increased", "significant", "cardiac",  "myocardial", "infarction",  "acute",    "heart",
    "rats",      "expression",  "levels",   "clinical",   "compared",    "method",   "synthesis",
    "compounds", "reaction",    "polymer",  "catalyst",   "temperature", "pressure", "solution",
    "measured",  "observed",    "showed",   "between",    "during",      "after",    "control",
    "group",     "induced",     "response", "human",      "blood",       "plasma",   "concentration",
    "receptor",  "binding",     "gene",     "membrane",   "structure",   "surface",  "water",
    "oxygen",    "data",        "model",    "system",     "process",     "high",     "low",
    "two",       "three",       "these",    "this",       "from",        "on",       "as",
    "at",        "or",          "not",      "that",       "which",       "has",      "have",
    "been",      "also",        "may",      "than",       "more",        "its",      "their",
    "mg/kg",     "(p<0.05)",    "10%",      "in vitro",   "in vivo",     "DNA",      "RNA",
};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

class Writer {
public:
    explicit Writer(const char* path) : f_(std::fopen(path, "wb")) {
        if (!f_) {
            std::perror(path);
            std::exit(1);
        }
        std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
    }
    ~Writer() {
        if (std::fclose(f_) != 0) {
            std::perror("close");
            std::exit(1);
        }
    }
    void Line(std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), f_);
        std::fwrite("\r\n", 1, 2, f_);
        bytes_ += static_cast<long long>(text.size()) + 2;
    }
    long long Bytes() const { return bytes_; }

private:
    std::FILE* f_;
    long long bytes_ = 0;
};

std::string Num(long long n) {
    return std::to_string(n);
}

// Words wrapped at width, every line but the first indented by indent blanks.
void Paragraph(Writer& out, Random& rnd, std::string first, int indent, int words, int width = 74) {
    std::string line = std::move(first);
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    for (int i = 0; i < words; ++i) {
        const char* w = kWords[rnd.Below(kWordCount)];
        if (line.size() + 1 + std::strlen(w) > static_cast<std::size_t>(width) && line.size() > pad.size()) {
            out.Line(line);
            line = pad;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
        line += w;
    }
    out.Line(line);
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Title(Random& rnd, int words) {
    std::string t;
    for (int i = 0; i < words; ++i) {
        if (i)
            t += ' ';
        t += kWords[rnd.Below(kWordCount)];
    }
    return t;
}

// ---- Dialog

// A record's text after its header line.
void DialogRecordBody(Writer& out, Random& rnd);

void DialogRecord(Writer& out, Random& rnd, int set, const std::string& type, int item) {
    out.Line("");
    out.Line(" " + Num(set) + "/" + type + "/" + Num(item));
    DialogRecordBody(out, rnd);
}

void DialogRecordBody(Writer& out, Random& rnd) {
    out.Line("DIALOG(R)File 155:MEDLINE(R)");
    out.Line("(c) format only 1997 The Dialog Corp. All rts. reserv.");
    out.Line("");
    out.Line(Num(rnd.Between(1000000, 9999999)) + "   " + Num(rnd.Between(90000000, 99999999)));
    Paragraph(out, rnd, "  " + Upper(Title(rnd, 4)), 2, rnd.Between(6, 18));
    Paragraph(out, rnd, "  Smith J; Jones K; Brown A", 2, 0);
    Paragraph(out, rnd, "  Department of Medicine, University Hospital.", 2, rnd.Between(2, 8));
    out.Line("  Journal of Clinical Research (UNITED STATES)  Jan 1997,  " + Num(rnd.Between(1, 99)) + " (" +
             Num(rnd.Between(1, 12)) + ")  p" + Num(rnd.Between(1, 999)) + "-" + Num(rnd.Between(1, 999)));
    out.Line("  ISSN: 0021-9738   Journal Code: HS7");
    out.Line("  Languages: ENGLISH");
    out.Line("  Document type: JOURNAL ARTICLE");
    out.Line("");
    for (int p = rnd.Between(1, 3); p > 0; --p) {
        Paragraph(out, rnd, "  ", 2, rnd.Between(40, 160));
        if (rnd.Below(3) == 0)
            out.Line("");
    }
    out.Line("");
    Paragraph(out, rnd, "  Descriptors: ", 2, rnd.Between(6, 24));
    out.Line("  CAS Registry No.: 0 (Proteins); " + Num(rnd.Between(1000, 99999)) + "-" +
             Num(rnd.Between(10, 99)) + "-" + Num(rnd.Below(10)));
    out.Line("  Record Date Created: 19970117");
}

void DialogSession(Writer& out, Random& rnd, int session, long long target) {
    out.Line("?b 155,5,73");
    out.Line("");
    out.Line("       17jan97 10:02:11 User123456 Session B" + Num(session) + ".1");
    out.Line("           $0.30   0.008 DialUnits File1");
    out.Line("     $0.30  Estimated cost File1");
    out.Line("     $0.30  Estimated total session cost   0.008 DialUnits");
    out.Line("File 155:MEDLINE(R) 1966-1997/Feb W1");
    out.Line("");
    out.Line("      Set  Items  Description");
    out.Line("      ---  -----  -----------");
    out.Line("?s myocardial and infarction");
    out.Line("           " + Num(rnd.Between(1000, 90000)) + "  MYOCARDIAL");
    out.Line("           " + Num(rnd.Between(1000, 90000)) + "  INFARCTION");
    out.Line("      S1   " + Num(rnd.Between(100, 9000)) + "  MYOCARDIAL AND INFARCTION");
    out.Line("?ds");
    out.Line("");
    out.Line("Set     Items     Description");
    out.Line("S1       4321     MYOCARDIAL AND INFARCTION");
    int set = 1;
    for (int batch = 0; batch < 4 && out.Bytes() < target; ++batch) {
        const int count = rnd.Between(50, 200);
        static const char* const types[] = {"5", "7", "3,AB", "9", "KWIC", "6"};
        const std::string type = types[rnd.Below(6)];
        out.Line("?t s" + Num(set) + "/" + type + "/1-" + Num(count));
        for (int item = 1; item <= count && out.Bytes() < target; ++item) {
            DialogRecord(out, rnd, set, type, item);
            if (rnd.Below(25) == 0) // page furniture between records
                out.Line(" 12/05/97");
        }
        out.Line("?");
        ++set;
    }
    out.Line("?logoff hold");
    out.Line("");
    out.Line("       17jan97 10:30:11 User123456 Session B" + Num(session) + ".2");
    out.Line("           $3.21   0.057 DialUnits File155");
    out.Line("     $3.21  Estimated cost this search");
    out.Line("     $3.51  Estimated total session cost   0.065 DialUnits");
    out.Line(" Logoff: level 97.01.14 D 10:30:11");
}

// ---- DIALMAIL: Dialog prints read through the mail system

void DialmailSession(Writer& out, Random& rnd, int session, long long target) {
    out.Line("?b 155");
    out.Line("");
    out.Line("       17jan97 10:02:11 User123456 Session B" + Num(session) + ".1");
    out.Line("File 155:MEDLINE(R) 1966-1997/Feb W1");
    out.Line("?dialmail");
    out.Line("");
    out.Line("     Welcome to DIALMAIL");
    out.Line("Dialmail defaults: mailbox USER123456, folder INBOX");
    out.Line("");
    out.Line("Scan     Read     Create   Answer   Delete   Help     CLear    EXit     ");
    out.Line("** For more commands, type ?HELP.");
    int record = 0;
    for (int item = 1; item <= 5 && out.Bytes() < target; ++item) {
        out.Line("?read " + Num(item));
        out.Line("From: File 155 Prints requested 16jan97 (offline prints VIA DIALMAIL)");
        out.Line("*** Item " + Num(item) + " of 5 ***");
        out.Line("");
        out.Line("Prints requested 16jan97 (* indicates user print cancellation)");
        out.Line("Files(s) searched: 155");
        out.Line("Sets selected: S1");
        out.Line("Set     Items   Description");
        out.Line("S1       " + Num(rnd.Between(100, 9000)) + "    MYOCARDIAL AND INFARCTION");
        out.Line("");
        const int count = rnd.Between(50, 200);
        for (int n = 1; n <= count && out.Bytes() < target; ++n) {
            out.Line("");
            out.Line("   Record - " + Num(++record) + "  (S1/5/" + Num(n) + ")");
            DialogRecordBody(out, rnd);
        }
        out.Line(">>> End of item " + Num(item));
    }
    out.Line("?logoff hold");
    out.Line("");
    out.Line("       17jan97 10:30:11 User123456 Session B" + Num(session) + ".2");
    out.Line("     $3.51  Estimated total session cost   0.065 DialUnits");
    out.Line(" Logoff: level 97.01.14 D 10:30:11");
}

// ---- Ad hoc: a capture the user has marked by hand

void AdHocSession(Writer& out, Random& rnd, int session, long long target) {
    out.Line("Session " + Num(session) + " of an unsupported host");
    out.Line("* prompt: find heart attack");
    for (int n = 1; n <= 200 && out.Bytes() < target; ++n) {
        out.Line("-begin-");
        out.Line("Item " + Num(n) + " - " + Upper(Title(rnd, 4)));
        Paragraph(out, rnd, "  ", 2, rnd.Between(6, 18));
        out.Line("");
        for (int p = rnd.Between(1, 3); p > 0; --p) {
            Paragraph(out, rnd, "  ", 2, rnd.Between(40, 160));
            out.Line("");
            if (rnd.Below(3) == 0)
                out.Line("");
        }
        out.Line("  Descriptors: * heart; - attack");
        out.Line("-end-");
        out.Line("* prompt: next");
        out.Line("");
    }
}

// ---- STN

void StnRecord(Writer& out, Random& rnd, int item, int total) {
    out.Line("");
    out.Line("L3   ANSWER " + Num(item) + " OF " + Num(total) + "  CAPLUS  COPYRIGHT 1997 ACS");
    out.Line("AN   1997:" + Num(rnd.Between(100000, 999999)) + "  CAPLUS");
    out.Line("DN   126:" + Num(rnd.Between(100000, 999999)));
    Paragraph(out, rnd, "TI   " + Title(rnd, 3), 5, rnd.Between(6, 16));
    out.Line("AU   Smith, John; Jones, Kate; Brown, Alan");
    Paragraph(out, rnd, "CS   Dep. Chem., Univ. ", 5, rnd.Between(2, 8));
    out.Line("SO   Journal of the American Chemical Society (1997), " + Num(rnd.Between(100, 130)) + "(" +
             Num(rnd.Between(1, 52)) + "), " + Num(rnd.Between(1, 9999)) + "-" + Num(rnd.Between(1, 9999)));
    out.Line("     CODEN: JACSAT; ISSN: 0002-7863");
    out.Line("DT   Journal");
    out.Line("LA   English");
    Paragraph(out, rnd, "AB   ", 5, rnd.Between(60, 260));
    Paragraph(out, rnd, "ST   ", 5, rnd.Between(4, 14));
    for (int it = rnd.Between(1, 6); it > 0; --it)
        Paragraph(out, rnd, it == 1 ? "IT   " : "     ", 5, rnd.Between(6, 30));
    if (rnd.Below(20) == 0) {
        out.Line("");
        out.Line("REFERENCE  " + Num(rnd.Between(1, 40)));
        Paragraph(out, rnd, "     ", 5, rnd.Between(6, 20));
    }
}

void StnSession(Writer& out, Random& rnd, int session, long long target) {
    out.Line("=> file caplus");
    out.Line("COST IN U.S. DOLLARS                              SINCE FILE     TOTAL");
    out.Line("                                                       ENTRY   SESSION");
    out.Line("FULL ESTIMATED COST                                    0.15      0.15");
    out.Line("");
    out.Line("FILE 'CAPLUS' ENTERED AT 10:02:11 ON 17 JAN 1997");
    out.Line("USE IS SUBJECT TO THE TERMS OF YOUR STN CUSTOMER AGREEMENT.");
    out.Line("");
    out.Line("=> s myocardial infarction");
    out.Line("L1        " + Num(rnd.Between(1000, 90000)) + " MYOCARDIAL INFARCTION");
    out.Line("");
    for (int batch = 0; batch < 3 && out.Bytes() < target; ++batch) {
        const int total = rnd.Between(100, 400);
        out.Line("=> d l3 1-" + Num(total) + " all");
        for (int item = 1; item <= total && out.Bytes() < target; ++item)
            StnRecord(out, rnd, item, total);
        out.Line("");
    }
    out.Line("=> logoff");
    out.Line("ALL L# QUERIES AND ANSWER SETS ARE DELETED AT LOGOFF");
    out.Line("LOGOFF? (Y)/N/HOLD:y");
    out.Line("COST IN U.S. DOLLARS                              SINCE FILE     TOTAL");
    out.Line("FULL ESTIMATED COST                                   41.22     41.37");
    out.Line("STN INTERNATIONAL LOGOFF AT 10:30:11 ON 17 JAN 1997 (" + Num(session) + ")");
}

// ---- Orbit/Questel

void OrbitRecord(Writer& out, Random& rnd, int item) {
    if (rnd.Below(15) == 0) {
        out.Line("*** BIBLIO GROUP ***");
        out.Line("-" + Num(item) + "- (WPIL)");
    } else {
        out.Line("-" + Num(item) + "- (WPIL)");
    }
    out.Line("AN  - 97-" + Num(rnd.Between(100000, 999999)) + "/" + Num(rnd.Between(10, 52)));
    Paragraph(out, rnd, "TI  - " + Upper(Title(rnd, 3)), 6, rnd.Between(6, 16));
    out.Line("PA  - (ABCD ) ABCD CORP");
    out.Line("IN  - SMITH J; JONES K");
    out.Line("PN  - US5612345 A 970117 (9712)");
    out.Line("-A- (ABSTRACT)");
    Paragraph(out, rnd, "AB  - ", 6, rnd.Between(60, 240));
    out.Line("");
    out.Line("");
    Paragraph(out, rnd, "MC  - ", 6, rnd.Between(4, 12));
    out.Line("");
}

void OrbitSession(Writer& out, Random& rnd, int session, long long target) {
    out.Line("ORBIT SEARCH SERVICE  17 JAN 97  10:02:11   SESSION " + Num(session));
    out.Line("YOU ARE NOW CONNECTED TO THE WPIL DATABASE.");
    out.Line("SS 1? heart attack");
    out.Line("PSTG (" + Num(rnd.Between(100, 9000)) + ")");
    for (int batch = 0; batch < 3 && out.Bytes() < target; ++batch) {
        const int total = rnd.Between(100, 400);
        out.Line("SS 2? prt fu 1-" + Num(total));
        out.Line("");
        for (int item = 1; item <= total && out.Bytes() < target; ++item)
            OrbitRecord(out, rnd, item);
        out.Line("SS 2? ");
    }
    out.Line("SS 3? logoff");
    out.Line("ELAPSED TIME ON WPIL: 0.28 HRS.");
    out.Line("YOUR SESSION COST: $12.34");
    out.Line(": END OF SESSION");
}

int Usage() {
    std::fprintf(stderr, "usage: gen-captures dialog|dialmail|stn|orbit|adhoc MEGABYTES OUTPUT [SEED]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5)
        return Usage();
    const std::string host = argv[1];
    const double megabytes = std::atof(argv[2]);
    if (megabytes < 0)
        return Usage();
    const long long target = static_cast<long long>(megabytes * 1e6);
    Random rnd(argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 1997);
    Writer out(argv[3]);
    void (*session)(Writer&, Random&, int, long long) = nullptr;
    if (host == "dialog")
        session = DialogSession;
    else if (host == "dialmail")
        session = DialmailSession;
    else if (host == "adhoc")
        session = AdHocSession;
    else if (host == "stn")
        session = StnSession;
    else if (host == "orbit")
        session = OrbitSession;
    else
        return Usage();
    for (int n = 1; out.Bytes() < target; ++n)
        session(out, rnd, n, target);
    return 0;
}
