// The field splitter and the word tests built on it.
#include "TestSupport.h"

#include "content/FieldSplitter.h"
#include "platform/Routines.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

using namespace qb;

namespace {

// The fields of one line, as a model of what the word tests count: blanks at both ends removed, then every
// delimiter ends a field, so two in a row give an empty field between them.
std::vector<std::string> SplitLine(std::string_view line) {
    const std::string trimmed = QPTrim(line);
    std::vector<std::string> fields(1);
    for (const char c : trimmed) {
        if (kFieldDelimiters.find(c) != std::string_view::npos)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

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
        // blanks at both ends, empty fields between delimiters, and the hyphen, question mark and tab
        // inside a field
        {"  AIDS,, HIV  ", "AIDS", false, 1},
        {"  AIDS,, HIV  ", "HIV", false, 1},
        {"(TI)", "TI", false, 1},
        {"DON'T", "T", false, 1},
        {"A\"B*C|D", "D", false, 1},
        {"CANCER?\tX", "CANCER?\tX", false, 1},
        {"CANCER?\tX", "CANCER", true, 1},
    };
    for (const Case& c : cases) {
        const WordTerm term{c.term, c.truncated, {}};
        EXPECT_EQ(CountTermFields(c.text, term), c.count) << c.text << " / " << c.term;
        EXPECT_EQ(HasTermField(c.text, term), c.count > 0) << c.text << " / " << c.term;
        // The same by splitting each line.
        std::int64_t bySplit = 0;
        std::size_t start = 0;
        while (start <= c.text.size() && !c.term.empty()) {
            std::size_t end = c.text.find("\r\n", start);
            if (end == std::string::npos)
                end = c.text.size();
            for (const std::string& field : SplitLine(std::string_view(c.text).substr(start, end - start)))
                bySplit += c.truncated ? field.rfind(c.term, 0) == 0 : field == c.term;
            start = end + 2;
        }
        EXPECT_EQ(bySplit, c.count) << c.text << " / " << c.term;
    }
}

// The 16-byte upper case against the plain loop, on the texts of the 16-byte scans' harness: into another
// buffer at the text's alignment, whose bytes past the text stay as they were, and in place, where the
// bytes past the text stay too.
TEST(FieldSplitter, SixteenBytesAtATimeUpperCaseAsThePlainLoop) {
    constexpr std::size_t kGuard = 16;
    qbtest::ForEachScanText('a', '#', [](const qbtest::ScanText& t) {
        std::string expected(t.View());
        bool beyondAscii = false;
        for (char& c : expected) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            beyondAscii = beyondAscii || static_cast<unsigned char>(c) >= 0x80;
        }
        const std::size_t offset = reinterpret_cast<std::uintptr_t>(t.data) % 16;
        std::string out(offset + t.length + kGuard, '#');
        ASSERT_EQ(UpperCaseAsciiBytes(t.data, out.data() + offset, t.length), beyondAscii) << t.Where();
        ASSERT_EQ(out.substr(offset, t.length), expected) << t.Where();
        ASSERT_EQ(out.substr(0, offset) + out.substr(offset + t.length), std::string(offset + kGuard, '#'))
            << t.Where();
        ASSERT_EQ(UpperCaseAsciiBytes(t.data, t.data, t.length), beyondAscii) << t.Where();
        ASSERT_EQ(t.View(), expected) << t.Where();
        ASSERT_EQ(std::string(t.data + t.length, t.slack), std::string(t.slack, '#')) << t.Where();
    });
}

// What the word tests compare: ASCII letters everywhere; a field beyond ASCII by Unicode rules when it is
// valid UTF-8, else its ASCII letters only, whatever the fields beside it hold.
TEST(FieldSplitter, UpperCasesValidUtf8FieldsByUnicodeRules) {
    struct Case {
        std::string text, upper;
    };
    const Case cases[] = {
        {"heart Attack", "HEART ATTACK"},
        {"caf\xC3\xA9 noise", "CAF\xC3\x89 NOISE"}, // café
        {"\xC3\xA9"
         "cole, \xC3\x89"
         "COLE",
         "\xC3\x89"
         "COLE, \xC3\x89"
         "COLE"},                                              // école, ÉCOLE
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 x", // Привет
         "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2 X"},
        // a Windows-1252 field keeps its bytes; the UTF-8 field after it still takes Unicode case
        {"caf\xE9 caf\xC3\xA9", "CAF\xE9 CAF\xC3\x89"},
        {"caf\xC3 a\xC3\xA9", "CAF\xC3 A\xC3\x89"}, // a cut sequence is no UTF-8
        // fields end at line ends as at delimiters
        {"\xC3\xA9\r\nb\xC3\xA9\r\n", "\xC3\x89\r\nB\xC3\x89\r\n"},
        // letters whose upper case is longer (ß) or shorter (dotless ı), and a field after them
        {"stra\xC3\x9F caf\xC3\xA9", "STRASS CAF\xC3\x89"},
        {"\xC4\xB1t \xC3\xA9t\xC3\xA9", "IT \xC3\x89T\xC3\x89"},
        // after a field that changed length: one that keeps it, an invalid one, ASCII, a longer one
        {"\xC4\xB1t caf\xC3\xA9 caf\xE9 x stra\xC3\x9F \xC4\xB1t", "IT CAF\xC3\x89 CAF\xE9 X STRASS IT"},
        {"heart Attack\xe9z9", "HEART ATTACK\xe9Z9"},
        // a byte-order mark that begins a field is one of its characters, not a mark to drop
        {"\xEF\xBB\xBF"
         "bom \xEF\xBB\xBF\xC4\xB1t",
         "\xEF\xBB\xBF"
         "BOM \xEF\xBB\xBFIT"},
        {"", ""},
    };
    std::string reused = "a longer text the buffer held before";
    for (const Case& c : cases) {
        EXPECT_EQ(UpperCasedText(c.text), c.upper) << c.text;
        UpperCaseText(c.text, reused);
        EXPECT_EQ(reused, c.upper) << c.text;
    }
}

} // namespace
