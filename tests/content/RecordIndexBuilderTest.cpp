// The record index builder against its table of entry values, and the record copy through the index.
#include "content/RecordIndexBuilder.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/IndexFile.h"
#include "records/MappedRecordLines.h"
#include "records/RecordLines.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// Holds the five numbers of one index entry in the order the expected tables below write them; the
// defaulted == lets whole vectors of entries be compared with EXPECT_EQ.
struct Values {
    std::int64_t recNum, offset, length, firstLine, lastLine;
    bool operator==(const Values&) const = default;
};
// Prints an entry in the same brace form as the expected lists, so that gtest's failure message
// can be read against a case's table.
std::ostream& operator<<(std::ostream& os, const Values& v) {
    return os << "{" << v.recNum << ", " << v.offset << ", " << v.length << ", " << v.firstLine << ", "
              << v.lastLine << "}";
}

// Walks the index entries through ForEachIndexEntry with a limit of INT32_MAX, decodes each raw
// entry and keeps only the five compared numbers.
std::vector<Values> ReadIndex(const std::string& path) {
    std::vector<Values> entries;
    ForEachIndexEntry(path, INT32_MAX, [&](std::int64_t, std::string_view raw) {
        const NdxRec e = NdxRec::Decode(raw);
        // Every entry of a fresh build must have iKept 0 and sKeepFile of 255 spaces; a mismatch
        // fails the test without stopping the walk.
        EXPECT_EQ(e.iKept, 0);
        EXPECT_EQ(e.sKeepFile, std::string(255, ' '));
        entries.push_back({e.lRecNum, e.lOffset, e.lLength, e.lFirstLine, e.lLastLine});
    });
    return entries;
}

// A 1-based column of the entry table, subscripted as the table writes it.
struct Column {
    // Slot 0 holds a placeholder, so the first value pushed sits at subscript 1 and size() is one
    // more than the count of values.
    std::vector<std::int64_t> values{0};
    void push_back(std::int64_t v) { values.push_back(v); }
    std::int64_t size() const { return static_cast<std::int64_t>(values.size()); }
    // at() throws on a subscript past the end, so a file with fewer than two labels makes
    // TableEntries throw when it reaches Off[2].
    std::int64_t operator[](std::int64_t k) const { return values.at(static_cast<std::size_t>(k)); }
};

// The entry table of the two-table builder, row by row, from the label lines Lk, their offsets Offk, the
// file's bytes F and lines T of a file whose lines all end in CR LF.
std::vector<Values> TableEntries(const std::string& text) {
    // One pass over the lines counts them in T and notes, for each line that starts with "Record -
    // ", its 1-based line number in L and its 0-based byte offset in Off.
    Column L, Off;
    std::int64_t T = 0, at = 0;
    while (at < static_cast<std::int64_t>(text.size())) {
        ++T;
        if (text.compare(static_cast<std::size_t>(at), 9, "Record - ") == 0) {
            L.push_back(T);
            Off.push_back(at);
        }
        // Jumps past the next CR LF. The text must end every line, its last one included, with CR
        // LF, or the search finds none and the pass cannot end.
        at = static_cast<std::int64_t>(text.find("\r\n", static_cast<std::size_t>(at))) + 2;
    }
    const std::int64_t F = static_cast<std::int64_t>(text.size());
    // N is the count of labels, because Column's size includes the placeholder.
    const std::int64_t N = L.size() - 1;
    std::vector<Values> rows;
    // Row 1 depends on N. In ThreeRecordsByHand, L = {1, 5, 9} and Off = {0, 21, 41}, so row 1 is
    // {1, 1, 21 - 2 = 19, 1, 5 - 2 = 3}. With only two labels, the first and last lines are one
    // later: L[1] + 1 and L[2] - 1.
    if (N >= 3)
        rows.push_back({1, 1, Off[2] - 2, L[1], L[2] - 2});
    else
        rows.push_back({1, 1, Off[2] - 2, L[1] + 1, L[2] - 1});
    // Rows 2 to N-2 start one line before their own label and end two lines before the next label.
    // With three labels this loop does not run.
    for (std::int64_t k = 2; k <= N - 2; ++k)
        rows.push_back({k, Off[k], Off[k + 1] - Off[k], L[k] - 1, L[k + 1] - 2});
    // Row N-1 starts on its own label and ends one line before label N. In the three-record file
    // this gives {2, 21, 41 - 21 = 20, 5, 9 - 1 = 8}.
    if (N >= 3)
        rows.push_back({N - 1, Off[N - 1], Off[N] - Off[N - 1], L[N - 1], L[N] - 1});
    // The last row runs from its label's offset to the end of the file and ends one line before T:
    // {3, 41, 58 - 41 = 17, 9 - 1 = 8, 11 - 1 = 10}.
    rows.push_back({N, Off[N], F - Off[N], L[N] - 1, T - 1});
    return rows;
}

