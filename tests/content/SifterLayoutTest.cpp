// The sifter window's layout rule, a pure function on twips.
#include "content/FrmSift.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

TEST(SifterWindowRule, ResizeFollowsTheWindowAndNeverGoesNegative) {
    // Each case traces the rule: the background is the height less 660 and the record height is
    // that less 1260 and 825, so 7600 gives 6940 and 4855; the record width is the width less 370.
    // Any result below zero becomes 400, as the height of 2745 less one shows, while exactly zero
    // stays 0.
    struct Case {
        qint64 width, height;
        SifterLayoutTwips expected;
    } cases[] = {
        {10200, 7600, {6940, 9830, 4855}},
        {10200, 660 + 1260 + 825, {2085, 9830, 0}},
        {10200, 660 + 1260 + 824, {2084, 9830, 400}},
        {10200, 600, {400, 9830, 400}},
        {300, 7600, {6940, 400, 4855}},
        {60000, 40000, {39340, 59630, 37255}}, // beyond 16 bits
    };
    for (const Case& c : cases) {
        // The last case checks that sizes past 16 bits keep their full value, with 60000 wide
        // giving 59630.
        const SifterLayoutTwips r = SifterResizeRule(c.width, c.height, 660, 120, 1260);
        EXPECT_EQ(r.backgroundHeight, c.expected.backgroundHeight) << c.width << "x" << c.height;
        EXPECT_EQ(r.recordWidth, c.expected.recordWidth) << c.width << "x" << c.height;
        EXPECT_EQ(r.recordHeight, c.expected.recordHeight) << c.width << "x" << c.height;
    }
}

} // namespace
