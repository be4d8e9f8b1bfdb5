// Ranking and sorting without their windows: the shared gap order against the passes it stands for, the keys,
// the weights, and the .RNK, .TBL and .SRT byte for byte.
#include "TestSupport.h"
#include "content/GapOrder.h"
#include "content/KeepFiles.h"
#include "content/QueryEngine.h"
#include "content/RankEngine.h"
#include "content/RecordIndexBuilder.h"
#include "content/Reorder.h"
#include "content/SortEngine.h"
#include "platform/RunTimeError.h"
#include "records/KeepMarks.h"
#include "records/RecordFileWatch.h"

#include <QDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

void Index(const std::string& pro, const std::string& ndx) {
    NoProgress quiet;
    PendingOutputs outputs;
    ASSERT_EQ(WriteRecordIndex(pro, ndx, quiet, outputs).outcome, IndexBuildResult::Outcome::Built);
    outputs.Commit();
}

void CopyAndIndex(const std::string& fixture, const std::string& pro, const std::string& ndx) {
    WriteFile(pro, qbtest::FixtureBytes(std::string("content/") + fixture));
    Index(pro, ndx);
}

// The procedure as its passes run: exchange i and i + gap when the later one must come first, each pass up to
// the last exchange of the one before, until a pass makes none.
template <typename T, typename ComesFirst> void GapPasses(std::vector<T>& a, ComesFirst comesFirst) {
    const std::size_t n = a.size();
    for (std::size_t gap = n / 2; gap > 0; gap /= 2) {
        std::size_t limit = n - gap;
        for (;;) {
            std::size_t last = 0;
            for (std::size_t i = 1; i <= limit; ++i) {
                if (comesFirst(a[i + gap - 1], a[i - 1])) {
                    std::swap(a[i - 1], a[i + gap - 1]);
                    last = i;
                }
            }
            limit = last;
            if (last == 0)
                break;
        }
    }
}

std::vector<std::int32_t> RankOrderOf(const std::vector<std::int32_t>& totals) {
    std::vector<RankEntry> entries;
    for (std::size_t i = 0; i < totals.size(); ++i)
        entries.push_back({static_cast<std::int32_t>(i + 1), totals[i]});
    OrderRankEntries(entries);
    std::vector<std::int32_t> order;
    for (const RankEntry& e : entries)
        order.push_back(e.recNum);
    return order;
}

TEST(GapOrder, RankTiesComeOutAsThePassesLeaveThem) {
    struct Case {
        std::vector<std::int32_t> totals, order;
    };
    const Case cases[] = {
        {{0, 0, 3, 0, 0}, {3, 2, 1, 4, 5}},
        {{0, 1, 0, 1, 0, 1}, {4, 2, 6, 1, 5, 3}},
        {{1, 1, 2, 2, 3, 3}, {5, 6, 4, 3, 1, 2}},
        {{0, 0, 0, 9, 0, 0, 0, 0}, {4, 1, 3, 2, 5, 6, 7, 8}},
        {{7, 7, 7}, {1, 2, 3}},
        {{4}, {1}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RankOrderOf(c.totals), c.order);
}

TEST(GapOrder, GivesTheOrderOfThePassesOnManyTies) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const std::size_t n = random() % 70;
        std::vector<std::pair<int, int>> a; // (key, input position)
        for (std::size_t i = 0; i < n; ++i)
            a.push_back({static_cast<int>(random() % 5), static_cast<int>(i)});
        std::vector<std::pair<int, int>> b = a;
        auto byKey = [](const auto& x, const auto& y) { return x.first < y.first; };
        GapOrder(a, byKey);
        GapPasses(b, byKey);
        ASSERT_EQ(a, b) << "round " << round;
    }
}