// The usual layout: label, blank line, body; one blank line before every further label.
std::string UsualFile(const std::vector<std::vector<std::string>>& bodies) {
    std::string text;
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        // Only labels after the first get a blank line in front of them. An empty body leaves that
        // record's label as the file's last line.
        if (k > 0)
            text += "\r\n";
        text += "Record - " + std::to_string(k + 1) + "\r\n";
        for (const std::string& line : bodies[k])
            text += line + "\r\n";
    }
    return text;
}

// A builder run: the index takes its name when it was built, and is thrown away otherwise.
IndexBuildResult Index(const std::string& pro, const std::string& ndx, Progress& progress) {
    // Outputs go to PendingOutputs and are committed only when the outcome is Built; the refusal
    // and cancel tests below check that an uncommitted run leaves the folder unchanged.
    PendingOutputs outputs;
    const IndexBuildResult r = WriteRecordIndex(pro, ndx, progress, outputs);
    if (r.outcome == IndexBuildResult::Outcome::Built)
        outputs.Commit();
    return r;
}

// Writes NAME.PRO and indexes it into NAME.NDX with no progress reporting.
IndexBuildResult Build(const std::string& text, const std::string& name = "T") {
    WriteFile(name + ".PRO", text);
    NoProgress none;
    return Index(name + ".PRO", name + ".NDX", none);
}

// A record's lines, each with CR LF, and one empty line after record 1 (in place of the separator its entry
// leaves out), as the copiers write them.
std::string CopyOf(RecordLines& records, const NdxRec& e) {
    std::string copy;
    // Each line is written back with CR LF whatever its end in the file, which is why the LF and
    // CR cases expect CR LF copies.
    records.Read(e, [&copy](std::string_view line) { copy.append(line).append("\r\n"); });
    // Record 1 alone gets an extra empty line appended.
    return e.lRecNum == 1 ? copy + "\r\n" : copy;
}

// Every record copied in file order through the index, with the empty line after record 1.
std::string CopyAll(const std::string& name = "T") {
    RecordLines records(name + ".NDX", name + ".PRO", 16); // a tiny buffer: records cross buffer boundaries
    std::string copy;
    // Each entry is read again by its number, from 1 to the count the index reports.
    const std::int64_t n = IndexEntryCount(name + ".NDX");
    for (std::int64_t k = 1; k <= n; ++k)
        copy += CopyOf(records, ReadIndexEntry(name + ".NDX", k));
    return copy;
}

// The files in the current folder, sorted by name.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    // Hidden files are listed too, so any leftover file a run creates beside the index would show
    // up in the comparison.
    for (const QString& n : QDir::current().entryList(QDir::Files | QDir::Hidden, QDir::Name))
        names.push_back(n.toStdString());
    return names;
}

TEST(RecordIndexBuilder, ThreeRecordsByHand) {
    TempCwd cwd;
    const std::string text =
        "Record - 1\r\n\r\naaa\r\n\r\nRecord - 2\r\n\r\nbb\r\n\r\nRecord - 3\r\n\r\nc\r\n";
    const IndexBuildResult r = Build(text);
    EXPECT_EQ(r.outcome, IndexBuildResult::Outcome::Built);
    // The text has 11 lines, 3 labels and 12 + 2 + 5 + 2 = 21 bytes before label 2, 20 more before
    // label 3, and 17 after it: 58 in all.
    EXPECT_EQ(r.lines, 11);
    EXPECT_EQ(r.labels, 3);
    EXPECT_EQ(r.bytes, 58);
    const std::vector<Values> expected{{1, 1, 19, 1, 3}, {2, 21, 20, 5, 8}, {3, 41, 17, 8, 10}};
    EXPECT_EQ(ReadIndex("T.NDX"), expected);
    // The hand-worked entries and the table's formulas must agree on this file.
    EXPECT_EQ(ReadIndex("T.NDX"), TableEntries(text));
}

