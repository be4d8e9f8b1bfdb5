// Reading through an index: the check that an index fits its record file, record bytes, keep marks.
#include "records/IndexedRecords.h"
#include "TestSupport.h"
#include "commit/PendingFile.h"
#include "content/RecordIndexBuilder.h"
#include "platform/RawIO.h"
#include "records/IndexFile.h"
#include "records/IndexFit.h"
#include "records/KeepMarks.h"
#include "records/MappedRecordLines.h"
#include "records/RecordSpan.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace qb;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

const std::string kPro =
    "Record - 1\r\n\r\naaa\r\n\r\nRecord - 2\r\n\r\nbb\r\n\r\nRecord - 3\r\n\r\nc\r\n"; // 58 bytes

std::string Encode(const std::vector<NdxRec>& entries) {
    std::string bytes;
    for (const NdxRec& e : entries)
        bytes += e.Encode();
    return bytes;
}

// The index the builder writes for kPro.
std::vector<NdxRec> BuiltEntries() {
    WriteFile("T.PRO", kPro);
    NoProgress none;
    PendingOutputs index;
    WriteRecordIndex("T.PRO", "T.NDX", none, index);
    index.Commit();
    std::vector<NdxRec> entries;
    for (std::int64_t k = 1; k <= 3; ++k)
        entries.push_back(ReadIndexEntry("T.NDX", k));
    return entries;
}

