// The Dialog all-types filter: the record header grammar, the end rules, the copy and blank-line rules,
// the search strategy file, and one capture compared byte for byte.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/DialogFilter.h"
#include "platform/LineReader.h"

#include <gtest/gtest.h>

using namespace qbtest;
using qb::FilterHostNamed;

// The why text names the header rule a case exercises, as H1 to H11. Per the cases, a header
// starts with one blank and has two slashes with digits around them. Its type field is short, or
// holds a comma or "KWIC", and its item may be followed by exactly five blanks and text.
TEST(DialogRulesTest, RecordHeaderGrammar) {
    struct Case {
        const char* line;
        bool header;
        const char* why;
    };
    const Case cases[] = {
        {" 5/3/1", true, "type 3, item 1"},
        {" 5/3,AB/12", true, "type with a comma"},
        {" 2/KWIC/1", true, "type with KWIC"},
        {" 12/5/7     (text)", true, "five blanks after the item"},
        {" 12/05/97", true, "a date has the shape of a header"},
        {" 123/3/1", true, "first slash at position 5"},
        {" 5/3/12     ", true, "trailing blanks are trimmed"},
        {" 5/12345,7890/1", true, "type of 10 characters"},
        {" 5/3/1     what?", true, "H2 looks at the first \"?\" only"},
        {"  5/3/1", false, "H4"},
        {"5/3/1", false, "H3"},
        {" 5/FULL/1", false, "H11"},
        {" 5/ABC/1", false, "H11: three characters without comma or KWIC"},
        {" 2/kwic/1", false, "H11: KWIC in capitals only"},
        {" 5/31", false, "H1: one slash"},
        {" 5/1234567890/1", false, "H11: 10 characters without comma or KWIC"},
        {" 5/12345,78901/1", false, "H9: 11 characters"},
        {" 123456/3/1", false, "H8"},
        {" 1234/3/1", false, "H8: first slash at position 6"},
        {" 5/3/1a", false, "H6"},
        {" 5/3/7   (text)", false, "H10: three blanks"},
        {" 5/3/7      (text)", false, "H10: six blanks"},
        {" 5/3/1/", false, "H1"},
        {" 5/3,AB/1     a/b", false, "H1: a slash in the text"},
        {"?5/3/1", false, "H2, H3"},
        {" ?/3/1", false, "H2"},
        {" 5/ 3/1", false, "H5"},
        {" 5/3/", false, "H7"},
        {" 5/3/   ", false, "H7 after trimming"},
        {" 5//1", false, "H11: empty type"},
        {" 5/3/1\f", false, "H6: form feed after the item"},
        {"", false, "empty"},
        {" ", false, "one blank"},
    };
    // The rule name is printed with the quoted line, so a failure points at the rule that broke.
    for (const Case& c : cases)
        EXPECT_EQ(qb::IsDialogRecordHeader(c.line), c.header) << "\"" << c.line << "\": " << c.why;
}