TEST(RecordIndexBuilder, UsualLayoutsMatchTheTable) {
    const std::vector<std::string> body{"", "TI- Title", "AU- Author"};
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"two records", UsualFile({body, body})},
        {"three records", UsualFile({body, {"", "x"}, body})},
        {"four records", UsualFile({body, body, {""}, body})},
        {"many records",
         UsualFile({body, {"", "a", "", "b"}, body, body, {""}, body, body, body, {"", "z"}})},
        {"label on the last line", UsualFile({body, body, {}})},
        {"two records, label on the last line", UsualFile({body, {}})},
    };
    // Each case gets its own temporary folder. An ASSERT failure ends the whole test, not just
    // that case.
    for (const Case& c : cases) {
        TempCwd cwd;
        ASSERT_EQ(Build(c.text).outcome, IndexBuildResult::Outcome::Built) << c.name;
        EXPECT_EQ(ReadIndex("T.NDX"), TableEntries(c.text)) << c.name;
    }
}

// Each case lays out record 1 unusually and gives its hand-worked entries, plus the copy made by
// reading every record through the index.
TEST(RecordIndexBuilder, RecordOneLosesNoLine) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Values> entries;
        std::string copy; // every record copied in order, with the empty line after record 1
    } cases[] = {
        {"blank lines before label 1",
         "\r\n\r\nRecord - 1\r\n\r\nA\r\n\r\nRecord - 2\r\n\r\nB\r\n\r\nRecord - 3\r\n\r\nC\r\n",
         {{1, 1, 21, 3, 7}, {2, 23, 19, 7, 10}, {3, 42, 17, 10, 12}},
         "\r\n\r\nRecord - 1\r\n\r\nA\r\n\r\nRecord - 2\r\n\r\nB\r\n\r\nRecord - 3\r\n\r\nC\r\n"},
        {"no blank line before label 2",
         "Record - 1\r\n\r\nA\r\nRecord - 2\r\n\r\nB\r\n\r\nRecord - 3\r\n\r\nC\r\n",
         {{1, 1, 17, 1, 3}, {2, 17, 19, 4, 7}, {3, 36, 17, 7, 9}},
         "Record - 1\r\n\r\nA\r\n\r\nRecord - 2\r\n\r\nB\r\n\r\nRecord - 3\r\n\r\nC\r\n"},
        {"labels 1 and 2 on adjacent lines",
         "Record - 1\r\nRecord - 2\r\n\r\nB\r\n\r\nRecord - 3\r\n\r\nC\r\n",
         {{1, 1, 12, 1, 1}, {2, 12, 19, 2, 5}, {3, 31, 17, 5, 7}},
         "Record - 1\r\n\r\nRecord - 2\r\n\r\nB\r\n\r\nRecord - 3\r\n\r\nC\r\n"},
        {"two records without blank lines",
         "Record - 1\r\nA\r\nRecord - 2\r\nB\r\n",
         {{1, 1, 15, 2, 3}, {2, 15, 15, 2, 3}},
         "Record - 1\r\nA\r\n\r\nRecord - 2\r\nB\r\n"},
        {"LF line ends",
         "Record - 1\n\nA\n\nRecord - 2\n\nB\n\nRecord - 3\n\nC\n",
         {{1, 1, 14, 1, 3}, {2, 15, 15, 5, 8}, {3, 30, 14, 8, 10}},
         "Record - 1\r\n\r\nA\r\n\r\nRecord - 2\r\n\r\nB\r\n\r\nRecord - 3\r\n\r\nC\r\n"},
        {"CR line ends",
         "Record - 1\r\rA\r\rRecord - 2\r\rB\r\rRecord - 3\r\rC\r",
         {{1, 1, 14, 1, 3}, {2, 15, 15, 5, 8}, {3, 30, 14, 8, 10}},
         "Record - 1\r\n\r\nA\r\n\r\nRecord - 2\r\n\r\nB\r\n\r\nRecord - 3\r\n\r\nC\r\n"},
        {"only look-alike labels between the real ones",
         "Record - 1\r\n\r\n Record - 9\r\nrecord - 9\r\nRecord -9\r\n\r\nRecord - 2\r\n\r\nB\r\n",
         {{1, 1, 50, 2, 6}, {2, 52, 17, 6, 8}},
         "Record - 1\r\n\r\n Record - 9\r\nrecord - 9\r\nRecord -9\r\n\r\nRecord - 2\r\n\r\nB\r\n"},
    };
    for (const Case& c : cases) {
        TempCwd cwd;
        ASSERT_EQ(Build(c.text).outcome, IndexBuildResult::Outcome::Built) << c.name;
        EXPECT_EQ(ReadIndex("T.NDX"), c.entries) << c.name;
        // With a 16-byte buffer the copy must give back every line of record 1. In "two records
        // without blank lines", the empty line after record 1 is added even though the file has
        // none there.
        EXPECT_EQ(CopyAll(), c.copy) << c.name;
    }
}