TEST(IndexCheck, AnIndexThatDoesNotFitIsRefused) {
    using Entries = std::vector<NdxRec>;
    auto edit = [](std::function<void(Entries&)> change) {
        return [change](Entries e) {
            change(e);
            return Encode(e);
        };
    };
    struct Case {
        const char* name;
        std::function<std::string(Entries)> bytes; // from the built entries
        bool fits;
        const char* after = "";             // added to the record file after its index was built
        std::string before = "";            // put in front of the record file after its index was built
        std::pair<std::string, std::string> // a change of the record file's bytes (text, its replacement)
            change = {};
    } cases[] = {
        {"as built", edit([](Entries&) {}), true},
        {"a filter's index (record 1 at offset 0, its range with the separator)", edit([](Entries& e) {
             e[0].lOffset = 0;
             e[0].lLength = 19;
             e[0].lLastLine = 4;
         }),
         true},
        {"kept marks", edit([](Entries& e) { e[1].iKept = 1, e[1].SetKeepFileName("keep.kep"); }), true},
        {"a kept mark other than 0 or 1", edit([](Entries& e) { e[1].iKept = 2; }), false},
        {"entry numbered wrongly", edit([](Entries& e) { e[2].lRecNum = 4; }), false},
        {"offset past the end", edit([](Entries& e) { e[2].lOffset = 59; }), false},
        {"negative offset", edit([](Entries& e) { e[1].lOffset = -1; }), false},
        {"bytes past the end", edit([](Entries& e) { e[2].lLength = 18; }), false},
        {"record 1's bytes past the end", edit([](Entries& e) { e[0].lLength = 59; }), false},
        {"negative length", edit([](Entries& e) { e[1].lLength = -5; }), false},
        {"no line", edit([](Entries& e) { e[1].lLastLine = e[1].lFirstLine - 1; }), false},
        {"more lines than bytes", edit([](Entries& e) { e[2].lLastLine = e[2].lFirstLine + 40; }), false},
        {"a broken last entry", [](Entries e) { return Encode(e).substr(0, 3 * 277 - 1); }, false},
        {"empty", [](Entries) { return std::string(); }, false},
        {"cut at an entry boundary", [](Entries e) { return Encode(e).substr(0, 2 * 277); }, false},
        {"records added after the last entry's", edit([](Entries&) {}), false, "\r\nRecord - 4\r\n"},
        {"a last line without its line end added", edit([](Entries&) {}), false, "\r\nmore"},
        {"empty lines after the last record", edit([](Entries&) {}), true, "\r\n\r\n\r\n\r"},
        {"a record reaching into the next", edit([](Entries& e) { e[1].lLength += 1; }), false},
        {"a record moved into the one after", edit([](Entries& e) { e[1].lOffset += 5; }), false},
        {"records out of order", edit([](Entries& e) {
             std::swap(e[1].lOffset, e[2].lOffset);
             std::swap(e[1].lLength, e[2].lLength);
         }),
         false},
        {"a text file", [](Entries) { return kPro; }, false},
        // Each record's lines end where its bytes end, and its first line is its label.
        {"a line end in record 2 replaced by two blanks, its bytes unmoved",
         edit([](Entries&) {}),
         false,
         "",
         "",
         {"bb\r\n", "bb  "}},
        {"record 2's last line 1 lower", edit([](Entries& e) { e[1].lLastLine -= 1; }), false},
        {"record 2's last line 2 higher", edit([](Entries& e) { e[1].lLastLine += 2; }), false},
        {"record 2's last line 3 higher", edit([](Entries& e) { e[1].lLastLine += 3; }), false},
        {"the last record's last line 1 higher, past the end", edit([](Entries& e) { e[2].lLastLine += 1; }),
         false},
        {"record 2 of no bytes", edit([](Entries& e) { e[1].lLength = 0; }), false},
        {"an extra entry of no bytes at the end", edit([](Entries& e) {
             NdxRec extra = e[2];
             extra.lRecNum = 4;
             extra.lOffset = 58;
             extra.lLength = 0;
             extra.lFirstLine = extra.lLastLine;
             e.push_back(extra);
         }),
         false},
        {"record 1 without its label", edit([](Entries&) {}), false, "", "", {"Record - 1", "Recorx - 1"}},
        {"record 2 without its label", edit([](Entries&) {}), false, "", "", {"Record - 2", "Recorx - 2"}},
        {"empty lines before record 1's label, in record 1", edit([](Entries& e) {
             e[0].lLength += 4, e[0].lLastLine += 3;
             e[1].lOffset += 4, e[2].lOffset += 4;
         }),
         true, "", "\n\r\n\r"},
        // Record 1 runs from byte 0 with anything before its label: the builder counts its lines and bytes
        // from byte 0 (lOffset 1), a filter from its label (lOffset the label's byte).
        {"a line of text before record 1's label, in record 1", edit([](Entries& e) {
             e[0].lLength += 3, e[0].lLastLine += 1;
             e[1].lOffset += 3, e[2].lOffset += 3;
         }),
         true, "", "a\r\n"},
        // Before a filter's record 1 (its entry from its label) only line ends stand, as between records.
        {"a header and an empty line before a filter's record 1, its entry from its label",
         edit([](Entries& e) {
             e[0] = {1, 11, 19, 3, 6};
             e[1].lOffset += 11, e[2].lOffset += 11;
         }),
         false, "", "Header\r\n\r\n\n"},
        {"a blank line before a filter's record 1, its entry from its label", edit([](Entries& e) {
             e[0] = {1, 3, 19, 2, 5};
             e[1].lOffset += 3, e[2].lOffset += 3;
         }),
         false, "", " \r\n"},
        {"record 1 left out, the later entries renumbered", edit([](Entries& e) {
             e.erase(e.begin());
             e[0].lRecNum = 1;
             e[1].lRecNum = 2;
         }),
         false},
        {"empty lines before a filter's record 1, its entry from its label", edit([](Entries& e) {
             e[0] = {1, 4, 19, 3, 6};
             e[1].lOffset += 4, e[2].lOffset += 4;
         }),
         true, "", "\r\n\r\n"},
        {"a filter's record 1 missing its last line", edit([](Entries& e) {
             e[0] = {1, 4, 19, 3, 5};
         }),
         false, "", "\r\n\r\n"},
        {"a filter's record 1 pointing before its label", edit([](Entries& e) {
             e[0] = {1, 2, 21, 2, 6};
             e[1].lOffset += 4, e[2].lOffset += 4;
         }),
         false, "", "\r\n\r\n"},
        // Only line ends stand between two records, as after the last.
        {"record 2's last two lines left out, its length and last line lowered together",
         edit([](Entries& e) {
             e[1].lLength -= 6;
             e[1].lLastLine -= 2;
         }),
         false},
        {"record 2 left out, record 3 numbered 2", edit([](Entries& e) {
             e.erase(e.begin() + 1);
             e[1].lRecNum = 2;
         }),
         false},
    };
    // The passes over every record (read line by line, read through the mapping rank and sort use, and
    // keep-write's, which gives some records and reads the others over, line by line or through a mapping)
    // refuse, as they read, every index that does not fit; an index without a whole entry is refused before
    // any of them runs.
    const auto readsThrough = [](const std::function<void()>& read) {
        try {
            read();
            return true;
        } catch (const IndexMismatch&) {
            return false;
        }
    };
    for (const Case& c : cases) {
        TempCwd cwd;
        const std::string index = c.bytes(BuiltEntries());
        WriteFile("T.NDX", index);
        std::string pro = c.before + kPro + c.after;
        if (!c.change.first.empty())
            pro.replace(pro.find(c.change.first), c.change.first.size(), c.change.second);
        ASSERT_EQ(pro.size(), c.before.size() + kPro.size() + std::string(c.after).size()) << c.name;
        WriteFile("T.PRO", pro);
        // The choice's check, from the index and the file's size alone, refuses no index that fits.
        if (c.fits) {
            EXPECT_TRUE(IndexEntriesFit("T.NDX", "T.PRO")) << c.name;
        }
        if (index.size() < NdxRec::kBytes) {
            EXPECT_FALSE(IndexEntriesFit("T.NDX", "T.PRO")) << c.name;
            continue;
        }
        NoProgress none;
        RecordCounts live;
        const auto noRecord = [](std::int64_t) {};
        EXPECT_EQ(readsThrough([&] {
                      ReadIndexedRecords(
                          "T.NDX", "T.PRO", none, live, noRecord, [](std::string_view) {}, noRecord);
                  }),
                  c.fits)
            << c.name << " (read)";
        const MappedRecordLines mapped("T.PRO");
        EXPECT_EQ(readsThrough([&] {
                      ReadIndexedRecords(
                          "T.NDX", "T.PRO", none, live, mapped,
                          [](std::int64_t, const MappedRecordLines& m, const RecordSpan& span) {
                              return m.ForEachLine(span, [](std::string_view, std::string_view) {});
                          });
                  }),
                  c.fits)
            << c.name << " (mapped)";
        // Record 2 read through the pass that reads the others over (keep-write's), then the rest.
        for (const MappedRecordLines* through : {static_cast<const MappedRecordLines*>(nullptr), &mapped}) {
            EXPECT_EQ(readsThrough([&] {
                          IndexOrderRecords records("T.NDX", "T.PRO", 16, through);
                          if (records.Count() >= 2)
                              records.Read(2, [](std::string_view) {});
                          records.Finish();
                      }),
                      c.fits)
                << c.name << " (in index order, record 2 read" << (through ? " through the mapping)" : ")");
        }
    }
}

