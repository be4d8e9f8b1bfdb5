// Query by form's statement and search run on a small record file, byte for byte.
#include "content/QueryEngine.h"
#include "TestSupport.h"
#include "content/RecordIndexBuilder.h"
#include "platform/RunTimeError.h"
#include "records/MappedRecordLines.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <optional>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

QueryBoxes Boxes(std::initializer_list<std::pair<int, std::string>> filled) {
    QueryBoxes boxes;
    for (const auto& [box, text] : filled) // box as the window names it: 11 .. 33
        boxes[static_cast<std::size_t>((box / 10 - 1) * 3 + box % 10 - 1)] = text;
    return boxes;
}

TEST(QueryStatement, FollowsTheFilledBoxes) {
    struct Case {
        QueryBoxes boxes;
        std::string statement;
        std::string mask;
    };
    const Case cases[] = {
        {Boxes({{11, "heart"}}), "heart", "100-000-000"},
        {Boxes({{11, "heart"}, {13, "cardiac"}}), "(heart or cardiac)", "101-000-000"},
        {Boxes({{11, "heart"}, {21, "infarct"}}), "heart and infarct", "100-100-000"},
        {Boxes({{11, "heart"}, {21, "infarct"}, {23, "attack"}}), "heart and (infarct or attack)",
         "100-101-000"},
        {Boxes({{11, "heart"}, {31, "rat"}}), "heart and not rat", "100-000-100"},
        {Boxes({{11, "heart"}, {12, "cardiac"}, {21, "infarct"}, {31, "rat"}, {32, "mouse"}}),
         "(heart or cardiac) and infarct and not (rat or mouse)", "110-100-110"},
        {Boxes({{21, "infarct"}}), " and infarct", "000-100-000"},
        {Boxes({{31, "rat"}}), "not rat", "000-000-100"},
        {Boxes({{11, "  Heart* "}, {12, "   "}, {22, "a b"}}), "Heart* and a b", "100-010-000"},
    };
    for (const Case& c : cases) {
        const QueryStatement s = BuildQueryStatement(c.boxes);
        EXPECT_EQ(s.text, c.statement);
        EXPECT_EQ(s.mask, c.mask) << c.statement;
    }
    EXPECT_EQ(BuildQueryStatement(Boxes({{11, "a"}, {12, "b"}, {21, "c"}, {33, "d"}})).nestTerms,
              (std::array<std::int32_t, 3>{2, 1, 1}));
}

TEST(QueryTerms, AreTrimmedLoseOneAsteriskAndAreUpperCased) {
    const auto terms = PrepareQueryTerms(Boxes({{11, " heart* "}, {12, "*"}, {13, "a**"}, {21, "   "}}));
    EXPECT_EQ(terms[0].text, "HEART");
    EXPECT_TRUE(terms[0].truncated);
    EXPECT_EQ(terms[1].text, "");
    EXPECT_EQ(terms[2].text, "A*");
    EXPECT_TRUE(terms[2].truncated);
    EXPECT_EQ(terms[3].text, "");
}

class QuerySearch : public ::testing::Test {
protected:
    void SetUp() override { CopyAndIndex("query"); }
    // The fixture name.PRO copied here with its index name.NDX.
    void CopyAndIndex(const std::string& name) {
        WriteFile(name + ".PRO", qbtest::FixtureBytes(std::string("content/") + name + ".PRO"));
        PendingOutputs index;
        ASSERT_EQ(WriteRecordIndex(name + ".PRO", name + ".NDX", quiet, index).outcome,
                  IndexBuildResult::Outcome::Built);
        index.Commit();
    }
    // A search run: the query file takes its name after a run with hits, and is thrown away otherwise. With
    // mapped, the record file is read through a mapping, as the window reads it.
    QueryResult Run(const QueryBoxes& boxes, Progress& progress, const std::string& ndx = "query.NDX",
                    const std::string& qry = "out.QRY", const std::string& pro = "query.PRO",
                    bool mapped = false) {
        PendingOutputs outputs;
        std::optional<MappedRecordLines> records;
        if (mapped)
            records.emplace(pro);
        const QueryResult r =
            RunQuerySearch(ndx, pro, qry, boxes, progress, outputs, nullptr, records ? &*records : nullptr);
        if (r.hits > 0 && !r.cancelled)
            outputs.Commit();
        return r;
    }
    TempCwd cwd;
    NoProgress quiet;
};

