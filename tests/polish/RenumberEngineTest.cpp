// The line-tool loop and the renumber rule, without windows.
#include "TestSupport.h"
#include "platform/LineReader.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "polish/Renumber.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;
using qbtest::Fixture;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// Stops the run once `stopAt` lines have been read.
class StopAt : public Progress {
public:
    explicit StopAt(std::int64_t stopAt) : stopAt_(stopAt) {}
    // Returning true asks the run to stop. With StopAt(5) the cancel test expects Lines() to be 5,
    // so the check that stops the run follows the fifth line read.
    bool Update(std::int64_t lines, std::int64_t) override { return lines >= stopAt_; }

private:
    std::int64_t stopAt_;
};

std::string Lines(int from, int to, const std::string& stem) {
    std::string s;
    for (int i = from; i <= to; ++i)
        s += stem + std::to_string(i) + "\r\n";
    return s;
}

// One fixture is renumbered with read buffers of 3 bytes, 16 bytes and the default size. Lines
// that span several reads must still give the same bytes, line count and record count each time.
TEST(RenumberEngine, FixtureByteForByteAcrossBufferSizes) {
    TempCwd cwd;
    const std::string expected = ReadFile(Fixture("polish/renumber-labels.expected"));
    for (std::size_t buffer : {std::size_t{3}, std::size_t{16}, LineReader::DefaultBufferBytes()}) {
        LineRun run(Fixture("polish/renumber-labels.txt"), cwd.Path("out.txt"));
        RenumberRule rule;
        NoProgress progress;
        {
            // The guard is scoped to Open and Run only, so the small buffer size is gone again
            // before the outputs are committed and read back.
            const qbtest::LineReaderSmallBuffer small(buffer);
            run.Open();
            EXPECT_EQ(run.Run(rule, progress), LineRun::Outcome::Finished) << buffer;
        }
        // The output is committed only after Run has returned Finished; only then is out.txt read
        // back and compared with the expected file.
        run.CommitOutputs();
        EXPECT_EQ(ReadFile(cwd.Path("out.txt")), expected) << buffer;
        EXPECT_EQ(run.Lines(), 21) << buffer;
        EXPECT_EQ(run.Records(), 5) << buffer;
        // BytesWritten must match the size of the expected file exactly, so every byte the rule
        // wrote, CRLF endings included, is counted.
        EXPECT_EQ(run.BytesWritten(), static_cast<std::int64_t>(expected.size())) << buffer;
    }
}

