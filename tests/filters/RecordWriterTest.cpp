// The processed record file and record index writer: entry layout, the worked example, the invariants,
// the overflow of the 32-bit fields, and the outputs a run leaves.
#include "FilterTestSupport.h"
#include "TestSupport.h"

#include "filters/FilterEngine.h"
#include "filters/FilterNames.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/RecordWriter.h"

#include <gtest/gtest.h>

using namespace qbtest;

namespace {

// The five numbers an index entry holds besides its kept mark and its keep file name.
struct Entry {
    std::int32_t recNum, offset, length, firstLine, lastLine;
};

// Drops the kept mark and the keep file name, so the comparisons below see only the numbers.
std::vector<Entry> Plain(const std::vector<qb::NdxRec>& entries) {
    std::vector<Entry> out;
    for (const qb::NdxRec& e : entries)
        out.push_back({e.lRecNum, e.lOffset, e.lLength, e.lFirstLine, e.lLastLine});
    return out;
}

bool operator==(const Entry& a, const Entry& b) {
    return a.recNum == b.recNum && a.offset == b.offset && a.length == b.length &&
           a.firstLine == b.firstLine && a.lastLine == b.lastLine;
}

// googletest finds PrintTo by argument-dependent lookup and uses it to print a failing Entry as
// its five numbers instead of as raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{" << e.recNum << ", " << e.offset << ", " << e.length << ", " << e.firstLine << ", "
        << e.lastLine << "}";
}

} // namespace