TEST(RecordIndexBuilder, CopiesOfEveryRecordInOrderReproduceTheFile) {
    const std::vector<std::string> body{"", "TI- Title", "", "AB- Abstract"};
    for (const std::string& text : {UsualFile({body, body}), UsualFile({body, {""}, body, {"", "x"}, body}),
                                    UsualFile({body, body, body, {}})}) {
        TempCwd cwd;
        ASSERT_EQ(Build(text).outcome, IndexBuildResult::Outcome::Built);
        // In the usual layout the empty line appended after record 1 stands in for the blank line
        // before label 2, so the copies rebuild the file byte for byte.
        EXPECT_EQ(CopyAll(), text);
    }
}

TEST(RecordIndexBuilder, RecordsCopiedOutOfOrder) {
    TempCwd cwd;
    Build(UsualFile({{"", "one"}, {"", "two"}, {"", "three"}}));
    // No buffer size is passed here, unlike CopyAll.
    RecordLines records("T.NDX", "T.PRO");
    std::string copy;
    for (std::int64_t k : {3, 1, 2})
        copy += CopyOf(records, ReadIndexEntry("T.NDX", k));
    // Record 2's bytes run up to label 3, so they include the blank line in front of it. Record 3,
    // the last, has none. Record 1's trailing empty line comes from CopyOf.
    EXPECT_EQ(copy, "Record - 3\r\n\r\nthree\r\nRecord - 1\r\n\r\none\r\n\r\nRecord - 2\r\n\r\ntwo\r\n\r\n");
}

TEST(RecordIndexBuilder, FewerThanTwoLabelsAreRefusedAndAnEarlierIndexStays) {
    for (const std::string& text :
         {std::string("Record - 1\r\n\r\nonly one\r\n"), std::string("no label\r\n")}) {
        TempCwd cwd;
        WriteFile("T.NDX", "an index of an earlier run");
        const IndexBuildResult r = Build(text);
        // Both one label and no label at all are refused. The earlier index keeps its bytes, and
        // no other file appears beside it.
        EXPECT_EQ(r.outcome, IndexBuildResult::Outcome::TooFewLabels);
        EXPECT_EQ(ReadFile("T.NDX"), "an index of an earlier run");
        EXPECT_EQ(Names(), (std::vector<std::string>{"T.NDX", "T.PRO"}));
    }
}