// Random tables of the given keys (and untagged entries), ordered by OrderSortEntries and by the gap passes
// themselves: the two orders are the same.
void ExpectTheOrderOfThePasses(const std::vector<std::string>& keys, unsigned seed) {
    std::mt19937 random(seed);
    const std::size_t kinds = keys.size();
    for (int round = 0; round < 200; ++round) {
        std::vector<SortEntry> entries(random() % 60);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i].recNum = static_cast<std::int32_t>(i + 1);
            const std::size_t pick = random() % (kinds + 1);
            entries[i].tagged = pick < kinds;
            if (entries[i].tagged)
                entries[i].key = keys[pick];
        }
        std::vector<SortEntry> passes = entries;
        GapPasses(passes, [](const SortEntry& a, const SortEntry& b) { return a.Key() < b.Key(); });
        OrderSortEntries(entries);
        std::vector<std::int32_t> got, want;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            got.push_back(entries[i].recNum);
            want.push_back(passes[i].recNum);
        }
        ASSERT_EQ(got, want) << "round " << round;
    }
}

TEST(GapOrder, SortingGivesTheOrderOfThePassesOnItsKeys) {
    ExpectTheOrderOfThePasses({"", "a", "B", "a b", std::string(3, '\0')}, 11);
}

// Keys that agree in their first bytes and differ later, by length or by code 0 bytes, against the passes.
TEST(GapOrder, LongKeysSharingTheirStartSortAsThePassesSortThem) {
    ExpectTheOrderOfThePasses({"", "abcdefgh", std::string("abcdefgh\0", 9), "abcdefghi", "abcdefgha",
                               "abcdefg", "abcdefgh" + std::string(67, 'z'),
                               "abcdefgh" + std::string(66, 'z') + "y", std::string(8, '\0'),
                               std::string(75, '\0'), "b"},
                              7);
}

TEST(SortKey, IsTheTrimmedTextAfterTheTagCutTo75) {
    struct Case {
        std::string line, tag, key;
    };
    const std::string seventyFive(75, 'x');
    const Case cases[] = {
        {"AU -  Smith, J.", "AU -", "Smith, J."},
        {"AU - Smith|", "AU -", "Smith"},
        {"AU - Sm^ith", "AU -", "Sm ith"},
        {"AU - ", "AU -", ""},
        {"AU - ^ | ", "AU -", ""},
        {"AU -" + seventyFive + "yz", "AU -", seventyFive},
        {"AU -   " + seventyFive, "AU -", std::string(72, 'x')},
        {"  x", "  ", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortKeyOf(c.line, c.tag), c.key) << c.line;
}

class ContentRun : public ::testing::Test {
protected:
    TempCwd cwd;
    NoProgress quiet;
};

TEST_F(ContentRun, SortsOnTheLastTaggedLineAndWritesTheSortedFile) {
    CopyAndIndex("sort.PRO", "sort.PRO", "sort.NDX");
    bool cancelled = true;
    std::vector<SortEntry> entries = ReadSortKeys("sort.NDX", "sort.PRO", "AU -", quiet, cancelled);
    ASSERT_FALSE(cancelled);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2].key, "beta");
    EXPECT_EQ(entries[1].Key(), std::string(75, '\0'));
    EXPECT_EQ(entries[3].Key(), "");
    OrderSortEntries(entries);
    std::vector<std::int32_t> order;
    for (const SortEntry& e : entries)
        order.push_back(e.recNum);
    // the empty value first, the untagged record next, then by character code (capitals first)
    EXPECT_EQ(order, (std::vector<std::int32_t>{4, 2, 5, 1, 3}));

    WriteFile("sort.SRT", "an earlier sort");
    PendingOutputs outputs;
    const SortWritten written =
        WriteSortedRecords("sort.NDX", "sort.PRO", "sort.SRT", entries, quiet, outputs);
    EXPECT_EQ(ReadFile("sort.SRT"), "an earlier sort"); // until the run commits
    outputs.Commit();
    EXPECT_EQ(ReadFile("sort.SRT"), qbtest::FixtureBytes("content/sort-AU.SRT.expected"));
    EXPECT_EQ(written.bytes,
              static_cast<std::int64_t>(qbtest::FixtureBytes("content/sort-AU.SRT.expected").size()));
}

