/*
 * Tests the line-oriented file routines and the string helpers. Line ends are checked three ways
 * on the same bytes: LineReader with several buffer sizes, LineCount on the file, and LineCounter
 * fed in pieces. All three must agree on where CR, LF and CR LF end a line, even when an end falls
 * across a refill or piece boundary. The handle routines are checked as one sequence: create,
 * open, write, seek, read lines, read fixed bytes, overwrite and close. Each file test works in
 * its own temporary current folder from TempCwd.
 */
#include "platform/Routines.h"
#include "TestSupport.h"
#include "platform/LineReader.h"
#include "platform/RunTimeError.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qb;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// The buffer holds only the given number of bytes, so small sizes force lines and their CR LF
// pairs to straddle refills.
std::vector<std::string> ReadAll(const std::string& path, std::size_t buffer) {
    LineReader r(path, buffer);
    std::vector<std::string> lines;
    std::string line;
    while (r.Next(line))
        lines.push_back(line);
    return lines;
}

// lines is what every reader and counter must yield from bytes; name labels a failure.
struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(LineReader, EndsAtCrLfCrOrLfWhateverTheBufferSize) {
    // A last line without an end still counts, but a trailing end adds no empty line: "a\r\nb\r\n"
    // gives two lines, not three.
    const std::vector<LineCase> cases = {
        {"empty", "", {}},
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lone cr", "a\rb\r", {"a", "b"}},
        {"lone lf", "a\nb\n", {"a", "b"}},
        {"mixed", "a\r\n\rb\n\nc", {"a", "", "b", "", "c"}},
        {"last line without end", "x\r\ny", {"x", "y"}},
        {"cr lf split is one end", "ab\r\ncd", {"ab", "cd"}},
        {"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
        {"blank lines only", "\r\n\r\n", {"", ""}},
        {"long lines, a cr lf across 16 bytes",
         std::string(15, 'a') + "\r\n" + std::string(40, 'b') + "\r" + std::string(16, 'c') + "\n\n",
         {std::string(15, 'a'), std::string(40, 'b'), std::string(16, 'c'), ""}},
    };
    TempCwd cwd;
    for (const auto& c : cases) {
        WriteFile(cwd.Path("f.txt"), c.bytes);
        // Buffers of 2, 3 and 5 bytes put CR LF pairs across refills in these cases; 4096 holds
        // each case whole.
        for (std::size_t buffer : {2u, 3u, 5u, 4096u}) {
            EXPECT_EQ(ReadAll(cwd.Path("f.txt"), buffer), c.lines) << c.name << " buffer " << buffer;
        }
        EXPECT_EQ(LineCount(cwd.Path("f.txt")), static_cast<int>(c.lines.size())) << c.name;
        // The count alone, of the bytes given in pieces of any size (a CR LF split between two of them
        // included) or whole, as a mapped file gives them.
        for (std::size_t piece : {1u, 2u, 3u, 16u, 17u, 4096u}) {
            LineCounter counter;
            // substr clips the last piece when fewer bytes remain, so piece 1 feeds single bytes
            // and 4096 feeds the whole text at once; the empty case feeds nothing and must count
            // 0.
            for (std::size_t at = 0; at < c.bytes.size(); at += piece)
                counter.Add(std::string_view(c.bytes).substr(at, piece));
            EXPECT_EQ(counter.Lines(), static_cast<std::int64_t>(c.lines.size()))
                << c.name << " piece " << piece;
        }
    }
}

// LineStart is where a line began and Position is just past its end bytes, so the spans meet
// without gaps. For example "cde\r" spans 4 to 8, and the blank line "\r\n" spans 10 to 12. The
// unended "g" stops at 13, the file size.
TEST(LineReader, ReportsByteOffsetsOfEachLine) {
    TempCwd cwd;
    WriteFile(cwd.Path("f.txt"), "ab\r\ncde\rf\n\r\ng");
    LineReader r(cwd.Path("f.txt"), 3);
    std::string line;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    while (r.Next(line))
        spans.emplace_back(r.LineStart(), r.Position());
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {
        {0, 4}, {4, 8}, {8, 10}, {10, 12}, {12, 13}};
    EXPECT_EQ(spans, expected);
}

// The reader throws on a missing file, but LineCount returns -1 instead, which keeps it apart from
// an empty file's 0.
TEST(LineReader, MissingFileIsFileNotFoundAndLineCountIsMinusOne) {
    TempCwd cwd;
    try {
        LineReader r(cwd.Path("gone.txt"));
        FAIL() << "opened a missing file";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), kErrFileNotFound);
    }
    EXPECT_EQ(LineCount(cwd.Path("gone.txt")), -1);
    EXPECT_EQ(Exist(cwd.Path("gone.txt")), 0);
    EXPECT_EQ(Exist(cwd.dir().path().toStdString()), 0) << "a folder is not a file";
}