// keep-write's pass given a mapping made earlier reads through it only while it maps the file the record
// file's name names, at its size, with none of its pages found cut: a file put in its place since, or cut
// (also one written back to its size after a reading found it cut), is read as it is now.
TEST(IndexCheck, AnEarlierMappingIsReadOnlyWhileItMapsTheRecordFile) {
    TempCwd cwd;
    BuiltEntries();
    const std::string other =
        "Record - 1\r\n\r\nxxx\r\n\r\nRecord - 2\r\n\r\nyy\r\n\r\nRecord - 3\r\n\r\nz\r\n";
    ASSERT_EQ(other.size(), kPro.size());
    const struct {
        const char* name;
        std::function<void(const MappedRecordLines& mapped)> change;
        std::string read; // record 2's lines, each followed by "|"
    } rows[] = {
        {"as it was", [](const MappedRecordLines&) {}, "Record - 2||bb||"},
        {"replaced by a rename",
         [&other](const MappedRecordLines&) {
             WriteFile("T.NEW", other);
             ASSERT_EQ(std::rename("T.NEW", "T.PRO"), 0);
         },
         "Record - 2||yy||"},
        {"cut by its last line", [](const MappedRecordLines&) { ASSERT_EQ(::truncate("T.PRO", 55), 0); },
         "refused"},
        {"cut, read, and written back",
         [](const MappedRecordLines& mapped) {
             ASSERT_EQ(::truncate("T.PRO", 0), 0);
             EXPECT_EQ(mapped.BytesFrom(0).substr(0, 3), std::string(3, '\0')); // a page past the end
             WriteFile("T.PRO", kPro);
         },
         "Record - 2||bb||"},
    };
    for (const auto& row : rows) {
        WriteFile("T.PRO", kPro);
        const MappedRecordLines mapped("T.PRO");
        row.change(mapped);
        std::string lines;
        try {
            IndexOrderRecords records("T.NDX", "T.PRO", 16, &mapped);
            records.Read(2, [&lines](std::string_view line) { lines.append(line).append("|"); });
            records.Finish();
        } catch (const IndexMismatch&) {
            lines = "refused";
        }
        EXPECT_EQ(lines, row.read) << row.name;
    }
}