TEST_F(ContentRun, SortReadingStopsOnCancelAndAnEmptyIndexSortsNothing) {
    CopyAndIndex("sort.PRO", "sort.PRO", "sort.NDX");
    struct StopAt : Progress {
        bool Update(std::int64_t, std::int64_t record) override { return record == 2; }
    } stop;
    bool cancelled = false;
    EXPECT_TRUE(ReadSortKeys("sort.NDX", "sort.PRO", "AU -", stop, cancelled).empty());
    EXPECT_TRUE(cancelled);
    // The writing stops the same way, after the record in hand.
    std::vector<SortEntry> entries = ReadSortKeys("sort.NDX", "sort.PRO", "AU -", quiet, cancelled);
    {
        PendingOutputs stopped;
        const SortWritten written =
            WriteSortedRecords("sort.NDX", "sort.PRO", "sort.SRT", entries, stop, stopped);
        EXPECT_TRUE(written.cancelled);
    }
    EXPECT_FALSE(FileExists("sort.SRT"));

    WriteFile("none.NDX", std::string(200, '\0'));
    const std::vector<SortEntry> none = ReadSortKeys("none.NDX", "sort.PRO", "AU -", quiet, cancelled);
    EXPECT_TRUE(none.empty());
    PendingOutputs outputs;
    WriteSortedRecords("none.NDX", "sort.PRO", "none.SRT", none, quiet, outputs);
    outputs.Commit();
    EXPECT_EQ(ReadFile("none.SRT"), "\r\n");
}

