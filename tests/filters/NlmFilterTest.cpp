// The NLM filter: item number lines, the 23 end markers, the blank line before a label, and one capture
// compared byte for byte.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/NlmFilter.h"

#include <gtest/gtest.h>

#include <string>

using namespace qbtest;
using qb::FilterHostNamed;

// The cases pin down the item number line. It is either a bare run of at most four digits, or
// digits, one space and one bracketed group with no spaces or further brackets, with nothing
// before or after. "1 ()" shows the group may be empty.
TEST(NlmRulesTest, ItemNumberLines) {
    struct Case {
        const char* line;
        bool item;
    };
    const Case cases[] = {
        {"1 (ABC)", true},    {"123456 (AB)", true}, {"1 ()", true},      {"1234", true},
        {"0", true},          {"12345", false},      {" 12", false},      {"12 ", false},
        {"12 (A B)", false},  {"12(AB)", false},     {"12a (AB)", false}, {"12 (AB) ", false},
        {"12 (A)(B)", false}, {"12 X(AB)", false},   {"12 (AB", false},   {"(AB) 12", false},
        {"12 )AB(", false},   {"1 (AB))", false},    {"12)", false},      {"1a", false},
        {"", false},
    };
    // Each failure prints the line in quotes, so empty and space-edged cases can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(qb::IsNlmItemNumberLine(c.line), c.item) << "\"" << c.line << "\"";
}

// Positions within a line are as wide as the line: a long bracketed line is tested, not failed.
TEST(NlmRulesTest, LongItemNumberLine) {
    // Forty thousand digits are far past the four allowed for a bare number, so only the bracketed
    // form can pass, and a space inside the brackets still fails it.
    const std::string digits(40000, '7');
    EXPECT_TRUE(qb::IsNlmItemNumberLine(digits + " (AB)"));
    EXPECT_FALSE(qb::IsNlmItemNumberLine(digits + " (A B)"));
}

TEST(NlmRulesTest, RecordEnds) {
    struct Case {
        const char* line;
        bool end;
    };
    // Markers are matched with case, as "OK"/"ok", "ALL"/"all" and "Print" show. Some must fill
    // the whole line ("OK" but not " OK" or "OK."), while others may sit anywhere in it ("12
    // (USER:)", "x CONTINUE PRINTING? y").
    const Case cases[] = {
        {"OK", true},
        {"OK.", false},
        {"ok", false},
        {"Y", true},
        {"y", false},
        {"N", true},
        {"No", false},
        {"n", true},
        {"Yes", false},
        {"x CONTINUE PRINTING? y", true},
        {"USER:", true},
        {"12 (USER:)", true},
        {"user:", false},
        {"print 1-3", true},
        {"PRINTX", true},
        {"Print", false},
        {"all", true},
        {"ALL", false},
        {"CNT 4", true},
        {"PROG:", true},
        {"PROG", false},
        {"SS 1 /C?", true},
        {"S S", false},
        {"stop", true},
        {"TIME 10:30", true},
        {"...", true},
        {"..", false},
        {"GOOD BYE", true},
        {"THEORY OF SLEEP", true},
        {"The theory", false},
        {"*** x", true},
        {"** x", false},
        {"x READY TO PRINT FROM 1", true},
        {"x YOUR LAST SEARCH", true},
        {"x REPRINT PRIOR SEARCH", true},
        {"USE 'PRINTSPECS' x", true},
        {"PRINTSPECS", true},
        {"x PRINTSPECS", false},
        {"SUPERPRINT COMPLETED.", true},
        {"SUPERPRINT COMPLETED", false},
        {" OK", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qb::IsNlmRecordEnd(c.line), c.end) << "\"" << c.line << "\"";
}

TEST(NlmFilterTest, RecordLines) {
    // In the worked example the capture's blank line inside record 1 is not copied, a blank line
    // is written before label 2, and the "Y" after the end marker is dropped. The second case
    // shows that the blank line before a label appears only once some line has been copied: there
    // is none before label 2, but there is one before label 4 even though record 3 stayed empty.
    RunSequences(FilterHostNamed("nlm"),
                 {
                     {"the worked example",
                      {"SS 1 /C?", "1 (ABC)", "TI  - Noise and health", "", "AU  - Smith J", "2",
                       "TI  - Sleep", "CONTINUE PRINTING? (YES/NO)", "Y"},
                      {"Record - 1", "", "TI  - Noise and health", "AU  - Smith J", "", "Record - 2", "",
                       "TI  - Sleep"}},
                     {"no blank line before a label while nothing has been copied",
                      {"1", "2", "a", "3", "4"},
                      {"Record - 1", "", "Record - 2", "", "a", "", "Record - 3", "", "", "Record - 4", ""}},
                     {"an item number line that is also an end marker opens an empty record",
                      {"12 (USER:)", "a", "13", "b"},
                      {"Record - 1", "", "Record - 2", "", "b"}},
                     {"a long bracketed line is filtered",
                      {"1 (AB)", "a", std::string(40000, '9') + " (CD)", "b"},
                      {"Record - 1", "", "a", "", "Record - 2", "", "b"}},
                     {"no item number line", {"12345", " 12", "(AB) 12", "text"}, {}},
                     {"an empty capture", {}, {}},
                 });
}
