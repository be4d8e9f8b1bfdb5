// The ad hoc filter: the markers it accepts, its start, end and write rules in both modes, and one capture
// with one-character markers compared byte for byte in each mode.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/AdHocFilter.h"
#include "platform/Progress.h"

#include <gtest/gtest.h>

using namespace qbtest;

namespace {

// Writes the capture to CAP.LOG and runs the host built from the markers. The names after it are
// the capture and the .PRO, .NDX and .FSC that are read back below. Commit runs before the reads,
// so the run's outputs are settled before anything is compared.
EngineRun RunAdHoc(const std::string& capture, const qb::AdHocMarkers& markers) {
    WriteFile("CAP.LOG", capture);
    qb::PendingOutputs outputs;
    qb::NoProgress quiet;
    EngineRun run;
    // The quiet progress object and the empty braces are passed so that the run reports nowhere;
    // only the result and the three output files are checked.
    run.result = qb::RunHostFilter(qb::AdHocHostWith(markers), {"CAP.LOG", "CAP.PRO", "CAP.NDX", "CAP.FSC"},
                                   quiet, {}, outputs);
    outputs.Commit();
    run.pro = ReadFile("CAP.PRO");
    run.entries = ReadIndex("CAP.NDX");
    run.fscExists = FileExists("CAP.FSC");
    return run;
}

// The third field picks the mode: false keeps only the beginning marker as a record boundary, so
// the ending marker is written like any other line.
const qb::AdHocMarkers kBeginOnly{"-begin-", "-end-", false};
// With the flag true, an ending marker closes the record, and lines after it are dropped until the
// next beginning marker.
const qb::AdHocMarkers kBeginAndEnd{"-begin-", "-end-", true};

} // namespace

// An accepted pair gives an empty refusal; a pair with a blank ending marker is accepted only when
// the mode is begin-only.
TEST(AdHocFilterTest, MarkersThatAreRefused) {
    struct Case {
        qb::AdHocMarkers markers;
        // The expected refusal text, compared in full, so a change of wording fails the case.
        const char* refusal; // "" when accepted
    };
    const Case cases[] = {
        {{"-begin-", "", false}, ""},
        {{"*", "-", true}, ""},
        {{"", "", false}, "Specify a beginning marker."},
        {{"   ", "-end-", true}, "Specify a beginning marker."},
        {{"-begin-", "", true}, "Specify an ending marker, or choose Beginning Marker Only."},
        {{"-begin-", "  ", true}, "Specify an ending marker, or choose Beginning Marker Only."},
        // Markers are cleaned as the lines are: one that cleaning leaves blank could never match a line.
        {{"\u2014d\u00E9but\u2014", "fin\u2026", true}, ""},
        {{"\u20AC \u041F\u0440\u0438\u0432\u0435\u0442 \u6F22\u5B57", "", false},
         "The beginning marker has no character the filter can match."},
        {{"\t\x01", "", false}, "The beginning marker has no character the filter can match."},
        {{"-begin-", "\u043A\u043E\u043D\u0435\u0446 \u6F22\u5B57", true},
         "The ending marker has no character the filter can match."},
        {{"-begin-", "\u200A\u00A0", true}, "The ending marker has no character the filter can match."},
    };
    // Each case checks all three refusal fields against the one expected text.
    for (const Case& c : cases) {
        const qb::AdHocMarkerRefusal refusal = qb::CheckAdHocMarkers(c.markers);
        EXPECT_EQ(refusal.text, c.refusal) << "\"" << c.markers.begin << "\" \"" << c.markers.end << "\"";
        // The title is "Marker Error" exactly when the expected text is non-empty; *c.refusal
        // tests its first character.
        EXPECT_EQ(refusal.title, *c.refusal ? "Marker Error" : "");
        // The ending flag is derived from the text: "Specify an ending marker, ..." holds "ending"
        // and gives true, while "Specify a beginning marker." does not, because "beginning" never
        // holds "ending".
        EXPECT_EQ(refusal.endingMarker, std::string_view(c.refusal).find("ending") != std::string_view::npos);
    }
}