TEST_F(ContentRun, AFailedWriteLeavesTheEarlierOutputAndNoPartialOne) {
    CopyAndIndex("sort.PRO", "sort.PRO", "sort.NDX");
    WriteFile("sort.SRT", "an earlier sort");
    std::vector<SortEntry> entries(2);
    entries[0].recNum = 1;
    entries[1].recNum = 9; // no such entry
    for (const char* out : {"sort.SRT", "./sort.PRO"}) {
        PendingOutputs outputs; // thrown away with the failed run
        EXPECT_THROW(WriteSortedRecords("sort.NDX", "sort.PRO", out, entries, quiet, outputs), RunTimeError)
            << out;
    }
    EXPECT_EQ(ReadFile("sort.SRT"), "an earlier sort");
    EXPECT_EQ(ReadFile("sort.PRO"), qbtest::FixtureBytes("content/sort.PRO"));
    // .PRO, .NDX, .SRT: no temporary left
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Another program cuts the record file short while a sort reads it through its mapping: the run ends with
// error 62, the earlier .SRT as it was and no temporary file, and the program is not ended by the fault.
TEST_F(ContentRun, ARecordFileCutShortDuringASortEndsTheRunWithAFileError) {
    std::string pro; // 24 records of about 1 KB: many pages
    for (int n = 1; n <= 24; ++n) {
        pro += (n > 1 ? "\r\n" : "") + std::string("Record - ") + std::to_string(n) + "\r\n\r\nAU - " +
               static_cast<char>('z' - n) + "\r\n";
        for (int i = 0; i < 10; ++i)
            pro += std::string(96, static_cast<char>('a' + i)) + "\r\n";
    }
    struct Row {
        const char* name;
        bool whileWriting; // else while the keys are read
        std::int64_t at;   // the record (or output position) after which the file is cut
        off_t keep;        // the bytes the cut leaves
    } rows[] = {
        {"keys, to nothing", false, 1, 0},
        {"keys, to its first page", false, 2, 4096},
        {"writing, to nothing", true, 1, 0},
        {"writing, to half", true, 3, static_cast<off_t>(pro.size() / 2)},
    };
    for (const Row& row : rows) {
        WriteFile("cut.PRO", pro);
        Index("cut.PRO", "cut.NDX");
        WriteFile("cut.SRT", "an earlier sort");
        struct CutAt : Progress {
            std::int64_t at = 0;
            off_t keep = 0;
            bool Update(std::int64_t, std::int64_t record) override {
                if (record == at && ::truncate("cut.PRO", keep) != 0)
                    ::_exit(98);
                return false;
            }
        } cut;
        cut.at = row.at;
        cut.keep = row.keep;
        Progress& reading = row.whileWriting ? static_cast<Progress&>(quiet) : cut;
        Progress& writing = row.whileWriting ? static_cast<Progress&>(cut) : quiet;
        const int status = qbtest::WaitStatusOfChild({}, [&] {
            try {
                bool cancelled = false;
                std::vector<SortEntry> entries =
                    ReadSortKeys("cut.NDX", "cut.PRO", "AU -", reading, cancelled);
                OrderSortEntries(entries);
                PendingOutputs outputs;
                WriteSortedRecords("cut.NDX", "cut.PRO", "cut.SRT", entries, writing, outputs);
                outputs.Commit();
            } catch (const RunTimeError& e) {
                ::_exit(e.number());
            }
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kErrInputPastEnd)
            << row.name << ": " << status;
        EXPECT_EQ(ReadFile("cut.SRT"), "an earlier sort") << row.name;
        EXPECT_TRUE(QDir().entryList({".qb~*"}, QDir::Files | QDir::Hidden).empty()) << row.name;
    }
}

// A record file cut within its last page (no page goes, so no SIGBUS: the lost bytes read as zeros) or
// extended after the last read and before the commit ends every reader's run with error 62, nothing written.
TEST_F(ContentRun, ARecordFileThatChangesSizeBeforeTheCommitEndsTheRun) {
    std::string pro;
    for (int n = 1; n <= 3; ++n)
        pro += (n > 1 ? "\r\n" : "") + std::string("Record - ") + std::to_string(n) + "\r\n\r\nTI- word " +
               static_cast<char>('d' - n) + "\r\n";
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"cut by its last bytes",
         [&pro] { ASSERT_EQ(::truncate("s.PRO", static_cast<off_t>(pro.size() - 3)), 0); }},
        {"extended by a line",
         [] {
             std::FILE* f = std::fopen("s.PRO", "ab");
             ASSERT_NE(f, nullptr);
             std::fputs("more\r\n", f);
             std::fclose(f);
         }},
    };
    const std::pair<const char*, std::function<void(PendingOutputs&)>> readers[] = {
        {"sort",
         [this](PendingOutputs& outputs) {
             bool cancelled = false;
             std::vector<SortEntry> entries = ReadSortKeys("s.NDX", "s.PRO", "TI-", quiet, cancelled);
             OrderSortEntries(entries);
             WriteSortedRecords("s.NDX", "s.PRO", "s.OUT", entries, quiet, outputs);
         }},
        {"rank",
         [this](PendingOutputs& outputs) {
             RankBoxes boxes;
             boxes.terms[0] = "word";
             bool cancelled = false;
             std::vector<RankEntry> entries = WeighRecords("s.NDX", "s.PRO", boxes, quiet, cancelled);
             OrderRankEntries(entries);
             WriteRankedRecords("s.NDX", "s.PRO", "s.OUT", entries, quiet, outputs);
         }},
        {"query",
         [this](PendingOutputs& outputs) {
             QueryBoxes boxes;
             boxes[0] = "word";
             RunQuerySearch("s.NDX", "s.PRO", "s.OUT", boxes, quiet, outputs);
         }},
        {"query through the window's mapping",
         [this](PendingOutputs& outputs) {
             QueryBoxes boxes;
             boxes[0] = "word";
             const MappedRecordLines records("s.PRO");
             RunQuerySearch("s.NDX", "s.PRO", "s.OUT", boxes, quiet, outputs, nullptr, &records);
         }},
        {"reorder",
         [this](PendingOutputs& outputs) {
             WriteReorderedRecordFile("s.NDX", "s.PRO", {0, 3, 1, 2}, 3, "s.OUT", quiet, outputs);
         }},
        {"keep-write",
         [this](PendingOutputs&) {
             WriteKeepMarksOf("s.NDX", {1, 3}, true, "s.OUT");
             AppendKeptRecords("s.NDX", "s.PRO", 3, {"s.PRO", "s.NDX"}, quiet, nullptr);
         }},
    };
    for (const auto& [change, hook] : changes) {
        for (const auto& [reader, run] : readers) {
            WriteFile("s.PRO", pro);
            Index("s.PRO", "s.NDX");
            int calls = 0;
            SetRecordFileCheckHook([&, &hook = hook] {
                ++calls;
                hook();
            });
            int error = 0;
            PendingOutputs outputs;
            try {
                run(outputs);
                outputs.Commit();
            } catch (const RunTimeError& e) {
                error = e.number();
            }
            SetRecordFileCheckHook({});
            EXPECT_EQ(calls, 1) << reader << ", " << change;
            EXPECT_EQ(error, kErrInputPastEnd) << reader << ", " << change;
            EXPECT_FALSE(FileExists("s.OUT")) << reader << ", " << change;
        }
    }
}