TEST(RecordIndexBuilder, CancelStopsAfterTheLineInHandAndLeavesNothing) {
    class StopAt : public Progress {
    public:
        explicit StopAt(std::int64_t line) : line_(line) {}
        // Returning true asks the builder to stop; the line count of each call is kept in last.
        bool Update(std::int64_t lines, std::int64_t) override {
            last = lines;
            return lines == line_;
        }
        std::int64_t last = 0;

    private:
        std::int64_t line_;
    };
    TempCwd cwd;
    WriteFile("T.PRO", UsualFile({{"", "a"}, {"", "b"}, {"", "c"}}));
    WriteFile("T.NDX", "old");
    StopAt stop(5);
    const IndexBuildResult r = Index("T.PRO", "T.NDX", stop);
    EXPECT_EQ(r.outcome, IndexBuildResult::Outcome::Cancelled);
    // The file's fifth line is "Record - 2", so the run stops right after it, with 5 lines and 2
    // labels counted.
    EXPECT_EQ(stop.last, 5);
    EXPECT_EQ(r.lines, 5);
    EXPECT_EQ(r.labels, 2);
    EXPECT_EQ(ReadFile("T.NDX"), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"T.NDX", "T.PRO"}));
}

// Read through a mapping (for a run that reads the records through it next), the builder writes the index
// and counts the lines, labels and bytes that the line reader's pass gives, whatever the line ends, and
// stops where it does; a refused name maps nothing.
TEST(RecordIndexBuilder, ThroughAMappingItWritesTheIndexTheLineReaderWrites) {
    const std::vector<std::string> body{"", "TI- Title", "AU- Author"};
    const std::string texts[] = {
        UsualFile({body, body, {""}, body}),
        UsualFile({body, body, {}}),
        "\r\n\r\nRecord - 1\r\n\r\nA\r\n\r\nRecord - 2\r\n\r\nB\r\n\r\nRecord - 3\r\n\r\nC\r\n",
        "Record - 1\nA\n\nRecord - 2\r\rB\r\n\rRecord - 3\n\r\nC",
        "Record - 1\r\rA\r\rRecord - 2\r\rB\r\rRecord - 3\r\rC\r\r\n",
        "Record - 1\r\nRecord - 2\r\n",
        "Record - 1\r\n\r\nonly one\r\n",
        "",
    };
    // Asks to stop when the reported line count equals line.
    struct StopAt : Progress {
        std::int64_t line = 0;
        bool Update(std::int64_t lines, std::int64_t) override { return lines == line; }
    };
    for (const std::string& text : texts) {
        for (const std::int64_t stop : {std::int64_t{0}, std::int64_t{3}}) {
            TempCwd cwd;
            WriteFile("T.PRO", text);
            StopAt progress;
            progress.line = stop;
            const IndexBuildResult read = Index("T.PRO", "T.NDX", progress);
            // "(none)" marks an index that was not left behind, so an absent file can be compared
            // like contents.
            const std::string readIndex = FileExists("T.NDX") ? ReadFile("T.NDX") : "(none)";
            if (FileExists("T.NDX")) {
                // The first pass's index is removed so the mapped pass writes onto an empty name,
                // as the first pass did.
                ASSERT_EQ(::unlink("T.NDX"), 0);
            }
            PendingOutputs outputs;
            std::unique_ptr<MappedRecordLines> mapped;
            // The same builder, now also handed a slot for the mapping of the record file.
            const IndexBuildResult r = WriteRecordIndex("T.PRO", "T.NDX", progress, outputs, &mapped);
            if (r.outcome == IndexBuildResult::Outcome::Built)
                outputs.Commit();
            const std::string name = "stop at " + std::to_string(stop) + ": " + text;
            EXPECT_EQ(r.outcome, read.outcome) << name;
            EXPECT_EQ(r.lines, read.lines) << name;
            EXPECT_EQ(r.labels, read.labels) << name;
            EXPECT_EQ(r.bytes, read.bytes) << name;
            EXPECT_EQ(FileExists("T.NDX") ? ReadFile("T.NDX") : "(none)", readIndex) << name;
            // Whatever the outcome, including cancelled, too few labels and an empty file, the
            // mapping must be filled and must hold the whole record file.
            ASSERT_NE(mapped, nullptr) << name;
            EXPECT_EQ(mapped->BytesFrom(0), text) << name;
            EXPECT_TRUE(mapped->Maps("T.PRO")) << name;
        }
    }
    TempCwd cwd;
    // The record file is named like its index here, so the build is refused and nothing is mapped.
    WriteFile("f.NDX", texts[0]);
    PendingOutputs outputs;
    NoProgress none;
    std::unique_ptr<MappedRecordLines> mapped;
    EXPECT_EQ(WriteRecordIndex("f.NDX", "f.NDX", none, outputs, &mapped).outcome,
              IndexBuildResult::Outcome::IndexNameRefused);
    EXPECT_EQ(mapped, nullptr);
}