// For example, {"x", "-begin-", "a", "-begin-", "b"} drops "x" and gives "Record - 1", "", "a",
// then an empty line before "Record - 2", "", "b".
TEST(AdHocFilterTest, RecordLines) {
    struct Case {
        const char* name;
        qb::AdHocMarkers markers;
        std::initializer_list<std::string_view> capture;
        // An empty list stands for an empty .PRO and a result of zero records.
        std::initializer_list<std::string_view> pro; // empty: zero records
    };
    const Case cases[] = {
        {"a later record has an empty line before its label; lines before the first are dropped",
         kBeginOnly,
         {"x", "-begin-", "a", "-begin-", "b"},
         {"Record - 1", "", "a", "", "Record - 2", "", "b"}},
        {"a marker beyond ASCII is cleaned as the lines are, so it matches the line it was typed in",
         {"\u2014d\u00E9but\u2014", "", false},
         {"x", "\u2014d\u00E9but\u2014", "a", "-debut-", "b"},
         {"Record - 1", "", "a", "", "Record - 2", "", "b"}},
        {"the marker with blanks around it starts a record like the marker itself",
         kBeginOnly,
         {"-begin-", " -begin-", "-begin- ", "a"},
         {"Record - 1", "", "", "Record - 2", "", "", "Record - 3", "", "a"}},
        {"a marker typed with a blank after it starts a record at the line without the blank",
         {"-begin- ", "", false},
         {"head", "-begin- ", "line one", "-begin-", "line two", " -begin-", "line three"},
         {"Record - 1", "", "line one", "", "Record - 2", "", "line two", "", "Record - 3", "",
          "line three"}},
        {"an ending marker typed with blanks around it ends the record at the bare line",
         {" -begin-", "-end- ", true},
         {"-begin-", "a", "-end-", "b", " -begin- ", "c", " -end-", "d"},
         {"Record - 1", "", "a", "", "Record - 2", "", "c"}},
        {"a line that holds the marker among other text is written",
         kBeginOnly,
         {"-begin-", "see -begin- here", "x-begin-"},
         {"Record - 1", "", "see -begin- here", "x-begin-"}},
        {"begin-only: the ending marker is written like any other line",
         kBeginOnly,
         {"-begin-", "a", "-end-", "b"},
         {"Record - 1", "", "a", "-end-", "b"}},
        {"begin-and-end: the ending marker ends the record and later lines wait for the next beginning",
         kBeginAndEnd,
         {"-end-", "-begin-", "a", " -end- ", "-end-", "b", "-begin-", "c"},
         {"Record - 1", "", "a", "", "Record - 2", "", "c"}},
        {"begin-and-end with markers beyond ASCII, cleaned for the start, end and write tests",
         {"\u00AB d\u00E9but \u00BB", "\u00AB fin \u00BB", true},
         {"\"", "\u00AB d\u00E9but \u00BB", "a", " \u00AB fin \u00BB", "\" fin \"", "b",
          "\u201C debut \u201D", "c"},
         {"Record - 1", "", "a", "", "Record - 2", "", "c"}},
        {"of a run of empty lines only the first; an empty line right after the marker is written",
         kBeginOnly,
         {"-begin-", "", "a", "", "", "", "b", "  ", "  "},
         {"Record - 1", "", "", "a", "", "b", "  ", "  "}},
        {"the same text as both markers makes records of their labels alone",
         {"*", "*", true},
         {"*", "a", "*", "b"},
         {"Record - 1", "", "", "Record - 2", ""}},
        {"one-character markers keep every other line that holds the character",
         {"*", "-", true},
         {"*", "a * b", "**", "- x", "-", "*"},
         {"Record - 1", "", "a * b", "**", "- x", "", "Record - 2", ""}},
        {"no line equal to the beginning marker", kBeginOnly, {"a -begin-", "b"}, {}},
    };
    // SCOPED_TRACE puts the case name on every failure inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own working directory, so the CAP files of one case never reach the
        // next.
        TempCwd cwd;
        const EngineRun run = RunAdHoc(Crlf(c.capture), c.markers);
        EXPECT_EQ(run.pro, Crlf(c.pro));
        // The record count must be zero exactly when no .PRO line is expected.
        EXPECT_EQ(run.result.records == 0, c.pro.size() == 0);
        // An empty mismatch text means the index entries agree with the records in the .PRO.
        EXPECT_EQ(IndexMismatch(run.pro, run.entries), "");
        // The ad hoc filter leaves no strategy file in either mode.
        EXPECT_FALSE(run.fscExists);
    }
}