// Every reader reads, in every pass, the record file it opened first, and watches that file's size: a cut
// between its passes (or after its only one) ends the run with error 62 and nothing written; a file put in
// its place by a rename changes nothing, the output is the original file's. Each reader runs as the program
// runs it (rank and sort with one mapping for both passes).
TEST_F(ContentRun, EveryPassReadsTheRecordFileOpenedFirst) {
    const auto recordFile = [](const std::string& word) {
        std::string pro;
        for (int n = 1; n <= 3; ++n)
            pro += (n > 1 ? "\r\n" : "") + std::string("Record - ") + std::to_string(n) + "\r\n\r\nTI- " +
                   word + " " + static_cast<char>('d' - n) + "\r\n";
        return pro;
    };
    const std::string pro = recordFile("word");
    const std::string other = recordFile("zzzz"); // the same size, the same index, other text
    ASSERT_EQ(pro.size(), other.size());
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"cut by its last bytes",
         [&pro] { ASSERT_EQ(::truncate("s.PRO", static_cast<off_t>(pro.size() - 3)), 0); }},
        {"replaced by a rename",
         [&other] {
             WriteFile("s.NEW", other);
             ASSERT_EQ(std::rename("s.NEW", "s.PRO"), 0);
         }},
    };
    const std::pair<const char*, std::function<void(PendingOutputs&)>> readers[] = {
        {"sort",
         [this](PendingOutputs& outputs) {
             bool cancelled = false;
             std::optional<MappedRecordLines> records;
             std::vector<SortEntry> entries =
                 ReadSortKeys("s.NDX", "s.PRO", "TI-", quiet, cancelled, nullptr, &records.emplace("s.PRO"));
             OrderSortEntries(entries);
             WriteSortedRecords("s.NDX", "s.PRO", "s.OUT", entries, quiet, outputs, nullptr, &*records);
         }},
        {"rank",
         [this](PendingOutputs& outputs) {
             RankBoxes boxes;
             boxes.terms[0] = "c";
             boxes.weights[0] = "1";
             bool cancelled = false;
             std::optional<MappedRecordLines> records;
             std::vector<RankEntry> entries =
                 WeighRecords("s.NDX", "s.PRO", boxes, quiet, cancelled, nullptr, &records.emplace("s.PRO"));
             OrderRankEntries(entries);
             WriteRankedRecords("s.NDX", "s.PRO", "s.OUT", entries, quiet, outputs, nullptr, &*records);
         }},
        {"query",
         [this](PendingOutputs& outputs) {
             QueryBoxes boxes;
             boxes[0] = "word";
             boxes[1] = "zzzz";
             RunQuerySearch("s.NDX", "s.PRO", "s.OUT", boxes, quiet, outputs);
         }},
        {"query through the window's mapping",
         [this](PendingOutputs& outputs) {
             QueryBoxes boxes;
             boxes[0] = "word";
             boxes[1] = "zzzz";
             const MappedRecordLines records("s.PRO");
             RunQuerySearch("s.NDX", "s.PRO", "s.OUT", boxes, quiet, outputs, nullptr, &records);
         }},
        {"reorder",
         [this](PendingOutputs& outputs) {
             WriteReorderedRecordFile("s.NDX", "s.PRO", {0, 3, 1, 2, 0}, 3, "s.OUT", quiet, outputs);
         }},
        {"keep-write",
         [this](PendingOutputs&) {
             WriteKeepMarksOf("s.NDX", {1, 3}, true, "s.OUT");
             AppendKeptRecords("s.NDX", "s.PRO", 3, {"s.PRO", "s.NDX"}, quiet, nullptr);
         }},
    };
    // What a run writes, or the run-time error that ended it.
    const auto run = [](const std::function<void(PendingOutputs&)>& reader) {
        PendingOutputs outputs;
        try {
            reader(outputs);
            outputs.Commit();
        } catch (const RunTimeError& e) {
            return std::pair<int, std::string>{e.number(), ""};
        }
        return std::pair<int, std::string>{0, ReadFile("s.OUT")};
    };
    for (const auto& [reader, read] : readers) {
        std::remove("s.OUT");
        WriteFile("s.PRO", pro);
        Index("s.PRO", "s.NDX");
        const auto original = run(read);
        ASSERT_EQ(original.first, 0) << reader;
        ASSERT_NE(original.second.find("word"), std::string::npos) << reader;
        for (const auto& [change, hook] : changes) {
            const std::string name = std::string(reader) + ", " + change;
            std::remove("s.OUT");
            WriteFile("s.PRO", pro);
            Index("s.PRO", "s.NDX");
            int calls = 0;
            SetRecordFileCheckHook([&calls, &hook = hook] {
                if (calls++ == 0) // after the first pass
                    hook();
            });
            const auto changed = run(read);
            SetRecordFileCheckHook({});
            EXPECT_GE(calls, 1) << name;
            if (std::string(change).rfind("cut", 0) == 0) {
                EXPECT_EQ(changed.first, kErrInputPastEnd) << name;
                EXPECT_FALSE(FileExists("s.OUT")) << name;
            } else {
                EXPECT_EQ(changed, original) << name;
            }
        }
    }
}

