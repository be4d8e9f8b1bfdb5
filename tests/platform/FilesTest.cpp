#include "platform/Files.h"
#include "TestSupport.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;
using qbtest::ReadFile;
using qbtest::TempCwd;

namespace {

int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RunTimeError& e) {
        return e.number();
    }
    return 0;
}

TEST(NumberedFiles, OutputAppendInputRoundTrip) {
    TempCwd cwd;
    FileTable& files = Files();
    const int n = files.FreeFile();
    files.OpenOutput(n, cwd.Path("out.txt"));
    EXPECT_EQ(files.FreeFile(), n + 1);
    files.Out(n).WriteLine("first");
    files.Close(n);
    files.OpenAppend(n, cwd.Path("out.txt"));
    files.Out(n).WriteLine("second");
    files.Close(n);
    EXPECT_EQ(ReadFile(cwd.Path("out.txt")), "first\r\nsecond\r\n");

    files.OpenInput(n, cwd.Path("out.txt"));
    std::string line;
    ASSERT_TRUE(files.In(n).Next(line));
    EXPECT_EQ(line, "first");
    files.Close(n);
    EXPECT_FALSE(files.IsOpen(n));
}

TEST(NumberedFiles, RandomRecordsByNumber) {
    TempCwd cwd;
    FileTable& files = Files();
    const int n = files.FreeFile();
    files.OpenRandom(n, cwd.Path("r.bin"), 4);
    files.Rnd(n).Put(2, "bbbb");
    files.Rnd(n).Put(1, "aaaa");
    std::string rec;
    EXPECT_TRUE(files.Rnd(n).Get(2, rec));
    EXPECT_EQ(rec, "bbbb");
    EXPECT_FALSE(files.Rnd(n).Get(3, rec));
    EXPECT_EQ(files.Rnd(n).RecordCount(), 2);
    EXPECT_EQ(ErrorOf([&] { files.Rnd(n).Put(1, "toolong"); }), kErrBadRecordLength);
    EXPECT_EQ(ErrorOf([&] { files.Rnd(n).Get(0, rec); }), kErrBadRecordNumber);
    files.Close(n);
    EXPECT_EQ(ReadFile(cwd.Path("r.bin")), "aaaabbbb");
}

TEST(NumberedFiles, ErrorsCarryClassicNumbers) {
    TempCwd cwd;
    FileTable& files = Files();
    const int n = files.FreeFile();
    EXPECT_EQ(ErrorOf([&] { files.OpenInput(n, cwd.Path("missing.txt")); }), kErrFileNotFound);
    EXPECT_EQ(ErrorOf([&] { files.OpenOutput(n, cwd.Path("no/such/dir/x.txt")); }), kErrFileNotFound);
    EXPECT_EQ(ErrorOf([&] { files.OpenOutput(n, cwd.dir().path().toStdString()); }), kErrPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { files.In(n); }), kErrBadFileName);
    files.OpenOutput(n, cwd.Path("a.txt"));
    EXPECT_EQ(ErrorOf([&] { files.OpenOutput(n, cwd.Path("b.txt")); }), kErrFileAlreadyOpen);
    EXPECT_EQ(ErrorOf([&] { files.In(n); }), kErrBadFileMode);
    files.CloseAll();
    EXPECT_FALSE(files.IsOpen(n));
}

TEST(NumberedFiles, FullDiskIsErrorSixtyOneAtWriteOrClose) {
    TempCwd cwd;
    const qbtest::DiskFullAfter full(12);
    OutputFile out(cwd.Path("full.txt"), OutputFile::Mode::Truncate, 16);
    EXPECT_EQ(ErrorOf([&] {
                  out.WriteLine("0123456789");
                  out.WriteLine("0123456789");
                  out.Close();
              }),
              kErrDiskFull);
}

// Only regular files are opened: a FIFO would hold the program up until its other end was opened, and a
// folder or a device is no file of ours. Each is refused at once with 75, and nothing is created.
TEST(NumberedFiles, AnythingButARegularFileIsRefusedWithoutWaiting) {
    TempCwd cwd;
    qbtest::MakeFifo("fifo");
    ::alarm(20); // a hang fails the test program rather than the whole run
    const std::string folder = cwd.dir().path().toStdString();
    for (const std::string& path : {std::string("fifo"), folder, std::string("/dev/null")}) {
        EXPECT_EQ(ErrorOf([&] { LineReader reader(path); }), kErrPathFileAccess) << path;
        EXPECT_EQ(ErrorOf([&] { OutputFile out(path, OutputFile::Mode::Truncate); }), kErrPathFileAccess)
            << path;
        EXPECT_EQ(ErrorOf([&] { OutputFile out(path, OutputFile::Mode::Append); }), kErrPathFileAccess)
            << path;
        EXPECT_EQ(ErrorOf([&] { RandomFile file(path, 4, RandomFile::Access::ReadWrite); }),
                  kErrPathFileAccess)
            << path;
        EXPECT_EQ(LineCount(path), -1) << path;
        EXPECT_EQ(Exist(path), 0) << path;
        EXPECT_TRUE(IsNonRegularFile(path)) << path;
    }
    ::alarm(0);
    EXPECT_FALSE(IsNonRegularFile("fifo-missing"));
    EXPECT_FALSE(IsNonRegularFile(qbtest::Fixture("content/five.PRO")));
}

TEST(NumberedFiles, LargeWritesCrossTheBuffer) {
    TempCwd cwd;
    OutputFile out(cwd.Path("big.txt"), OutputFile::Mode::Truncate, 8);
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        std::string s(static_cast<std::size_t>(i % 13), static_cast<char>('a' + i % 26));
        out.WriteLine(s);
        expected += s + "\r\n";
    }
    out.Close();
    EXPECT_EQ(out.BytesWritten(), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(ReadFile(cwd.Path("big.txt")), expected);
}

// The buffer starts small and grows to its full size: writes of every size come out in order.
TEST(NumberedFiles, TheBufferGrowsWithTheOutput) {
    TempCwd cwd;
    OutputFile out(cwd.Path("grown.txt"), OutputFile::Mode::Truncate);
    std::string expected;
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