// The input may be UTF-8 or Windows-1252; a byte that does not start a complete UTF-8 sequence is
// read as Windows-1252.
TEST(Cleaning, LowAsciiGivesPlainForms) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain text", "plain text"},
        {"caf\xC3\xA9 \xC3\x84rger ni\xC3\xB1o Stra\xC3\x9F"
         "e",
         "cafe Arger nino Strasse"},        // UTF-8
        {"caf\xE9 \xC4rger", "cafe Arger"}, // Windows-1252
        {"\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x98s\xE2\x80\x99", "\"quoted\" 's'"},
        {"\x93quoted\x94 a\x96"
         "b\x97"
         "c",
         "\"quoted\" a-b-c"},
        {"a\xC2\xA0"
         "b",
         "a b"},
        {"\xC2\xA0lead", "lead"}, // no leading blank where there was none
        {"\xA0lead", "lead"},
        {"why\xC2\xBF \xC2\xBD", "why "}, // no "?" and no "/"
        {"\x81\x8D", ""},                 // bytes without a character are removed
        {"\xC3", "A"},                    // a cut sequence is a Windows-1252 byte
        {"\xE2\x82\xAC 5", " 5"},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "Lodz"},
        {"x\xE2\x80\xA6", "x..."},
        // Latin letters beyond Extended-A, ligatures and compatibility forms keep their letters.
        {"\xC8\x98"
         "coal\xC4\x83",
         "Scoala"},
        {"\xEF\xAC\x81le \xEF\xAC\x82ow", "file flow"},
        {"\xC7\x8E \xE1\xBB\x87 \xC2\xB2 \xE2\x84\xA2 \xEF\xBC\xA1", "a e 2 TM A"},
        {"\xC3\xA6\xC5\x93\xC3\xB8\xC4\x91\xC5\x82\xC3\xBE\xC3\xB0\xC4\xB1 "
         "\xC3\x86\xC5\x92\xC3\x98\xC4\x90\xC5\x81\xC3\x9E",
         "aeoeodlthdi AEOEODLTh"},
        // Quotes, primes, dashes and every kind of space.
        {"\xE2\x80\xB9x\xE2\x80\xBA \xC2\xABy\xC2\xBB 5\xE2\x80\xB2 6\xE2\x80\xB3", "'x' \"y\" 5' 6\""},
        {"\x8Bx\x9B", "'x'"},
        {"a\xE2\x80\x90"
         "b\xE2\x88\x92"
         "c\xE2\x80\x95"
         "d",
         "a-b-c-d"},
        {"10\xE2\x80\xAF"
         "000\xE2\x80\x83x\xE3\x80\x80y",
         "10 000 x y"},
        // Symbols, spacing accents and other scripts go.
        {"\xC2\xBC\xC2\xB4\xC2\xA9\xC3\x97\xE2\x80\xA0\xC2\xA3 \xD0\x9C\xD0\xB8\xD1\x80 \xCE\xB1\xE2\x82\x81",
         "  1"},
    };
    for (const auto& [in, out] : cases) {
        std::string s = in;
        LowAscii(s);
        EXPECT_EQ(s, out) << in;
        // Whatever the expected text, no byte of 128 or above may remain.
        for (char ch : s)
            EXPECT_LT(static_cast<unsigned char>(ch), 128u) << in;
    }
}

TEST(Cleaning, RemCtrlKeepsFormFeedAndTurnsTabsToBlanks) {
    // The literal holds a NUL, so its length of 15 is given; without it the string would stop at
    // the NUL and lose "f". Tab becomes one blank, form feed stays, and the other controls (ESC,
    // DEL, NUL) are dropped.
    std::string s = std::string("a\tb\x01"
                                "c\x0C"
                                "d\x7F"
                                "e\x1B[0m\0f",
                                15);
    RemCtrl(s);
    EXPECT_EQ(s, "a bc\x0C"
                 "de[0mf");
}

