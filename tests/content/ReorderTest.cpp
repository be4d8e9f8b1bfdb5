// The sifter's own order: moves in the order list, and the reordered record file written from it.
#include "content/Reorder.h"
#include "BenchTools.h"
#include "TestSupport.h"
#include "content/RecordIndexBuilder.h"
#include "content/SifterState.h"
#include "platform/LineReader.h"
#include "platform/RunTimeError.h"

#include <QDir>
#include <gtest/gtest.h>
#include <numeric>
#include <unistd.h>

using namespace qb;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

std::vector<std::int32_t> Identity(std::int32_t n) {
    std::vector<std::int32_t> order(static_cast<std::size_t>(n) + 2, 0);
    std::iota(order.begin() + 1, order.end() - 1, 1);
    return order;
}

std::string Positions(const std::vector<std::int32_t>& order) {
    std::string text;
    for (std::size_t i = 1; i + 1 < order.size(); ++i)
        text += std::to_string(order[i]) + (i + 2 < order.size() ? "," : "");
    return text;
}

TEST(ReorderMoves, MovesARecordAndKeepsTheEndSlotsEmpty) {
    struct Case {
        std::int32_t records;
        std::vector<std::pair<std::int32_t, std::int32_t>> moves; // record, target position
        const char* order;
    } cases[] = {
        {10, {{5, 2}}, "1,5,2,3,4,6,7,8,9,10"},         {10, {{5, 10}}, "1,2,3,4,6,7,8,9,10,5"},
        {10, {{5, 5}}, "1,2,3,4,5,6,7,8,9,10"},         {10, {{10, 1}, {1, 10}}, "10,2,3,4,5,6,7,8,9,1"},
        {10, {{5, 2}, {2, 5}}, "1,5,3,4,2,6,7,8,9,10"}, {1, {{1, 1}}, "1"},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> order = Identity(c.records);
        for (const auto& [record, target] : c.moves)
            EXPECT_EQ(MoveRecordInOrder(order, record, target), target);
        EXPECT_EQ(Positions(order), c.order);
        EXPECT_EQ(order.front(), 0);
        EXPECT_EQ(order.back(), 0);
    }
}

class ReorderedFile : public ::testing::Test {
protected:
    const qbtest::LineReaderSmallBuffer small{16}; // the short records cross buffer ends

    void SetUp() override {
        pro = ReadFile(qbtest::Fixture("content/five.PRO"));
        WriteFile("five.PRO", pro);
        PendingOutputs index;
        WriteRecordIndex("five.PRO", "five.NDX", none, index);
        index.Commit();
    }

    // Writes the reordered record file and, when that goes through, gives it its name.
    ReorderedWritten Write(const std::string& proPath, const std::vector<std::int32_t>& order,
                           const std::string& ordPath) {
        PendingOutputs outputs;
        const ReorderedWritten w =
            WriteReorderedRecordFile("five.NDX", proPath, order, 5, ordPath, none, outputs);
        outputs.Commit();
        return w;
    }

    TempCwd cwd;
    std::string pro;
    NoProgress none;
};

TEST_F(ReorderedFile, TheIdentityOrderGivesTheRecordFileAndOneMoreLineEnd) {
    const ReorderedWritten w = Write("five.PRO", Identity(5), "five.ORD");
    EXPECT_EQ(ReadFile("five.ORD"), pro + "\r\n");
    EXPECT_EQ(w.records, 5);
    EXPECT_EQ(w.bytes, static_cast<std::int64_t>(pro.size() + 2));
}

TEST_F(ReorderedFile, RecordFiveMovedToPositionTwo) {
    std::vector<std::int32_t> order = Identity(5);
    MoveRecordInOrder(order, 5, 2);
    Write("five.PRO", order, "five.ORD");
    EXPECT_EQ(ReadFile("five.ORD"), "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n"
                                    "Record - 5\r\n\r\nTI- Epsilon five\r\nAU- Evans, E.\r\n"
                                    "Record - 2\r\n\r\nTI- Beta two\r\n"
                                    "AB- The beta record mentions abc and abc again.\r\n\r\n"
                                    "Record - 3\r\n\r\nTI- Gamma three\r\n\r\n"
                                    "Record - 4\r\n\r\nTI- Delta four\r\nSO- Journal of Delta\r\n\r\n"
                                    "\r\n");
}

