// The BRS .. filter: answer-number lines, the end lines, the write rules, and one capture compared byte
// for byte.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/BrsFilter.h"

#include <gtest/gtest.h>

using namespace qbtest;
using qb::FilterHostNamed;

// Going by the cases, an answer-number line is exactly eight characters: blanks, then at least one
// digit running to the last column. " 1234567" passes, while "      1 " fails on its trailing
// blank and "    12 3" fails on the blank between digits.
TEST(BrsRulesTest, AnswerNumberLines) {
    struct Case {
        const char* line;
        bool answer;
    };
    // Seven and nine characters both fail, so the length is part of the test and not just the
    // digits.
    const Case cases[] = {
        {"       1", true},  {"00000001", true},   {"     123", true},  {"12345678", true},
        {"    12 3", false}, {"   12A  ", false},  {"    123A", false}, {"        ", false},
        {"1234567", false},  {"123456789", false}, {"      1 ", false}, {" 1234567", true},
        {"", false},
    };
    // The line is quoted in the failure message, so leading and trailing blanks stay visible.
    for (const Case& c : cases)
        EXPECT_EQ(qb::IsBrsAnswerNumberLine(c.line), c.answer) << "\"" << c.line << "\"";
}

// Most of the end texts may stand anywhere in the line, but their case and their blanks must
// match. "SEARCH" needs two blanks before the number and one after the arrow.
TEST(BrsRulesTest, RecordEnds) {
    struct Case {
        const char* line;
        bool end;
    };
    // "END OF" and "REQUEST" are tested separately, so they match in either order, and may even
    // share the blank between them.
    const Case cases[] = {
        {"END OF 3 REQUEST", true},
        {"END OF REQUEST", true}, // the two texts may share the blank
        {"x END OF  REQUEST", true},
        {" REQUEST END OF ", true}, // the two texts in either order
        {"END OF x", false},
        {"xx END OF DOCUMENTS IN LIST", true},
        {"ENTER ANSWER NUMBER-->", true},
        {"ENTER ANSWER NUMBER->", false},
        {"ENTER SEARCH TERMS, COMMAND, OR ..", true},
        {"ENTER SEARCH TERMS, COMMAND, OR", false},
        {"SEARCH  3--> ", true},
        {"SEARCH 3--> ", false}, // one blank after the word
        {"SEARCH  3-->", false}, // no blank after the arrow
        {"SEARCH  the words", false},
        {"ANSWER 1  12 DOCUMENTS FOUND", true},
        {"12 DOCUMENTS FOUND", false},
        {"*CONNECT TIME  0:01", true},
        {"*CONNECT TIME 0:01", false},
        {"ESTIMATED", false},
        {"SESSION COST: $2", false},
        {"ESTIMATED SESSION COST: $2", true},
        {"*SIGN OFF  10:31", true},
        {"*sign off  10:31", false},
        {"BRS DISCONNECTED AT 10:31", true},
        {"BRS DISCONNECTED", false},
        {"", false},
    };
    // Each line is quoted in the failure message, as in the answer-number test.
    for (const Case& c : cases)
        EXPECT_EQ(qb::IsBrsRecordEnd(c.line), c.end) << "\"" << c.line << "\"";
}

// Each sequence gives a name, the capture lines and the expected .PRO lines; an empty .PRO list
// means zero records.
TEST(BrsFilterTest, RecordLines) {
    // In the first sequence, "042" and "00000007" give Record - 1 and Record - 2, because labels
    // count the records and ignore the digits.
    RunSequences(FilterHostNamed("brs"),
                 {
                     {"the label numbers its own count, not the digits",
                      {"prompt", "     042", "TI  x", "00000007", "TI  y"},
                      {"Record - 1", "", "TI  x", "", "Record - 2", "", "TI  y"}},
                     {"an end line directly after the answer-number line",
                      {"       1", "ENTER ANSWER NUMBER-->", "text", "       2", "t"},
                      {"Record - 1", "", "", "Record - 2", "", "t"}},
                     {"empty lines dropped, lines of blanks written",
                      {"       1", "", "a", "", "  ", "b"},
                      {"Record - 1", "", "a", "  ", "b"}},
                     {"the end line and the lines after it are not written",
                      {"       1", "a", "*SIGN OFF  ", "b", "BRS DISCONNECTED x", "c"},
                      {"Record - 1", "", "a"}},
                     {"end lines outside a record change nothing",
                      {"ENTER ANSWER NUMBER-->", "x", "       1", "a"},
                      {"Record - 1", "", "a"}},
                     {"no answer-number line", {"        ", "1234567", "123456789", "text"}, {}},
                     {"an empty capture", {}, {}},
                 });
}
