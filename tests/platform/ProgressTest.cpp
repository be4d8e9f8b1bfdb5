// The progress interface's shared percent: every progress bar of the program shows it.
#include "platform/Progress.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

TEST(ProgressPercentTest, RoundsTheShareWithinTheBar) {
    struct Case {
        std::int64_t lines, lineCount;
        int percent;
    };
    // The share is computed in floating point and rounded to the bar's whole percent, halves to even.
    const Case cases[] = {{0, 0, 0},   {0, 10, 0},    {5, 10, 50},     {10, 10, 100},
                          {3, 0, 100}, {12, 10, 100}, {1, 3, 33},      {2, 3, 67},
                          {1, 200, 0}, {3, 200, 2},   {199, 200, 100}, {2147483647, 2147483647, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(qb::ProgressPercent(c.lines, c.lineCount), c.percent) << c.lines << "/" << c.lineCount;
}

} // namespace
