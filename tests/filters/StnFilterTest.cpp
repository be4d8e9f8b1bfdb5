// The STN and Orbit/Questel filters: line kinds, record starts and ends, the write rules, and one capture
// of each host compared byte for byte.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/StnFilter.h"

#include <gtest/gtest.h>

using namespace qbtest;
using qb::FilterHostNamed;

// Each row gives a line, the line before it and the two expected answers. IsDashLine also looks at
// the previous line, while IsDashHeading judges the line alone. So a heading right after a
// bibliographic group line, or one with letters or blanks in its number text, is a heading but no
// dash line.
TEST(StnRulesTest, DashLinesAndDashHeadings) {
    struct Case {
        const char* line;
        const char* prev;
        bool dashLine;
        bool heading;
    };
    const Case cases[] = {
        {"-12- (ABC)", "", true, true},
        {"-- (ABC)", "", true, true},                        // empty number text
        {"-7- ()", "", true, true},                          // empty code text
        {"-1- x (ABC)", "", true, true},                     // text between is not tested
        {"-12- (ABC)", "*** BIBLIO GROUP ***", false, true}, // right after a bibliographic group line
        {"-12- (ABC)", "x *** BIBLIO GROUP *** y", false, true},
        {"-A- (XYZ)", "", false, true}, // letters in the number text
        {"- 1 - (ABC)", "", false, true},
        {"-1-(ABC)", "", false, false},   // no hyphen followed by a blank
        {"-1- (ABC) ", "", false, false}, // a blank after the bracket
        {"-1- (AbC)", "", false, false},  // a small letter in the code text
        {"-1- (A B)", "", false, false},
        {"-1-2- (ABC)", "", false, false}, // three hyphens
        {"-1- (A)(B)", "", false, false},  // two opening brackets
        {"-1- ABC)", "", false, false},    // no opening bracket
        {"x-1- (ABC)", "", false, false},
        {"-1- (ABC", "", false, false},
        {"", "", false, false},
    };
    for (const Case& c : cases) {
        // The message names the line and its previous line, so a failing row can be told from the
        // many similar ones.
        EXPECT_EQ(qb::IsDashLine(c.line, c.prev), c.dashLine)
            << "\"" << c.line << "\" after \"" << c.prev << "\"";
        EXPECT_EQ(qb::IsDashHeading(c.line), c.heading) << "\"" << c.line << "\"";
    }
}

// An answer line needs a blank before ANSWER and a following "OF" or "of" ("Of" fails, and ANSWER
// with no OF fails). A reference line must start the line, with exactly two blanks after
// REFERENCE. A bibliographic group line needs three asterisks on each side but may sit anywhere in
// the line.
TEST(StnRulesTest, LineKinds) {
    EXPECT_TRUE(qb::IsAnswerLine("L1   ANSWER 1 OF 3  CAPLUS"));
    EXPECT_TRUE(qb::IsAnswerLine("L1 ANSWER 1 of 3"));
    EXPECT_FALSE(qb::IsAnswerLine("L1 ANSWER 1 Of 3"));
    EXPECT_FALSE(qb::IsAnswerLine("ANSWER 1 OF 3")); // no blank before the word
    EXPECT_FALSE(qb::IsAnswerLine("ALL L# QUERIES AND ANSWER SETS ARE DELETED"));
    EXPECT_TRUE(qb::IsReferenceLine("REFERENCE  1"));
    EXPECT_FALSE(qb::IsReferenceLine("REFERENCE 1"));
    EXPECT_FALSE(qb::IsReferenceLine(" REFERENCE  1"));
    EXPECT_TRUE(qb::IsBiblioGroupLine("x *** BIBLIO GROUP *** y"));
    EXPECT_FALSE(qb::IsBiblioGroupLine("** BIBLIO GROUP ***"));
}

