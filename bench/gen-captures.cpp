// gen-captures: writes a synthetic capture of an online session, of any size, for the filter benchmarks.
//   gen-captures HOST MEGABYTES OUTPUT [SEED]      HOST: dialog, dialmail, stn, orbit, adhoc, brs, ovid,
//                                                  datastar, djnr or nlm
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

// Pseudo-random source with 64 bits of state, so a given seed always produces the same capture.
// Every generator draws from one shared instance, so any added or reordered draw changes all of
// the text after it.
class Random {
public:
    // A zero seed is replaced by a fixed nonzero constant, because the shift-and-xor steps in Next
    // map a zero state to zero forever.
    explicit Random(std::uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ULL) {}
    // Xorshift step: left 13, right 7, left 17, each XORed into the state. The new state is also
    // the value returned.
    std::uint64_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    // Returns a value in [0, n) as the remainder of Next; n must be positive, since zero would
    // divide by zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // Inclusive range: Between(6, 18) is 6 + Below(13), which gives 6 to 18.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

private:
    // The whole generator state, changed only by Next.
    std::uint64_t s_;
};

// Vocabulary for titles and paragraphs. Some entries hold a blank ("in vitro") or punctuation, so
// one drawn "word" can print as two tokens.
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
// The element count comes from sizeof, so adding a row to kWords needs no other change (14 rows of
// 7 give 98 entries).
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// Owns the output file and counts the bytes written. Every generator stops on Bytes(), so this
// count is what ends the output.
class Writer {
public:
    // A file that cannot be opened ends the whole program with status 1 rather than throwing.
    // Binary mode keeps the CRLF endings exactly as written.
    explicit Writer(const char* path) : f_(std::fopen(path, "wb")) {
        if (!f_) {
            std::perror(path);
            std::exit(1);
        }
        // A 1 MiB full buffer, because output comes as many short line writes.
        std::setvbuf(f_, nullptr, _IOFBF, 1 << 20);
    }
    // Buffered data is flushed at close. A failure there still exits with status 1, even though
    // main has already returned 0.
    ~Writer() {
        if (std::fclose(f_) != 0) {
            std::perror("close");
            std::exit(1);
        }
    }
    // Writes one line with a CRLF ending. Callers pass text without a line break.
    void Line(std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), f_);
        std::fwrite("\r\n", 1, 2, f_);
        // Counts the text plus the two ending bytes, so an empty line adds 2.
        bytes_ += static_cast<long long>(text.size()) + 2;
    }
    // Bytes handed to Line so far; this is not a file position.
    long long Bytes() const { return bytes_; }

private:
    // Open for the Writer's whole life; closed only in the destructor.
    std::FILE* f_;
    // Running total from Line; the size checks in every session loop read it.
    long long bytes_ = 0;
};

// Decimal text of n, used to build the numbered lines.
std::string Num(long long n) {
    return std::to_string(n);
}

// Words wrapped at width, every line but the first indented by indent blanks.
void Paragraph(Writer& out, Random& rnd, std::string first, int indent, int words, int width = 74) {
    // The line starts with the caller's prefix (a field tag such as "AB   " or a margin). Words
    // are then added after it.
    std::string line = std::move(first);
    // Continuation margin. Callers pass an indent equal to their prefix width, so wrapped text
    // lines up under the first word.
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    // With words equal to 0, only the prefix line is written, as for the fixed author line.
    for (int i = 0; i < words; ++i) {
        // Each word is drawn independently from kWords.
        const char* w = kWords[rnd.Below(kWordCount)];
        // Wraps when a blank plus the word would pass width, but only if the line holds more than
        // the margin. A word too long for an empty margin line is still appended. Example: at 70
        // characters, "patients" gives 70+1+8=79>74, so the line is written and a new one starts
        // as the margin plus "patients".
        if (line.size() + 1 + std::strlen(w) > static_cast<std::size_t>(width) && line.size() > pad.size()) {
            out.Line(line);
            line = pad;
        } else if (!line.empty() && line.back() != ' ') {
            // No blank is added after a prefix that already ends in one, such as "AB   ". With an
            // empty start, the first word starts the line.
            line += ' ';
        }
        // After a wrap the word goes straight after the margin, because the margin is all blanks.
        line += w;
    }
    // Writes the unfinished last line, even when it holds only the prefix.
    out.Line(line);
}

