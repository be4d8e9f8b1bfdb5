// The Dialog specified-types engines (one file, separate files) on small captures, byte for byte, and the
// checks of a type choice that the windows and the headless runner share.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/DialogTypes.h"
#include "platform/RunTimeError.h"

#include <gtest/gtest.h>

using namespace qbtest;

namespace {

// Outcome of one separate-files run. `headers` is the count `DialogRules` keeps, separate from
// `result.records`: the zero-records case below ends with one header and no record.
struct SepRun {
    qb::FilterResult result;
    std::int64_t headers = 0;
};

// Call this only inside a `TempCwd`, since every name it uses is relative to the current folder.
// The rules are built from the same rows as the paths, so the type choice and the output rows
// agree box for box. The engine's outputs are committed before the header count is read.
SepRun RunSep(const std::string& capture, const std::vector<qb::TypeFileRow>& rows) {
    WriteFile("CAP.LOG", capture);
    qb::SeparateFilesPaths paths{"CAP.LOG", "CAP.FSC", rows};
    qb::DialogRules rules(qb::SepTypeChoice(rows));
    qb::PendingOutputs outputs;
    qb::NoProgress quiet;
    SepRun run;
    run.result = qb::RunSepEngine(rules, paths, quiet, {}, outputs);
    // The .PRO, .NDX and .FSC checks in these tests come after this call, so what they see is what
    // `Commit` leaves in the folder.
    outputs.Commit();
    run.headers = rules.Headers();
    return run;
}

} // namespace

// Which headers a type choice keeps, and where the records of other types go.
TEST(DialogPikEngineTest, TypeChoiceCases) {
    // `types` are the type boxes in order, and `capture` lines are joined with CRLF before the
    // run. `kept` holds five slots, one per box, counting the records each box took.
    struct Case {
        const char* name;
        qb::TypeTexts types;
        std::initializer_list<std::string_view> capture;
        std::initializer_list<std::string_view> pro; // empty: zero records
        std::array<std::int64_t, 5> kept;
    };
    // In the fourth case, box 1 holds 3 and boxes 2 and 3 both hold 5. Both type 5 records count
    // in slot 2, giving {0, 2, 0, 0, 0}.
    const Case cases[] = {
        {"other types before the first kept header are dropped with their lines",
         Types({"5"}),
         {" 1/3/1", "a", " 1/5/2", "b"},
         {"", "", "Record - 1", "", "b", ""},
         {1, 0, 0, 0, 0}},
        {"another type right after a kept record continues it with the next label",
         Types({"5"}),
         {" 1/5/1", "a", " 1/3/2", "b"},
         {"Record - 1", "", "a", "", "", "Record - 2", "", "b", ""},
         {2, 0, 0, 0, 0}},
        {"the same header after an end line is dropped",
         Types({"5"}),
         {" 1/5/1", "a", "?t", " 1/3/2", "b"},
         {"Record - 1", "", "a", ""},
         {1, 0, 0, 0, 0}},
        {"two boxes with the same type: the lower one takes every record",
         Types({"3", "5", "5"}),
         {" 1/5/1", "a", "?", " 1/5/2", "b"},
         {"Record - 1", "", "a", "", "", "Record - 2", "", "b", ""},
         {0, 2, 0, 0, 0}},
        {"a box beyond the others still takes part; a lower-case type never matches",
         Types({"kwic", "", "", "", "KWIC"}),
         {" 1/KWIC/1", "a"},
         {"Record - 1", "", "a", ""},
         {0, 0, 0, 0, 1}},
        {"types are compared exactly", Types({"3,ab", "3"}), {" 1/3,AB/1", "a", " 1/3 /1", "b"}, {}, {}},
        {"a record closed by an end line gets the end's empty line and the final one",
         Types({"5"}),
         {" 1/5/1", "ab", "?"},
         {"Record - 1", "", "ab", "", ""},
         {1, 0, 0, 0, 0}},
    };
    // Each case runs in a fresh `TempCwd`, so one case's files cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempCwd cwd;
        const PikRun run = RunPik(Crlf(c.capture), c.types);
        // An empty expected list stands for an empty .PRO text.
        EXPECT_EQ(run.pro, c.pro.size() ? Crlf(c.pro) : std::string());
        // An empty string means every index entry agrees with the .PRO text it was read with.
        EXPECT_EQ(IndexMismatch(run.pro, run.entries), "");
        EXPECT_EQ(run.kept, c.kept);
        // Every record goes to exactly one box, so the slots must add up to the engine's count.
        // For example, 0 + 2 + 0 + 0 + 0 = 2 in the fourth case.
        EXPECT_EQ(run.result.records, c.kept[0] + c.kept[1] + c.kept[2] + c.kept[3] + c.kept[4]);
    }
}