TEST(IndexCheck, RecordBytesForDisplay) {
    TempCwd cwd;
    WriteFile("T.PRO", kPro);
    EXPECT_EQ(ReadFileBytes("T.PRO", 21, 20), "Record - 2\r\n\r\nbb\r\n\r\n");
    EXPECT_EQ(ReadFileBytes("T.PRO", 55, 100), "c\r\n");
    EXPECT_EQ(ReadFileBytes("T.PRO", 58, 10), "");
}

TEST(KeepMarks, OnlyMarkedEntriesAreClearedWithinTheCount) {
    TempCwd cwd;
    const std::vector<NdxRec> built = BuiltEntries();
    std::vector<NdxRec> marked = built;
    marked[0].iKept = 1;
    marked[0].SetKeepFileName("a.kep");
    marked[1].SetKeepFileName("stray name");
    marked[2].iKept = 1;
    marked[2].SetKeepFileName("c.kep");
    WriteFile("T.NDX", Encode(marked));
    EXPECT_EQ(KeptEntryNumbers("T.NDX", 3), (std::vector<std::int32_t>{1, 3}));

    EXPECT_EQ(ClearIndexKeepMarks("T.NDX", 2), 2);
    std::vector<NdxRec> expected = built;
    expected[2] = marked[2];
    EXPECT_EQ(ReadFile("T.NDX"), Encode(expected));
    EXPECT_EQ(KeptEntryNumbers("T.NDX", 3), (std::vector<std::int32_t>{3}));
}

// Marks made ready before they are written: runs longer than a block, lone entries and runs after them are
// set or cleared exactly, every other byte of each entry as it was.
TEST(KeepMarks, MarksMadeReadyAreWrittenEntryByEntry) {
    TempCwd cwd;
    const std::int64_t perBlock = static_cast<std::int64_t>(KeepMarkWrites::kMarkBlockBytes / NdxRec::kBytes);
    std::vector<NdxRec> entries(static_cast<std::size_t>(2 * perBlock + 40));
    for (std::size_t k = 0; k < entries.size(); ++k) {
        entries[k].lRecNum = static_cast<std::int32_t>(k + 1);
        entries[k].lOffset = static_cast<std::int32_t>(k * 7);
        entries[k].lFirstLine = static_cast<std::int32_t>(k * 3);
        entries[k].lLastLine = static_cast<std::int32_t>(k * 3 + 2);
    }
    WriteFile("T.NDX", Encode(entries));
    std::vector<std::int64_t> chosen;
    for (std::int64_t k = 2; k <= 2 * perBlock + 5; ++k) // a run over three blocks
        chosen.push_back(k);
    for (const std::int64_t k : {2 * perBlock + 9, 2 * perBlock + 12, 2 * perBlock + 13, 2 * perBlock + 40})
        chosen.push_back(k); // lone entries and a short run, the last entry among them
    for (const bool kept : {true, false}) {
        const KeepMarkWrites marks = PrepareKeepMarks("T.NDX", chosen, kept, "k.kep");
        std::vector<NdxRec> expected = entries;
        for (const std::int64_t k : chosen) {
            expected[static_cast<std::size_t>(k - 1)].iKept = kept ? 1 : 0;
            expected[static_cast<std::size_t>(k - 1)].SetKeepFileName(kept ? "k.kep" : "");
        }
        WritePreparedKeepMarks(marks);
        EXPECT_EQ(ReadFile("T.NDX"), Encode(expected)) << kept;
    }
    EXPECT_EQ(ReadFile("T.NDX"), Encode(entries));
}

