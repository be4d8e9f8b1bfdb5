// The DIALMAIL filter: its start and end tests, the copy rule, and one capture compared byte for byte with
// its search strategy file.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/DialmailFilter.h"

#include <gtest/gtest.h>

using namespace qbtest;

namespace {
// Looks up the host by name, so both the record-line test and the strategy test run the same
// filter.
const qb::FilterHostInfo& Dialmail() {
    return qb::FilterHostNamed("dialmail");
}
} // namespace

// "Record -" is found anywhere in the line, with a capital R and exactly one blank before the
// dash; nothing has to follow it.
TEST(DialmailRulesTest, RecordStart) {
    EXPECT_TRUE(qb::IsDialmailRecordStart("Record - 12"));
    EXPECT_TRUE(qb::IsDialmailRecordStart("   x Record -"));
    EXPECT_FALSE(qb::IsDialmailRecordStart("Record-1"));
    EXPECT_FALSE(qb::IsDialmailRecordStart("record - 1"));
    EXPECT_FALSE(qb::IsDialmailRecordStart("Record  - 1"));
    EXPECT_FALSE(qb::IsDialmailRecordStart(""));
}

// Most phrases may stand anywhere in the line, but "?", "From: File" and the command words from
// "Create" to "Help" must start it. The runs of blanks after the command words must be at least as
// long as the cases show.
TEST(DialmailRulesTest, RecordEnds) {
    struct Case {
        const char* line;
        bool end;
    };
    // Case matters throughout: "CLear" and "EXit" match only with those capitals.
    const Case cases[] = {
        {"?", true},
        {" ?read", true},
        {"  ?", false},
        {">>> End", true},
        {" >>>", false},
        {">> x", false},
        {"x *** Item 3", true},
        {"*** Item", false}, // without its blank
        {"From: File 155", true},
        {" From: File 155", false},
        {"From: File", false},
        {"sent VIA DIALMAIL today", true},
        {"via Dialmail", false},
        {"x Files(s) searched: 1", true},
        {"Files searched:", false},
        {"x Sets selected:", true},
        {"Sets selected", false},
        {"a Set     Items   Description", true},
        {"Set      Items   Description", false}, // six blanks
        {"Set    Items   Description", false},   // four blanks
        {"Set     Items  Description", false},
        {"Prints requested (x indicates user print cancellation)", true},
        {"indicates user print cancellation; Prints requested", true},
        {"Prints requested", false},
        {"indicates user print cancellation", false},
        {"x Dialmail defaults: y", true},
        {"x Scan     y", true},
        {"Scan      ", true}, // six blanks hold five
        {"Scan    ", false},  // four
        {"xRead     ", true},
        {"Read    x", false},
        {"Create   x", true},
        {" Create   x", false},
        {"Create  x", false},
        {"Answer   ", true},
        {"Delete   ", true},
        {"Help     ", true},
        {"Help    x", false},
        {"x CLear    ", true},
        {"x CLear   ", false},
        {"x Clear    ", false},
        {"EXit     ", true},
        {"Exit     ", false},
        {"x ** For more commands, y", true},
        {"** For more commands,", false},
        {"    ", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qb::IsDialmailRecordEnd(c.line), c.end) << "\"" << c.line << "\"";
}

// Longer lines are searched sixteen bytes at a time: the phrases that end in a run of blanks, at every
// offset and with text of several lengths after them, among runs of one to three blanks.
TEST(DialmailRulesTest, BlankRunPhrasesAnywhereInALongLine) {
    // The filler is two-letter words with runs of one to three blanks, so no filler text can form
    // a phrase or lengthen a phrase's blank run to the needed count.
    const std::string text = "ab cd   ef gh  ij   kl mn   op qr  st uv   wx yz   ab cd   ef gh";
    struct Case {
        const char* phrase;
        bool end;
    };
    const Case cases[] = {
        {"Scan     ", true},
        {"Scan    y", false},
        {"EXit      ", true},
        {"CLear    ", true},
        {"CLear   y", false},
        {"Set     Items   Description", true},
        {"Set      Items   Description", false},
        {"Set    Items   Description", false},
    };
    // Offsets 0 to 39 put the phrase start at every position within a sixteen-byte block at least
    // twice. The trailing lengths 0, 1, 5 and 20 vary where the line ends relative to the phrase.
    for (std::size_t offset = 0; offset < 40; ++offset)
        for (std::size_t after : {0u, 1u, 5u, 20u})
            for (const Case& c : cases) {
                // The "x" sits right before the phrase, so the prefix never merges with the
                // phrase's first word.
                const std::string line = text.substr(0, offset) + "x" + c.phrase + text.substr(0, after);
                EXPECT_EQ(qb::IsDialmailRecordEnd(line), c.end) << "\"" << line << "\"";
            }
    // Three copies of the filler make 192 bytes with no phrase in them, so a search that spans
    // many blocks must still find nothing.
    EXPECT_FALSE(qb::IsDialmailRecordEnd(text + text + text));
}

// The expected .PRO has no empty line after a label, unlike the other filters here. Every empty
// line inside a record is kept.
TEST(DialmailFilterTest, RecordLines) {
    struct Case {
        const char* name;
        std::initializer_list<std::string_view> capture;
        std::initializer_list<std::string_view> pro; // empty: zero records
    };
    // The "Scan" case shows an end line inside the text stopping the record. The lines "c" and "?"
    // after it are lost until "Record - 1" starts record 2.
    const Case cases[] = {
        {"records are renumbered in capture order and their marker lines left out",
         {"x", "Record - 7", "a", "Record - 2", "b"},
         {"Record - 1", "a", "Record - 2", "b"}},
        {"every empty line inside a record is copied, blanks kept",
         {"Record - 1", "", "", "  a  ", "", ""},
         {"Record - 1", "", "", "  a  ", "", ""}},
        {"an end line drops the rest of the print up to the next marker line",
         {"Record - 1", "a", "  Scan     b", "c", "?", "Record - 1", "d"},
         {"Record - 1", "a", "Record - 2", "d"}},
        {"a marker line that also ends a record gives its label alone",
         {"?t Record - 1", "a", "Record - 2", "b"},
         {"Record - 1", "Record - 2", "b"}},
        {"lines outside records are not copied", {"a", "", "b"}, {}},
        {"an empty capture", {}, {}},
    };
    // Each case runs in a fresh working directory so its capture and outputs stand alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempCwd cwd;
        const EngineRun run = RunEngineOn(Dialmail(), Crlf(c.capture));
        EXPECT_EQ(run.pro, Crlf(c.pro));
        // Zero records are expected exactly when the expected .PRO is empty.
        EXPECT_EQ(run.result.records == 0, c.pro.size() == 0);
        // An empty mismatch text means the index matches the records written to the .PRO.
        EXPECT_EQ(IndexMismatch(run.pro, run.entries), "");
    }
}