// The worked example: records of type 5 and of an unnamed type after it to the first file, type 3 to
// the second, each with its own labels and index.
TEST(DialogSepEngineTest, WorkedExample) {
    TempCwd cwd;
    // Rows send type 5 to ONE and type 3 to TWO. ` 1/9/2` comes right after a kept type 5 record,
    // so it lands in ONE as Record - 2.
    const SepRun run = RunSep(Crlf({"?t 1/5/1-2", " 1/5/1", "first line", " 1/9/2", "second line", "?t 2/3/1",
                                    " 2/3/1", "third line"}),
                              {{"5", "ONE"}, {"3", "TWO"}});
    EXPECT_EQ(ReadFile("ONE.PRO"),
              Crlf({"", "Record - 1", "", "first line", "", "", "Record - 2", "", "second line", ""}));
    EXPECT_EQ(ReadFile("TWO.PRO"), Crlf({"", "", "Record - 1", "", "third line"}));
    // Record 1 starts at byte 2, after the leading empty line's CRLF. Its 28 bytes are the label
    // (12), an empty line (2), "first line" (12) and an empty line (2). Adding the 2-byte empty
    // line between records puts Record - 2 at 32.
    ExpectEntries(ReadIndex("ONE.NDX"), {{1, 2, 28, 2, 6}, {2, 32, 29, 7, 10}});
    ExpectEntries(ReadIndex("TWO.NDX"), {{1, 4, 26, 3, 5}});
    EXPECT_EQ(run.headers, 3);
    EXPECT_EQ(run.result.records, 3);
    // ONE.PRO is 2 + 28 + 2 + 29 = 61 bytes, and TWO.PRO is 4 + 26 = 30.
    EXPECT_EQ(run.result.proBytes, 61 + 30);
    EXPECT_FALSE(FileExists("CAP.FSC")); // no strategy line
}

TEST(DialogSepEngineTest, ThreeTypesByteForByte) {
    TempCwd cwd;
    LineReaderSmallBuffer small;
    const SepRun run = RunSep(ReadFile(Fixture("filters/dialog-types/session.cap")),
                              {{"5", "FIVE"}, {"3,AB", "AB"}, {"KWIC", "KW"}});
    // Each row's .PRO must match its fixture and agree with that row's own index.
    for (const char* name : {"FIVE", "AB", "KW"}) {
        SCOPED_TRACE(name);
        const std::string pro = ReadFile(std::string(name) + ".PRO");
        EXPECT_EQ(pro, ReadFile(Fixture(std::string("filters/dialog-types/sep-") + name + ".PRO")));
        EXPECT_EQ(IndexMismatch(pro, ReadIndex(std::string(name) + ".NDX")), "");
    }
    ExpectEntries(ReadIndex("FIVE.NDX"), {{1, 4, 60, 3, 9}, {2, 66, 30, 10, 13}});
    ExpectEntries(ReadIndex("AB.NDX"), {{1, 4, 43, 3, 8}, {2, 49, 31, 9, 14}, {3, 82, 28, 15, 18}});
    ExpectEntries(ReadIndex("KW.NDX"), {{1, 4, 29, 3, 7}, {2, 35, 39, 8, 11}});
    EXPECT_EQ(ReadFile("CAP.FSC"), ReadFile(Fixture("filters/dialog-types/expected.FSC")));
    EXPECT_EQ(run.headers, 7);
    EXPECT_EQ(run.result.records, 7);
}

// A row that receives no record loses its files, whatever was there before; the others keep theirs.
// With no record at all, every row's files are gone and the .FSC is left for the zero-records step.
TEST(DialogSepEngineTest, RowsWithoutRecordsLoseTheirFiles) {
    TempCwd cwd;
    // MID's files exist before the run. Their absence afterwards therefore shows that the run
    // removed them, not merely that it never created them.
    WriteFile("MID.PRO", "old");
    WriteFile("MID.NDX", "old");
    // Type 5 goes to A and KWIC to C. No header of type 3 appears, so MID receives nothing.
    RunSep(Crlf({" 1/5/1", "a", "?", " 1/KWIC/2", "b"}), {{"5", "A"}, {"3", "MID"}, {"KWIC", "C"}});
    EXPECT_TRUE(FileExists("A.PRO"));
    EXPECT_TRUE(FileExists("C.NDX"));
    EXPECT_FALSE(FileExists("MID.PRO"));
    EXPECT_FALSE(FileExists("MID.NDX"));

    // The capture's only header is of type 3 while the row asks for 5. The run counts one header
    // and keeps no record.
    const SepRun zero = RunSep(Crlf({"?b 1", " 1/3/1", "a"}), {{"5", "Z"}});
    EXPECT_EQ(zero.result.records, 0);
    EXPECT_EQ(zero.headers, 1);
    EXPECT_FALSE(FileExists("Z.PRO"));
    EXPECT_FALSE(FileExists("Z.NDX"));
    EXPECT_TRUE(FileExists("CAP.FSC"));
}

// No `RunSep` or `Commit` here: the engine is called directly so that its throw is seen.
TEST(DialogSepEngineTest, OutputNamedLikeTheCaptureIsRefusedBeforeAnythingIsWritten) {
    TempCwd cwd;
    WriteFile("X.NDX", Crlf({" 1/5/1", "a"}));
    // Row X would write X.NDX, which is the capture itself. The run must throw before touching it,
    // leaving the capture's bytes unchanged and no X.PRO.
    qb::SeparateFilesPaths paths{"X.NDX", "X.FSC", {{"5", "X"}}};
    qb::DialogRules rules(qb::SepTypeChoice(paths.rows));
    qb::PendingOutputs outputs;
    qb::NoProgress quiet;
    EXPECT_THROW(qb::RunSepEngine(rules, paths, quiet, {}, outputs), qb::RunTimeError);
    EXPECT_EQ(ReadFile("X.NDX"), Crlf({" 1/5/1", "a"}));
    EXPECT_FALSE(FileExists("X.PRO"));
}

