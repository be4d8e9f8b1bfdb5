// Every filter engine on its session fixture, byte for byte: the record file, the search strategy file and
// the index as the host writes them, read through a line buffer so small that lines cross its boundaries.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/FilterHosts.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace qbtest;

namespace {

struct SessionCase {
    const char* name;
    std::function<EngineRun(const std::string& capture)> run;
    const char* capture;     // under tests/fixtures
    const char* expectedPro; // under tests/fixtures
    // The expected search strategy file under tests/fixtures; "none": the run leaves none; "": not checked.
    const char* expectedFsc;
    std::vector<ExpectedEntry> entries; // none: the index is checked against the record file only
    std::int64_t lines;
    std::optional<std::int64_t> records = std::nullopt, fscLines = std::nullopt, proBytes = std::nullopt,
                                proLines = std::nullopt;
    std::function<void()> alsoCheck = nullptr; // what only this engine counts
};

std::function<EngineRun(const std::string&)> Host(const char* tool) {
    return [tool](const std::string& capture) { return RunEngineOn(qb::FilterHostNamed(tool), capture); };
}

std::function<EngineRun(const std::string&)> AdHoc(bool beginAndEnd) {
    return [beginAndEnd](const std::string& capture) {
        return RunEngineOn(qb::AdHocHostWith({"*", "-", beginAndEnd}), capture);
    };
}

TEST(FilterSessionFixtures, EachEngineWritesItsFixtureByteForByte) {
    PikRun pik;
    const SessionCase cases[] = {
        {"stn",
         Host("stn"),
         "filters/stn/session.cap",
         "filters/stn/expected.PRO",
         "none",
         {{1, 0, 94, 1, 6},
          {2, 96, 38, 7, 9},
          {3, 136, 43, 10, 12},
          {4, 181, 12, 13, 14},
          {5, 195, 86, 15, 18}},
         26},
        {"orbit",
         Host("orbit"),
         "filters/orbit/session.cap",
         "filters/orbit/expected.PRO",
         "",
         {{1, 0, 131, 1, 8}, {2, 133, 46, 9, 12}, {3, 181, 27, 13, 15}},
         23},
        {"djnr", Host("djnr"), "filters/djnr/session.cap", "filters/djnr/expected.PRO", "none", {}, 41, 11},
        {"brs",
         Host("brs"),
         "filters/brs/session.cap",
         "filters/brs/expected.PRO",
         "none",
         {{1, 0, 84, 1, 8},
          {2, 86, 40, 9, 12},
          {3, 128, 14, 13, 15},
          {4, 144, 72, 16, 21},
          {5, 218, 32, 22, 24}},
         27},
        // A written line adds what is written to the byte position, not what was read, so the next label's
        // entry starts where the label really is.
        {"ovid",
         Host("ovid"),
         "filters/ovid/session.cap",
         "filters/ovid/expected.PRO",
         "none",
         {{1, 0, 95, 1, 9}, {2, 97, 14, 10, 12}, {3, 113, 52, 13, 19}, {4, 167, 21, 20, 22}},
         28},
        {"dialmail",
         Host("dialmail"),
         "filters/dialmail/session.cap",
         "filters/dialmail/expected.PRO",
         "filters/dialmail/expected.FSC",
         {{1, 0, 96, 1, 6},
          {2, 98, 33, 7, 8},
          {3, 133, 27, 9, 10},
          {4, 162, 10, 11, 11},
          {5, 174, 30, 12, 14}},
         38,
         std::nullopt,
         5},
        {"datastar",
         Host("datastar"),
         "filters/datastar/session.cap",
         "filters/datastar/expected.PRO",
         "none",
         {{1, 0, 91, 1, 8},
          {2, 93, 28, 9, 12},
          {3, 123, 49, 13, 17},
          {4, 174, 33, 18, 21},
          {5, 209, 25, 22, 24}},
         28},
        {"dialog-all",
         Host("dialog-all"),
         "filters/dialog-all/session.cap",
         "filters/dialog-all/expected.PRO",
         "filters/dialog-all/expected.FSC",
         {{1, 0, 194, 1, 11}, {2, 196, 42, 12, 17}, {3, 240, 16, 18, 21}, {4, 258, 56, 22, 25}},
         32,
         4,
         11,
         314,
         25},
        {"adhoc, beginning markers only",
         AdHoc(false),
         "filters/adhoc/session.cap",
         "filters/adhoc/expected-begin-only.PRO",
         "",
         {},
         18,
         4}, // "   *" starts a record as "*" does
        {"adhoc, beginning and ending markers",
         AdHoc(true),
         "filters/adhoc/session.cap",
         "filters/adhoc/expected-begin-end.PRO",
         "",
         {},
         18,
         4}, // "   *" starts a record as "*" does
        {"nlm", Host("nlm"), "filters/nlm/session.cap", "filters/nlm/expected.PRO", "none", {}, 31, 6},
        // Records of two of the capture's types, in one label sequence, with an empty line at the end.
        {"dialog specified types, one file",
         [&pik](const std::string& capture) {
             pik = RunPik(capture, Types({"5", "3,AB"}));
             return EngineRun(pik);
         },
         "filters/dialog-types/session.cap",
         "filters/dialog-types/pik-5-3AB.PRO",
         "filters/dialog-types/expected.FSC",
         {{1, 4, 43, 3, 8},
          {2, 49, 31, 9, 14},
          {3, 82, 60, 15, 21},
          {4, 144, 32, 22, 27},
          {5, 178, 30, 28, 32}},
         26,
         5,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         [&pik] {
             EXPECT_EQ(pik.headers, 7); // the record odometer counts the dropped KWIC and 9 headers too
             EXPECT_EQ(pik.kept[0], 2); // type 5, and the type 7 record that follows it
             EXPECT_EQ(pik.kept[1], 3);
             EXPECT_TRUE(pik.result.fscKept);
         }},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempCwd cwd;
        LineReaderSmallBuffer small;
        const EngineRun run = c.run(FixtureBytes(c.capture));
        EXPECT_EQ(run.pro, FixtureBytes(c.expectedPro));
        if (std::string(c.expectedFsc) == "none") {
            EXPECT_FALSE(run.fscExists);
        } else if (*c.expectedFsc) {
            EXPECT_EQ(run.fsc, FixtureBytes(c.expectedFsc));
        }
        if (!c.entries.empty()) {
            ExpectEntries(run.entries, c.entries);
        }
        EXPECT_EQ(IndexMismatch(run.pro, run.entries), "");
        EXPECT_EQ(run.result.lines, c.lines);
        if (c.records) {
            EXPECT_EQ(run.result.records, *c.records);
        }
        if (c.fscLines) {
            EXPECT_EQ(run.result.fscLines, *c.fscLines);
        }
        if (c.proBytes) {
            EXPECT_EQ(run.result.proBytes, *c.proBytes);
        }
        if (c.proLines) {
            EXPECT_EQ(run.result.proLines, *c.proLines);
        }
        if (c.alsoCheck)
            c.alsoCheck();
    }
}

} // namespace
