// The sifter's numbers typed by the user, its bookmark file and its order list.
#include "content/SifterState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// Halves round to the even whole number: 7.5 gives 8, 6.5 gives 6 and -0.5 gives 0. Blanks around
// the number, one sign and an exponent are accepted. Hex, inf, nan, inner blanks and doubled signs
// give nothing. The result is a double, so 99999999999 survives for the caller to refuse.
TEST(SifterNumbers, WholeNumbersTypedByTheUser) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"7", 7},
        {" 7 ", 7},
        {"\t12", 12},
        {"7.5", 8},
        {"6.5", 6},
        {"-0.5", 0},
        {"2.4", 2},
        {"+3", 3},
        {"-2", -2},
        {"1e3", 1000},
        {"99999999999", 99999999999.0},
        {"", {}},
        {"   ", {}},
        {"abc", {}},
        {"7x", {}},
        {"x7", {}},
        {"+-1", {}},
        {"++1", {}},
        {"inf", {}},
        {"nan", {}},
        {"1 2", {}},
        {"0x10", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

// Only the first line is read, trimmed of blanks. A blank first line is unreadable even when a
// number follows, and zero still counts as a Number.
TEST(SifterBookmark, ReadAsTheSifterResumes) {
    struct Case {
        const char* name;
        std::optional<std::string> content; // nothing: no file
        Bookmark::State state;
        double number;
    } cases[] = {
        {"missing", std::nullopt, Bookmark::State::Missing, 0},
        {"empty file", "", Bookmark::State::Empty, 0},
        {"a number", "17\r\n", Bookmark::State::Number, 17},
        {"blanks around it", "  4  \r\nignored\r\n", Bookmark::State::Number, 4},
        {"an empty first line", "\r\n5\r\n", Bookmark::State::Unreadable, 0},
        {"not a number", "seventeen\r\n", Bookmark::State::Unreadable, 0},
        {"zero", "0\r\n", Bookmark::State::Number, 0},
    };
    for (const Case& c : cases) {
        TempCwd cwd;
        if (c.content)
            WriteFile("B.WRK", *c.content);
        const Bookmark mark = ReadBookmark("B.WRK");
        EXPECT_EQ(mark.state, c.state) << c.name;
        EXPECT_EQ(mark.number, c.number) << c.name;
    }
}

// The record is written only when it lies strictly between 1 and numRecs. At either end the file
// is removed, and outside that range the file is left untouched, as in the cases for 0 and 4 of 3.
TEST(SifterBookmark, WrittenOnlyBetweenTheFirstAndTheLastRecord) {
    struct Case {
        std::int32_t record, numRecs;
        std::optional<std::string> before, after; // nothing: no file
    } cases[] = {
        {2, 3, std::nullopt, "2\r\n"},
        {2, 3, "9\r\n", "2\r\n"},
        {1, 3, "9\r\n", std::nullopt},
        {3, 3, "9\r\n", std::nullopt},
        {1, 3, std::nullopt, std::nullopt},
        {1, 1, "9\r\n", std::nullopt},
        {0, 3, "9\r\n", "9\r\n"},
        {4, 3, "9\r\n", "9\r\n"},
        {40000, 100000, std::nullopt, "40000\r\n"},
    };
    for (const Case& c : cases) {
        TempCwd cwd;
        if (c.before)
            WriteFile("B.WRK", *c.before);
        SettleBookmark("B.WRK", c.record, c.numRecs);
        const std::optional<std::string> after =
            FileExists("B.WRK") ? std::optional<std::string>(ReadFile("B.WRK")) : std::nullopt;
        EXPECT_EQ(after, c.after) << c.record << " of " << c.numRecs;
    }
}

// Four records give six slots, with 0 at each end. Swapping positions 2 and 4 puts record 4 at
// position 2. A record not in the list gives 5, the last slot's index, and a position past the end
// gives 0.
TEST(SifterOrder, IdentityOrderWithEmptyEndSlots) {
    InitRecordOrder(4);
    EXPECT_EQ(RecordOrder(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 0}));
    RecordOrder()[2] = 4;
    RecordOrder()[4] = 2;
    EXPECT_EQ(PositionOfRecord(4), 2);
    EXPECT_EQ(PositionOfRecord(9), 5);
    EXPECT_EQ(RecordAtPosition(4), 2);
    EXPECT_EQ(RecordAtPosition(7), 0);
    FreeRecordOrder();
    EXPECT_TRUE(RecordOrder().empty());
}

} // namespace