// A mark is written under the index's lock, as a keep-write holds the index: while another run holds it the
// mark waits; a wait that runs out raises 55 naming the index, the entry as it was; a file system without
// locks does not stop it.
TEST(KeepMarks, AMarkIsWrittenOnlyWhileTheIndexIsHeld) {
    TempCwd cwd;
    const std::vector<NdxRec> built = BuiltEntries();
    const std::string clean = Encode(built);
    std::vector<NdxRec> marked = built;
    marked[1].iKept = 1;
    marked[1].SetKeepFileName("k.kep");
    struct Row {
        const char* name;
        bool held;         // by another run (another open file)
        bool letGo;        // which lets it go while the mark waits
        FlockCall flock;   // the program's flock
        std::string error; // raised
        std::string after; // the index then
    } rows[] = {
        {"a free index", false, false, nullptr, "", Encode(marked)},
        {"an index another run holds", true, false, nullptr, "File already open: \"T.NDX\"", clean},
        {"an index another run lets go meanwhile", true, true, nullptr, "", Encode(marked)},
        {"a file system without locks", true, false, qbtest::FlockWithoutLocks, "", Encode(marked)},
    };
    for (const Row& row : rows) {
        WriteFile("T.NDX", clean);
        const int other = ::open("T.NDX", O_RDWR);
        ASSERT_GE(other, 0);
        if (row.held) {
            ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << row.name;
        }
        bool waited = false;
        LockWait wait{std::chrono::milliseconds(row.letGo ? 10000 : 0), [&] {
                          waited = true;
                          // The probe: nothing is written before the lock is the mark's.
                          EXPECT_EQ(ReadFile("T.NDX"), clean) << row.name;
                          if (row.letGo)
                              ::flock(other, LOCK_UN);
                          return false;
                      }};
        std::string error;
        try {
            const qbtest::LockCalls calls(row.flock);
            const NdxRec e = WriteKeepMark("T.NDX", 2, true, "k.kep", wait);
            EXPECT_EQ(e.KeepFileName(), marked[1].KeepFileName()) << row.name;
        } catch (const RunTimeError& e) {
            error = e.what();
        }
        ::close(other);
        EXPECT_EQ(error, row.error) << row.name;
        EXPECT_EQ(waited, row.held && !row.flock) << row.name;
        EXPECT_EQ(ReadFile("T.NDX"), row.after) << row.name;
    }
}

TEST(KeepMarks, ClearingAMissingIndexCreatesNone) {
    TempCwd cwd;
    EXPECT_EQ(ClearIndexKeepMarks("none.NDX", 5), 0);
    EXPECT_EQ(ClearIndexKeepMarks("", 5), 0);
    EXPECT_FALSE(qbtest::FileExists("none.NDX"));
}

// Runs break at a gap, at a repeated number and where joins says; a lone number is a run of its own.
TEST(KeepMarks, EntryRunsAreTheConsecutiveNumbers) {
    using Spans = std::vector<std::pair<std::size_t, std::size_t>>;
    const struct {
        std::vector<std::int64_t> entries;
        std::vector<std::size_t> breaks; // positions joins refuses
        Spans runs;
    } rows[] = {
        {{}, {}, {}},
        {{7}, {}, {{0, 1}}},
        {{1, 2, 3}, {}, {{0, 3}}},
        {{1, 2, 4, 5, 9}, {}, {{0, 2}, {2, 4}, {4, 5}}},
        {{5, 5, 6}, {}, {{0, 1}, {1, 3}}},
        {{1, 2, 3, 4}, {2}, {{0, 2}, {2, 4}}},
        {{1, 2, 3}, {1, 2}, {{0, 1}, {1, 2}, {2, 3}}},
    };
    for (const auto& row : rows) {
        Spans runs;
        ForEachEntryRun(
            row.entries.size(), [&](std::size_t k) { return row.entries[k]; },
            [&](std::size_t k) {
                return std::find(row.breaks.begin(), row.breaks.end(), k) == row.breaks.end();
            },
            [&](std::size_t begin, std::size_t end) { runs.emplace_back(begin, end); });
        EXPECT_EQ(runs, row.runs) << ::testing::PrintToString(row.entries);
    }
}

} // namespace

namespace {

// The mapped reader that ranking and sorting use ends lines exactly as the line reader does, and tells where
// the last line ended as the line reader's positions do.
TEST(MappedRecordLines, ReadsTheLinesTheLineReaderReads) {
    TempCwd cwd;
    const std::string text = "Record - 1\r\n\r\nA\rB\nC\r\n\r\rRecord - 2\n\nD\r\n\r\nlast";
    for (const std::string& file : {text, text + "\r\n", text + "\r", std::string("x")}) {
        WriteFile("m.PRO", file);
        const MappedRecordLines mapped("m.PRO");
        for (std::int64_t start : {0, 12, 14, 16, 23, 999}) {
            for (std::int64_t lines : {0, 1, 3, 50}) {
                std::vector<std::string> a, b;
                const RecordSpan span{start, lines, false};
                const LinesRead na = mapped.ForEachLine(
                    span, [&a](std::string_view l, std::string_view) { a.emplace_back(l); });
                LineReader reader("m.PRO", 4);
                reader.Seek(start);
                LinesRead nb{0, start, start};
                std::string_view line;
                while (nb.lines < lines && reader.NextView(line)) {
                    b.emplace_back(line);
                    ++nb.lines;
                    nb.textEnd = reader.LineStart() + static_cast<std::int64_t>(line.size());
                    nb.end = reader.Position();
                }
                EXPECT_EQ(a, b) << start << " " << lines;
                EXPECT_EQ(na.lines, nb.lines);
                if (nb.lines > 0) {
                    EXPECT_EQ(na.textEnd, nb.textEnd) << start << " " << lines;
                    EXPECT_EQ(na.end, nb.end) << start << " " << lines;
                }
            }
        }
    }
}

} // namespace

