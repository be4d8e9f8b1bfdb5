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

// Where the line reader starts each line.
std::vector<std::int64_t> ReaderLineStarts(const std::string& path) {
    LineReader reader(path);
    std::vector<std::int64_t> starts;
    std::string line;
    while (reader.Next(line))
        starts.push_back(reader.LineStart());
    return starts;
}

// Blocks of the given limits for the indexes made in its life.
class LineBlocks {
public:
    LineBlocks(std::int64_t lines, std::int64_t bytes) { LineIndex::SetLineBlockLimits(lines, bytes); }
    ~LineBlocks() { LineIndex::SetLineBlockLimits(LineIndex::kBlockLines, LineIndex::kBlockBytes); }
    LineBlocks(const LineBlocks&) = delete;
    LineBlocks& operator=(const LineBlocks&) = delete;
};

TEST(LineIndex, AgreesWithTheLineReaderOnEveryLineEndFormAndEveryBlockEdge) {
    TempCwd cwd;
    const std::pair<std::int64_t, std::int64_t> blockLimits[] = {
        {1, 1}, {2, 3}, {3, 1 << 20}, {LineIndex::kBlockLines, LineIndex::kBlockBytes}};
    for (const Form& form : kForms) {
        WriteFile("f.txt", form.bytes);
        const std::vector<std::string> expected = ReaderLines("f.txt");
        std::vector<std::int64_t> starts = ReaderLineStarts("f.txt");
        starts.push_back(static_cast<std::int64_t>(form.bytes.size()));
        for (const auto& [blockLines, blockBytes] : blockLimits) {
            const LineBlocks blocks(blockLines, blockBytes);
            for (std::size_t buffer : {2u, 3u, 4u, 5u, 7u, 4096u}) {
                for (std::int64_t step : {1, 2, 3, 64}) {
                    SCOPED_TRACE(std::string(form.name) + " blocks of " + std::to_string(blockLines) +
                                 " lines, " + std::to_string(blockBytes) + " bytes; buffer " +
                                 std::to_string(buffer) + " step " + std::to_string(step));
                    const qbtest::LineReaderSmallBuffer small(buffer);
                    LineIndex index("f.txt");
                    while (!index.IndexMore(step)) {
                    }
                    ASSERT_EQ(index.Lines(), static_cast<std::int64_t>(expected.size()));
                    EXPECT_EQ(index.Lines(), LineCount("f.txt"));
                    for (std::int64_t k = 0; k < index.Lines(); ++k)
                        EXPECT_EQ(index.LineText(k), expected[static_cast<std::size_t>(k)]) << "line " << k;
                    // Backwards too, so that blocks read again are let go and read once more.
                    for (std::int64_t k = index.Lines() - 1; k >= 0; --k) {
                        const auto i = static_cast<std::size_t>(k);
                        EXPECT_EQ(index.LineStart(k), starts[i]) << "line " << k;
                        EXPECT_EQ(index.LineEnd(k), starts[i + 1]) << "line " << k;
                        EXPECT_EQ(index.LineOfOffset(starts[i]), k);
                        EXPECT_EQ(index.LineOfOffset(starts[i + 1] - 1), k);
                    }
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

// At the real block limits: blocks of 10000 lines of about 110 bytes end by their bytes, lines of 1 byte by
// their count; each line is found again whichever block was read last.
TEST(LineIndex, BlocksOfLinesFindEveryLineAgainAndTheLongestLine) {
    TempCwd cwd;
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += std::string(static_cast<std::size_t>(100 + i % 13), 'x') + (i % 3 == 0 ? "\r\n" : "\n");
    bytes += std::string(10000, '\n');
    WriteFile("many.txt", bytes);
    LineIndex index("many.txt");
    index.IndexThrough(5000);
    EXPECT_FALSE(index.Complete()); // only as far as asked, in steps
    EXPECT_GT(index.LineEnd(index.Lines() - 1), 5000);
    index.IndexAll();
    ASSERT_EQ(index.Lines(), 20000);
    const std::vector<std::string> expected = ReaderLines("many.txt");
    const std::vector<std::int64_t> starts = ReaderLineStarts("many.txt");
    for (std::int64_t k = 0; k < 20000; k += 1 + k % 97) {
        for (const std::int64_t line : {k, 19999 - k}) { // far apart: the blocks read are let go
            const auto i = static_cast<std::size_t>(line);
            EXPECT_EQ(index.LineText(line), expected[i]) << "line " << line;
            EXPECT_EQ(index.LineStart(line), starts[i]) << "line " << line;
            EXPECT_EQ(index.LineOfOffset(starts[i]), line);
        }
    }
    EXPECT_EQ(index.LongestLine(), 114); // 112 x and CR LF
    EXPECT_EQ(index.LineText(12, 3, 4), "xxxx");
    EXPECT_EQ(index.LineText(12, 100, 100), std::string(12, 'x'));
}

// What the index holds for each further line, against lines per MB: a file of n lines and one of 4n lines
// of the same kind, the memory of the second less that of the first, per line added and per MB added (the
// fixed part, buffers and caches, cancels out). Short lines cost a small fraction of a byte; a line of
// hundreds of KB costs a few bytes, a few bytes a MB.
TEST(LineIndex, MemoryIsASmallFractionOfAByteALineAndOfTheFileWhateverItsLines) {
    TempCwd cwd;
    struct Kind {
        const char* name;
        std::string line;
        std::int64_t n;
        double maxPerLine;
    };
    const Kind kinds[] = {
        {"empty lines, LF", "\n", 1 << 19, 0.02},                         // 1M lines a MB
        {"empty lines, CR LF", "\r\n", 1 << 19, 0.02},                    // 512K a MB
        {"short lines", std::string(58, 's') + "\r\n", 1 << 14, 0.02},    // 17K a MB
        {"lines of 1 KB", std::string(1022, 'k') + "\r\n", 1 << 10, 0.2}, // 1K a MB
        {"lines of 300 KB", std::string(300 << 10, 'l') + "\n", 4, 32},   // 3.4 a MB
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::int64_t memory[2] = {};
        for (int i = 0; i < 2; ++i) {
            std::string bytes;
            const std::int64_t lines = kind.n << (2 * i);
            bytes.reserve(static_cast<std::size_t>(lines) * kind.line.size());
            for (std::int64_t k = 0; k < lines; ++k)
                bytes += kind.line;
            WriteFile("m.txt", bytes);
            LineIndex index("m.txt");
            index.IndexAll();
            ASSERT_EQ(index.Lines(), lines);
            memory[i] = index.MemoryBytes();
        }
        const double added = static_cast<double>(memory[1] - memory[0]);
        const double linesAdded = 3.0 * static_cast<double>(kind.n);
        const double mbAdded = linesAdded * static_cast<double>(kind.line.size()) / (1 << 20);
        EXPECT_LE(added / linesAdded, kind.maxPerLine) << added << " bytes for " << linesAdded << " lines";
        EXPECT_LE(added / mbAdded, 4096) << added << " bytes for " << mbAdded << " MB"; // under 0.4 %
    }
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
