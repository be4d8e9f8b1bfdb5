#include "platform/LineIndex.h"
#include "TestSupport.h"
#include "platform/LineReader.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <gtest/gtest.h>

using namespace qb;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

struct Form {
    const char* name;
    std::string bytes;
};

// Every line-end form, alone and mixed, with and without an end after the last line, and CR LF pairs that
// a small buffer or a small indexing step splits.
const Form kForms[] = {
    {"crlf", "one\r\ntwo\r\n"},
    {"lf", "one\ntwo\n"},
    {"cr", "one\rtwo\r"},
    {"no end at the last line", "one\r\ntwo"},
    {"mixed", "a\r\n\nb\r\rc\n\r\nd"},
    {"empty lines", "\r\n\r\n\n\r"},
    {"lone LF after CR LF", "x\r\n\ny\r\n"},
    {"CR then CR LF", "x\r\r\ny"},
    {"one byte", "z"},
    {"one line end", "\n"},
    {"long lines", std::string(37, 'a') + "\r\n" + std::string(5, 'b') + "\r" + std::string(41, 'c')},
};

std::vector<std::string> ReaderLines(const std::string& path) {
    LineReader reader(path);
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line))
        lines.push_back(line);
    return lines;
}

TEST(LineIndex, AgreesWithTheLineReaderOnEveryLineEndFormAndEveryBlockEdge) {
    TempCwd cwd;
    for (const Form& form : kForms) {
        WriteFile("f.txt", form.bytes);
        const std::vector<std::string> expected = ReaderLines("f.txt");
        for (std::size_t buffer : {2u, 3u, 4u, 5u, 7u, 4096u}) {
            for (std::int64_t step : {1, 2, 3, 64}) {
                SCOPED_TRACE(std::string(form.name) + " buffer " + std::to_string(buffer) + " step " +
                             std::to_string(step));
                const qbtest::LineReaderSmallBuffer small(buffer);
                LineIndex index("f.txt");
                while (!index.IndexMore(step)) {
                }
                ASSERT_EQ(index.Lines(), static_cast<std::int64_t>(expected.size()));
                EXPECT_EQ(index.Lines(), LineCount("f.txt"));
                EXPECT_EQ(index.LineEnd(index.Lines() - 1), static_cast<std::int64_t>(form.bytes.size()));
                for (std::int64_t k = 0; k < index.Lines(); ++k) {
                    EXPECT_EQ(index.LineText(k), expected[static_cast<std::size_t>(k)]) << "line " << k;
                    EXPECT_EQ(index.LineOfOffset(index.LineStart(k)), k);
                    EXPECT_EQ(index.LineOfOffset(index.LineEnd(k) - 1), k);
                }
            }
        }
    }
}

TEST(LineIndex, EmptyFileHasNoLinesAndIsCompleteAtOnce) {
    TempCwd cwd;
    WriteFile("e.txt", "");
    LineIndex index("e.txt");
    EXPECT_TRUE(index.Complete());
    EXPECT_EQ(index.Lines(), 0);
    EXPECT_EQ(index.LineOfOffset(0), -1);
    EXPECT_EQ(index.LineText(0), "");
}

TEST(LineIndex, RunsOfLinesKeepTheirEndsAcrossManyLinesAndTheLongestLine) {
    TempCwd cwd;
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += std::string(static_cast<std::size_t>(100 + i % 13), 'x') + (i % 3 == 0 ? "\r\n" : "\n");
    WriteFile("many.txt", bytes);
    LineIndex index("many.txt");
    index.IndexThrough(5000);
    EXPECT_FALSE(index.Complete()); // only as far as asked, in steps
    EXPECT_GT(index.LineEnd(index.Lines() - 1), 5000);
    index.IndexAll();
    ASSERT_EQ(index.Lines(), 10000);
    const std::vector<std::string> expected = ReaderLines("many.txt");
    for (std::int64_t k : {0, 4095, 4096, 4097, 8191, 8192, 9999})
        EXPECT_EQ(index.LineText(k), expected[static_cast<std::size_t>(k)]) << "line " << k;
    EXPECT_EQ(index.LongestLine(), 114); // 112 x and CR LF
    EXPECT_EQ(index.LineText(12, 3, 4), "xxxx");
    EXPECT_EQ(index.LineText(12, 100, 100), std::string(12, 'x'));
}

// The first occurrence at or after from, or -1: the search stopped at its first hit.
std::int64_t FirstAt(const LineIndex& index, std::string_view text, std::int64_t from) {
    std::int64_t first = -1;
    index.FindEach(text, from, [&first](std::int64_t at, std::string_view, std::int64_t) {
        first = at;
        return true;
    });
    return first;
}

TEST(LineIndex, FindsTextAcrossSearchBlockEdgesFromAnyOffset) {
    TempCwd cwd;
    WriteFile("s.txt", "abcabXcab\r\nabXab\r\nXX");
    LineIndex index("s.txt");
    struct Case {
        const char* text;
        std::int64_t from;
        std::int64_t at;
    };
    const Case cases[] = {
        {"abX", 0, 3}, {"abX", 4, 11}, {"abX", 12, -1},  {"X", 0, 5},     {"XX", 0, 18},
        {"c", 3, 6},   {"cab", 0, 2},  {"b\r\na", 0, 8}, {"none", 0, -1}, {"XX", 19, -1},
        {"abc", 0, 0}, {"", 0, -1},    {"X", 100, -1},   {"XXX", 0, -1},
    };
    for (std::size_t block : {1u, 2u, 3u, 5u, 4096u}) {
        LineIndex::SetSearchBlockBytes(block);
        for (const Case& c : cases)
            EXPECT_EQ(FirstAt(index, c.text, c.from), c.at)
                << c.text << " from " << c.from << " block " << block;
        // Every occurrence once, in order, the block handed along holding it.
        std::vector<std::int64_t> each;
        index.FindEach("ab", 1, [&](std::int64_t at, std::string_view held, std::int64_t heldFrom) {
            EXPECT_EQ(held.substr(static_cast<std::size_t>(at - heldFrom), 2), "ab") << "block " << block;
            each.push_back(at);
            return false;
        });
        EXPECT_EQ(each, (std::vector<std::int64_t>{3, 7, 11, 14})) << "block " << block;
    }
    LineIndex::SetSearchBlockBytes(std::size_t{4} << 20);
}

TEST(LineIndex, MissingFileRaisesNotFound) {
    TempCwd cwd;
    try {
        LineIndex index("absent.txt");
        FAIL() << "no error";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), kErrFileNotFound);
    }
}

} // namespace