// A record file cut while a reader reads it (here once the first record is read: within its last page, so
// the mapped readers find zeros, not a SIGBUS) ends the run with error 62 and nothing written, never with the
// refusal of an index that does not fit.
TEST_F(ContentRun, ARecordFileCutDuringAPassEndsTheRunWithError62) {
    std::string pro;
    for (int n = 1; n <= 3; ++n)
        pro += (n > 1 ? "\r\n" : "") + std::string("Record - ") + std::to_string(n) + "\r\n\r\nTI- word " +
               static_cast<char>('d' - n) + "\r\n";
    // Cuts the record file by its last bytes once a record has been read.
    class CuttingProgress : public Progress {
    public:
        explicit CuttingProgress(off_t size) : size_(size) {}
        bool Update(std::int64_t, std::int64_t records) override {
            if (records >= 1 && !cut) {
                cut = true;
                EXPECT_EQ(::truncate("s.PRO", size_), 0);
            }
            return false;
        }
        bool cut = false;

    private:
        off_t size_;
    };
    const std::pair<const char*, std::function<void(Progress&, PendingOutputs&)>> readers[] = {
        {"sort",
         [](Progress& progress, PendingOutputs& outputs) {
             bool cancelled = false;
             std::optional<MappedRecordLines> records;
             std::vector<SortEntry> entries = ReadSortKeys("s.NDX", "s.PRO", "TI-", progress, cancelled,
                                                           nullptr, &records.emplace("s.PRO"));
             WriteSortedRecords("s.NDX", "s.PRO", "s.OUT", entries, progress, outputs, nullptr, &*records);
         }},
        {"rank",
         [](Progress& progress, PendingOutputs& outputs) {
             RankBoxes boxes;
             boxes.terms[0] = "word";
             bool cancelled = false;
             std::optional<MappedRecordLines> records;
             std::vector<RankEntry> entries = WeighRecords("s.NDX", "s.PRO", boxes, progress, cancelled,
                                                           nullptr, &records.emplace("s.PRO"));
             WriteRankedRecords("s.NDX", "s.PRO", "s.OUT", entries, progress, outputs, nullptr, &*records);
         }},
        {"query",
         [](Progress& progress, PendingOutputs& outputs) {
             QueryBoxes boxes;
             boxes[0] = "word";
             RunQuerySearch("s.NDX", "s.PRO", "s.OUT", boxes, progress, outputs);
         }},
        {"query through the window's mapping",
         [](Progress& progress, PendingOutputs& outputs) {
             QueryBoxes boxes;
             boxes[0] = "word";
             const MappedRecordLines records("s.PRO");
             RunQuerySearch("s.NDX", "s.PRO", "s.OUT", boxes, progress, outputs, nullptr, &records);
         }},
        {"reorder",
         [](Progress& progress, PendingOutputs& outputs) {
             WriteReorderedRecordFile("s.NDX", "s.PRO", {0, 3, 1, 2, 0}, 3, "s.OUT", progress, outputs);
         }},
        {"keep-write",
         [](Progress& progress, PendingOutputs&) {
             WriteKeepMarksOf("s.NDX", {1, 3}, true, "s.OUT");
             AppendKeptRecords("s.NDX", "s.PRO", 3, {"s.PRO", "s.NDX"}, progress, nullptr);
         }},
    };
    for (const auto& [reader, read] : readers) {
        WriteFile("s.PRO", pro);
        Index("s.PRO", "s.NDX");
        CuttingProgress progress(static_cast<off_t>(pro.size() - 3));
        int error = 0;
        PendingOutputs outputs;
        try {
            read(progress, outputs);
            outputs.Commit();
        } catch (const RunTimeError& e) {
            error = e.number();
        }
        EXPECT_TRUE(progress.cut) << reader;
        EXPECT_EQ(error, kErrInputPastEnd) << reader;
        EXPECT_FALSE(FileExists("s.OUT")) << reader;
    }
}

