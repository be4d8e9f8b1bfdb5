// The DJN/R //TEXT filter: document lines, the nine end tests with their empty lines, and one capture
// compared byte for byte.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/DjnrFilter.h"

#include <gtest/gtest.h>

using namespace qbtest;
using qb::FilterHostNamed;

// Upper-case `DOCUMENT` counts only when followed by "=" or set between two blanks on each side. A
// single blank, a blank before "=", or any other letter case does not count.
TEST(DjnrRulesTest, DocumentLines) {
    struct Case {
        const char* line;
        bool document;
    };
    const Case cases[] = {
        {"DOCUMENT=1", true},    {"text DOCUMENT=12 text", true},
        {"  DOCUMENT  2", true}, {"x  DOCUMENT  ", true},
        {" DOCUMENT 2", false},  {"  DOCUMENT 2", false},
        {"DOCUMENT =1", false},  {"document=1", false},
        {"Document=1", false},   {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qb::IsDjnrDocumentLine(c.line), c.document) << "\"" << c.line << "\"";
}

// `tests` counts how many end tests a line meets, and `emptyLines` how many empty lines those
// tests add. "Press ENTER to continue" meets a test but adds none. ".." also matches "..S", so
// "..S" meets two tests yet adds one line. Adding "End of document." to ".." adds a second line.
TEST(DjnrRulesTest, EndTestsAndTheirEmptyLines) {
    struct Case {
        const char* line;
        int tests, emptyLines;
    };
    const Case cases[] = {
        {"x * END OF DOCUMENT. y", 1, 1},
        {"* END OF DOCUMENT", 0, 0},
        {"End of document.", 1, 1},
        {"end of document.", 0, 0},
        {"..S", 2, 1}, // also begins with ".."
        {"  ..s  ", 2, 1},
        {"DOC+1", 1, 1},
        {"  DOC+1  ", 1, 1},
        {"doc+1", 0, 0},
        {"DOC+1 x", 0, 0},
        {"CURRENT FILE_A: x", 1, 1},
        {"CURRENT TIME 10:30", 0, 0},
        {"CURRENT_X:_", 0, 0},
        {" CURRENT FILE_A: x", 0, 0},
        {"End of documents in list", 1, 1},
        {"..", 1, 1},
        {"   .. more", 1, 1},
        {". .", 0, 0},
        {".. End of document.", 2, 2},
        {"doc=2", 1, 1},
        {"  doc=2", 1, 1},
        {"document=2", 0, 0}, // does not begin with "doc="
        {"DOC=2", 0, 0},
        {"Press ENTER to continue", 1, 0},
        {"Press enter", 0, 0},
        {"* END OF DOCUMENT. Press ENTER", 2, 1},
        {"", 0, 0},
        {"   ", 0, 0},
    };
    // The line text is printed with each failure so the failing case can be found.
    for (const Case& c : cases) {
        const qb::DjnrEnd end = qb::DjnrRecordEnd(c.line);
        EXPECT_EQ(end.tests, c.tests) << "\"" << c.line << "\"";
        EXPECT_EQ(end.emptyLines, c.emptyLines) << "\"" << c.line << "\"";
    }
}

// In the worked example, "DOCUMENT=1" opens Record - 1 with its empty line, and the capture's
// empty line is not copied. "End of document." closes the record with one empty line. "Press
// ENTER" outside a record writes nothing. "  DOCUMENT  2" opens Record - 2, and "..s" closes it
// with one empty line.
TEST(DjnrFilterTest, RecordLines) {
    RunSequences(FilterHostNamed("djnr"),
                 {
                     {"the worked example",
                      {"DOCUMENT=1", "Wall Street report", "", "Stocks rose.", "End of document.",
                       "Press ENTER to continue", "  DOCUMENT  2", "Bonds fell.", "..s"},
                      {"Record - 1", "", "Wall Street report", "Stocks rose.", "", "Record - 2", "",
                       "Bonds fell.", ""}},
                     {"a document line inside a record: no empty line before the label",
                      {"DOCUMENT=1", "a", "DOCUMENT=2", "b"},
                      {"Record - 1", "", "a", "Record - 2", "", "b"}},
                     {"a document line that meets end tests writes their empty lines after its label",
                      {"DOCUMENT=7 Press ENTER", "a", "DOCUMENT=8 End of document.", "b"},
                      {"Record - 1", "", "Record - 2", "", ""}},
                     {"end lines outside a record write nothing",
                      {"End of document.", "..s", "a", "DOCUMENT=1", "b", "..", "End of document."},
                      {"Record - 1", "", "b", ""}},
                     {"no document line", {" DOCUMENT 1", "document=1", "text"}, {}},
                     {"an empty capture", {}, {}},
                 });
}
