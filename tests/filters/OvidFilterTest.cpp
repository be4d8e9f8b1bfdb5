// The Ovid filter: record number lines, the end lines, the cut of the field margin, and one capture
// compared byte for byte.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/OvidFilter.h"

#include <gtest/gtest.h>

using namespace qbtest;
using qb::FilterHostNamed;

TEST(OvidRulesTest, LineKinds) {
    struct Case {
        const char* line;
        bool number, end;
    };
    // A number line is bracketed digits, possibly none, with only spaces around them. An end line
    // either starts with "Database: " at the first column or holds one of the other phrases, and
    // case and the three dots both matter.
    const Case cases[] = {
        {"<12>", true, false},
        {"   <12>  ", true, false},
        {"<>", true, false},
        {"<12> x", false, false},
        {"<1a>", false, false},
        {"<12", false, false},
        {"<", false, false},
        {"12>", false, false},
        {"< 12>", false, false},
        {"Database: MEDLINE", false, true},
        {" Database: MEDLINE", false, false},
        {"Database:MEDLINE", false, false},
        {"x Transmission complete ... y", false, true},
        {"Transmission complete ..", false, false},
        {"then Turn off screen capture.", false, true},
        {"turn off screen capture.", false, false},
        {"Press Enter once screen capture is off", false, true},
        {"", false, false},
    };
    // Both predicates run on every line, so each case also states that a number line is not an end
    // line and the reverse.
    for (const Case& c : cases) {
        EXPECT_EQ(qb::IsOvidRecordNumberLine(c.line), c.number) << "\"" << c.line << "\"";
        EXPECT_EQ(qb::IsOvidRecordEnd(c.line), c.end) << "\"" << c.line << "\"";
    }
}

TEST(OvidRulesTest, WrittenPart) {
    struct Case {
        const char* line;
        const char* written;
    };
    // A line longer than nine characters loses its first nine: "Page Number: 1 of 2" has 19
    // characters and keeps its last 10, "er: 1 of 2". Shorter lines stay whole. A line of spaces
    // becomes empty even at ten characters, and a line holding "Page Number :" gives nothing.
    const Case cases[] = {
        {"123456789", "123456789"},
        {"1234567890", "0"},
        {"12345678901234", "01234"},
        {"  AB", "  AB"},
        {"", ""},
        {"          ", ""},
        {"x Page Number : 1", ""},
        {"Page Number: 1 of 2", "er: 1 of 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qb::OvidWrittenPart(c.line), c.written) << "\"" << c.line << "\"";
}

TEST(OvidFilterTest, RecordLines) {
    // The end line stops copying until the next number line. Blank or all-space lines inside a
    // record are not copied, yet the record still gets its empty line before the next label.
    RunSequences(FilterHostNamed("ovid"),
                 {
                     {"a number line inside a record starts the next one",
                      {"<1>", "123456789a", "<2>", "123456789b"},
                      {"Record - 1", "", "a", "", "Record - 2", "", "b"}},
                     {"a record without written lines still has an empty line before the next label",
                      {"<1>", "", "   ", "<2>", "123456789b"},
                      {"Record - 1", "", "", "Record - 2", "", "b"}},
                     {"the end line and the lines after it are not written",
                      {"<1>", "123456789a", "Database: X", "123456789b", "<2>"},
                      {"Record - 1", "", "a", "", "Record - 2", ""}},
                     {"no number line", {"Database: X", "<1> x", "text"}, {}},
                     {"an empty capture", {}, {}},
                 });
}

// Real Ovid exports (outside the repository) whose records carry bracketed numbers.
TEST(OvidFilterTest, RealExportsWithRecordNumbers) {
    struct Case {
        const char* file;
        int records;
    };
    for (const Case& c :
         {Case{"ovid/jabref-OvidImporterTest1.txt", 5}, Case{"ovid/jabref-OvidImporterTest4.txt", 1}}) {
        SCOPED_TRACE(c.file);
        // QB_REAL_SAMPLES names the folder of the samples. GTEST_SKIP returns from the test body,
        // so a missing first sample skips the second as well.
        const std::string path = std::string(QB_REAL_SAMPLES) + "/" + c.file;
        if (!FileExists(path))
            GTEST_SKIP() << "no real sample at " << path;
        TempCwd cwd;
        const EngineRun run = RunEngineOn(FilterHostNamed("ovid"), ReadFile(path));
        // Only the record count and the agreement of the index with the .PRO are checked for these
        // files.
        EXPECT_EQ(run.result.records, c.records);
        EXPECT_EQ(IndexMismatch(run.pro, run.entries), "");
    }
}
