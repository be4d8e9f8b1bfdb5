/*
 * Tests the file layer: output files opened through OpenRegularFile and written through a buffer,
 * the error numbers that opening, writing and narrowing raise as RunTimeError, and a guard that
 * closes descriptors. Each test works in a temporary folder from TempCwd, and ErrorOf turns a
 * thrown RunTimeError into its number so that it can be compared with the kErr constants. Output
 * files are closed before their bytes are read back, because buffered bytes reach the file, and a
 * full disk can be reported, as late as Close.
 */
#include "platform/Files.h"
#include "TestSupport.h"
#include "platform/LineReader.h"
#include "platform/RawIO.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;
using qbtest::ReadFile;
using qbtest::TempCwd;

namespace {

// An output of a file opened as every writer opens one (OpenRegularFile), truncated or appended to.
enum class Mode { Truncate, Append };
// The default buffer is 1 << 20 = 1048576 bytes; tests pass 16 or 8 to force the buffer to be
// written out many times.
std::unique_ptr<OutputFile> Output(const std::string& path, Mode mode, std::size_t bufferBytes = 1 << 20) {
    const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | (mode == Mode::Append ? O_APPEND : O_TRUNC));
    return std::make_unique<OutputFile>(fd, path, bufferBytes);
}

// Returns 0 when f finishes normally, so an expected error that never came fails the comparison;
// exceptions other than RunTimeError pass through.
int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RunTimeError& e) {
        return e.number();
    }
    return 0;
}

TEST(OutputFiles, TruncateAppendAndReadBack) {
    TempCwd cwd;
    {
        const auto out = Output(cwd.Path("out.txt"), Mode::Truncate);
        out->WriteLine("first");
        out->Close();
    }
    {
        const auto out = Output(cwd.Path("out.txt"), Mode::Append);
        out->WriteLine("second");
        out->Close();
    }
    // WriteLine ends every line with CR LF, and the second open appended rather than truncated, so
    // "first" survives.
    EXPECT_EQ(ReadFile(cwd.Path("out.txt")), "first\r\nsecond\r\n");

    LineReader in(cwd.Path("out.txt"));
    std::string line;
    ASSERT_TRUE(in.Next(line));
    EXPECT_EQ(line, "first");
}

TEST(OutputFiles, OpenErrorsCarryClassicNumbers) {
    TempCwd cwd;
    // A missing file and a missing folder on the way to it both give kErrFileNotFound, while an
    // existing folder as the target gives kErrPathFileAccess.
    EXPECT_EQ(ErrorOf([&] { LineReader in(cwd.Path("missing.txt")); }), kErrFileNotFound);
    EXPECT_EQ(ErrorOf([&] { Output(cwd.Path("no/such/dir/x.txt"), Mode::Truncate); }), kErrFileNotFound);
    EXPECT_EQ(ErrorOf([&] { Output(cwd.dir().path().toStdString(), Mode::Truncate); }), kErrPathFileAccess);
}

TEST(OutputFiles, FullDiskIsErrorSixtyOneAtWriteOrClose) {
    TempCwd cwd;
    const qbtest::DiskFullAfter full(12);
    // Each line is 10 digits plus CR LF, 12 bytes, so two lines (24 bytes) overflow the 16-byte
    // buffer; the limit is crossed either at a flush inside the second WriteLine or at Close, and
    // the one lambda catches either.
    const auto output = Output(cwd.Path("full.txt"), Mode::Truncate, 16);
    OutputFile& out = *output;
    EXPECT_EQ(ErrorOf([&] {
                  out.WriteLine("0123456789");
                  out.WriteLine("0123456789");
                  out.Close();
              }),
              kErrDiskFull);
}

// Only regular files are opened: a FIFO would hold the program up until its other end was opened, and a
// folder or a device is no file of ours. Each is refused at once with 75, and nothing is created.
TEST(OutputFiles, AnythingButARegularFileIsRefusedWithoutWaiting) {
    TempCwd cwd;
    qbtest::MakeFifo("fifo");
    ::alarm(20); // a hang fails the test program rather than the whole run
    const std::string folder = cwd.dir().path().toStdString();
    // A FIFO, a folder and a device each stand for one kind of non-regular path.
    for (const std::string& path : {std::string("fifo"), folder, std::string("/dev/null")}) {
        EXPECT_EQ(ErrorOf([&] { LineReader reader(path); }), kErrPathFileAccess) << path;
        EXPECT_EQ(ErrorOf([&] { Output(path, Mode::Truncate); }), kErrPathFileAccess) << path;
        EXPECT_EQ(ErrorOf([&] { Output(path, Mode::Append); }), kErrPathFileAccess) << path;
        // LineCount gives -1 and Exist gives 0 for these paths, as for a file that cannot be read.
        EXPECT_EQ(LineCount(path), -1) << path;
        EXPECT_EQ(Exist(path), 0) << path;
        EXPECT_TRUE(IsNonRegularFile(path)) << path;
    }
    ::alarm(0);
    // A path that does not exist and a regular file both count as not non-regular.
    EXPECT_FALSE(IsNonRegularFile("fifo-missing"));
    EXPECT_FALSE(IsNonRegularFile(qbtest::Fixture("content/five.PRO")));
}

