// The DataStar filter: document number lines, end and counter lines, the blank line before a label,
// and one capture compared byte for byte.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/DataStarFilter.h"

#include <gtest/gtest.h>

using namespace qbtest;
using qb::FilterHostNamed;

TEST(DataStarRulesTest, DocumentLines) {
    struct Case {
        const char* line;
        bool document;
    };
    const Case cases[] = {
        {"       1  MEDL", true},  // 14
        {"     123  MEDL", true},  // 14
        {"    123  MEDL", true},   // 13
        {"      123  MEDL", true}, // 15
        {"      1  MEDL", true},   // 13, the digit at column 7
        {"        1  MEDL", true}, // 15, the digit at column 9
        {"     x23  MEDL", true},  // the two columns before the digit are not tested one by one
        {"      ab1  MEDL", true},
        {"     1 1  MEDL", true},
        {"       1  MEDL ", false},  // 15, but the digit is not at column 9
        {"      123  MEDL ", false}, // 16
        {"      1  MEDx", false},    // 13, three capitals
        {"     123  MEDl", false},
        {"     X23  MEDL", false}, // five capitals
        {"     12a  MEDL", false},
        {"     12A  MEDL", false},
        {"     123 MEDL ", false}, // one blank after the number
        {"    x123  MEDL", false}, // 14, a letter before the number's last three columns
        // A longer number: digits preceded only by blanks, ending at the same column.
        {"    1234  MEDL", true},  // 14
        {"   1234  MEDL", true},   // 13
        {"     1234  MEDL", true}, // 15
        {"123456789  MEDL", true},
        {"   x1234  MEDL", false},
        {"    1234  MEDl", false},
        {"      1234  MEDL", false}, // 16
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qb::IsDataStarDocumentLine(c.line), c.document) << "\"" << c.line << "\"";
}

TEST(DataStarRulesTest, EndAndCounterLines) {
    struct Case {
        const char* line;
        bool end, counter;
    };
    const Case cases[] = {
        {"END OF DOCUMENT", true, false},
        {"x END OF DOCUMENTS IN LIST", true, false},
        {"End of document", false, false},
        {"D-S - SEARCH MODE - x", true, false},
        {"D-S - SEARCH MODE -", false, false},
        {"HAPPY HOUR on database MEDL", true, false},
        {"HAPPY HOUR on database", false, false},
        {"TX 1 OF 3.", false, true},
        {"TX 100 OF 120.", false, true},    // 14
        {"TX 1000 OF 1200.", false, false}, // 16
        {"TX 12 OF 125 PAGES.", false, false},
        {"TX 1 OF 3", false, false},
        {"TX 1 of 3.", false, false},
        {"  12 OF 40.", false, true},
        {"    1 OF 2.", false, true},
        {"  1 OF 2 x.", false, false}, // no digit before the point
        {"  Page 2 OF 3.", false, false},
        {" 12 OF 40.", false, false}, // one leading blank
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qb::IsDataStarRecordEnd(c.line), c.end) << "\"" << c.line << "\"";
        EXPECT_EQ(qb::IsDataStarCounterLine(c.line), c.counter) << "\"" << c.line << "\"";
    }
}

TEST(DataStarFilterTest, RecordLines) {
    RunSequences(
        FilterHostNamed("datastar"),
        {
            {"the worked example",
             {"       1  MEDL", "AN  123", "", "TI  Effects of noise.", "TX 1 OF 2.", "       2  MEDL",
              "AU  Smith J.", "END OF DOCUMENT", "  1 OF 2."},
             {"Record - 1", "", "AN  123", "TI  Effects of noise.", "", "Record - 2", "", "AU  Smith J."}},
            {"two document lines in a row before any copied line",
             {"       1  MEDL", "       2  MEDL", "a", "       3  MEDL", "       4  MEDL", "b"},
             {"Record - 1", "", "Record - 2", "", "a", "", "Record - 3", "", "", "Record - 4", "", "b"}},
            {"a line of blanks only is copied and brings a blank line before the next label",
             {"       1  MEDL", "   ", "       2  MEDL"},
             {"Record - 1", "", "   ", "", "Record - 2", ""}},
            {"records from document 999 on are not merged",
             {"     999  MEDL", "a", "    1000  MEDL", "b", "    1001  MEDL", "c"},
             {"Record - 1", "", "a", "", "Record - 2", "", "b", "", "Record - 3", "", "c"}},
            {"end lines outside a record change nothing",
             {"END OF DOCUMENT", "a", "       1  MEDL", "b"},
             {"Record - 1", "", "b"}},
            {"no document line", {"      123  MEDL ", "TX 1 OF 2."}, {}},
            {"an empty capture", {}, {}},
        });
}