TEST_F(ContentRun, RanksByWeightedTermsAndWritesTheRankedFileAndTable) {
    CopyAndIndex("SAMPLE.PRO", "SAMPLE.PRO", "SAMPLE.NDX");
    RankBoxes boxes;
    boxes.terms = {"cost*", "price", "", "*", "unrelated", ""};
    boxes.weights = {"5", "10", "3", "4", "", ""};
    bool cancelled = true;
    std::vector<RankEntry> entries = WeighRecords("SAMPLE.NDX", "SAMPLE.PRO", boxes, quiet, cancelled);
    ASSERT_FALSE(cancelled);
    OrderRankEntries(entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].recNum, 2);
    EXPECT_EQ(entries[0].weight, 15);

    PendingOutputs outputs;
    WriteRankedRecords("SAMPLE.NDX", "SAMPLE.PRO", "SAMPLE.RNK", entries, quiet, outputs);
    // term 5 is searched (its weight box is empty) and listed with weight 0; terms 3 and 4 hold no term
    std::string table = qbtest::FixtureBytes("content/SAMPLE-rank-2-1-3.TBL.expected");
    table.insert(table.find("\r\n\r\nRank    Input"), "\r\n 0    unrelated");
    EXPECT_EQ(RankTableText("SAMPLE", "DATE   TIME", boxes, entries), table);
    WriteRankTable("SAMPLE.TBL", table, outputs);
    outputs.Commit();
    EXPECT_EQ(ReadFile("SAMPLE.RNK"), qbtest::FixtureBytes("content/SAMPLE-rank-2-1-3.RNK.expected"));
    EXPECT_EQ(ReadFile("SAMPLE.TBL"), table);
}