// An entry is five little-endian 32-bit numbers at bytes 0 to 19, a 16-bit kept mark at bytes 20
// and 21, and a 255-byte keep file name padded with spaces from byte 22. That makes 277 bytes with
// no alignment gaps; -2 encodes as FE FF FF FF, and the 8-character name leaves 247 spaces.
TEST(NdxRecTest, EncodesLittleEndianFieldsWithoutPadding) {
    qb::NdxRec r;
    r.lRecNum = 0x01020304;
    r.lOffset = -2;
    r.lLength = 7;
    r.lFirstLine = 8;
    r.lLastLine = 9;
    r.iKept = 1;
    r.SetKeepFileName("KEEP.TXT");
    const std::string bytes = r.Encode();
    ASSERT_EQ(bytes.size(), 277u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8));
    EXPECT_EQ(bytes.substr(8, 12), std::string("\x07\0\0\0\x08\0\0\0\x09\0\0\0", 12));
    EXPECT_EQ(bytes.substr(20, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(bytes.substr(22), "KEEP.TXT" + std::string(247, ' '));
    char direct[qb::NdxRec::kBytes];
    // EncodeTo writes the same 277 bytes into a caller's buffer instead of returning a string.
    r.EncodeTo(direct);
    EXPECT_EQ(std::string(direct, sizeof direct), bytes);
    EXPECT_EQ(qb::NdxRec::Decode(bytes).lOffset, -2);
}

// Readers going through many entries decode each into one entry in use and test the keep mark on the bytes.
TEST(NdxRecTest, DecodesIntoAnEntryInUseAndReadsTheKeepMarkFromTheBytes) {
    qb::NdxRec r;
    r.lRecNum = 7;
    r.lOffset = 1000;
    r.lLength = -3;
    r.lFirstLine = 40;
    r.lLastLine = 52;
    r.iKept = 1;
    r.SetKeepFileName("k.kep");
    const std::string bytes = r.Encode();
    qb::NdxRec into;
    into.SetKeepFileName(std::string(255, 'x')); // an earlier, longer name: none of it may stay
    into.iKept = 9;
    qb::NdxRec::DecodeTo(bytes, into);
    // Encoding back to the same bytes shows that every field was overwritten, the whole name
    // included.
    EXPECT_EQ(into.Encode(), bytes);
    // Fewer bytes than an entry are read as if zero-filled.
    qb::NdxRec::DecodeTo(std::string_view(bytes).substr(0, 6), into);
    // Six bytes give the full record number and the low two bytes of the offset. 1000 fits in
    // those two bytes, so it comes back unchanged, and the name becomes all NUL rather than
    // spaces.
    EXPECT_EQ(into.lRecNum, 7);
    EXPECT_EQ(into.lOffset, 1000 & 0xFFFF);
    EXPECT_EQ(into.lLength, 0);
    EXPECT_EQ(into.iKept, 0);
    EXPECT_EQ(into.sKeepFile, std::string(255, '\0'));

    const struct {
        std::int16_t kept;
        std::string name;
        bool keptIn, named;
    } marks[] = {
        {0, "", false, false},     {1, "", true, false},
        {0x100, "", true, false},                                                 // only the high byte set
        {0, "k.kep", false, true}, {0, std::string(254, ' ') + "z", false, true}, // the last byte of the name
    };
    for (const auto& m : marks) {
        qb::NdxRec e;
        e.iKept = m.kept;
        e.SetKeepFileName(m.name);
        const std::string raw = e.Encode();
        // The kept test looks at both bytes of the mark, so 0x100 counts as kept. The name test
        // counts a name made only of spaces as none, but sees a non-space in the last of its 255
        // bytes.
        EXPECT_EQ(qb::NdxRec::KeptIn(raw), m.keptIn) << m.kept << " " << m.name;
        EXPECT_EQ(qb::NdxRec::KeepFileNamedIn(raw), m.named) << m.kept << " " << m.name;
    }
}

// The worked example: label, empty, 3 characters, empty, label, empty, 2 characters.
TEST(RecordWriterTest, WorkedExample) {
    TempCwd cwd;
    qb::PendingOutputs outputs;
    qb::RecordFileWriter w;
    w.Open("X.PRO", "X.NDX", outputs);
    w.WriteLabel(1);
    w.WriteEmptyLine();
    w.WriteLine("abc");
    w.WriteEmptyLine();
    w.WriteLabel(2);
    w.WriteEmptyLine();
    w.WriteLine("de");
    w.CloseLastIndexEntry();
    w.Close();
    outputs.Commit();

    // The file is 12 + 2 + 5 + 2 + 12 + 2 + 4 = 39 bytes.
    EXPECT_EQ(ReadFile("X.PRO"), Crlf({"Record - 1", "", "abc", "", "Record - 2", "", "de"}));
    EXPECT_EQ(ReadFile("X.PRO").size(), 39u);
    const auto entries = ReadIndex("X.NDX");
    EXPECT_EQ(ReadFile("X.NDX").size(), 2u * 277u);
    EXPECT_EQ(Plain(entries), (std::vector<Entry>{{1, 0, 19, 1, 4}, {2, 21, 18, 5, 7}}));
    for (const auto& e : entries) {
        EXPECT_EQ(e.iKept, 0);
        EXPECT_EQ(e.sKeepFile, std::string(255, ' '));
    }
}

// Blank lines before a label belong to the record before it; before the first label they move its start.
TEST(RecordWriterTest, BlankLinesAroundLabels) {
    struct Case {
        const char* name;
        int blanksBeforeFirst;
        int blanksBeforeSecond;
        std::vector<Entry> expected;
    };
    const Case cases[] = {
        {"none", 0, 0, {{1, 0, 17, 1, 3}, {2, 19, 19, 4, 6}}},
        {"one before the first label", 1, 0, {{1, 2, 17, 2, 4}, {2, 21, 19, 5, 7}}},
        {"two before the first label", 2, 0, {{1, 4, 17, 3, 5}, {2, 23, 19, 6, 8}}},
        {"two before the second label", 0, 2, {{1, 0, 21, 1, 5}, {2, 23, 19, 6, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempCwd cwd;
        qb::PendingOutputs outputs;
        qb::RecordFileWriter w;
        w.Open("X.PRO", "X.NDX", outputs);
        for (int k = 1; k <= 2; ++k) {
            for (int b = 0; b < (k == 1 ? c.blanksBeforeFirst : c.blanksBeforeSecond); ++b)
                w.WriteEmptyLine();
            w.WriteLabel(k);
            w.WriteEmptyLine();
            w.WriteLine("abc");
        }
        w.CloseLastIndexEntry();
        w.Close();
        outputs.Commit();
        const auto entries = ReadIndex("X.NDX");
        EXPECT_EQ(Plain(entries), c.expected);
        EXPECT_EQ(IndexMismatch(ReadFile("X.PRO"), entries), "");
    }
}

TEST(RecordWriterTest, OneRecordIsCompletedByCloseLastIndexEntry) {
    TempCwd cwd;
    qb::PendingOutputs outputs;
    qb::RecordFileWriter w;
    w.Open("X.PRO", "X.NDX", outputs);
    w.WriteLabel(1);
    w.WriteEmptyLine();
    w.WriteLine("");
    w.WriteEmptyLine();
    w.CloseLastIndexEntry();
    w.Close();
    outputs.Commit();
    // One label, two empty lines and one empty content line make 12 + 2 + 2 + 2 = 18 bytes over
    // four lines. As the last record, its length includes the final CR LF.
    EXPECT_EQ(Plain(ReadIndex("X.NDX")), (std::vector<Entry>{{1, 0, 18, 1, 4}}));
    EXPECT_EQ(ReadFile("X.PRO").size(), 18u);
}

TEST(RecordWriterTest, ReplacesAnOldIndexWithMoreEntries) {
    TempCwd cwd;
    // Five stale entries of 'z' are on disk before the writer opens the same name.
    WriteFile("X.NDX", std::string(5 * 277, 'z'));
    qb::PendingOutputs outputs;
    qb::RecordFileWriter w;
    w.Open("X.PRO", "X.NDX", outputs);
    w.WriteLabel(1);
    w.CloseLastIndexEntry();
    w.Close();
    outputs.Commit();
    // Exactly one entry remains, so none of the old file survives the commit.
    EXPECT_EQ(ReadFile("X.NDX").size(), 277u);
}

// The index holds signed 32-bit counts: a line that would take the file beyond them is not written, and the
// run ends with the overflow error that says the record file would be too large.
TEST(RecordWriterTest, CounterBeyondItsLimitIsOverflow) {
    TempCwd cwd;
    qb::PendingOutputs outputs;
    // The constructor argument sets the byte limit the counters may reach, here 20, so three
    // writes come close to it.
    qb::RecordFileWriter w(20);
    w.Open("X.PRO", "X.NDX", outputs);
    w.WriteLabel(1); // 12 bytes
    w.WriteEmptyLine();
    w.WriteLine("abc"); // 19 bytes
    try {
        w.WriteEmptyLine(); // 21
        FAIL() << "no overflow";
    } catch (const qb::RunTimeError& e) {
        EXPECT_EQ(e.number(), qb::kErrOverflow);
        ASSERT_NE(e.refusal(), nullptr);
        EXPECT_EQ(e.refusal()->title, qb::kRecordFileTooLargeTitle);
        EXPECT_TRUE(e.refusal()->text.startsWith("X.PRO\r\nwould be larger"))
            << e.refusal()->text.toStdString();
    }
    // The refused line is not counted, so the position stays at 19.
    EXPECT_EQ(w.BytePos(), 19);
}

// A count that reaches the limit exactly still fits.
TEST(RecordWriterTest, CounterAtItsLimitFits) {
    TempCwd cwd;
    qb::PendingOutputs outputs;
    // With the limit at 21, the same fourth write lands exactly on it.
    qb::RecordFileWriter w(21);
    w.Open("X.PRO", "X.NDX", outputs);
    w.WriteLabel(1);
    w.WriteEmptyLine();
    w.WriteLine("abc");
    EXPECT_NO_THROW(w.WriteEmptyLine()); // 21 bytes
    w.CloseLastIndexEntry();
    w.Close();
    outputs.Commit();
    // The only record is also the last, so its length is the whole file, 21.
    EXPECT_EQ(Plain(ReadIndex("X.NDX")), (std::vector<Entry>{{1, 0, 21, 1, 4}}));
}

TEST(FilterEngineTest, OutputNamesFollowTheCapture) {
    struct Case {
        const char* capture;
        const char* base;
    };
    // The base is the capture's file name minus its last extension, with the folder dropped. Only
    // a file name without a point keeps the whole path, even when a folder name has one.
    const Case cases[] = {
        {"/data/JAN.LOG", "JAN"},
        {"/data/b.c.log", "b.c"},
        {"JAN.LOG", "JAN"},
        {"/data/CAPTURE", "/data/CAPTURE"}, // no point in the file name: beside the capture
        {"/data.old/CAPTURE", "/data.old/CAPTURE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        const qb::FilterOutputNames n = qb::NameFilterOutputs(c.capture);
        EXPECT_EQ(n.baseName, c.base);
        EXPECT_EQ(n.pro, std::string(c.base) + ".PRO");
        EXPECT_EQ(n.ndx, std::string(c.base) + ".NDX");
        EXPECT_EQ(n.fsc, std::string(c.base) + ".FSC");
        EXPECT_EQ(n.wrk, std::string(c.base) + ".WRK");
    }
}

TEST(FilterEngineTest, RefusesACaptureThatItsOutputsWouldName) {
    TempCwd cwd;
    WriteFile("X.NDX", "capture");
    WriteFile("Y.LOG", "capture");
    EXPECT_EQ(qb::FilterInputRefusal("X.NDX"),
              "The capture must not be named like the filter's output files.");
    // The folder MY.PROJECTS alone brings the .PRO refusal, although the file is Y.LOG.
    EXPECT_EQ(qb::FilterInputRefusal("/tmp/MY.PROJECTS/Y.LOG"), "Input file must not have .PRO extension.");
    EXPECT_EQ(qb::FilterInputRefusal("Y.LOG"), "");
    // The engine refuses as well, and leaves the capture alone.
    qb::PendingOutputs outputs;
    qb::NoProgress quiet;
    // The capture and the index output share the name X.NDX. The checks after the throw show the
    // capture untouched and no X.PRO created.
    EXPECT_THROW(qb::RunHostFilter(qb::FilterHostNamed("dialog-all"), {"X.NDX", "X.PRO", "X.NDX", "X.FSC"},
                                   quiet, {}, outputs),
                 qb::RunTimeError);
    EXPECT_EQ(ReadFile("X.NDX"), "capture");
    EXPECT_FALSE(FileExists("X.PRO"));
}

TEST(FilterEngineTest, CleaningFastPathAgreesWithTheRoutines) {
    // The lines cover control bytes, an embedded NUL (built with an explicit length of 6), DEL,
    // UTF-8 and a lone no-break byte. They also include eight-byte lines with a plain byte or a
    // control byte in the last place.
    const std::string lines[] = {"plain text line with ~ and { }",
                                 "tab\there",
                                 "form\ffeed",
                                 std::string("nul\0in", 6),
                                 "del\x7f",
                                 "caf\xc3\xa9 na\xefve",
                                 "\xa0lead no-break",
                                 "exactly8",
                                 "1234567\x01",
                                 ""};
    for (const std::string& line : lines) {
        std::string fast = line;
        std::string slow = line;
        qb::CleanCaptureLine(fast);
        qb::CleanLine(slow);
        // The fast path must leave every line exactly as the general routine does, the empty line
        // included.
        EXPECT_EQ(fast, slow);
    }
}

// The frame's progress denominator and the engine's lines come from the same reader, read two ways
// (counted in bulk, and viewed without a copy): both must agree with Next on every kind of line end,
// across buffer boundaries.
TEST(FilterEngineTest, LineCountAndViewsAgreeWithTheReader) {
    std::string longLine(100, 'x');
    const std::string inputs[] = {"",
                                  "a",
                                  "a\r\n",
                                  "a\r\nb",
                                  "\r",
                                  "\n\n",
                                  "a\r\r\nb",
                                  "a\rb\nc\r\nd\n\re",
                                  "\r\n\r\n\r",
                                  longLine + "\r\n" + longLine + "\r" + longLine + "\n" + longLine,
                                  longLine + "\r",
                                  std::string(40, '\r') + std::string(40, '\n') + "\r\n\n\r"};
    // Each buffer size, from 2 bytes up, is set through LineReaderSmallBuffer for every input of
    // the inner loop, so lines and CR LF pairs fall across buffer boundaries at different points.
    for (std::size_t bytes : {2u, 3u, 7u, 16u, 17u, 64u, 4096u}) {
        LineReaderSmallBuffer small(bytes);
        for (const std::string& input : inputs) {
            SCOPED_TRACE(testing::Message()
                         << "buffer " << bytes << ", input of " << input.size() << " bytes");
            TempCwd cwd;
            WriteFile("IN", input);
            std::vector<std::string> expected;
            {
                // Next into a string gives the reference lines. Each reader lives in its own
                // block, so it is destroyed before the next one opens IN.
                qb::LineReader reader("IN");
                std::string line;
                while (reader.Next(line))
                    expected.push_back(line);
            }
            std::vector<std::string> viewed;
            {
                qb::LineReader reader("IN");
                std::string_view line;
                while (reader.NextView(line))
                    viewed.emplace_back(line);
            }
            EXPECT_EQ(viewed, expected);
            // LineCount returns a 32-bit count, which must equal the number of lines Next gave.
            EXPECT_EQ(qb::LineCount("IN"), static_cast<std::int32_t>(expected.size()));
        }
    }
}
