// The shared line-end scan against the plain byte loop, on the texts of the 16-byte scans' harness.
#include "TestSupport.h"

#include "platform/LineEnds.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

const char* PlainLineEnd(const char* b, const char* e) {
    for (; b < e; ++b)
        if (*b == '\r' || *b == '\n')
            return b;
    return nullptr;
}

// A line end just past the text must not be found.
TEST(LineEnds, TheSixteenByteScanFindsWhatThePlainLoopFinds) {
    qbtest::ForEachScanText('x', '\n', [](const qbtest::ScanText& t) {
        const char* const b = t.data;
        const char* const e = b + t.length;
        EXPECT_EQ(qb::FindLineEnd(b, e), PlainLineEnd(b, e)) << t.Where();
    });
}

// Two line ends: the first one is found, whichever kind it is.
TEST(LineEnds, TheFirstOfTwoLineEndsIsFound) {
    for (int offset = 0; offset < 16; ++offset) {
        for (int length = 2; length <= 40; ++length) {
            std::vector<char> buffer(16 + 40, 'x');
            char* const b = buffer.data() + offset;
            b[length - 1] = '\n';
            b[length / 2] = '\r';
            EXPECT_EQ(qb::FindLineEnd(b, b + length), b + length / 2) << offset << " " << length;
        }
    }
}

} // namespace