TEST_F(ContentRun, RankWeightsAddPerCountingFieldAndOverflowBeyond32Bits) {
    WriteFile(
        "w.PRO",
        "Record - 1\r\n\r\nCost, costs and COST-EFFECTIVE costly answers\r\n"
        "Privet, privet privets\r\n"
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
        "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\xD1\x8B\r\n" // Привет, привет приветы
        "\r\nRecord - 2\r\n\r\nACOSTA record\r\n"
        "\xEF\xBB\xBF"
        "bom, bom\r\n"); // a field that begins with a byte-order mark, and one without
    Index("w.PRO", "w.NDX");
    struct Case {
        std::string term, weight;
        std::int32_t first, second;
    };
    const Case cases[] = {
        {"cost*", "2", 8, 0},
        {"cost", "2", 2, 0},
        {"record", "3", 3, 6}, // every label line is weighed, record 1's from byte 0 too
        {"cost**", "9", 0, 0},
        // both sides upper case: ASCII, and beyond ASCII where the text is UTF-8
        {"privet", "5", 10, 0},
        {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "5", 10, 0}, // привет counts Привет too
        {"privet*", "1", 3, 0},
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82*", "1", 3, 0}, // Привет*
        // the byte-order mark is a character of the field: "bom" counts the field without it; typed with it,
        // the term counts both, the one without being what a filter writes for it
        {"bom", "5", 0, 5},
        {"\xEF\xBB\xBF"
         "bom",
         "5", 0, 10},
    };
    for (const Case& c : cases) {
        RankBoxes boxes;
        boxes.terms[0] = c.term;
        boxes.weights[0] = c.weight;
        bool cancelled = false;
        const std::vector<RankEntry> entries = WeighRecords("w.NDX", "w.PRO", boxes, quiet, cancelled);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].weight, c.first) << c.term;
        EXPECT_EQ(entries[1].weight, c.second) << c.term;
    }
    RankBoxes big;
    big.terms[0] = "cost*";
    big.weights[0] = "2000000000";
    bool cancelled = false;
    EXPECT_THROW(WeighRecords("w.NDX", "w.PRO", big, quiet, cancelled), RunTimeError);
    EXPECT_EQ(RankWeight("2147483647"), 2147483647);
    EXPECT_THROW(RankWeight("2147483648"), RunTimeError);
}

TEST(RankTable, PutsAWideWeightsTermOnTheNextLine) {
    RankBoxes boxes;
    boxes.terms[0] = "cost";
    boxes.weights[0] = "10000";
    const std::string text = RankTableText("B", "D   T", boxes, {});
    EXPECT_NE(text.find("---   -----\r\n 10000 \r\n      cost\r\n\r\nRank"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("-----   -----   ------\r\n\r\n"));
}

TEST(RankKeys, RefuseWhatTheWindowRefuses) {
    EXPECT_EQ(RankTermKeyRefusal('\r')->title, "Field Navigation Error");
    EXPECT_EQ(RankTermKeyRefusal(' ')->title, "Rank Term Error");
    int refused = 0;
    for (int c = 33; c < 127; ++c)
        refused += RankTermKeyRefusal(static_cast<char>(c)).has_value();
    EXPECT_EQ(refused, 30);
    for (const char ok : {'*', '-', 'a', '9', '\b', static_cast<char>(0xe9)})
        EXPECT_FALSE(RankTermKeyRefusal(ok)) << ok;
    EXPECT_EQ(RankTermKeyRefusal('?')->text.substr(0, 36), "The character key just pressed, ?, i");
    EXPECT_FALSE(RankWeightKeyRefusal('0'));
    EXPECT_EQ(RankWeightKeyRefusal('\b')->text, "Valid weights are the numerals 0 through 9");
    EXPECT_EQ(RankBeginRefusal("", "")->title, "Ranking Term Error");
    EXPECT_EQ(RankBeginRefusal("a", "")->text, "The weight for the first term has been left blank.");
    EXPECT_FALSE(RankBeginRefusal("a", "0"));
}

} // namespace