// ASCII-only upper-casing; bytes outside a to z are left as they are.
std::string Upper(std::string s) {
    // Changes the copy in place, one char at a time.
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // The copy taken by value is returned, so the caller's string is unchanged.
    return s;
}

// A run of random words joined by single blanks, with no blank at either end.
std::string Title(Random& rnd, int words) {
    std::string t;
    for (int i = 0; i < words; ++i) {
        if (i)
            t += ' ';
        // Consumes one random draw per word, which moves the shared stream forward.
        t += kWords[rnd.Below(kWordCount)];
    }
    return t;
}

// ---- Dialog

// A record's text after its header line.
void DialogRecordBody(Writer& out, Random& rnd);

// The header " set/type/item" names the set, the display format and the item number that the ?t
// command asked for. Both it and Dialmail's header lead into the same body.
void DialogRecord(Writer& out, Random& rnd, int set, const std::string& type, int item) {
    // A blank line separates records, so each record starts with its header line.
    out.Line("");
    out.Line(" " + Num(set) + "/" + type + "/" + Num(item));
    DialogRecordBody(out, rnd);
}

// Shared by the Dialog and DIALMAIL generators, which differ only in the header line before it.
void DialogRecordBody(Writer& out, Random& rnd) {
    out.Line("DIALOG(R)File 155:MEDLINE(R)");
    out.Line("(c) format only 1997 The Dialog Corp. All rts. reserv.");
    out.Line("");
    out.Line(Num(rnd.Between(1000000, 9999999)) + "   " + Num(rnd.Between(90000000, 99999999)));
    // The title is upper-cased, and its wrapped lines get a two-blank margin.
    Paragraph(out, rnd, "  " + Upper(Title(rnd, 4)), 2, rnd.Between(6, 18));
    Paragraph(out, rnd, "  Smith J; Jones K; Brown A", 2, 0);
    Paragraph(out, rnd, "  Department of Medicine, University Hospital.", 2, rnd.Between(2, 8));
    out.Line("  Journal of Clinical Research (UNITED STATES)  Jan 1997,  " + Num(rnd.Between(1, 99)) + " (" +
             Num(rnd.Between(1, 12)) + ")  p" + Num(rnd.Between(1, 999)) + "-" + Num(rnd.Between(1, 999)));
    out.Line("  ISSN: 0021-9738   Journal Code: HS7");
    out.Line("  Languages: ENGLISH");
    out.Line("  Document type: JOURNAL ARTICLE");
    out.Line("");
    // One to three abstract paragraphs. After each, there is a 1 in 3 chance of a blank line
    // between them.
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

// A session writes its logon lines, then up to 4 display batches, then logoff. The size check ends
// the batch and item loops early, but logoff is always written, so a file runs a little past the
// target.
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
    // Each batch is one ?t command on a new set number.
    for (int batch = 0; batch < 4 && out.Bytes() < target; ++batch) {
        const int count = rnd.Between(50, 200);
        // Picks one of the six display formats for the batch. That format appears both in the
        // command and in each record header.
        static const char* const types[] = {"5", "7", "3,AB", "9", "KWIC", "6"};
        const std::string type = types[rnd.Below(6)];
        out.Line("?t s" + Num(set) + "/" + type + "/1-" + Num(count));
        for (int item = 1; item <= count && out.Bytes() < target; ++item) {
            DialogRecord(out, rnd, set, type, item);
            // A 1 in 25 chance of a stray date line between records.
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
    // DIALMAIL wraps up to five mail items, each of 50 to 200 records. The record counter runs
    // across items, while n restarts at 1 in each item.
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
    // The loop stops either after five items or when the size target is reached, whichever comes
    // first.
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
    // Marked records are bracketed by "-begin-" and "-end-", while the "* prompt:" lines and blank
    // lines fall outside the markers. Up to 200 items come per call; main calls again with the
    // next session number.
    out.Line("Session " + Num(session) + " of an unsupported host");
    out.Line("* prompt: find heart attack");
    // Checks the target before each item, so the last record is always completed with its -end-
    // line.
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
    // The answer line carries the item number and batch total, for example "ANSWER 3 OF 250".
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
    // The count runs down from a random 1 to 6. Only the last paragraph (it == 1) gets the "IT   "
    // tag; the ones before it get the blank margin.
    for (int it = rnd.Between(1, 6); it > 0; --it)
        Paragraph(out, rnd, it == 1 ? "IT   " : "     ", 5, rnd.Between(6, 30));
    // A 1 in 20 chance of a trailing REFERENCE block.
    if (rnd.Below(20) == 0) {
        out.Line("");
        out.Line("REFERENCE  " + Num(rnd.Between(1, 40)));
        Paragraph(out, rnd, "     ", 5, rnd.Between(6, 20));
    }
}

// Up to 3 "d l3" display batches of 100 to 400 records each, between fixed cost, file and logoff
// lines.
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
    // A 1 in 15 chance of a group banner line before the item number.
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
    // Two blank lines between the abstract and the MC field.
    out.Line("");
    out.Line("");
    Paragraph(out, rnd, "MC  - ", 6, rnd.Between(4, 12));
    out.Line("");
}

// Records follow each "prt fu" command. A bare "SS 2? " prompt closes each batch.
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

// ---- BRS .. mode

void BrsRecord(Writer& out, Random& rnd, int item) {
    // The item number is right-aligned in 8 columns, so 42 prints as "      42". Sixteen bytes
    // hold any int at that width.
    char number[16];
    std::snprintf(number, sizeof number, "%8d", item);
    out.Line(number);
    out.Line("AN  " + Num(rnd.Between(80000000, 97999999)) + ".");
    out.Line("AU  Smith-J.  Jones-K.  Brown-A.");
    Paragraph(out, rnd, "TI  " + Title(rnd, 4), 4, rnd.Between(6, 16));
    out.Line("SO  J-Clin-Res. " + Num(rnd.Between(1980, 1997)) + " Jan; " + Num(rnd.Between(1, 99)) + "(" +
             Num(rnd.Between(1, 12)) + "): " + Num(rnd.Between(1, 999)) + "-" + Num(rnd.Between(1, 999)) +
             ".");
    Paragraph(out, rnd, "MJ  ", 4, rnd.Between(4, 12));
    out.Line("");
    Paragraph(out, rnd, "AB  ", 4, rnd.Between(60, 240));
    out.Line("");
}

// Each batch ends with the end-of-list line and a fresh prompt. Logoff writes connect-time and
// cost lines.
void BrsSession(Writer& out, Random& rnd, int session, long long target) {
    out.Line("BRS/SEARCH SERVICE  SESSION " + Num(session));
    out.Line("ENTER SEARCH TERMS, COMMAND, OR ..");
    out.Line(" 1_: myocardial adj infarction");
    out.Line("ANSWER  1     " + Num(rnd.Between(1000, 9000)) + " DOCUMENTS FOUND");
    for (int batch = 0; batch < 3 && out.Bytes() < target; ++batch) {
        const int total = rnd.Between(100, 400);
        out.Line(" 2_: ..p 1 all/doc=1-" + Num(total));
        for (int item = 1; item <= total && out.Bytes() < target; ++item)
            BrsRecord(out, rnd, item);
        out.Line("END OF DOCUMENTS IN LIST");
        out.Line("ENTER SEARCH TERMS, COMMAND, OR ..");
    }
    out.Line(" 3_: ..off");
    out.Line("*CONNECT TIME  0:28:11 HH:MM:SS  0.470 DEC HRS  SESSION " + Num(session));
    out.Line("ESTIMATED SESSION COST: $41.37");
    out.Line("*SIGN OFF  10:30:11  01/17/97");
    out.Line("BRS DISCONNECTED AT 10:30:11");
}

// ---- Ovid: every record line carries a nine-character field margin

void OvidRecord(Writer& out, Random& rnd, int item, int& page) {
    // Record lines use a nine-character margin, matching the "  TI  -  " prefix width passed as
    // the indent.
    out.Line("<" + Num(item) + ">");
    out.Line("  UI  -  " + Num(rnd.Between(80000000, 97999999)));
    out.Line("  AU  -  Smith J");
    out.Line("  AU  -  Jones K");
    Paragraph(out, rnd, "  TI  -  " + Title(rnd, 4), 9, rnd.Between(6, 16));
    out.Line("  SO  -  Journal of Clinical Research. " + Num(rnd.Between(1, 99)) + "(" +
             Num(rnd.Between(1, 12)) + "):" + Num(rnd.Between(1, 999)) + "-" + Num(rnd.Between(1, 999)) +
             ", 1997 Jan.");
    Paragraph(out, rnd, "  AB  -  ", 9, rnd.Between(60, 240));
    Paragraph(out, rnd, "  MH  -  ", 9, rnd.Between(4, 14));
    out.Line("");
    // A 1 in 4 chance of a page footer. The page number is the session counter, so pages run
    // across batches starting at 1.
    if (rnd.Below(4) == 0) {
        out.Line("                                                      Page Number : " + Num(++page));
        out.Line("");
    }
}

// Each batch repeats the database and search-history header. The Citations count is a separate
// random draw, unrelated to the records actually written.
void OvidSession(Writer& out, Random& rnd, int session, long long target) {
    out.Line("Ovid Technologies, Inc. Email Service  Session " + Num(session));
    out.Line("------------------------------");
    out.Line("Search for: myocardial infarction.mp.");
    out.Line("Citations: 1-" + Num(rnd.Between(100, 400)));
    out.Line("");
    // Shared with every OvidRecord call through a reference, so the numbering goes on across
    // batches.
    int page = 0;
    for (int batch = 0; batch < 3 && out.Bytes() < target; ++batch) {
        const int total = rnd.Between(100, 400);
        out.Line("Database: MEDLINE <1966 to December 1996>");
        out.Line("Set                  Search                                 Results");
        out.Line("1     myocardial infarction.mp.                             " +
                 Num(rnd.Between(1000, 9000)));
        out.Line("");
        for (int item = 1; item <= total && out.Bytes() < target; ++item)
            OvidRecord(out, rnd, item, page);
    }
    out.Line("Transmission complete ...");
    out.Line("Turn off screen capture.");
    out.Line("Press Enter once screen capture is off");
}

// ---- DataStar

void DataStarRecord(Writer& out, Random& rnd, int item, int total) {
    // Formats as "%8d  MEDL", so item 7 gives "       7  MEDL". Twenty-four bytes hold any int at
    // that width plus the suffix.
    char number[24];
    std::snprintf(number, sizeof number, "%8d  MEDL", item);
    out.Line(number);
    out.Line("AN  " + Num(rnd.Between(80000000, 97999999)) + "  MEDL  9703.");
    Paragraph(out, rnd, "TI  " + Title(rnd, 4), 4, rnd.Between(6, 16));
    out.Line("AU  Smith-J, Jones-K, Brown-A.");
    out.Line("SO  J-Clin-Res; " + Num(rnd.Between(1, 99)) + "(" + Num(rnd.Between(1, 12)) +
             "): " + Num(rnd.Between(1, 999)) + "-" + Num(rnd.Between(1, 999)) + " (1997).");
    out.Line("");
    Paragraph(out, rnd, "AB  ", 4, rnd.Between(60, 240));
    Paragraph(out, rnd, "DE  ", 4, rnd.Between(4, 14));
    // A 1 in 10 chance of a "TX n OF total." line inside the record.
    if (rnd.Below(10) == 0)
        out.Line("TX " + Num(item) + " OF " + Num(total) + ".");
    out.Line("");
    out.Line("END OF DOCUMENT");
}

// After each record the session writes its own "n OF total." line, in addition to the occasional
// one inside the record.
void DataStarSession(Writer& out, Random& rnd, int session, long long target) {
    out.Line("DATA-STAR  SESSION " + Num(session) + "  10:02:11");
    out.Line("D-S - SEARCH MODE - ENTER QUERY");
    out.Line("1_: myocardial adj infarction");
    out.Line("RESULT " + Num(rnd.Between(1000, 9000)));
    for (int batch = 0; batch < 3 && out.Bytes() < target; ++batch) {
        const int total = rnd.Between(100, 400);
        out.Line("2_: ..p 1 all/doc=1-" + Num(total));
        out.Line("");
        for (int item = 1; item <= total && out.Bytes() < target; ++item) {
            DataStarRecord(out, rnd, item, total);
            out.Line("  " + Num(item) + " OF " + Num(total) + ".");
        }
        out.Line("D-S - SEARCH MODE - ENTER QUERY");
    }
    out.Line("3_: ..off");
    out.Line("HAPPY HOUR on database MEDL ends at 18:00");
}

// ---- Dow Jones News/Retrieval //TEXT

void DjnrRecord(Writer& out, Random& rnd, int item) {
    // The document header is chosen at random between two layouts, one flush-left and one
    // indented.
    if (rnd.Below(2) == 0)
        out.Line("DOCUMENT=" + Num(item));
    else
        out.Line("                                 DOCUMENT  " + Num(item));
    out.Line("");
    out.Line("HL  " + Upper(Title(rnd, 5)));
    out.Line("DD  01/17/97");
    out.Line("SO  WALL STREET JOURNAL (J), PAGE A" + Num(rnd.Between(1, 24)));
    out.Line("");
    for (int p = rnd.Between(2, 5); p > 0; --p) {
        // The indent is 0, so only the first line of each paragraph has the four-blank lead;
        // wrapped lines start at column one.
        Paragraph(out, rnd, "    ", 0, rnd.Between(30, 90));
        out.Line("");
    }
    // One of two end markers is chosen at random, then a continue prompt.
    out.Line(rnd.Below(2) ? "End of document." : "* END OF DOCUMENT.");
    out.Line("Press ENTER to continue");
}

// The "CURRENT FILE_" line numbers batches from 0.
void DjnrSession(Writer& out, Random& rnd, int session, long long target) {
    out.Line("DOW JONES NEWS/RETRIEVAL  SESSION " + Num(session));
    out.Line("//TEXT");
    out.Line("ENTER QUERY");
    out.Line("..s heart attack and drug");
    for (int batch = 0; batch < 3 && out.Bytes() < target; ++batch) {
        const int total = rnd.Between(100, 400);
        out.Line("CURRENT FILE_" + Num(batch) + ": WSJ");
        for (int item = 1; item <= total && out.Bytes() < target; ++item)
            DjnrRecord(out, rnd, item);
        out.Line("End of documents in list");
    }
    out.Line("..s");
    out.Line("//DISC");
}

// ---- National Library of Medicine

void NlmRecord(Writer& out, Random& rnd, int item) {
    // A 1 in 3 chance of a bare number; otherwise the number is followed by " (MEDLINE)".
    out.Line(rnd.Below(3) == 0 ? Num(item) : Num(item) + " (MEDLINE)");
    out.Line("AU  - Smith J");
    out.Line("AU  - Jones K");
    Paragraph(out, rnd, "TI  - " + Title(rnd, 4), 6, rnd.Between(6, 16));
    Paragraph(out, rnd, "AB  - ", 6, rnd.Between(60, 240));
    Paragraph(out, rnd, "MH  - ", 6, rnd.Between(4, 14));
    out.Line("SO  - J Clin Res 1997 Jan;" + Num(rnd.Between(1, 99)) + "(" + Num(rnd.Between(1, 12)) +
             "):" + Num(rnd.Between(1, 999)) + "-" + Num(rnd.Between(1, 999)));
    out.Line("");
}

// User and program turns alternate as "USER:" and "PROG:" lines around each command.
void NlmSession(Writer& out, Random& rnd, int session, long long target) {
    out.Line("NATIONAL LIBRARY OF MEDICINE  SESSION " + Num(session));
    out.Line("USER:");
    out.Line("myocardial infarction");
    out.Line("PROG:");
    out.Line("SS (1) PSTG (" + Num(rnd.Between(1000, 9000)) + ")");
    out.Line("SS 2 /C?");
    for (int batch = 0; batch < 3 && out.Bytes() < target; ++batch) {
        const int total = rnd.Between(100, 400);
        out.Line("USER:");
        out.Line("prt");
        out.Line("PROG:");
        for (int item = 1; item <= total && out.Bytes() < target; ++item) {
            NlmRecord(out, rnd, item);
            // After every 50th item of a batch (50, 100, ...), a continue-printing exchange is
            // inserted.
            if (item % 50 == 0) {
                out.Line("CONTINUE PRINTING? (YES/NO)");
                out.Line("USER:");
                out.Line("Y");
                out.Line("PROG:");
            }
        }
        out.Line("SS 3 /C?");
    }
    out.Line("USER:");
    out.Line("stop");
    out.Line("TIME 0:28:11");
    out.Line("GOOD BYE!");
}

// Status 2 marks bad arguments.
int Usage() {
    std::fprintf(stderr, "usage: gen-captures dialog|dialmail|stn|orbit|adhoc|brs|ovid|datastar|djnr|nlm "
                         "MEGABYTES OUTPUT [SEED]\n");
    return 2;
}

} // namespace