TEST(Strings, CountsAndPositions) {
    // InCount counts matches that do not overlap: "aaaa" holds "aa" twice, not three times; an
    // empty search gives 0.
    EXPECT_EQ(InCount("abcabcab", "ab"), 3);
    EXPECT_EQ(InCount("aaaa", "aa"), 2);
    EXPECT_EQ(InCount("abc", ""), 0);
    EXPECT_EQ(InCountTbl("a1b2c3", "0123456789"), 3);
    EXPECT_EQ(InCountTbl("", "abc"), 0);
    EXPECT_EQ(InCountTbl("123", "0123456789"), 3);
    // InstrTbl takes a 1-based start and returns the 1-based position of the first table character
    // at or after it, or 0 when none follows.
    EXPECT_EQ(InstrTbl(1, "abc1", "0123456789"), 4);
    EXPECT_EQ(InstrTbl(3, "1bc", "1"), 0);
    EXPECT_EQ(InstrTbl(2, "11", "1"), 2);
    EXPECT_EQ(Blanks(""), 0);
    EXPECT_EQ(Blanks("   "), 3);
    // Only leading blanks count, so "  a " gives 2.
    EXPECT_EQ(Blanks("  a "), 2);
    EXPECT_EQ(QPTrim("  a b  "), "a b");
    EXPECT_EQ(QPTrim("   "), "");
}

TEST(Strings, TimesOfDay) {
    EXPECT_EQ(Time2Num("00:00:00"), 0);
    // Seconds since midnight; a missing seconds field is 0, so "9:5" gives 32700. Hours past 23 or
    // text that is no time give -1.
    EXPECT_EQ(Time2Num("13:05:09"), 13 * 3600 + 5 * 60 + 9);
    EXPECT_EQ(Time2Num("9:5"), 9 * 3600 + 5 * 60);
    EXPECT_EQ(Time2Num("25:00:00"), -1);
    EXPECT_EQ(Time2Num("ab"), -1);
    EXPECT_EQ(Num2Time(0), "00:00:00");
    EXPECT_EQ(Num2Time(13 * 3600 + 5 * 60 + 9), "13:05:09");
    // Num2Time wraps within one day: -1 gives 23:59:59 and 86400 + 61 gives 00:01:01.
    EXPECT_EQ(Num2Time(-1), "23:59:59");
    EXPECT_EQ(Num2Time(86400 + 61), "00:01:01");
}

TEST(Strings, ParseStringWalksWords) {
    // pos is 1-based and each call moves it on; it becomes 0 when the line is used up, which ends
    // the loop. Any empty word a call returns is skipped.
    std::int32_t pos = 1;
    std::vector<std::string> words;
    const std::string line = "  alpha,, beta gamma ";
    while (pos != 0) {
        std::string w = ParseString(pos, line, " ,");
        if (!w.empty())
            words.push_back(w);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    std::string t = "a|b|c";
    ReplaceChar(t, '|', ' ');
    EXPECT_EQ(t, "a b c");
    std::string a = "12345", b = "abcde";
    // Only the first 3 characters trade places; the rest of each string stays.
    Swap(a, b, 3);
    EXPECT_EQ(a, "abc45");
    EXPECT_EQ(b, "123de");
}

TEST(Handles, SeekReadWriteLines) {
    TempCwd cwd;
    const std::string path = cwd.Path("h.bin");
    FCreate(path);
    std::int32_t h = 0;
    // On success h is a positive handle; for a missing file it becomes -1, with no exception.
    CSFOpen(path, h);
    ASSERT_GT(h, 0);
    FPut(h, "one\r\ntwo\rthree\n");
    FSeek(h, 0);
    std::string line;
    std::vector<std::string> lines;
    while (FLInput(h, line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    // Offsets are 0-based: 5 is just past "one\r\n", and FGet fills the buffer's 3 bytes with
    // "two".
    FSeek(h, 5);
    std::string buf(3, ' ');
    FGet(h, buf);
    EXPECT_EQ(buf, "two");
    FSeek(h, 0);
    // Writing at offset 0 overwrites in place and keeps the rest of the file.
    FPut(h, "ONE");
    FClose(h);
    EXPECT_EQ(qbtest::ReadFile(path), "ONE\r\ntwo\rthree\n");
    std::int32_t missing = 0;
    CSFOpen(cwd.Path("nope"), missing);
    EXPECT_EQ(missing, -1);
}

} // namespace