// "?" must be at position one or two. "off", "logoff", "logoff hold" and ">>>" must be the whole
// line once trimmed, in all lower case or all capitals, with one blank in "logoff hold".
TEST(DialogRulesTest, RecordEndRules) {
    struct Case {
        const char* line;
        bool end;
    };
    const Case cases[] = {
        {"?", true},
        {"?t s1/5/1-3", true},
        {" ?", true},
        {" ? s heart", true},
        {"  ?", false},
        {"x?", false},
        {"off", true},
        {"  OFF  ", true},
        {"Off", false},
        {"logoff", true},
        {"LOGOFF", true},
        {"logoff hold", true},
        {" LOGOFF HOLD ", true},
        {"logoff  hold", false},
        {"Logoff", false},
        {">>>", true},
        {" >>> ", true},
        {">>>>", false},
        {" Logoff: level 97", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qb::IsDialogRecordEnd(c.line), c.end) << "\"" << c.line << "\"";
}

// Lines of a capture and the .PRO they give: labels, the blank lines around them, the copy rules.
TEST(DialogAllFilterTest, RecordLinesAndBlankLines) {
    // The expected .PRO lines include the blank lines written around labels and before end lines.
    struct Case {
        const char* name;
        std::initializer_list<std::string_view> capture;
        std::initializer_list<std::string_view> pro;
    };
    // In the second case, the two non-empty lines "x" and "y" before the header each give one
    // empty line before the label. An empty line before the header gives none.
    const Case cases[] = {
        {"header after an empty line: no blank line before the label",
         {"x", "", " 1/5/1", "a"},
         {"Record - 1", "", "a"}},
        {"two non-empty lines before the header: two blank lines",
         {"x", "y", " 1/5/1", "a"},
         {"", "", "Record - 1", "", "a"}},
        {"non-empty line after an empty one: one blank line",
         {"", "y", " 1/5/1", "a"},
         {"", "Record - 1", "", "a"}},
        {"first line after the header dropped when empty; runs of empty lines copied once",
         {" 1/5/1", "", "a", "", "", "b"},
         {"Record - 1", "", "a", "", "b"}},
        {"first line after the header kept when it holds blanks",
         {" 1/5/1", "  ", "a"},
         {"Record - 1", "", "  ", "a"}},
        {"end after a one-character line: no blank line",
         {" 1/5/1", "a", "b", "?"},
         {"Record - 1", "", "a", "b"}},
        {"end after a longer line: one blank line",
         {" 1/5/1", "a", "bc", "?t s1"},
         {"Record - 1", "", "a", "bc", ""}},
        {"end after an empty line: no blank line", {" 1/5/1", "a", "", "?"}, {"Record - 1", "", "a", ""}},
        {"end right after the header: the header counts as the previous line",
         {" 1/5/1", "?", "a"},
         {"Record - 1", "", ""}},
        {"an end line outside a record writes nothing",
         {" 1/5/1", "ab", "?", "outside text", "?", "more"},
         {"Record - 1", "", "ab", ""}},
        {"E2", {" 1/5/1", "ab", " ? ds", "outside"}, {"Record - 1", "", "ab", ""}},
        {"E3: OFF once trimmed", {" 1/5/1", "text", "  OFF ", "after"}, {"Record - 1", "", "text", ""}},
        {"E3: >>>", {" 1/5/1", "text", ">>>", "after"}, {"Record - 1", "", "text", ""}},
        {"Logoff: does not end a record",
         {" 1/5/1", "a", " Logoff: level 1", "b"},
         {"Record - 1", "", "a", " Logoff: level 1", "b"}},
        {"a header inside a record starts the next one",
         {" 1/5/1", "a", " 1/5/2", "b"},
         {"Record - 1", "", "a", "", "", "Record - 2", "", "b"}},
        {"lines between records are not copied",
         {" 1/5/1", "ab", "?", "outside", " 1/5/2", "c"},
         {"Record - 1", "", "ab", "", "", "", "Record - 2", "", "c"}},
        {"a header right after a header",
         {"x", " 1/5/1", " 1/5/2", "a"},
         {"", "Record - 1", "", "", "", "Record - 2", "", "a"}},
        {"header as the last line", {"x", " 1/5/1"}, {"", "Record - 1", ""}},
        {"capture ending inside a record", {" 1/5/1", "a", "", ""}, {"Record - 1", "", "a", ""}},
    };
    // Each case runs in a fresh working directory so no output from an earlier case is read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempCwd cwd;
        const EngineRun run = RunEngineOn(FilterHostNamed("dialog-all"), Crlf(c.capture));
        EXPECT_EQ(run.pro, Crlf(c.pro));
        EXPECT_EQ(IndexMismatch(run.pro, run.entries), "");
        // The line count includes every capture line, whether inside a record or not.
        EXPECT_EQ(run.result.lines, static_cast<std::int64_t>(c.capture.size()));
    }
}