// Arguments are checked, the generator is seeded, OUTPUT is opened, and the chosen host's session
// is repeated until the byte target is reached.
int main(int argc, char** argv) {
    // HOST, MEGABYTES and OUTPUT are required, and SEED is optional, so argc is 4 or 5.
    if (argc < 4 || argc > 5)
        return Usage();
    const std::string host = argv[1];
    // A non-number reads as 0, which gives an empty output file.
    const double megabytes = std::atof(argv[2]);
    if (megabytes < 0)
        return Usage();
    // Megabytes are decimal: 2.5 becomes 2500000 bytes.
    const long long target = static_cast<long long>(megabytes * 1e6);
    // Seed 1997 unless one is given. A seed that fails to parse reads as 0, which Random replaces
    // with its constant, so it matches seed 0.
    Random rnd(argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 1997);
    // OUTPUT is opened before HOST is checked, so an unknown host still leaves the file created
    // and empty.
    Writer out(argv[3]);
    // Every session generator has this signature, so dispatch is one pointer chosen by name.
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
    else if (host == "brs")
        session = BrsSession;
    else if (host == "ovid")
        session = OvidSession;
    else if (host == "datastar")
        session = DataStarSession;
    else if (host == "djnr")
        session = DjnrSession;
    else if (host == "nlm")
        session = NlmSession;
    else
        return Usage();
    // Sessions are numbered from 1. A target of 0 runs none, and any other target is passed,
    // because each session finishes its closing lines.
    for (int n = 1; out.Bytes() < target; ++n)
        session(out, rnd, n, target);
    return 0;
}