// A label starts at the first column with "Record" in that exact case, then a space, then a dash.
// Anything may follow the dash, including nothing ("Record -") or more words. A leading space,
// lower case, a missing space before the dash, or the word later in the line all fail.
TEST(RenumberEngine, LabelTest) {
    struct Case {
        const char* line;
        bool label;
    };
    const Case cases[] = {
        {"Record - 12", true},     {"Record -12", true},      {"Record -", true},
        {"Record - 3 kept", true}, {" Record - 1", false},    {"record - 1", false},
        {"Record- 1", false},      {"see Record - 2", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLineToolLabel(c.line), c.label) << c.line;
}

// No label among the first 39 lines refuses a file that has a 40th line, before that line is read.
TEST(RenumberEngine, FormatCheckBeforeLineForty) {
    struct Case {
        const char* name;
        std::string input;
        LineRun::Outcome outcome;
        std::int64_t linesRead;
    };
    const Case cases[] = {
        {"39 lines, no label", Lines(1, 39, "line "), LineRun::Outcome::Finished, 39},
        {"40 lines, no label", Lines(1, 40, "line "), LineRun::Outcome::FormatRefused, 39},
        {"label on line 39", Lines(1, 38, "line ") + "Record - 1\r\n" + Lines(40, 45, "line "),
         LineRun::Outcome::Finished, 45},
        {"label on line 40", Lines(1, 39, "line ") + "Record - 1\r\n", LineRun::Outcome::FormatRefused, 39},
    };
    for (const Case& c : cases) {
        TempCwd cwd;
        WriteFile(cwd.Path("in.txt"), c.input);
        LineRun run(cwd.Path("in.txt"), cwd.Path("out.txt"));
        RenumberRule rule;
        NoProgress progress;
        run.Open();
        EXPECT_EQ(run.Run(rule, progress), c.outcome) << c.name;
        EXPECT_EQ(run.Lines(), c.linesRead) << c.name;
        // A refused run is not committed; only its refusal text is checked.
        if (c.outcome == LineRun::Outcome::FormatRefused) {
            EXPECT_EQ(run.Refusal(), kNotRecordFileText) << c.name;
        } else {
            run.CommitOutputs();
            EXPECT_EQ(ReadFile(cwd.Path("out.txt")), c.input) << c.name; // labels already 1, 2 ...
        }
    }
}

// Cancelling by progress keeps the input and removes only out.txt, the file this run was writing.
TEST(RenumberEngine, CancelledRunDeletesOnlyItsOwnOutput) {
    TempCwd cwd;
    WriteFile(cwd.Path("in.txt"), "Record - 1\r\n" + Lines(1, 20, "body "));
    LineRun run(cwd.Path("in.txt"), cwd.Path("out.txt"));
    RenumberRule rule;
    StopAt progress(5);
    run.Open();
    EXPECT_EQ(run.Run(rule, progress), LineRun::Outcome::Cancelled);
    EXPECT_EQ(run.Lines(), 5);
    // The run is closed before its outputs are discarded, and then out.txt must be gone while
    // in.txt remains.
    run.CloseQuietly();
    run.DiscardOutputs();
    EXPECT_FALSE(qbtest::FileExists(cwd.Path("out.txt")));
    EXPECT_TRUE(qbtest::FileExists(cwd.Path("in.txt")));
}

// A link to the input, or the input under another spelling, is the input: it is never opened as an output.
TEST(RenumberEngine, OutputThatIsTheInputIsRefused) {
    TempCwd cwd;
    const std::string input = "Record - 1\r\nbody\r\n";
    WriteFile(cwd.Path("in.txt"), input);
    ASSERT_EQ(::symlink(cwd.Path("in.txt").c_str(), cwd.Path("soft.txt").c_str()), 0);
    ASSERT_EQ(::link(cwd.Path("in.txt").c_str(), cwd.Path("hard.txt").c_str()), 0);
    ::mkdir(cwd.Path("sub").c_str(), 0777);
    // The three output paths are a symlink to the input, a hard link to it, and the input reached
    // through "sub/..". SameFile must report each one as the input.
    for (const std::string& out : {cwd.Path("soft.txt"), cwd.Path("hard.txt"), cwd.Path("sub/../in.txt")}) {
        EXPECT_TRUE(SameFile(out, cwd.Path("in.txt"))) << out;
        LineRun run(cwd.Path("in.txt"), out);
        int error = 0;
        // Open must throw a RunTimeError with kErrPathFileAccess; error stays 0 if nothing is
        // thrown.
        try {
            run.Open();
        } catch (const RunTimeError& e) {
            error = e.number();
        }
        EXPECT_EQ(error, kErrPathFileAccess) << out;
        run.DiscardOutputs();
        // QDir::Files leaves out the "sub" folder, so the count of 3 means Open created no new
        // file in the folder.
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 3) << out; // in, soft and hard
        EXPECT_EQ(ReadFile(cwd.Path("in.txt")), input) << out;
    }
    // A path that does not exist is not the same file as the input.
    EXPECT_FALSE(SameFile(cwd.Path("new.txt"), cwd.Path("in.txt")));
}

// An error in the middle of a run leaves no output behind, whoever drives the engine.
TEST(RenumberEngine, ARunThatFailsDeletesItsOutput) {
    TempCwd cwd;
    WriteFile(cwd.Path("in.txt"), "Record - 1\r\n" + Lines(1, 200, "body "));
    LineRun run(cwd.Path("in.txt"), cwd.Path("out.txt"));
    RenumberRule rule;
    NoProgress progress;
    run.Open();
    int error = 0;
    try {
        // The disk-full guard is scoped to Run only, so the failure happens while lines are being
        // written, after Open has succeeded.
        const qbtest::DiskFullAfter full(100);
        run.Run(rule, progress);
    } catch (const RunTimeError& e) {
        error = e.number();
    }
    EXPECT_EQ(error, kErrDiskFull);
    // FolderContents must hold only the input after the failed run.
    EXPECT_EQ(qbtest::FolderContents().size(), 1u) << "only in.txt"; // no output, no temporary file
}

// Neither a folder nor a FIFO is read or written: the run is refused before its output exists, and a FIFO
// never holds it up.
TEST(RenumberEngine, InputsAndOutputsThatAreNoRegularFileAreRefused) {
    TempCwd cwd;
    WriteFile(cwd.Path("in.txt"), "Record - 1\r\nbody\r\n");
    qbtest::MakeFifo(cwd.Path("fifo"));
    ::mkdir(cwd.Path("sub").c_str(), 0777);
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {{cwd.Path("sub"), cwd.Path("out.txt")},
                          {cwd.Path("fifo"), cwd.Path("out.txt")},
                          {cwd.Path("in.txt"), cwd.Path("fifo")}};
    ::alarm(20);
    // The alarm set above ends the process with SIGALRM after 20 seconds if opening a FIFO blocks,
    // rather than letting the test hang. The alarm is cleared after the loop.
    for (const Case& c : cases) {
        LineRun run(c.in, c.out);
        int error = 0;
        try {
            run.Open();
        } catch (const RunTimeError& e) {
            error = e.number();
        }
        EXPECT_EQ(error, kErrPathFileAccess) << c.in << " " << c.out;
        // out.txt must not exist in any case, even when the FIFO is the output and the input is a
        // regular file.
        EXPECT_FALSE(qbtest::FileExists(cwd.Path("out.txt"))) << c.in;
    }
    ::alarm(0);
}

} // namespace
