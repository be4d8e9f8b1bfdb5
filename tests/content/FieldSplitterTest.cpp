// The field splitter and the word tests built on it.
#include "content/FieldSplitter.h"
#include "platform/Routines.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace qb;

namespace {

TEST(FieldSplitter, TheDelimiterSetIsTheBlankAndThePunctuationButHyphenAndQuestionMark) {
    std::string expected;
    for (int c = 32; c < 127; ++c) {
        const bool punctuation = c == ' ' || (c >= 33 && c <= 47) || (c >= 58 && c <= 64) ||
                                 (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
        if (punctuation && c != '-' && c != '?')
            expected += static_cast<char>(c);
    }
    std::string set(kFieldDelimiters);
    std::sort(set.begin(), set.end());
    EXPECT_EQ(set, expected);
    EXPECT_EQ(set.size(), 31u);
}

TEST(FieldSplitter, SplitsAtEveryDelimiterAfterTrimmingBlanks) {
    struct Case {
        std::string text;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"", {""}},
        {"   ", {""}},
        {"CANCER OF THE LUNG.", {"CANCER", "OF", "THE", "LUNG", ""}},
        {"  AIDS, HIV", {"AIDS", "", "HIV"}},
        {"(TI)", {"", "TI", ""}},
        {"NEW-YORK", {"NEW-YORK"}},
        {"DON'T", {"DON", "T"}},
        {"Heart", {"Heart"}},
        {"CANCER?\tx", {"CANCER?\tx"}},
        {"a\"b*c|d", {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> fields = SplitFields(c.text, kFieldDelimiters);
        EXPECT_EQ(fields, c.fields) << c.text;
        EXPECT_EQ(CountFields(QPTrim(c.text), kFieldDelimiters), static_cast<std::int64_t>(fields.size()))
            << c.text;
    }
}

// The word tests count exactly the fields the split gives, on every line of a text.
TEST(FieldSplitter, WordTestsCountTheFieldsTheSplitGives) {
    struct Case {
        std::string text;
        std::string term;
        bool truncated;
        std::int64_t count;
    };
    const Case cases[] = {
        {"COST, COSTS AND COST-EFFECTIVE COSTLY ANSWERS", "COST", true, 4},
        {"COST, COSTS AND COST-EFFECTIVE COSTLY ANSWERS", "COST", false, 1},
        {"CD-ROM AND CD", "CD-ROM", false, 1},
        {"COST?", "COST", false, 0},
        {"COST?", "COST", true, 1},
        {"ACOSTA", "COST", false, 0},
        {"ACOSTA COSTA", "COST", true, 1},
        {"HEART\r\nHEART.\r\n HEART", "HEART", false, 3},
        {"SWEETHEART HEARTS", "HEART", false, 0},
        {"U.S. POLICY", "U.S.", false, 0},
        {"NEW-YORK", "NEW", false, 0},
        {"NEW-YORK", "NEW", true, 1},
        {"AAA AA", "AA", false, 1},
        {"X", "", true, 0},
        {"\tHEART", "HEART", false, 0},
    };
    for (const Case& c : cases) {
        const WordTerm term{c.term, c.truncated};
        EXPECT_EQ(CountTermFields(c.text, term), c.count) << c.text << " / " << c.term;
        EXPECT_EQ(HasTermField(c.text, term), c.count > 0) << c.text << " / " << c.term;
        // The same by splitting each line.
        std::int64_t bySplit = 0;
        std::size_t start = 0;
        while (start <= c.text.size() && !c.term.empty()) {
            std::size_t end = c.text.find("\r\n", start);
            if (end == std::string::npos)
                end = c.text.size();
            for (const std::string& field : SplitFields(c.text.substr(start, end - start), kFieldDelimiters))
                bySplit += c.truncated ? field.rfind(c.term, 0) == 0 : field == c.term;
            start = end + 2;
        }
        EXPECT_EQ(bySplit, c.count) << c.text << " / " << c.term;
    }
}

TEST(FieldSplitter, UpperCasesAsciiLettersOnly) {
    EXPECT_EQ(UpperCasedAscii("heart Attack\xe9z9"), "HEART ATTACK\xe9Z9");
}

} // namespace