TEST(RecordIndexBuilder, ReplacesAnEarlierIndexWholly) {
    TempCwd cwd;
    // An unrelated file sits at the index name; the rebuilt index must read back as exactly two
    // entries, with no leftover bytes taken as extra entries.
    WriteFile("T.NDX", std::string(277 * 9, 'x'));
    Build(UsualFile({{"", "a"}, {"", "b"}}));
    EXPECT_EQ(ReadIndex("T.NDX").size(), 2u);
}

TEST(RecordIndexBuilder, MissingRecordFileIsAnError) {
    TempCwd cwd;
    NoProgress none;
    try {
        Index("missing.PRO", "missing.NDX", none);
        FAIL() << "no error";
    } catch (const RunTimeError& e) {
        // The error carries kErrFileNotFound, and no index file is left behind.
        EXPECT_EQ(e.number(), kErrFileNotFound);
    }
    EXPECT_FALSE(FileExists("missing.NDX"));
}

// The builder never writes its index over its own record file, whatever leads it there: the record file
// named like its index, or a link from the record file's name to the index name. Nor does it wait on a
// FIFO, as record file or as index.
TEST(RecordIndexBuilder, RefusesAnIndexNameThatIsItsRecordFileOrNoRegularFile) {
    const std::string text = UsualFile({{"", "a"}, {"", "b"}});
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string pro, ndx, refusal;
    };
    // Each case builds its files in a fresh folder and gives the refusal text the builder must
    // report.
    const Case cases[] = {
        {"the index name is the record file", [&] { WriteFile("f.NDX", text); }, "f.NDX", "f.NDX",
         "The index f.NDX would replace its own record file."},
        {"the record file is a link to the index name",
         [&] {
             WriteFile("f.NDX", text);
             // f.PRO is a symbolic link to f.NDX, so writing the index would overwrite the record
             // file through the link.
             ASSERT_EQ(::symlink("./f.NDX", "f.PRO"), 0);
         },
         "f.PRO", "f.NDX", "The index f.NDX would replace its own record file."},
        {"a hard link",
         [&] {
             WriteFile("f.PRO", text);
             // A hard link gives two names for one file, so the names differ but the file is the
             // same.
             ASSERT_EQ(::link("f.PRO", "f.NDX"), 0);
         },
         "f.PRO", "f.NDX", "The index f.NDX would replace its own record file."},
        {"the index name is a FIFO",
         [&] {
             WriteFile("f.PRO", text);
             qbtest::MakeFifo("f.NDX");
         },
         "f.PRO", "f.NDX", "The index f.NDX is not a regular file."},
    };
    for (const Case& c : cases) {
        TempCwd cwd;
        c.make();
        const std::vector<std::string> before = Names();
        NoProgress none;
        ::alarm(20);
        // The alarm set just above ends the process if opening a FIFO blocks, so a hang fails
        // within 20 seconds; alarm(0) then clears it.
        const IndexBuildResult r = Index(c.pro, c.ndx, none);
        ::alarm(0);
        EXPECT_EQ(r.outcome, IndexBuildResult::Outcome::IndexNameRefused) << c.name;
        EXPECT_EQ(r.refusal, c.refusal) << c.name;
        // IndexNameRefusal gives the same text on its own, without a build.
        EXPECT_EQ(IndexNameRefusal(c.pro, c.ndx), c.refusal) << c.name;
        // The record file must still hold its text, and no name may be added or removed.
        EXPECT_EQ(ReadFile(c.pro), IsNonRegularFile(c.pro) ? "" : text) << c.name;
        EXPECT_EQ(Names(), before) << c.name;
    }
    TempCwd cwd;
    qbtest::MakeFifo("g.PRO");
    NoProgress none;
    ::alarm(20);
    // A FIFO as the record file is an error rather than a wait, and no index is created.
    EXPECT_THROW(Index("g.PRO", "g.NDX", none), RunTimeError);
    ::alarm(0);
    EXPECT_FALSE(FileExists("g.NDX"));
}

} // namespace
