// What a user types beyond ASCII finds what the filters wrote (the text folded to ASCII) and what a record
// file holds as UTF-8 alike: query by form's and ranking's terms, the sort's tag.
#include "TestSupport.h"
#include "content/QueryEngine.h"
#include "content/RankEngine.h"
#include "content/RecordIndexBuilder.h"
#include "content/SortEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qb;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// The same three records as UTF-8 and as a filter writes them (LowAscii). Record 1 holds one name in two
// cases; record 3 holds ASCII forms in both files.
const char* const kUtf8 = "Record - 1\r\n\r\n"
                          "AU- M\xC3\xBCller, Hans; M\xC3\x9CLLER, Eva\r\n" // Müller, MÜLLER
                          "TI- \xC4\xB0stanbul and Diyarbak\xC4\xB1r\r\n"   // İstanbul, Diyarbakır
                          "\r\n"
                          "Record - 2\r\n\r\n"
                          "AU- Wei\xC3\x9F, Ren\xC3\xA9\r\n" // Weiß, René
                          "TI- Caf\xC3\xA9 society\r\n"      // Café
                          "\xC3\x9C"
                          "bersicht: Kaffee\r\n" // Übersicht:
                          "\r\n"
                          "Record - 3\r\n\r\n"
                          "TI- Muller and Rene, typed in ASCII\r\n"
                          "Ubersicht: Tee\r\n";
const char* const kFiltered = "Record - 1\r\n\r\n"
                              "AU- Muller, Hans; MULLER, Eva\r\n"
                              "TI- Istanbul and Diyarbakir\r\n"
                              "\r\n"
                              "Record - 2\r\n\r\n"
                              "AU- Weiss, Rene\r\n"
                              "TI- Cafe society\r\n"
                              "Ubersicht: Kaffee\r\n"
                              "\r\n"
                              "Record - 3\r\n\r\n"
                              "TI- Muller and Rene, typed in ASCII\r\n"
                              "Ubersicht: Tee\r\n";

class TypedTerms : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, bytes] : {std::pair{"utf8", kUtf8}, std::pair{"filtered", kFiltered}}) {
            WriteFile(std::string(name) + ".PRO", bytes);
            PendingOutputs outputs;
            ASSERT_EQ(WriteRecordIndex(std::string(name) + ".PRO", std::string(name) + ".NDX", quiet, outputs)
                          .outcome,
                      IndexBuildResult::Outcome::Built);
            outputs.Commit();
        }
    }
    TempCwd cwd;
    NoProgress quiet;
};

TEST_F(TypedTerms, FindWhatTheFilterWroteAndWhatUtf8HoldsInQueryAndRank) {
    struct Case {
        std::string term;
        std::vector<std::int32_t> fields; // per record: the fields the term counts, in either file
    };
    const Case cases[] = {
        {"\xC4\xB0stanbul", {1, 0, 0}},   // İstanbul
        {"M\xC3\xBCller", {2, 0, 1}},     // Müller: both cases, and the ASCII form in a UTF-8 file
        {"m\xC3\x9Cller", {2, 0, 1}},     // mÜller
        {"diyarbak\xC4\xB1r", {1, 0, 0}}, // diyarbakır
        {"wei\xC3\x9F", {0, 1, 0}},       // weiß
        {"ren\xC3\xA9", {0, 1, 1}},       // rené
        {"CAF\xC3\x89*", {0, 1, 0}},      // CAFÉ*
        {"\xC3\xA9*", {1, 0, 0}},         // é*: a field that begins with E (Eva) too
    };
    for (const char* file : {"filtered", "utf8"}) {
        const std::string pro = std::string(file) + ".PRO";
        const std::string ndx = std::string(file) + ".NDX";
        for (const Case& c : cases) {
            const std::string what = c.term + " in " + pro;
            RankBoxes rank;
            rank.terms[0] = c.term;
            rank.weights[0] = "1";
            bool cancelled = true;
            const std::vector<RankEntry> weights = WeighRecords(ndx, pro, rank, quiet, cancelled);
            ASSERT_EQ(weights.size(), 3u) << what;
            std::string hitLabels;
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_EQ(weights[k].weight, c.fields[k]) << what << ", record " << k + 1;
                if (c.fields[k] > 0)
                    hitLabels += "Record - " + std::to_string(k + 1) + ";";
            }

            QueryBoxes query;
            query[0] = c.term;
            PendingOutputs outputs;
            const QueryResult r = RunQuerySearch(ndx, pro, "out.QRY", query, quiet, outputs);
            if (r.hits > 0)
                outputs.Commit();
            std::string found;
            const std::string written = r.hits > 0 ? ReadFile("out.QRY") : std::string();
            for (std::size_t at = written.find("Record - "); at != std::string::npos;
                 at = written.find("Record - ", at + 1))
                found += written.substr(at, written.find("\r\n", at) - at) + ";";
            EXPECT_EQ(found, hitLabels) << what;
            std::remove("out.QRY");
        }
    }
}

TEST_F(TypedTerms, TheSortsTagFindsTheFilteredTagToo) {
    for (const char* file : {"filtered", "utf8"}) {
        const std::string pro = std::string(file) + ".PRO";
        bool cancelled = true;
        const std::vector<SortEntry> keys = ReadSortKeys(std::string(file) + ".NDX", pro,
                                                         "\xC3\x9C"
                                                         "bersicht:",
                                                         quiet, cancelled); // Übersicht:
        ASSERT_EQ(keys.size(), 3u) << pro;
        EXPECT_FALSE(keys[0].tagged) << pro;
        EXPECT_EQ(keys[1].key, "Kaffee") << pro;
        EXPECT_EQ(keys[2].key, "Tee") << pro;
    }
}

} // namespace
