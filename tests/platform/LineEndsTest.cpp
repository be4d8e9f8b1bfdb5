// The shared line-end scan against the plain byte loop: every length up to well past one 16-byte step, every
// start offset within a 16-byte alignment, and every byte value in every position.
#include "platform/LineEnds.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

const char* PlainLineEnd(const char* b, const char* e) {
    for (; b < e; ++b)
        if (*b == '\r' || *b == '\n')
            return b;
    return nullptr;
}

TEST(LineEnds, TheSixteenByteScanFindsWhatThePlainLoopFinds) {
    constexpr int kLongest = 40;
    std::vector<char> buffer(16 + kLongest + 16, 'x');
    for (int offset = 0; offset < 16; ++offset) {
        for (int length = 0; length <= kLongest; ++length) {
            char* const b = buffer.data() + offset;
            char* const e = b + length;
            // No line end at all, then each byte value at each position of a line of other bytes; a line end
            // just past the end must not be found.
            std::fill(buffer.begin(), buffer.end(), 'x');
            *e = '\n';
            EXPECT_EQ(qb::FindLineEnd(b, e), PlainLineEnd(b, e)) << offset << " " << length;
            for (int at = 0; at < length; ++at) {
                for (int byte = 0; byte < 256; ++byte) {
                    b[at] = static_cast<char>(byte);
                    EXPECT_EQ(qb::FindLineEnd(b, e), PlainLineEnd(b, e))
                        << "offset " << offset << " length " << length << " at " << at << " byte " << byte;
                }
                b[at] = 'x';
            }
            // Two line ends: the first one is found, whichever kind it is.
            if (length >= 2) {
                b[length - 1] = '\n';
                b[length / 2] = '\r';
                EXPECT_EQ(qb::FindLineEnd(b, e), b + length / 2) << offset << " " << length;
            }
        }
    }
}

} // namespace