// The search strategy file: begin, display-sets and combined-search output, and the logoff exchange.
TEST(DialogAllFilterTest, SearchStrategyFile) {
    // The capture lines follow a one-line record, so each run has one record and keeps its
    // strategy file.
    struct Case {
        const char* name;
        std::initializer_list<std::string_view> capture; // after a record, so that the run has one
        // An expected empty line in the list is a separator the filter writes after each strategy
        // block.
        std::initializer_list<std::string_view> fsc;     // empty: no .FSC is left
    };
    const Case cases[] = {
        {"begin output up to the next command",
         {"?b 155", "File 155:MEDLINE", "", "?t 1/5/1"},
         {"?b 155", "File 155:MEDLINE", "", ""}},
        {"case does not matter", {"? BEGIN 5", "x", "?"}, {"? BEGIN 5", "x", ""}},
        {"display sets and a combined search; a plain search sets nothing",
         {"?ds", "S1 10 HEART", "? s heart AND attack", "S2 5 HEART AND ATTACK", "?s heart", "x"},
         {"?ds", "S1 10 HEART", "", "? s heart AND attack", "S2 5 HEART AND ATTACK", ""}},
        {"display sets with a blank, in capitals", {"? DS", "S1 x", "?"}, {"? DS", "S1 x", ""}},
        {"a combined search needs \" and \" with its blanks",
         {"?s sand castle", "x", "?s a and b", "y"},
         {"?s a and b", "y"}},
        {"a command whose \"?\" is at position 2 does not begin a begin command", {" ?b 155", "x", "?"}, {}},
        {"one line that begins and displays sets: a separator for each",
         {"?b 1 ?display sets", "x", "?"},
         {"?b 1 ?display sets", "x", "", ""}},
        {"display sets anywhere in a line",
         {"x ?Display Sets now", "y", "?"},
         {"x ?Display Sets now", "y", ""}},
        {"logoff command up to the Logoff: line",
         {"?logoff", "cost line", "    Logoff: level 97", "after"},
         {"?logoff", "cost line", "    Logoff: level 97", ""}},
        {"a command holding off, up to a >>> line that is not written",
         {"?s office", "a", "b >>> c", "d"},
         {"?s office", "a"}},
        {"a command with its ? at position 2", {" ?LOGOFF", "Logoff: ok"}, {" ?LOGOFF", "Logoff: ok", ""}},
        {"the >>> line after a logoff command", {"?off", ">>> Logoff: x"}, {"?off"}},
        {"a \"?\" at position 3 makes no logoff command; its Logoff: line is not written",
         {"  ?logoff", "Logoff: x"},
         {}},
        {"logoff words are case-sensitive", {"?LogOff", "x", "Logoff: y"}, {}},
        {"no begin, sets or logoff command: no file", {"?t 1/5/2", "?s heart"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempCwd cwd;
        // The record " 1/5/1", "r" is put before each case's capture, so the record count is
        // always one.
        std::string capture = Crlf({" 1/5/1", "r"}) + Crlf(c.capture);
        const EngineRun run = RunEngineOn(FilterHostNamed("dialog-all"), capture);
        EXPECT_EQ(run.result.records, 1);
        // The file exists exactly when some strategy line is expected, and then its bytes must
        // match.
        EXPECT_EQ(run.fscExists, c.fsc.size() != 0);
        EXPECT_EQ(run.fsc, Crlf(c.fsc));
        // A positive strategy line count goes with a non-empty expected file.
        EXPECT_EQ(run.result.fscLines > 0, c.fsc.size() != 0);
    }
}

TEST(DialogAllFilterTest, EmptyCaptureAndCaptureWithoutHeadersHaveZeroRecords) {
    // The two captures are an empty string and a session with begin and logoff commands but no
    // header.
    for (const std::string& capture : {std::string(), Crlf({"?b 155", "no records here", "?logoff"})}) {
        TempCwd cwd;
        const EngineRun run = RunEngineOn(FilterHostNamed("dialog-all"), capture);
        EXPECT_EQ(run.result.records, 0);
        EXPECT_EQ(run.pro, "");
        // No index entries are written when there is no record.
        EXPECT_EQ(run.entries.size(), 0u);
        // The outputs are left to the zero-records step, which throws them away.
        EXPECT_TRUE(run.proExists);
        EXPECT_TRUE(run.ndxExists);
        EXPECT_TRUE(run.fscExists);
    }
}

// The previous line of the first line is what the run state held when the run began.
TEST(DialogAllFilterTest, FirstLineSeesThePreviousLineItIsGiven) {
    // A non-empty previous line puts an empty line before the first label. This matches the case
    // where one non-empty line precedes the header.
    TempCwd cwd;
    qb::FilterOptions options;
    options.prevLineAtStart = "left over";
    const EngineRun run = RunEngineOn(FilterHostNamed("dialog-all"), Crlf({" 1/5/1", "a"}), options);
    EXPECT_EQ(run.pro, Crlf({"", "Record - 1", "", "a"}));
}

// A record of more than 32,767 lines is filtered, not failed.
TEST(DialogAllFilterTest, LongRecordIsFiltered) {
    // 32,767 is the largest signed 16-bit value; a record above it must still be counted as one.
    TempCwd cwd;
    std::string capture = Crlf({" 1/5/1"});
    for (int i = 0; i < 40000; ++i)
        capture += "line\r\n";
    const EngineRun run = RunEngineOn(FilterHostNamed("dialog-all"), capture);
    EXPECT_EQ(run.result.records, 1);
    // 40002 is the label, its empty line, and the 40,000 copied lines.
    EXPECT_EQ(run.result.proLines, 40002);
    // The index must still match the .PRO after the long record.
    EXPECT_EQ(IndexMismatch(run.pro, run.entries), "");
}

// So is a strategy file of more than 32,767 lines.
TEST(DialogAllFilterTest, LongStrategyFileIsWritten) {
    // The "?b 1" command starts the strategy output, which then takes in all 40,000 lines that
    // follow.
    TempCwd cwd;
    std::string capture = Crlf({" 1/5/1", "r", "?b 1"});
    for (int i = 0; i < 40000; ++i)
        capture += "line\r\n";
    const EngineRun run = RunEngineOn(FilterHostNamed("dialog-all"), capture);
    // 40001 is the "?b 1" line plus the 40,000 lines after it.
    EXPECT_EQ(run.result.fscLines, 40001);
    EXPECT_TRUE(run.fscExists);
    // "?b 1\r\n" and "line\r\n" are six bytes each, so the size leaves no room for a closing empty
    // line when the capture ends inside the begin output.
    EXPECT_EQ(run.fsc.size(), 6u + 40000u * 6u);
}