TEST(DialogTypeChoiceTest, CountBox) {
    using S = qb::TypeCount::State;
    struct Case {
        const char* text;
        S state;
        int n;
    };
    // Only 1 to 5 appear as valid counts here, with surrounding blanks and a leading plus
    // accepted. 0 counts as not a number, while -3, 7, 10 and a 20-digit number are out of range.
    // `n` stays 0 for every state but Valid.
    const Case cases[] = {
        {"", S::Empty, 0},        {"3", S::Valid, 3},       {"05", S::Valid, 5},
        {" 2 ", S::Valid, 2},     {"+1", S::Valid, 1},      {"0", S::NotANumber, 0},
        {"x", S::NotANumber, 0},  {"1a", S::NotANumber, 0}, {" ", S::NotANumber, 0},
        {"-", S::NotANumber, 0},  {"7", S::OutOfRange, 0},  {"35", S::OutOfRange, 0},
        {"-3", S::OutOfRange, 0}, {"10", S::OutOfRange, 0}, {"99999999999999999999", S::OutOfRange, 0},
    };
    for (const Case& c : cases) {
        const qb::TypeCount count = qb::ReadTypeCount(c.text);
        EXPECT_EQ(count.state, c.state) << "\"" << c.text << "\"";
        EXPECT_EQ(count.n, c.n) << "\"" << c.text << "\"";
    }
}

// Begin's checks of the separate-files window, in their order; the names are bare file names of the
// current folder, none of them the capture's or another row's.
TEST(DialogTypeChoiceTest, SeparateFilesBeginChecks) {
    TempCwd cwd;
    WriteFile("CAP.NDX", "capture");
    // `badRow` is the 1-based row blamed by a refusal, and 0 when the choice is accepted or the
    // refusal names no row.
    struct Case {
        const char* count;
        qb::TypeTexts types, names;
        const char* title; // "" when accepted
        int badRow;
    };
    // A name repeated in rows 1 and 3 blames row 3. A 250-character name passes and a
    // 251-character one fails.
    const Case cases[] = {
        {"2", Types({"5", "3"}), Types({"A", "B"}), "", 0},
        {"1", Types({"5", "3"}), Types({"A", "A/B"}), "", 0}, // rows beyond the count are not looked at
        {"", Types({"5"}), Types({"A"}), "Sequence Error", 0},
        {"6", Types({"5"}), Types({"A"}), "Invalid Number of Types", 0},
        {"2", Types({"5", ""}), Types({"A", ""}), "Not All Types Filled Error", 0}, // the types first
        {"2", Types({"5", "3"}), Types({"A", ""}), "Not All Types Filled Error", 0},
        {"2", Types({"5", "3"}), Types({"A", "sub/B"}), "File Specification Error", 2},
        {"1", Types({"5"}), Types({"..\\B"}), "File Specification Error", 1},
        {"1", Types({"5"}), Types({"a..b"}), "File Specification Error", 1},
        {"1", Types({"5"}), Types({"tab\tname"}), "File Specification Error", 1},
        {"3", Types({"5", "3", "9"}), Types({"A", "B", "A"}), "File Specification Error", 3},
        {"1", Types({"5"}), Types({"CAP"}), "File Specification Error", 1}, // CAP.NDX is the capture
        {"1", Types({"5"}), Types({std::string(251, 'n').c_str()}), "File Specification Error", 1},
        {"1", Types({"5"}), Types({std::string(250, 'n').c_str()}), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.names[0] << " " << c.names[1]);
        // Starting at -1 means an expected 0 proves that `SepChoiceRefusal` wrote the value.
        int badRow = -1;
        const auto refusal = qb::SepChoiceRefusal(c.count, c.types, c.names, "CAP.NDX", "CAP.FSC", &badRow);
        EXPECT_EQ(refusal ? refusal->title : std::string(), c.title);
        EXPECT_EQ(badRow, c.badRow);
    }
}

TEST(DialogTypeChoiceTest, InputChoiceOfTheSeparateFilesFilter) {
    TempCwd cwd;
    WriteFile("X.FSC", "capture");
    struct Case {
        const char* capture;
        bool refused;
    };
    // A capture with a .PRO extension is refused in any letter case, as is X.FSC. ".PROJ" in a
    // folder name, .NDX and .log are not refused.
    for (const Case& c : {Case{"s.pro", true}, Case{"S.Pro", true}, Case{"X.FSC", true},
                          Case{"A.PROJ/s.log", false}, Case{"X.NDX", false}, Case{"x.log", false}})
        EXPECT_EQ(!qb::SepInputRefusal(c.capture).empty(), c.refused) << c.capture;
}