// The ends are case-sensitive. "logoff" is tested as a prefix, so "logoffs" ends a record but
// "Logoff" and "LOGOFF" do not. "SESSION" ends only at the start of the line, while the cost
// phrases and "IS NOT A VALID FORMAT" end anywhere. One colon at the start is enough, and the
// empty line never ends a record.
TEST(StnRulesTest, RecordEnds) {
    struct Case {
        const char* line;
        bool end;
    };
    const Case cases[] = {
        {"=> d l1", true},
        {"= > d", false},
        {"SS 1?", true},
        {"SS1?", false},
        {"prt fu 1-3", true},
        {"PRT fu", false},
        {"logoff", true},
        {"logoffs", true},
        {"Logoff", false},
        {"LOGOFF", false},
        {"SESSION", true},
        {"x SESSION", false},
        {"ELAPSED TIME", true},
        {"YOUR SESSION COST", true},
        {"TYMNET: x", true},
        {":", true},
        {": x", true},
        {"a COST IN U.S. DOLLARS b", true},
        {"FULL ESTIMATED COST", true},
        {"x IS NOT A VALID FORMAT", true},
        {"cost in u.s. dollars", false},
        {"COST IN US DOLLARS", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qb::IsStnRecordEnd(c.line), c.end) << "\"" << c.line << "\"";
}

// Each sequence is a name, the capture's lines and the record file's lines; labels "Record - N"
// count over the whole capture. In the worked example the answer line starts record 1 with its
// empty line, and the prompt line before it is dropped. The dash heading inside the record is
// dropped too. Of the blank run "" and "  " only the first is written. "=> d" ends the record, and
// the group line starts record 2.
TEST(StnFilterTest, RecordLines) {
    RunSequences(
        FilterHostNamed("stn"),
        {
            {"the worked example",
             {"a prompt line", "L1   ANSWER 1 OF 5", "a line of text", "-A- (XYZ)", "", "  ", "=> d",
              "*** BIBLIO GROUP ***"},
             {"Record - 1", "", "a line of text", "", "Record - 2", ""}},
            {"answer line with lower-case of", {"L1 ANSWER 2 of 7", "t"}, {"Record - 1", "", "t"}},
            {"ANSWER without OF decides alone, even on a bibliographic group line",
             {"x ANSWER *** BIBLIO GROUP ***", "t"},
             {}},
            {"ANSWER without OF decides alone, even on a dash line", {"-1- ANSWER (ABC)", "t"}, {}},
            {"reference line: no empty line after the label",
             {"REFERENCE  1", "text"},
             {"Record - 1", "text"}},
            {"REFERENCE and one blank is no reference line", {"REFERENCE 1", "text"}, {}},
            {"a blank line right after the start line is written",
             {"L1 ANSWER 1 OF 2", "", "t"},
             {"Record - 1", "", "", "t"}},
            {"of a run of blank lines only the first, with its blanks",
             {"L1 ANSWER 1 OF 2", "t", "   ", "", " ", "u"},
             {"Record - 1", "", "t", "   ", "u"}},
            {"a dash line right after a bibliographic group line starts nothing and is dropped",
             {"*** BIBLIO GROUP ***", "-1- (ABC)", "t"},
             {"Record - 1", "", "t"}},
            {"lines that are neither dash lines nor dash headings are written unchanged",
             {"*** BIBLIO GROUP ***", "-1-(ABC)", "-1- (ABC) ", "-1- (AbC)", "-1-2- (ABC)", "-1- (A)(B)"},
             {"Record - 1", "", "-1-(ABC)", "-1- (ABC) ", "-1- (AbC)", "-1-2- (ABC)", "-1- (A)(B)"}},
            {"dash heading with letters outside a record is ignored", {"-A- (XYZ)", "x"}, {}},
            {"logoff ends a record; Logoff and LOGOFF do not",
             {"*** BIBLIO GROUP ***", "Logoff x", "LOGOFF y", "logoff", "z"},
             {"Record - 1", "", "Logoff x", "LOGOFF y"}},
            {"SESSION only at the start of a line; the cost line anywhere",
             {"*** BIBLIO GROUP ***", "x SESSION", "a COST IN U.S. DOLLARS", "b"},
             {"Record - 1", "", "x SESSION"}},
            {"a colon at the start ends a record",
             {"*** BIBLIO GROUP ***", "a", ": end", "b"},
             {"Record - 1", "", "a"}},
            {"a start line that also ends leaves the label and its empty line only",
             {"SESSION *** BIBLIO GROUP ***", "a", "-1- (ABC)", "b"},
             {"Record - 1", "", "Record - 2", "", "b"}},
            {"a start inside a record begins the next record",
             {"*** BIBLIO GROUP ***", "a", "-2- (ABC)", "b"},
             {"Record - 1", "", "a", "Record - 2", "", "b"}},
            {"a capture that ends inside a record", {"*** BIBLIO GROUP ***", "a"}, {"Record - 1", "", "a"}},
            {"an empty capture", {}, {}},
        });
}

// Orbit keeps the dash and group-line rules, but answer and reference lines start nothing and are
// plain text inside a record. A group line beginning with REFERENCE and two blanks gets no empty
// line after its label, as an STN reference line does.
TEST(OrbitFilterTest, RecordLines) {
    RunSequences(FilterHostNamed("orbit"),
                 {
                     {"an answer line starts nothing", {"L1 ANSWER 1 OF 2", "t"}, {}},
                     {"a reference line starts nothing", {"REFERENCE  1", "t"}, {}},
                     {"inside a record both are written",
                      {"-1- (ABC)", "L1 ANSWER 1 OF 2", "REFERENCE  2"},
                      {"Record - 1", "", "L1 ANSWER 1 OF 2", "REFERENCE  2"}},
                     {"a bibliographic group line holding ANSWER without OF starts a record",
                      {"x ANSWER *** BIBLIO GROUP ***", "t"},
                      {"Record - 1", "", "t"}},
                     {"a dash line holding ANSWER starts a record",
                      {"-1- ANSWER (ABC)", "t"},
                      {"Record - 1", "", "t"}},
                     {"a bibliographic group line beginning with REFERENCE and two blanks: no empty line",
                      {"REFERENCE  *** BIBLIO GROUP ***", "t"},
                      {"Record - 1", "t"}},
                     {"dash headings dropped, blank runs written once",
                      {"-1- (WPIL)", "-A- (ABSTRACT)", "a", "", "", "b"},
                      {"Record - 1", "", "a", "", "b"}},
                     {"the end tests", {"-1- (WPIL)", "a", "SS 2? prt fu", "b"}, {"Record - 1", "", "a"}},
                     {"an empty capture", {}, {}},
                 });
}

// The first line's previous line is the run state's current line as the run found it.
TEST(StnFilterTest, FirstLineSeesThePreviousLineItIsGiven) {
    // prevLineAtStart is the line the run treats as coming before the capture's first line. With a
    // group line there, "-1- (ABC)" counts as following a group line, so it is no dash line and
    // starts nothing.
    TempCwd cwd;
    qb::FilterOptions options;
    options.prevLineAtStart = "*** BIBLIO GROUP ***";
    const EngineRun run = RunEngineOn(FilterHostNamed("stn"), Crlf({"-1- (ABC)", "t"}), options);
    // No record at all: the only candidate start line is ruled out by the previous line it was
    // given.
    EXPECT_EQ(run.result.records, 0);
}