TEST_F(QuerySearch, WritesTheHitRecordsByteForByte) {
    struct Case {
        QueryBoxes boxes;
        std::string expected;
        std::int64_t hits;
        std::string records = "query"; // the fixture's name: .PRO, indexed to .NDX
    };
    const Case cases[] = {
        // nest 1 and nest 2 found on different lines of one record; HEARTS and INFARCT-FREE are no match
        {Boxes({{11, "heart"}, {21, "infarct"}}), "query-heart-and-infarct.expected", 1},
        // a NOT term anywhere in a record rejects it, the earlier lines' hits notwithstanding
        {Boxes({{11, "heart*"}, {13, "cardiac"}, {31, "rat*"}, {33, "mouse"}}),
         "query-not-rats-mice.expected", 2},
        // a prefix term; record 1 a hit: one empty line after it
        {Boxes({{11, "heart*"}, {22, "  "}, {32, "*"}}), "query-heart-prefix.expected", 4},
        // both sides upper case: ASCII, and beyond ASCII where the text is UTF-8; a term typed beyond ASCII
        // finds its ASCII form too, as a filter writes it
        {Boxes({{11, "cafe"}}), "query-case-cafe.expected", 1, "query-case"},
        {Boxes({{11, "caf\xC3\xA9"}}), "query-case-cafe-utf8.expected", 3, "query-case"}, // Cafe, CAFÉ, café
        {Boxes({{11, "ecole"}}), "query-case-ecole.expected", 1, "query-case"},
        {Boxes({{11, "\xC3\xA9"
                     "cole"}}),
         "query-case-ecole-utf8.expected", 2, "query-case"}, // ECOLE, ÉCOLE
        // a byte-order mark that begins a field is one of its characters: "bom" is not that field; typed with
        // the mark, the term finds the field and what a filter writes for it (the mark dropped)
        {Boxes({{11, "bom"}}), "query-bom.expected", 1, "query-bom"},
        {Boxes({{11, "\xEF\xBB\xBF"
                     "bom"}}),
         "query-bom-feff.expected", 2, "query-bom"},
        {Boxes({{11, "it"}}), "query-bom-it.expected", 1, "query-bom"},
    };
    for (const Case& c : cases) {
        CopyAndIndex(c.records);
        for (const bool mapped : {false, true}) {
            const std::string name = c.expected + (mapped ? " (mapped)" : "");
            std::filesystem::remove("out.QRY");
            const QueryResult r =
                Run(c.boxes, quiet, c.records + ".NDX", "out.QRY", c.records + ".PRO", mapped);
            EXPECT_FALSE(r.cancelled);
            EXPECT_EQ(r.records, 4);
            EXPECT_EQ(r.hits, c.hits) << name;
            EXPECT_EQ(ReadFile("out.QRY"), qbtest::FixtureBytes(std::string("content/") + c.expected))
                << name;
            EXPECT_EQ(r.bytes, static_cast<std::int64_t>(
                                   qbtest::FixtureBytes(std::string("content/") + c.expected).size()))
                << name;
        }
    }
}

TEST_F(QuerySearch, NoHitAndCancelLeaveNoQueryFile) {
    const QueryResult none = Run(Boxes({{11, "sweet"}, {12, "*"}}), quiet);
    EXPECT_EQ(none.hits, 0);
    EXPECT_FALSE(FileExists("out.QRY"));

    // Cancelled after record 2 of 4, with a hit already written.
    struct StopAt : Progress {
        bool Update(std::int64_t, std::int64_t records) override { return records == 2; }
    } stop;
    const QueryResult cancelled = Run(Boxes({{11, "heart"}}), stop);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.records, 2);
    EXPECT_FALSE(FileExists("out.QRY"));
}

TEST_F(QuerySearch, AnIndexWithoutEntriesFindsNothing) {
    WriteFile("short.NDX", std::string(276, '\0'));
    const QueryResult r = Run(Boxes({{11, "heart"}}), quiet, "short.NDX");
    EXPECT_EQ(r.records, 0);
    EXPECT_EQ(r.hits, 0);
    EXPECT_FALSE(FileExists("out.QRY"));
}

TEST_F(QuerySearch, NeverWritesOverItsInput) {
    for (const char* own : {"query.PRO", "./query.NDX"}) {
        EXPECT_THROW(Run(Boxes({{11, "heart"}}), quiet, "query.NDX", own), RunTimeError);
        EXPECT_EQ(ReadFile("query.PRO"), qbtest::FixtureBytes("content/query.PRO"));
        EXPECT_TRUE(FileExists("query.NDX"));
    }
}

} // namespace