namespace {

// The sorted copy writes runs of lines that end in CR LF as they stand; every other line end (a lone CR or
// LF, an unended last line) is written as CR LF, so the output is what writing line by line gives.
TEST(MappedRecordLines, CopiesEachLineWithCrLfAsWritingLineByLineDoes) {
    TempCwd cwd;
    const std::string files[] = {
        "Record - 1\r\n\r\nA\r\nB\r\n\r\nRecord - 2\r\nC\r\n",
        "Record - 1\r\n\r\nA\rB\nC\r\n\r\rRecord - 2\n\nD\r\n\r\nlast",
        "a\r\nb\nc\r\nd\r\n\n\r\n\r\re\r\n",
        "x",
    };
    for (const std::string& file : files) {
        WriteFile("m.PRO", file);
        const MappedRecordLines mapped("m.PRO");
        for (std::int64_t start : {0, 3, 12, 14, 16, 23, 999}) {
            for (std::int64_t lines : {0, 1, 2, 3, 50}) {
                const RecordSpan span{start, lines, false};
                PendingFile byLine("line.out");
                const std::int64_t want =
                    mapped.Read(span, [&](std::string_view l) { byLine.Out().WriteLine(l); });
                const std::int64_t byLineBytes = byLine.Out().BytesWritten();
                byLine.Commit();
                PendingFile copied("copy.out");
                EXPECT_EQ(mapped.CopyTo(span, copied.Out()), want) << start << " " << lines;
                EXPECT_EQ(copied.Out().BytesWritten(), byLineBytes);
                copied.Commit();
                EXPECT_EQ(ReadFile("copy.out"), ReadFile("line.out")) << start << " " << lines;
            }
        }
    }
}

// The passes over every record report after each record: the lines read so far, the record's number, and the
// odometers at the record and its last line; a stop asked for ends the reading at once.
TEST(ReadIndexedRecords, ReportsEveryRecordAndStopsWhenAsked) {
    TempCwd cwd;
    BuiltEntries(); // kPro: records of 3 (record 1 without its separator), 4 and 3 lines
    // lines read, record, and the odometers' record and line
    using Report = std::array<std::int64_t, 4>;
    struct Recording : Progress {
        RecordCounts live;
        std::vector<Report> reports;
        std::int64_t stopAt = 0;
        bool Update(std::int64_t lines, std::int64_t records) override {
            reports.push_back({lines, records, live.record, live.recordLine});
            return records == stopAt;
        }
        void Finish(std::int64_t, std::int64_t) override {}
    };
    for (const std::int64_t stopAt : {0, 2}) {
        Recording progress;
        progress.stopAt = stopAt;
        std::vector<std::string> read;
        const MappedRecordLines mapped("T.PRO");
        const bool through = ReadIndexedRecords(
            "T.NDX", "T.PRO", progress, progress.live, mapped,
            [&](std::int64_t k, const MappedRecordLines& records, const RecordSpan& span) {
                read.push_back("#" + std::to_string(k));
                return records.ForEachLine(
                    span, [&](std::string_view line, std::string_view) { read.emplace_back(line); });
            });
        EXPECT_EQ(through, stopAt == 0);
        std::vector<Report> want = {{3, 1, 1, 3}, {7, 2, 2, 4}, {10, 3, 3, 3}};
        std::vector<std::string> wantRead = {"#1", "Record - 1", "",   "aaa",        "#2", "Record - 2", "",
                                             "bb", "",           "#3", "Record - 3", "",   "c"};
        if (stopAt == 2) {
            want.resize(2);
            wantRead.resize(9);
        }
        EXPECT_EQ(progress.reports, want) << stopAt;
        EXPECT_EQ(read, wantRead) << stopAt;
    }
}

} // namespace