// The strategy file follows the Dialog rules: the begin exchange, and the logoff exchange up to the
// "Logoff:" line; a session without either leaves none.
TEST(DialmailFilterTest, SearchStrategyFile) {
    // "?read 1" is neither a begin, display-sets nor logoff command, so this run leaves no .FSC
    // and counts no strategy lines.
    TempCwd cwd;
    const EngineRun none = RunEngineOn(Dialmail(), Crlf({"?read 1", "Record - 1", "a", "?"}));
    EXPECT_EQ(none.result.records, 1);
    EXPECT_FALSE(none.fscExists);
    EXPECT_EQ(none.result.fscLines, 0);

    // The leading record keeps the run from being a zero-record run, so its strategy file is kept
    // and can be compared.
    const EngineRun logoff =
        RunEngineOn(Dialmail(), Crlf({"Record - 1", "?ds", "S1 x", "?logoff", "cost", " Logoff: y"}));
    // An empty separator line follows the display-sets output and another follows the logoff
    // exchange, which ends at the " Logoff:" line.
    EXPECT_EQ(logoff.fsc, Crlf({"?ds", "S1 x", "", "?logoff", "cost", " Logoff: y", ""}));
    // Five counts the captured lines copied into the file; the two separator lines are not
    // counted.
    EXPECT_EQ(logoff.result.fscLines, 5);
}