// The writer reports every line it writes, also within a record of thousands of lines, so that a long run
// yields to the window as often as its sink asks.
TEST_F(ReorderedFile, EveryLineIsReported) {
    std::string big = "Record - 1\r\n\r\n";
    for (int i = 0; i < 9000; ++i)
        big += "TI- line " + std::to_string(i) + "\r\n";
    big += "\r\nRecord - 2\r\n\r\nTI- two\r\n";
    WriteFile("big.PRO", big);
    PendingOutputs outputs;
    WriteRecordIndex("big.PRO", "big.NDX", none, outputs);
    outputs.Commit();
    std::vector<std::int32_t> order = Identity(2);
    MoveRecordInOrder(order, 2, 1);
    qbtest::LineTally tally;
    const ReorderedWritten w =
        WriteReorderedRecordFile("big.NDX", "big.PRO", order, 2, "big.ORD", tally, outputs);
    EXPECT_EQ(tally.reported, w.lines);
}

TEST_F(ReorderedFile, AFailedWriteLeavesTheEarlierFileAsItWas) {
    WriteFile("five.ORD", "earlier");
    EXPECT_THROW(Write("gone.PRO", Identity(5), "five.ORD"), RunTimeError);
    EXPECT_EQ(ReadFile("five.ORD"), "earlier");
    std::vector<std::int32_t> bad = Identity(5);
    bad[3] = 9; // a record the index does not have
    EXPECT_THROW(Write("five.PRO", bad, "five.ORD"), RunTimeError);
    EXPECT_EQ(ReadFile("five.ORD"), "earlier");
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary left
}

// The reordered record file is never its own record file or its index, whatever name leads there.
TEST_F(ReorderedFile, AnOrdThatIsItsInputIsRefusedWithNothingWritten) {
    ASSERT_EQ(::symlink("five.PRO", "soft.ORD"), 0);
    ASSERT_EQ(::link("five.NDX", "hard.ORD"), 0);
    const std::string index = ReadFile("five.NDX");
    for (const char* ord : {"five.PRO", "soft.ORD", "hard.ORD"}) {
        PendingOutputs outputs;
        EXPECT_TRUE(
            WriteReorderedRecordFile("five.NDX", "five.PRO", Identity(5), 5, ord, none, outputs).ownInput)
            << ord;
        EXPECT_TRUE(outputs.Empty()) << ord;
        EXPECT_EQ(ReadFile("five.PRO"), pro) << ord;
        EXPECT_EQ(ReadFile("five.NDX"), index) << ord;
    }
}

} // namespace

namespace {

// The headless runner's reorder: the moves as the sifter makes them, then the written file; a refused move
// writes nothing.
TEST(ReorderRunner, MovesThenWritesAndRefusesAnswersThatAreNoPosition) {
    const TempCwd cwd;
    const std::string pro = ReadFile(qbtest::Fixture("content/five.PRO"));
    WriteFile("five.PRO", pro);
    EXPECT_EQ(qbbench::RunTool("reorder", false, {"--move", "6:1", "five.PRO"}), 4);
    EXPECT_FALSE(qbtest::FileExists("five.NDX")); // the index built for the run goes with it
    EXPECT_EQ(qbbench::RunTool("reorder", false, {"five.PRO"}), 0);
    EXPECT_EQ(ReadFile("five.ORD"), pro + "\r\n");
    EXPECT_EQ(qbbench::RunTool("reorder", false, {"--move", "5:2", "--move", "1:1", "five.PRO"}), 0);
    const std::string moved = ReadFile("five.ORD");
    EXPECT_EQ(moved.substr(0, moved.find("Record - 2")),
              "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\nRecord - 5\r\n\r\nTI- Epsilon five\r\n"
              "AU- Evans, E.\r\n");
    for (const char* move : {"6:1", "1:0", "x:1", "1:2.5e10"}) {
        std::remove("five.ORD");
        EXPECT_EQ(qbbench::RunTool("reorder", false, {"--move", "2:3", "--move", move, "five.PRO"}), 4)
            << move;
        EXPECT_FALSE(qbtest::FileExists("five.ORD")) << move;
    }
}

} // namespace