TEST(OutputFiles, LargeWritesCrossTheBuffer) {
    TempCwd cwd;
    // With an 8-byte buffer, a line of up to 12 letters plus CR LF (14 bytes) is often larger than
    // the whole buffer; i % 13 also yields empty lines written as a bare CR LF.
    const auto output = Output(cwd.Path("big.txt"), Mode::Truncate, 8);
    OutputFile& out = *output;
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        std::string s(static_cast<std::size_t>(i % 13), static_cast<char>('a' + i % 26));
        out.WriteLine(s);
        expected += s + "\r\n";
    }
    out.Close();
    // BytesWritten counts the CR LF of every line, matching the length of expected.
    EXPECT_EQ(out.BytesWritten(), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(ReadFile(cwd.Path("big.txt")), expected);
}

// The buffer starts small and grows to its full size: writes of every size come out in order.
TEST(OutputFiles, TheBufferGrowsWithTheOutput) {
    TempCwd cwd;
    const auto output = Output(cwd.Path("grown.txt"), Mode::Truncate);
    OutputFile& out = *output;
    std::string expected;
    // Sizes run from 1 byte to 2 << 20 = 2097152 bytes, twice the default buffer, and each size
    // gets its own letter (size % 26) so that a run written out of order shows in the comparison.
    for (std::size_t size :
         {std::size_t{10}, std::size_t{70000}, std::size_t{3}, std::size_t{200000}, std::size_t{2} << 20,
          std::size_t{1}, std::size_t{900000}, std::size_t{500000}}) {
        const std::string s(size, static_cast<char>('a' + size % 26));
        out.Write(s);
        expected += s;
    }
    out.Close();
    EXPECT_EQ(out.BytesWritten(), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(ReadFile(cwd.Path("grown.txt")), expected);
}

// The guard closes what it was given when it goes, but not what was handed on, and passes over a failed open.
TEST(ClosingDescriptors, CloseAllButTheReleased) {
    TempCwd cwd;
    const auto open = [] { return ::open(".", O_RDONLY | O_CLOEXEC); };
    const int kept = open(), closed = open(), single = open();
    ASSERT_GE(kept, 0);
    ASSERT_GE(closed, 0);
    ASSERT_GE(single, 0);
    {
        ClosingDescriptors guard;
        guard.Add(closed);
        // A -1 from a failed open is passed over rather than closed.
        guard.Add(-1);
        guard.Add(kept);
        // Release takes kept back from the guard, so it is still open after the block and is
        // closed by hand.
        guard.Release(kept);
        const ClosingDescriptors one(single);
    }
    // F_GETFD returns -1 on a descriptor that is no longer open.
    EXPECT_NE(::fcntl(kept, F_GETFD), -1);
    EXPECT_EQ(::fcntl(closed, F_GETFD), -1);
    EXPECT_EQ(::fcntl(single, F_GETFD), -1);
    ::close(kept);
}

TEST(RunTimeErrors, DescriptionsAreTheClassicOnes) {
    EXPECT_EQ(ErrorDescription(53), "File not found");
    EXPECT_EQ(ErrorDescription(6), "Overflow");
    EXPECT_EQ(ErrorDescription(61), "Disk full");
    EXPECT_EQ(ErrorDescription(75), "Path/File access error");
    EXPECT_EQ(ErrorDescription(76), "Path not found");
    EXPECT_EQ(ErrorDescription(70), "Permission denied");
    EXPECT_EQ(ErrorDescription(32755), "Cancel was selected.");
}

TEST(RunTimeErrors, NarrowKeepsWhatFitsAndOverflowsOnTheRestNeverWrapping) {
    EXPECT_EQ(Narrow<std::int32_t>(std::int64_t{INT32_MAX}), INT32_MAX);
    EXPECT_EQ(Narrow<std::int32_t>(std::int64_t{INT32_MIN}), INT32_MIN);
    EXPECT_EQ(Narrow<std::int16_t>(std::size_t{32767}), 32767);
    EXPECT_EQ(Narrow<std::size_t>(std::int64_t{0}), 0u);
    // Every lambda must raise kErrOverflow; the case index in the message tells which one did not.
    const std::function<void()> overflows[] = {
        [] { static_cast<void>(Narrow<std::int32_t>(std::int64_t{INT32_MAX} + 1)); },
        [] { static_cast<void>(Narrow<std::int32_t>(std::int64_t{INT32_MIN} - 1)); },
        [] { static_cast<void>(Narrow<std::int32_t>(std::uint64_t{1} << 32)); },  // a cast would give 0
        [] { static_cast<void>(Narrow<std::int32_t>(std::size_t{0x80000000})); }, // a cast would go negative
        [] { static_cast<void>(Narrow<std::uint16_t>(-1)); },
        [] { static_cast<void>(Narrow<std::size_t>(std::int64_t{-1})); },
    };
    for (std::size_t i = 0; i < std::size(overflows); ++i)
        EXPECT_EQ(ErrorOf(overflows[i]), kErrOverflow) << "case " << i;
}

} // namespace
