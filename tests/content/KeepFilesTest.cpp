// Keep files: the names a keep file may have, and the writer that appends the kept records and clears their
// marks only once they are safely written.
#include "content/KeepFiles.h"
#include "TestSupport.h"
#include "commit/ByteDigest.h"
#include "commit/CommitJournal.h"
#include "commit/PendingFile.h"
#include "commit/TemporaryFiles.h"
#include "content/KeepSettle.h"
#include "content/RecordIndexBuilder.h"
#include "platform/LineReader.h"
#include "platform/Paths.h"
#include "platform/RunTimeError.h"
#include "records/KeepMarks.h"

#include <QDir>
#include <QScopeGuard>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace qb;
using qbtest::FileExists;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// The commit journals in folder, by name.
std::vector<std::string> JournalsIn(const std::string& folder = ".") {
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
        if (IsCommitJournalName(name.toStdString()))
            names.push_back(name.toStdString());
    return names;
}
// The one journal a killed write left in folder ("" for none).
std::string JournalLeft(const std::string& folder = ".") {
    const std::vector<std::string> names = JournalsIn(folder);
    return names.size() == 1 ? names[0] : "";
}
// Removes every journal, and every journal set aside, from the current folder.
void RemoveJournals() {
    for (const QString& name : QDir().entryList({".qb~commit-*"}, QDir::Files | QDir::Hidden))
        QFile::remove(name);
}

const std::vector<std::string> kOwnFiles = SiftedFiles("five.PRO", "five.NDX", "five");

// The five records of five.PRO as the writer copies them (record 1 with the empty line after it).
const std::string kRec[] = {
    "",
    "Record - 1\r\n\r\nTI- Alpha one\r\nAU- Ames, A.\r\n\r\n",
    "Record - 2\r\n\r\nTI- Beta two\r\nAB- The beta record mentions abc and abc again.\r\n\r\n",
    "Record - 3\r\n\r\nTI- Gamma three\r\n\r\n",
    "Record - 4\r\n\r\nTI- Delta four\r\nSO- Journal of Delta\r\n\r\n",
    "Record - 5\r\n\r\nTI- Epsilon five\r\nAU- Evans, E.\r\n",
};

class KeepWriter : public ::testing::Test {
protected:
    // Small buffers, so that the five short records cross buffer ends.
    const qbtest::LineReaderSmallBuffer small{16};

    void SetUp() override {
        WriteFile("five.PRO", ReadFile(qbtest::Fixture("content/five.PRO")));
        NoProgress none;
        PendingOutputs index;
        WriteRecordIndex("five.PRO", "five.NDX", none, index);
        index.Commit();
        clean = ReadFile("five.NDX");
    }

    // Marks entry k for keepFile, as Keep does.
    void Keep(std::int64_t k, const std::string& keepFile) { WriteKeepMark("five.NDX", k, true, keepFile); }
    // The index as it was built with the given entries still marked.
    std::string IndexWithMarks(const std::vector<std::pair<std::int64_t, std::string>>& marks) {
        std::string bytes = clean;
        for (const auto& [k, name] : marks) {
            const auto at = static_cast<std::size_t>((k - 1) * 277);
            NdxRec e = NdxRec::Decode(std::string_view(bytes).substr(at, 277));
            e.iKept = 1;
            e.SetKeepFileName(name);
            bytes.replace(at, 277, e.Encode());
        }
        return bytes;
    }
    KeptRecordsWritten Write(const KeepWriteOptions& options = {}) {
        NoProgress none;
        return AppendKeptRecords("five.NDX", "five.PRO", 5, kOwnFiles, none, nullptr, options);
    }

    TempCwd cwd;
    std::string clean;
};

TEST(KeepFileNames, WhatAKeepFileMayBeCalled) {
    TempCwd cwd;
    WriteFile("five.PRO", "x");
    WriteFile("five.NDX", "x");
    ASSERT_EQ(::symlink("five.PRO", "link.kep"), 0);
    ASSERT_EQ(::link("five.NDX", "index.kep"), 0);
    QDir().mkpath("sub");
    QDir().mkpath("dir.kep");
    qbtest::MakeFifo("fifo.kep");
    const std::string longest(250, 'k');
    struct Row {
        std::string name;
        KeepNameFault fault;
        char character;
    } rows[] = {
        {"search.kep", KeepNameFault::None, 0},
        {"no extension", KeepNameFault::None, 0},
        {longest, KeepNameFault::None, 0},
        {longest + "k", KeepNameFault::TooLong, 0},
        {"", KeepNameFault::Empty, 0},
        {"sub/a.kep", KeepNameFault::FolderPart, 0},
        {"C:\\logs\\search.kep", KeepNameFault::FolderPart, 0},
        {"a:kep", KeepNameFault::FolderPart, 0},
        {".", KeepNameFault::FolderPart, 0},
        {"..", KeepNameFault::ParentFolder, 0},
        {"a..kep", KeepNameFault::ParentFolder, 0},
        {"a\tb", KeepNameFault::ControlCharacter, '\t'},
        {"a\x7f", KeepNameFault::ControlCharacter, '\x7f'},
        {"a\x16", KeepNameFault::ControlCharacter, '\x16'},
        {"a*b", KeepNameFault::InvalidCharacter, '*'},
        {"what?", KeepNameFault::InvalidCharacter, '?'},
        {"a|b", KeepNameFault::InvalidCharacter, '|'},
        {"\"q\"", KeepNameFault::InvalidCharacter, '"'},
        {"<a>", KeepNameFault::InvalidCharacter, '<'},
        {"five.PRO", KeepNameFault::OwnFile, 0},
        {"five.NDX", KeepNameFault::OwnFile, 0},
        {"five.ORD", KeepNameFault::OwnFile, 0}, // not there yet, still the sifter's
        {"five.WRK", KeepNameFault::OwnFile, 0},
        {"link.kep", KeepNameFault::OwnFile, 0},
        {"index.kep", KeepNameFault::OwnFile, 0},
        {".qb~commit-1-1", KeepNameFault::ProgramName, 0}, // a commit's journal
        {".qb~new", KeepNameFault::ProgramName, 0},
        {".qb~1-1", KeepNameFault::ProgramName, 0},
        {".qb~", KeepNameFault::ProgramName, 0},
        {".qb~journal.kep", KeepNameFault::ProgramName, 0},
        {"a.qb~", KeepNameFault::None, 0},
        {".QB~new", KeepNameFault::None, 0},
        {"fifo.kep", KeepNameFault::NotRegularFile, 0},
        {"dir.kep", KeepNameFault::NotRegularFile, 0},
        {"five.pro", KeepNameFault::None, 0},
        {"five.PRO.kep", KeepNameFault::None, 0},
    };
    for (const Row& row : rows) {
        const KeepNameCheck check = CheckKeepFileName(row.name, kOwnFiles);
        EXPECT_EQ(check.fault, row.fault) << row.name;
        EXPECT_EQ(check.character, row.character) << row.name;
    }
}

// The digest a journal holds of what a write appends is the one a settle makes again from the record file,
// which reads the same bytes in other pieces: however the bytes are cut, the digest is the same, and another
// byte, another length or the same bytes in another order give another.
TEST(ByteDigest, TheSameBytesInAnyPiecesGiveTheSameDigest) {
    std::string bytes;
    for (int n = 0; bytes.size() < 20000; ++n)
        bytes +=
            "Record - " + std::to_string(n) + "\r\n\r\nTI- line " + std::to_string(n * 7919 % 1000) + "\r\n";
    auto digestIn = [](std::string_view all, std::size_t piece) {
        ByteDigest d;
        for (std::size_t at = 0; at < all.size(); at += piece)
            d.Add(all.substr(at, piece));
        return std::pair(d.Value(), d.Length());
    };
    const auto whole = digestIn(bytes, bytes.size());
    EXPECT_EQ(whole.second, static_cast<std::int64_t>(bytes.size()));
    for (const std::size_t piece :
         std::initializer_list<std::size_t>{1, 2, 7, 31, 32, 33, 100, 4095, 4096, 4097, 9000})
        EXPECT_EQ(digestIn(bytes, piece), whole) << piece;
    std::string flipped = bytes;
    flipped[12345] ^= 1;
    std::string swapped = bytes;
    std::swap(swapped[100], swapped[10000]);
    for (const std::string& other : {flipped, swapped, bytes.substr(0, bytes.size() - 1), bytes + '\0'})
        EXPECT_NE(digestIn(other, 64).first, whole.first);
}

TEST(KeepFileNames, TypedCharactersRefused) {
    const std::u32string refused = U"\x01\x07\x09\x0d\x15\"*/:<>?\\|";
    const std::u32string accepted = U"\x08\x16\x18\x1f aZ.-_~'\x7f\u00e9";
    for (const char32_t c : refused)
        EXPECT_TRUE(IsRefusedTypedCharacter(c)) << static_cast<int>(c);
    for (const char32_t c : accepted)
        EXPECT_FALSE(IsRefusedTypedCharacter(c)) << static_cast<int>(c);
}

TEST_F(KeepWriter, RecordsGoInIndexOrderToTheirOwnKeepFilesAndTheirMarksAreCleared) {
    Keep(3, "a.kep");
    Keep(1, "a.kep");
    Keep(2, "b.kep");
    Keep(5, " a.kep "); // blanks around a name are not part of it
    const KeptRecordsWritten written = Write();
    EXPECT_EQ(written.records, 4);
    EXPECT_EQ(written.lines, 4 + 5 + 4 + 4);
    EXPECT_EQ(ReadFile("a.kep"), kRec[1] + kRec[3] + kRec[5]);
    EXPECT_EQ(ReadFile("b.kep"), kRec[2]);
    EXPECT_EQ(ReadFile("five.NDX"), clean);

    // A second run appends.
    Keep(4, "b.kep");
    Write();
    EXPECT_EQ(ReadFile("b.kep"), kRec[2] + kRec[4]);
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

// The writer reports every line it writes, so that a long run yields to the window as often as its sink
// asks.
TEST_F(KeepWriter, EveryLineIsReported) {
    qbtest::LineTally tally;
    Keep(2, "a.kep");
    Keep(4, "a.kep");
    const KeptRecordsWritten written =
        AppendKeptRecords("five.NDX", "five.PRO", 5, kOwnFiles, tally, nullptr, {});
    EXPECT_EQ(tally.reported, written.lines);
}

TEST_F(KeepWriter, NothingKeptWritesNothing) {
    EXPECT_EQ(Write().records, 0);
    EXPECT_EQ(ReadFile("five.NDX"), clean);
    EXPECT_EQ(QDir().entryList(QDir::Files).size(), 2);
}

TEST_F(KeepWriter, AnExistingKeepFileGetsALineEndBeforeTheRecordsOnlyWhenItLacksOne) {
    struct Row {
        const char* before;
        std::string after;
    } rows[] = {
        {"", kRec[2]},
        {"old\r\n", "old\r\n" + kRec[2]},
        {"old\n", "old\n" + kRec[2]},
        {"old\r", "old\r" + kRec[2]},
        {"old", "old\r\n" + kRec[2]},
        {"Record - 9\r\n\r\nTI- x", "Record - 9\r\n\r\nTI- x\r\n" + kRec[2]},
    };
    for (const Row& row : rows) {
        WriteFile("k.kep", row.before);
        Keep(2, "k.kep");
        Write();
        EXPECT_EQ(ReadFile("k.kep"), row.after) << row.before;
    }
}

TEST_F(KeepWriter, FewOpenKeepFilesWriteTheSame) {
    const char* names[] = {"", "x.kep", "y.kep", "z.kep", "x.kep", "y.kep"};
    for (std::int64_t k = 1; k <= 5; ++k)
        Keep(k, names[k]);
    KeepWriteOptions tight;
    tight.openKeepFiles = 1;
    tight.keepFileBufferBytes = 7;
    Write(tight);
    EXPECT_EQ(ReadFile("x.kep"), kRec[1] + kRec[4]);
    EXPECT_EQ(ReadFile("y.kep"), kRec[2] + kRec[5]);
    EXPECT_EQ(ReadFile("z.kep"), kRec[3]);
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

TEST_F(KeepWriter, RecordsLeftOutBetweenAreReadPast) {
    Keep(2, "s.kep");
    Keep(4, "s.kep");
    Keep(5, "s.kep");
    Write();
    EXPECT_EQ(ReadFile("s.kep"), kRec[2] + kRec[4] + kRec[5]);
}

// A run that fails is undone: the keep files are as they were and every mark stays set.
TEST_F(KeepWriter, AKeepFileThatCannotBeOpenedUndoesTheRunWithEveryMarkSet) {
    ASSERT_EQ(::symlink("no-folder/dir.kep", "dir.kep"), 0); // a keep file whose folder is gone
    Keep(1, "a.kep");
    Keep(2, "dir.kep");
    Keep(3, "c.kep");
    Keep(4, "a.kep");
    try {
        Write();
        ADD_FAILURE() << "no error";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), kErrFileNotFound);
    }
    EXPECT_FALSE(FileExists("a.kep"));
    EXPECT_FALSE(FileExists("c.kep"));
    EXPECT_EQ(ReadFile("five.NDX"),
              IndexWithMarks({{1, "a.kep"}, {2, "dir.kep"}, {3, "c.kep"}, {4, "a.kep"}}));

    // Once the way is clear, the same records follow, each once.
    ::unlink("dir.kep");
    Write();
    EXPECT_EQ(ReadFile("a.kep"), kRec[1] + kRec[4]);
    EXPECT_EQ(ReadFile("dir.kep"), kRec[2]);
    EXPECT_EQ(ReadFile("c.kep"), kRec[3]);
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

TEST_F(KeepWriter, ANameNoKeepFileMayHaveStopsTheRunBeforeAnythingIsWritten) {
    qbtest::MakeFifo("fifo.kep");
    QDir().mkpath("dir.kep");
    ::alarm(20); // a FIFO opened would hold the run up
    for (const char* bad : {"five.PRO", "../up.kep", "sub/a.kep", "", "fifo.kep", "dir.kep", ".qb~new",
                            ".qb~1-1", ".qb~commit-1-1"}) {
        WriteFile("five.NDX", clean);
        Keep(1, "a.kep");
        Keep(3, bad);
        const std::string marked = ReadFile("five.NDX");
        try {
            Write();
            ADD_FAILURE() << bad << ": no error";
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), kErrBadFileName) << bad;
        }
        EXPECT_FALSE(FileExists("a.kep")) << bad;
        EXPECT_EQ(ReadFile("five.NDX"), marked) << bad;
        EXPECT_EQ(ReadFile("five.PRO"), ReadFile(qbtest::Fixture("content/five.PRO"))) << bad;
    }
    ::alarm(0);
}

// A disk that fills up in the middle of a record: the keep file goes back to what it held before the run,
// and every mark stays set.
TEST_F(KeepWriter, AFullDiskCutsTheKeepFileBackAndLeavesEveryMarkSet) {
    const std::string old(2000, 'o'); // the keep file lies past the index's bytes, which stay writable
    WriteFile("k.kep", old + "\r\n");
    Keep(1, "k.kep");
    Keep(2, "k.kep");
    Keep(3, "k.kep");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    limit.rlim_cur = old.size() + 2 + kRec[1].size() + kRec[2].size() + 5;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    KeepWriteOptions tight;
    tight.keepFileBufferBytes = 8;
    int error = 0;
    try {
        Write(tight);
    } catch (const RunTimeError& e) {
        error = e.number();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(error, kErrDiskFull);
    EXPECT_EQ(ReadFile("k.kep"), old + "\r\n");
    EXPECT_EQ(ReadFile("five.NDX"), IndexWithMarks({{1, "k.kep"}, {2, "k.kep"}, {3, "k.kep"}}));
}

// A write that fails changes nothing, however often it is tried: the keep files hold what they held, byte
// for byte, every mark stays set, and no temporary file is left.
TEST_F(KeepWriter, AFailedWriteLeavesTheKeepFilesAndTheMarksAsTheyWere) {
    const std::string old(2000, 'o');
    struct Row {
        const char* name;
        const char* readOnly;    // a file the user may not write
        long long diskFullAfter; // 0: room enough
        int error;
        bool secondName = false; // the keep file has a second name, so the run appends to it in place
    } rows[] = {
        {"read-only index", "five.NDX", 0, kErrPermissionDenied},
        {"read-only keep file", "k.kep", 0, kErrPermissionDenied},
        {"full disk while the earlier keep file is copied", nullptr, 1000, kErrDiskFull},
        {"full disk inside a record", nullptr, static_cast<long long>(old.size() + 2 + kRec[1].size() + 5),
         kErrDiskFull},
        {"full disk while appending in place", nullptr,
         static_cast<long long>(old.size() + 2 + kRec[1].size() + 5), kErrDiskFull, true},
    };
    for (const Row& row : rows) {
        WriteFile("five.NDX", clean);
        ::unlink("k.kep");
        ::unlink("k2.kep");
        WriteFile("k.kep", old + "\r\n");
        if (row.secondName) {
            ASSERT_EQ(::link("k.kep", "k2.kep"), 0);
        }
        ::unlink("new.kep");
        Keep(1, "k.kep");
        Keep(2, "new.kep");
        Keep(3, "k.kep");
        const std::string marked = ReadFile("five.NDX");
        const auto before = qbtest::FolderContents();
        if (row.readOnly)
            ::chmod(row.readOnly, 0444);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            int error = 0;
            try {
                const qbtest::PermissionsHold hold;
                std::optional<qbtest::DiskFullAfter> full;
                if (row.diskFullAfter > 0)
                    full.emplace(row.diskFullAfter);
                KeepWriteOptions tight;
                tight.keepFileBufferBytes = 8;
                Write(tight);
            } catch (const RunTimeError& e) {
                error = e.number();
            }
            EXPECT_EQ(error, row.error) << row.name << ", attempt " << attempt;
            EXPECT_EQ(qbtest::FolderContents(), before) << row.name << ", attempt " << attempt;
        }
        if (row.readOnly)
            ::chmod(row.readOnly, 0644);
        EXPECT_EQ(ReadFile("five.NDX"), marked) << row.name;

        // The way clear, the same records follow, each once.
        Write();
        EXPECT_EQ(ReadFile("k.kep"), old + "\r\n" + kRec[1] + kRec[3]) << row.name;
        EXPECT_EQ(ReadFile("new.kep"), kRec[2]) << row.name;
        EXPECT_EQ(ReadFile("five.NDX"), clean) << row.name;
        if (row.secondName) {
            EXPECT_EQ(ReadFile("k2.kep"), ReadFile("k.kep")) << row.name;
        }
    }
}

// A keep file that the run created and could not fill is not left behind empty.
TEST(KeepWriterFullDisk, AKeepFileTheRunCreatedGoesWhenNothingOfItIsSafe) {
    TempCwd cwd;
    const std::string body(1000, 'b');
    WriteFile("big.PRO", "Record - 1\r\n\r\n" + body + "\r\n\r\nRecord - 2\r\n\r\n" + body + "\r\n");
    NoProgress none;
    PendingOutputs index;
    ASSERT_EQ(WriteRecordIndex("big.PRO", "big.NDX", none, index).outcome, IndexBuildResult::Outcome::Built);
    index.Commit();
    WriteKeepMark("big.NDX", 2, true, "new.kep");
    const std::string marked = ReadFile("big.NDX");
    int error = 0;
    try {
        const qbtest::DiskFullAfter full(600); // past the index, short of one record
        AppendKeptRecords("big.NDX", "big.PRO", 2, {"big.PRO", "big.NDX"}, none, nullptr);
    } catch (const RunTimeError& e) {
        error = e.number();
    }
    EXPECT_EQ(error, kErrDiskFull);
    EXPECT_FALSE(FileExists("new.kep"));
    EXPECT_EQ(ReadFile("big.NDX"), marked);
}

// A commit that fails part-way (the second keep file cannot be replaced: another user's file in a sticky
// folder, or one only appendable) leaves every keep file as it was and every mark set, however often it is
// tried; once the way is clear, each record follows once.
TEST_F(KeepWriter, ACommitThatFailsAtTheSecondKeepFileLeavesEveryKeepFileAsItWas) {
    WriteFile("K1.kep", "one\r\n");
    WriteFile("K2.kep", "two\r\n");
    Keep(1, "K1.kep");
    Keep(2, "K2.kep");
    Keep(3, "NEW.kep");
    const std::string marked = ReadFile("five.NDX");
    const auto before = qbtest::FolderContents();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        qbtest::FailRenameAt(2);
        int error = 0;
        try {
            const qbtest::PendingFileCalls calls(nullptr, qbtest::RenameFailingAsSet);
            Write();
        } catch (const RunTimeError& e) {
            error = e.number();
        }
        EXPECT_EQ(error, kErrPermissionDenied) << attempt;
        EXPECT_EQ(qbtest::FolderContents(), before) << attempt;
    }
    Write();
    EXPECT_EQ(ReadFile("K1.kep"), "one\r\n" + kRec[1]);
    EXPECT_EQ(ReadFile("K2.kep"), "two\r\n" + kRec[2]);
    EXPECT_EQ(ReadFile("NEW.kep"), kRec[3]);
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

// A file system that cannot copy the earlier keep file in the kernel (copies nothing at first, or refuses
// with EIO or EPERM) loses none of its records: the copy goes on through a buffer.
ssize_t CopyNothing(int, off_t*, int, off_t*, std::size_t, unsigned) {
    return 0;
}
ssize_t CopyEio(int, off_t*, int, off_t*, std::size_t, unsigned) {
    errno = EIO;
    return -1;
}
ssize_t CopyEperm(int, off_t*, int, off_t*, std::size_t, unsigned) {
    errno = EPERM;
    return -1;
}

TEST_F(KeepWriter, AnEarlierKeepFileTheKernelCannotCopyKeepsItsRecords) {
    const std::string old(5000, 'o');
    for (const CopyRangeCall copy : {CopyNothing, CopyEio, CopyEperm}) {
        WriteFile("five.NDX", clean);
        WriteFile("k.kep", old + "\r\n");
        Keep(2, "k.kep");
        {
            const qbtest::PendingFileCalls calls(copy, nullptr);
            Write();
        }
        EXPECT_EQ(ReadFile("k.kep"), old + "\r\n" + kRec[2]);
        EXPECT_EQ(ReadFile("five.NDX"), clean);
    }
}

// Names of one file (a hard link, a symbolic link) are one keep file: the write neither waits for itself nor
// copies the file twice.
TEST_F(KeepWriter, NamesOfOneFileAreOneKeepFile) {
    WriteFile("a.kep", "earlier\r\n");
    ASSERT_EQ(::link("a.kep", "b.kep"), 0);
    ASSERT_EQ(::symlink("a.kep", "c.kep"), 0);
    Keep(1, "a.kep");
    Keep(2, "b.kep");
    Keep(3, "c.kep");
    KeepWriteOptions noWait;
    noWait.lockWait = std::chrono::milliseconds(0);
    EXPECT_EQ(Write(noWait).records, 3);
    EXPECT_EQ(ReadFile("a.kep"), "earlier\r\n" + kRec[1] + kRec[2] + kRec[3]);
    EXPECT_EQ(ReadFile("b.kep"), ReadFile("a.kep")); // still one file
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

// A keep file another run is writing is waited for, with the progress told meanwhile (the window repaints
// and yields there); a wait that runs out ends the write with the keep file named, nothing changed.
class ReleasingProgress final : public Progress {
public:
    explicit ReleasingProgress(std::function<void()> atWait) : atWait_(std::move(atWait)) {}
    bool Update(std::int64_t lines, std::int64_t records) override {
        if (lines == 0 && records == 0 && atWait_) {
            atWait_();
            atWait_ = nullptr;
        }
        return false;
    }

private:
    std::function<void()> atWait_;
};

TEST_F(KeepWriter, AKeepFileAnotherRunWritesIsWaitedForUpToABound) {
    WriteFile("b.kep", "earlier\r\n");
    for (const bool released : {true, false}) {
        WriteFile("five.NDX", clean);
        Keep(1, "a.kep");
        Keep(2, "b.kep");
        const std::string marked = ReadFile("five.NDX");
        auto other = std::make_unique<PendingOutputs>();
        other->Append("b.kep").Write("another run's\r\n");
        bool waited = false;
        ReleasingProgress progress([&] {
            // The probe: b.kep is the other run's still, and the writer holds a.kep's folder, not b.kep.
            const int fd = ::open("b.kep", O_RDONLY);
            EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
            ::close(fd);
            waited = true;
            if (released)
                other->Commit();
        });
        KeepWriteOptions options;
        options.lockWait = released ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(0);
        std::string error;
        try {
            AppendKeptRecords("five.NDX", "five.PRO", 5, kOwnFiles, progress, nullptr, options);
        } catch (const RunTimeError& e) {
            error = e.what();
        }
        EXPECT_TRUE(waited);
        if (released) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(ReadFile("b.kep"), "earlier\r\nanother run's\r\n" + kRec[2]);
            EXPECT_EQ(ReadFile("a.kep"), kRec[1]);
            EXPECT_EQ(ReadFile("five.NDX"), clean);
            ::unlink("a.kep");
        } else {
            EXPECT_EQ(error, "File already open: \"b.kep\"");
            EXPECT_FALSE(FileExists("a.kep"));
            EXPECT_EQ(ReadFile("five.NDX"), marked);
        }
        other.reset();
    }
}

// A run that waited for another on the same index reads the marks that run left, under the locks, and the
// keep file's length as that run left it: what the other wrote is not written again.
TEST_F(KeepWriter, ARunThatWaitedWritesWhatTheRunBeforeItLeft) {
    const std::string earlier = "earlier\r\n";
    struct Row {
        const char* name;
        std::string held;                  // the keep file while the other run holds it
        std::string appended;              // what the other run appends before it lets go
        std::vector<std::int64_t> cleared; // the marks it clears
        std::int64_t records;              // what the run that waited then writes
    } rows[] = {
        {"every record written", earlier, kRec[1] + kRec[3] + kRec[5], {1, 3, 5}, 0},
        {"one mark left", earlier, kRec[1] + kRec[3], {1, 3}, 1},
        {"the keep file put back", earlier + "another run's\r\n", "", {}, 3},
    };
    for (const Row& row : rows) {
        WriteFile("five.NDX", clean);
        WriteFile("k.kep", row.held);
        Keep(1, "k.kep");
        Keep(3, "k.kep");
        Keep(5, "k.kep");
        // The other run holds the index and the keep file, as a write does.
        const int index = ::open("five.NDX", O_RDWR);
        const int keep = ::open("k.kep", O_RDWR);
        ASSERT_EQ(::flock(index, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(::flock(keep, LOCK_EX | LOCK_NB), 0);
        bool waited = false;
        ReleasingProgress progress([&] {
            waited = true;
            if (row.appended.empty())
                ASSERT_EQ(::ftruncate(keep, static_cast<off_t>(earlier.size())), 0);
            else
                ASSERT_EQ(::pwrite(keep, row.appended.data(), row.appended.size(),
                                   static_cast<off_t>(row.held.size())),
                          static_cast<ssize_t>(row.appended.size()));
            if (!row.cleared.empty())
                WriteKeepMarksOf("five.NDX", row.cleared, false, {});
            ::close(keep);
            ::close(index);
        });
        KeepWriteOptions options;
        options.lockWait = std::chrono::milliseconds(60000);
        std::string error;
        KeptRecordsWritten written;
        try {
            written = AppendKeptRecords("five.NDX", "five.PRO", 5, kOwnFiles, progress, nullptr, options);
        } catch (const RunTimeError& e) {
            error = e.what();
        }
        EXPECT_TRUE(waited) << row.name;
        EXPECT_EQ(error, "") << row.name;
        EXPECT_EQ(written.records, row.records) << row.name;
        EXPECT_EQ(ReadFile("k.kep"), earlier + kRec[1] + kRec[3] + kRec[5]) << row.name;
        EXPECT_EQ(ReadFile("five.NDX"), clean) << row.name;
    }
}

// The locks on a network file system (only a descriptor open for writing locks) and on one without locks
// (the run goes on unlocked): the keep files are written either way, and on the first they stay locked
// while the run writes.
TEST_F(KeepWriter, KeepFilesOnNetworkAndLocklessFileSystems) {
    struct Row {
        const char* name;
        FlockCall lock;
        bool locks;
    } rows[] = {
        {"network", qbtest::FlockAsNetworkFileSystem, true},
        {"without locks", qbtest::FlockWithoutLocks, false},
        {"locks not supported", qbtest::FlockNotSupported, false},
    };
    for (const Row& row : rows) {
        WriteFile("five.NDX", clean);
        WriteFile("k.kep", "earlier\r\n");
        ::unlink("new.kep");
        Keep(1, "k.kep");
        Keep(2, "new.kep");
        Keep(3, "k.kep");
        const auto before = qbtest::FolderContents();
        bool probed = false;
        KeepWriteOptions options;
        options.lockWait = std::chrono::milliseconds(0);
        options.locked = [&] {
            // The probe: the keep file and the index are another's while the run writes.
            for (const char* held : {"k.kep", "five.NDX"}) {
                const int fd = ::open(held, O_RDWR);
                EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB) != 0, row.locks) << row.name << ", " << held;
                ::close(fd);
            }
            probed = true;
        };
        std::string error;
        try {
            const qbtest::LockCalls calls(row.lock);
            Write(options);
        } catch (const RunTimeError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "") << row.name;
        EXPECT_TRUE(probed) << row.name;
        EXPECT_EQ(ReadFile("k.kep"), "earlier\r\n" + kRec[1] + kRec[3]) << row.name;
        EXPECT_EQ(ReadFile("new.kep"), kRec[2]) << row.name;
        EXPECT_EQ(ReadFile("five.NDX"), clean) << row.name;
        auto after = before;
        after["k.kep"] = ReadFile("k.kep");
        after["new.kep"] = ReadFile("new.kep");
        after["five.NDX"] = clean;
        EXPECT_EQ(qbtest::FolderContents(), after) << row.name; // no lock file, no temporary file
    }
}

// A keep file takes its new content by a rename only where that keeps it as it was; otherwise the records
// are appended to the file itself: it keeps its other names, its owner, its group, its mode and its extended
// attributes (an ACL among them), and a folder the user cannot write does not stop the write.
int ChownRefused(int, uid_t, gid_t) {
    errno = EPERM;
    return -1;
}

// Every extended attribute of a file, by name, with its value.
std::map<std::string, std::string> ExtendedAttributes(const char* path) {
    std::string names(4096, '\0');
    names.resize(
        static_cast<std::size_t>(std::max<ssize_t>(::listxattr(path, names.data(), names.size()), 0)));
    std::map<std::string, std::string> found;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        std::string value(4096, '\0');
        value.resize(static_cast<std::size_t>(
            std::max<ssize_t>(::getxattr(path, name.c_str(), value.data(), value.size()), 0)));
        found[name] = value;
    }
    return found;
}

// Gives path a user extended attribute; where the file system takes none, says so in unsupported.
void TagWithUserAttribute(const char* path, std::string& unsupported) {
    if (::setxattr(path, "user.tag", "blue", 4, 0) != 0)
        unsupported = "user extended attributes";
}

// An access ACL (as the kernel takes it in system.posix_acl_access) that lets the user uid read and write
// the file beside its owner, its group and the others' rights. Entries: tag, rights, id.
std::string AclLettingWrite(std::uint32_t uid) {
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    const Entry entries[] = {
        {0x01, 6, kNoId}, {0x02, 6, uid}, {0x04, 4, kNoId}, {0x10, 6, kNoId}, {0x20, 4, kNoId}};
    std::string acl;
    auto put = [&acl](auto v) {
        for (std::size_t b = 0; b < sizeof v; ++b)
            acl.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
    };
    put(std::uint32_t{2}); // the version
    for (const Entry& e : entries) {
        put(e.tag);
        put(e.perm);
        put(e.id);
    }
    return acl;
}

TEST_F(KeepWriter, AKeepFileIsKeptAsItWas) {
    const gid_t team = 4321;
    std::string unsupported; // what the file system of the test's folder refused to give a row's file
    std::vector<std::string> skipped;
    struct Row {
        const char* name;
        std::function<void()> shape;
        bool inPlace;                // the same file (inode) holds the records
        ChownCall chown = nullptr;   // how the group is given to a new file
        bool folderReadOnly = false; // the folder, with the rights of a user who is not root
    } rows[] = {
        {"a user's extended attribute", [&] { TagWithUserAttribute("k.kep", unsupported); }, true},
        {"an ACL that lets another user write it",
         [&] {
             const std::string acl = AclLettingWrite(4321);
             if (::setxattr("k.kep", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
                 unsupported = "ACLs";
         },
         true},
        {"a second name", [] { ASSERT_EQ(::link("k.kep", "l.kep"), 0); }, true},
        {"another user's file", [] { ASSERT_EQ(::chown("k.kep", 4321, 4321), 0); }, true},
        {"a team's file", [&] { ASSERT_EQ(::chown("k.kep", ::geteuid(), team), 0); }, false},
        {"a team's file whose group the writer cannot give",
         [&] { ASSERT_EQ(::chown("k.kep", ::geteuid(), team), 0); }, true, ChownRefused},
        {"a folder the user cannot write", [] {}, true, nullptr, true},
    };
    for (const Row& row : rows) {
        WriteFile("five.NDX", clean);
        ::unlink("l.kep");
        ::unlink("k.kep");
        WriteFile("k.kep", "earlier\r\n");
        ::chmod("k.kep", 0664);
        unsupported.clear();
        row.shape();
        if (!unsupported.empty()) {
            skipped.push_back(std::string(row.name) + " (the file system takes no " + unsupported + ")");
            continue;
        }
        const auto attributes = ExtendedAttributes("k.kep");
        Keep(1, "k.kep");
        Keep(2, FileExists("l.kep") ? "l.kep" : "k.kep");
        struct stat was {};
        ASSERT_EQ(::stat("k.kep", &was), 0);
        std::string error;
        try {
            const qbtest::LockCalls calls(nullptr, row.chown);
            std::optional<qbtest::PermissionsHold> hold;
            if (row.folderReadOnly) {
                ::chmod(".", 0555);
                hold.emplace();
            }
            const auto restore = qScopeGuard([] { ::chmod(".", 0755); });
            Write();
        } catch (const RunTimeError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "") << row.name;
        EXPECT_EQ(ReadFile("k.kep"), "earlier\r\n" + kRec[1] + kRec[2]) << row.name;
        EXPECT_EQ(ReadFile("five.NDX"), clean) << row.name;
        struct stat now {};
        ASSERT_EQ(::stat("k.kep", &now), 0);
        EXPECT_EQ(now.st_ino == was.st_ino, row.inPlace) << row.name;
        EXPECT_EQ(now.st_nlink, was.st_nlink) << row.name;
        EXPECT_EQ(now.st_uid, was.st_uid) << row.name;
        EXPECT_EQ(now.st_gid, was.st_gid) << row.name;
        EXPECT_EQ(now.st_mode, was.st_mode) << row.name;
        EXPECT_EQ(ExtendedAttributes("k.kep"), attributes) << row.name;
        for (const auto& [name, bytes] : qbtest::FolderContents())
            EXPECT_FALSE(name.starts_with(".qb~")) << row.name << ": " << name;
    }
    if (!skipped.empty()) {
        std::string named;
        for (const std::string& row : skipped)
            named += "\n  " + row;
        GTEST_SKIP() << "rows skipped:" << named;
    }
}

// A kill at any step of the commit (simulated by ending a child process there through the rename and copy
// seams) leaves a journal from which the next write finishes or undoes the commit: each record is then in
// its keep file once, and the index is clean.
int gEndAtRename = 0;    // the keep-file rename before which the child ends (0: none)
int gEndAfterRename = 0; // the keep-file rename after which the child ends
int gRenamesSeen = 0;
int RenameThenEnd(const char* from, const char* to) {
    ++gRenamesSeen;
    if (gRenamesSeen == gEndAtRename)
        ::_exit(9);
    const int result = std::rename(from, to);
    if (gRenamesSeen == gEndAfterRename)
        ::_exit(9);
    return result;
}
// An append in place (to the file with a second name) that ends the child half-way, or once done.
template <bool Whole>
ssize_t CopyThenEnd(int from, off_t* fromAt, int to, off_t* toAt, std::size_t bytes, unsigned flags) {
    struct stat st {};
    const bool inPlace = ::fstat(to, &st) == 0 && st.st_nlink > 1;
    const ssize_t n = ::copy_file_range(from, fromAt, to, toAt, inPlace && !Whole ? bytes / 2 : bytes, flags);
    if (inPlace && n > 0)
        ::_exit(9);
    return n;
}

TEST_F(KeepWriter, AKillAtAnyStepOfTheCommitIsSettledByTheNextWrite) {
    using O = KeepSettleReport::File::Outcome;
    struct Row {
        const char* name;
        int endAt, endAfter;
        CopyRangeCall copy;     // ends the child in an append in place (K2.kep then has a second name)
        std::vector<O> settled; // K1.kep, NEW.kep, K2.kep
    } rows[] = {
        {"before the first rename", 1, 0, nullptr, {O::Finished, O::Finished, O::Finished}},
        {"after the first rename", 2, 0, nullptr, {O::Complete, O::Finished, O::Finished}},
        {"after the second rename", 3, 0, nullptr, {O::Complete, O::Complete, O::Finished}},
        {"after the last rename, the marks set", 0, 3, nullptr, {O::Complete, O::Complete, O::Complete}},
        {"in the middle of an append in place",
         0,
         0,
         CopyThenEnd<false>,
         {O::Complete, O::Complete, O::Finished}},
        {"after an append in place", 0, 0, CopyThenEnd<true>, {O::Complete, O::Complete, O::Complete}},
    };
    for (const Row& row : rows) {
        WriteFile("five.NDX", clean);
        for (const char* name : {"K1.kep", "K2.kep", "L2.kep", "NEW.kep"})
            ::unlink(name);
        RemoveJournals();
        WriteFile("K1.kep", "one\r\n");
        WriteFile("K2.kep", "two\r\n");
        if (row.copy) {
            ASSERT_EQ(::link("K2.kep", "L2.kep"), 0);
        }
        Keep(1, "K1.kep");
        Keep(2, "NEW.kep");
        Keep(3, "K2.kep");
        Keep(4, "K1.kep");
        const int status = qbtest::WaitStatusOfChild({}, [&] {
            gRenamesSeen = 0;
            gEndAtRename = row.endAt;
            gEndAfterRename = row.endAfter;
            const qbtest::PendingFileCalls calls(row.copy, RenameThenEnd);
            KeepWriteOptions options;
            options.keepFileBufferBytes = 8;
            Write(options);
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << row.name << ": not ended there";
        EXPECT_NE(JournalLeft(), "") << row.name;

        std::vector<KeepSettleReport> told;
        KeepWriteOptions options;
        options.interrupted = [&](const KeepSettleReport& settled) { told.push_back(settled); };
        Write(options);
        ASSERT_EQ(told.size(), 1u) << row.name;
        ASSERT_EQ(told[0].journals.size(), 1u) << row.name;
        EXPECT_EQ(told[0].journals[0].state, KeepSettleReport::Journal::State::Followed) << row.name;
        std::vector<O> outcomes;
        for (const KeepSettleReport::File& f : told[0].journals[0].files)
            outcomes.push_back(f.outcome);
        EXPECT_EQ(outcomes, row.settled) << row.name;
        EXPECT_EQ(ReadFile("K1.kep"), "one\r\n" + kRec[1] + kRec[4]) << row.name;
        EXPECT_EQ(ReadFile("K2.kep"), "two\r\n" + kRec[3]) << row.name;
        EXPECT_EQ(ReadFile("NEW.kep"), kRec[2]) << row.name;
        EXPECT_EQ(ReadFile("five.NDX"), clean) << row.name;
        EXPECT_EQ(JournalsIn(), std::vector<std::string>{}) << row.name;
        if (row.copy) {
            EXPECT_EQ(ReadFile("L2.kep"), ReadFile("K2.kep")) << row.name;
        }
        for (const auto& [name, bytes] : qbtest::FolderContents())
            EXPECT_FALSE(name.starts_with(".qb~")) << row.name << ": " << name;
    }
}

// A run that writes another file in the folder after the kill leaves the write's journal, and the files
// that hold what it appends: the next run on the index finishes the write and says, keep file by keep file,
// what became of it.
TEST_F(KeepWriter, AnotherRunInTheFolderLeavesACutShortWriteToTheIndexsNextRun) {
    WriteFile("K1.kep", "one\r\n");
    Keep(1, "K1.kep");
    Keep(2, "NEW.kep");
    const int status = qbtest::WaitStatusOfChild({}, [this] {
        gRenamesSeen = 0;
        gEndAtRename = 1;
        gEndAfterRename = 0;
        const qbtest::PendingFileCalls calls(nullptr, RenameThenEnd);
        Write();
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    const std::string journal = JournalLeft();
    ASSERT_NE(journal, "");
    auto leftFiles = [] {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : qbtest::FolderContents())
            if (IsTemporaryName(name))
                names.push_back(name);
        return names;
    };
    // The write's own copies of what it appends stay with its journal.
    const std::vector<std::string> left = leftFiles();
    ASSERT_FALSE(left.empty());
    PendingFile other("other.out");
    other.Out().Write("other\r\n");
    other.Commit();
    EXPECT_EQ(leftFiles(), left);
    EXPECT_EQ(JournalsIn(), std::vector<std::string>{journal});
    EXPECT_EQ(ReadFile("K1.kep"), "one\r\n");

    const KeepSettleReport settled = SettleInterruptedKeepWrite("five.NDX");
    EXPECT_EQ(
        InterruptedWriteText(settled),
        "An earlier Write Kept Records on this index was cut short.\r\nK1.kep is finished: record 1 in "
        "it, no longer marked for it.\r\nNEW.kep is finished: record 2 in it, no longer marked for it.");
    EXPECT_EQ(leftFiles(), std::vector<std::string>{});
    EXPECT_EQ(ReadFile("K1.kep"), "one\r\n" + kRec[1]);
    EXPECT_EQ(ReadFile("NEW.kep"), kRec[2]);
    EXPECT_EQ(ReadFile("five.NDX"), clean);
    EXPECT_EQ(JournalsIn(), std::vector<std::string>{});
    EXPECT_EQ(leftFiles(), std::vector<std::string>{});
}

// The first append in place ends the child half-way.
ssize_t CopyHalfThenEnd(int from, off_t* fromAt, int to, off_t* toAt, std::size_t bytes, unsigned flags) {
    const ssize_t n = ::copy_file_range(from, fromAt, to, toAt, bytes / 2, flags);
    if (n > 0)
        ::_exit(9);
    return n;
}

// The state folder of this test's user, while it lives: a fresh one in the current folder.
class StateFolder {
public:
    StateFolder() {
        const char* saved = std::getenv("XDG_STATE_HOME");
        had_ = saved != nullptr;
        saved_ = saved ? saved : "";
        char here[4096];
        const std::string folder = std::string(::getcwd(here, sizeof here)) + "/state";
        ::mkdir(folder.c_str(), 0700);
        ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
    ~StateFolder() {
        if (had_)
            ::setenv("XDG_STATE_HOME", saved_.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

private:
    bool had_ = false;
    std::string saved_;
};

// What another record file's write leaves in a keep file after the write the journal names.
const std::string kOther = "Record - 7\r\n\r\nTI- Another record file's\r\n";

void Append(const std::string& path, const std::string& bytes) {
    WriteFile(path, ReadFile(path) + bytes);
}

// The journal of a write that a kill cut short, what happened to its keep files before the next run, and
// what the next run leaves: each keep file holding its earlier bytes and what the write appended, or a part
// of it, is finished and its records' marks cleared where they still name it; every other one is left as
// it is, its records still marked, and the message says which is which. A journal that is not the user's
// own, or not whole and valid, is set aside with a message and not followed.
TEST_F(KeepWriter, TheNextRunFinishesOnlyWhatItCanShowIsItsOwn) {
    const StateFolder state;
    enum class Kill { None, BeforeRenames, AfterFirstRename, AfterRenames, HalfWayInPlace };
    enum class Next { Write, KeepMark, Build };
    const std::string k1 = "one\r\n" + kRec[1] + kRec[4], nw = kRec[2], k2 = "two\r\n" + kRec[3];
    const std::string head = "An earlier Write Kept Records on this index was cut short.";
    // %J stands for the journal's name.
    const std::string aside = "The file %J is a journal of an interrupted write that cannot be followed.  It "
                              "was not followed, and is set aside as %J.aside.";
    // A journal under a name no live run holds.
    const std::string forged = ".qb~commit-1-1";
    auto finished = [](const std::string& f, const std::string& records) {
        return "\r\n" + f + " is finished: " + records + " in it, no longer marked for it.";
    };
    auto held = [](const std::string& f, const std::string& records) {
        return "\r\n" + f + " held its records already: " + records + " in it, no longer marked for it.";
    };
    const std::string allMarked[] = {"K1.kep", "NEW.kep", "K2.kep", "K1.kep"};
    using Marks = std::vector<std::pair<std::int64_t, std::string>>;
    const Marks everyMark = {{1, "K1.kep"}, {2, "NEW.kep"}, {3, "K2.kep"}, {4, "K1.kep"}};
    std::string half; // K2.kep as a kill half-way through its append in place leaves it
    struct Row {
        const char* name;
        Kill kill;
        std::function<void()> between;
        Next next;
        std::map<std::string, std::optional<std::string>> files; // what each must hold (nullopt: missing)
        std::map<std::string, Marks> marks;                      // each index's marks left
        std::string message;
    };
    const Row rows[] = {
        {"killed before the first rename, finished by the next write",
         Kill::BeforeRenames,
         [] {},
         Next::Write,
         {{"K1.kep", k1}, {"NEW.kep", nw}, {"K2.kep", k2}},
         {{"five.NDX", {}}},
         head + finished("K1.kep", "records 1, 4") + finished("NEW.kep", "record 2") +
             finished("K2.kep", "record 3")},
        {"killed after every rename, its marks cleared by keep-mark",
         Kill::AfterRenames,
         [] {},
         Next::KeepMark,
         {{"K1.kep", k1}, {"NEW.kep", nw}, {"K2.kep", k2}},
         {{"five.NDX", {}}},
         head + held("K1.kep", "records 1, 4") + held("NEW.kep", "record 2") + held("K2.kep", "record 3")},
        {"a shared keep file that another record file wrote to before the settle",
         Kill::BeforeRenames,
         [] { Append("K1.kep", kOther); },
         Next::KeepMark,
         {{"K1.kep", "one\r\n" + kOther}, {"NEW.kep", nw}, {"K2.kep", k2}},
         {{"five.NDX", {{1, "K1.kep"}, {4, "K1.kep"}}}},
         head +
             "\r\nK1.kep was changed after the write and is left as it is: records 1, 4 still marked for "
             "it." +
             finished("NEW.kep", "record 2") + finished("K2.kep", "record 3")},
        {"a changed keep file whose record was unmarked after the kill",
         Kill::BeforeRenames,
         [] {
             Append("K1.kep", kOther);
             WriteKeepMarksOf("five.NDX", {4}, false, "");
         },
         Next::KeepMark,
         {{"K1.kep", "one\r\n" + kOther}, {"NEW.kep", nw}, {"K2.kep", k2}},
         {{"five.NDX", {{1, "K1.kep"}}}},
         head +
             "\r\nK1.kep was changed after the write and is left as it is: record 1 still marked for it; "
             "record 4 no longer marked for it." +
             finished("NEW.kep", "record 2") + finished("K2.kep", "record 3")},
        {"a keep file appended in place, torn, that another record file appended to after the kill",
         Kill::HalfWayInPlace,
         [] { Append("K2.kep", kOther); },
         Next::KeepMark,
         {{"K1.kep", k1}, {"NEW.kep", nw}, {"K2.kep", std::nullopt}},
         {{"five.NDX", {{3, "K2.kep"}}}},
         head + held("K1.kep", "records 1, 4") + held("NEW.kep", "record 2") +
             "\r\nK2.kep was changed after the write and is left as it is: record 3 still marked for it."},
        {"a keep file the user removed after the kill",
         Kill::AfterRenames,
         [] { ::unlink("K2.kep"); },
         Next::KeepMark,
         {{"K1.kep", k1}, {"NEW.kep", nw}, {"K2.kep", std::nullopt}},
         {{"five.NDX", {{3, "K2.kep"}}}},
         head + held("K1.kep", "records 1, 4") + held("NEW.kep", "record 2") +
             "\r\nK2.kep is gone since the write and is not made again: record 3 still marked for it."},
        {"the record file changed after the kill: the write's own copy of its records finishes it",
         Kill::BeforeRenames,
         [] {
             std::string pro = ReadFile("five.PRO");
             pro[pro.find("Gamma")] = 'g';
             WriteFile("five.PRO", pro);
         },
         Next::KeepMark,
         {{"K1.kep", k1}, {"NEW.kep", nw}, {"K2.kep", k2}},
         {{"five.NDX", {}}},
         head + finished("K1.kep", "records 1, 4") + finished("NEW.kep", "record 2") +
             finished("K2.kep", "record 3")},
        {"the write's own copies of its records removed after the kill",
         Kill::BeforeRenames,
         [] {
             for (const auto& [name, bytes] : qbtest::FolderContents())
                 if (IsTemporaryName(name))
                     ::unlink(name.c_str());
         },
         Next::KeepMark,
         {{"K1.kep", "one\r\n"}, {"NEW.kep", std::nullopt}, {"K2.kep", "two\r\n"}},
         {{"five.NDX", everyMark}},
         head +
             "\r\nK1.kep is left as it is, since the write's own copy of its records is gone: records 1, 4 "
             "still marked for it.\r\nNEW.kep is left as it is, since the write's own copy of its records "
             "is gone: record 2 still marked for it.\r\nK2.kep is left as it is, since the write's own copy "
             "of its records is gone: record 3 still marked for it."},
        {"a record marked again for another keep file after the kill",
         Kill::AfterRenames,
         [] { WriteKeepMark("five.NDX", 4, true, "K3.kep"); },
         Next::KeepMark,
         {{"K1.kep", k1}, {"NEW.kep", nw}, {"K2.kep", k2}},
         {{"five.NDX", {{4, "K3.kep"}}}},
         head + held("K1.kep", "records 1, 4") + held("NEW.kep", "record 2") + held("K2.kep", "record 3")},
        {"a folder copied after the kill: its journal names the files the write reached, not the copies",
         Kill::BeforeRenames,
         [] {
             QDir().mkpath("copy");
             for (const std::string& name : {std::string("five.PRO"), std::string("five.NDX"), JournalLeft(),
                                             std::string("K1.kep"), std::string("K2.kep")})
                 WriteFile("copy/" + name, ReadFile(name));
         },
         Next::KeepMark,
         {{"copy/K1.kep", "one\r\n"},
          {"copy/NEW.kep", std::nullopt},
          {"copy/K2.kep", "two\r\n"},
          {"K1.kep", "one\r\n"},
          {"NEW.kep", std::nullopt},
          {"K2.kep", "two\r\n"}},
         {{"copy/five.NDX", everyMark}, {"five.NDX", everyMark}},
         aside},
        {"the index built again after the kill, the journal settled first",
         Kill::AfterFirstRename,
         [] {},
         Next::Build,
         {{"K1.kep", k1}, {"NEW.kep", nw}, {"K2.kep", k2}},
         {{"five.NDX", {}}},
         head + held("K1.kep", "records 1, 4") + finished("NEW.kep", "record 2") +
             finished("K2.kep", "record 3")},
        {"the index built again after a keep file changed",
         Kill::BeforeRenames,
         [] { Append("K1.kep", kOther); },
         Next::Build,
         {{"K1.kep", "one\r\n" + kOther}, {"NEW.kep", nw}, {"K2.kep", k2}},
         {{"five.NDX", {}}},
         head +
             "\r\nK1.kep was changed after the write and is left as it is: records 1, 4 no longer marked, "
             "since "
             "the index is built anew." +
             finished("NEW.kep", "record 2") + finished("K2.kep", "record 3")},
        {"a journal whose run count is beyond the index",
         Kill::None,
         [&] { WriteFile(forged, qbtest::KeepJournalPastTheIndex("K1.kep", "five.NDX")); },
         Next::KeepMark,
         {{"K1.kep", "one\r\n"}, {"NEW.kep", std::nullopt}, {"K2.kep", "two\r\n"}},
         {{"five.NDX", everyMark}},
         aside},
        {"a journal cut short",
         Kill::BeforeRenames,
         [] {
             WriteFile(JournalLeft(), ReadFile(JournalLeft()).substr(0, ReadFile(JournalLeft()).size() / 2));
         },
         Next::KeepMark,
         {{"K1.kep", "one\r\n"}, {"NEW.kep", std::nullopt}, {"K2.kep", "two\r\n"}},
         {{"five.NDX", everyMark}},
         aside},
        {"a journal with a byte changed",
         Kill::BeforeRenames,
         [] {
             std::string j = ReadFile(JournalLeft());
             j[j.find("\nA ") + 1] = 'G';
             WriteFile(JournalLeft(), j);
         },
         Next::KeepMark,
         {{"K1.kep", "one\r\n"}, {"NEW.kep", std::nullopt}, {"K2.kep", "two\r\n"}},
         {{"five.NDX", everyMark}},
         aside},
        {"a file of the user's own under a journal's name",
         Kill::None,
         [&] { WriteFile(forged, "my own notes\r\n"); },
         Next::Write,
         {{"K1.kep", k1}, {"NEW.kep", nw}, {"K2.kep", k2}, {forged + ".aside", "my own notes\r\n"}},
         {{"five.NDX", {}}},
         aside},
    };
    for (const Row& row : rows) {
        const auto restore = qScopeGuard([] { ::chmod(".", 0755); });
        WriteFile("five.PRO", ReadFile(qbtest::Fixture("content/five.PRO")));
        WriteFile("five.NDX", clean);
        for (const char* name : {"K1.kep", "K2.kep", "L2.kep", "NEW.kep"})
            ::unlink(name);
        RemoveJournals();
        QDir("copy").removeRecursively();
        WriteFile("K1.kep", "one\r\n");
        WriteFile("K2.kep", "two\r\n");
        for (std::size_t k = 0; k < 4; ++k)
            Keep(static_cast<std::int64_t>(k + 1), allMarked[k]);
        if (row.kill == Kill::HalfWayInPlace) {
            ASSERT_EQ(::link("K2.kep", "L2.kep"), 0);
        }
        if (row.kill != Kill::None) {
            const int status = qbtest::WaitStatusOfChild({}, [&] {
                gRenamesSeen = 0;
                gEndAtRename = row.kill == Kill::BeforeRenames      ? 1
                               : row.kill == Kill::AfterFirstRename ? 2
                                                                    : 0;
                gEndAfterRename = row.kill == Kill::AfterRenames ? 3 : 0;
                const qbtest::PendingFileCalls calls(
                    row.kill == Kill::HalfWayInPlace ? CopyThenEnd<false> : nullptr, RenameThenEnd);
                Write();
            });
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << row.name << ": not ended there";
            ASSERT_NE(JournalLeft(), "") << row.name;
        }
        if (row.kill == Kill::HalfWayInPlace)
            half = ReadFile("K2.kep");
        const std::string journal = row.kill == Kill::None ? forged : JournalLeft();
        row.between();
        std::vector<std::string> told;
        std::string error;
        try {
            switch (row.next) {
            case Next::Write: {
                KeepWriteOptions options;
                options.interrupted = [&](const KeepSettleReport& r) {
                    told.push_back(InterruptedWriteText(r));
                };
                Write(options);
                break;
            }
            case Next::KeepMark: {
                const std::string ndx = row.marks.begin()->first;
                const KeepSettleReport r = SettleInterruptedKeepWrite(ndx);
                if (r.Any())
                    told.push_back(InterruptedWriteText(r));
                break;
            }
            case Next::Build: {
                NoProgress none;
                PendingOutputs outputs;
                const IndexBuildResult built = WriteRecordIndex("five.PRO", "five.NDX", none, outputs);
                outputs.Commit();
                if (built.settled.Any())
                    told.push_back(InterruptedWriteText(built.settled));
                break;
            }
            }
        } catch (const RunTimeError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "") << row.name;
        std::string message = row.message;
        for (std::size_t at; (at = message.find("%J")) != std::string::npos;)
            message.replace(at, 2, journal);
        EXPECT_EQ(told, std::vector<std::string>{message}) << row.name;
        for (const auto& [name, bytes] : row.files) {
            const std::optional<std::string> expected =
                name == "K2.kep" && row.kill == Kill::HalfWayInPlace ? half + kOther : bytes;
            EXPECT_EQ(FileExists(name) ? std::optional(ReadFile(name)) : std::nullopt, expected)
                << row.name << ": " << name;
        }
        for (const auto& [ndx, marks] : row.marks) {
            std::string expected = IndexWithMarks(marks);
            if (row.next == Next::Build)
                expected = clean;
            EXPECT_EQ(ReadFile(ndx), expected) << row.name << ": " << ndx;
        }
        EXPECT_EQ(JournalsIn(FolderOf(row.marks.begin()->first)), std::vector<std::string>{}) << row.name;
    }
}

// A mark changed while a write runs (once the write has read the marks, by a marker that takes no lock, as on
// a file system without locks) is kept: the write clears only the marks that still hold the keep file it
// wrote the record to. A marker that locks waits for the write (RunnerEnds.AMarkChangedDuringAWriteIsKept).
TEST_F(KeepWriter, AMarkChangedDuringAWriteIsKept) {
    struct Row {
        const char* name;
        std::function<void()> meanwhile;
        std::vector<std::pair<std::int64_t, std::string>> left;
    } rows[] = {
        {"marked for another keep file",
         [] { WriteKeepMarksOf("five.NDX", {2}, true, "K2.kep"); },
         {{2, "K2.kep"}}},
        {"unmarked", [] { WriteKeepMarksOf("five.NDX", {2}, false, ""); }, {}},
        {"marked again for the same keep file",
         [] { WriteKeepMarksOf("five.NDX", {2}, true, "K1.kep"); },
         {}},
    };
    for (const Row& row : rows) {
        WriteFile("five.NDX", clean);
        ::unlink("K1.kep");
        Keep(1, "K1.kep");
        Keep(2, "K1.kep");
        Keep(3, "K1.kep");
        KeepWriteOptions options;
        options.locked = row.meanwhile;
        Write(options);
        EXPECT_EQ(ReadFile("K1.kep"), kRec[1] + kRec[2] + kRec[3]) << row.name;
        EXPECT_EQ(ReadFile("five.NDX"), IndexWithMarks(row.left)) << row.name;
    }
}

// Keep files in a folder the user cannot write are appended in place, and the journal then lives in the
// user's state folder: a kill half-way through an append leaves the keep file torn, and the next write
// finishes it, each record once; where the folder was moved meanwhile, its journal is found by the folder's
// device and inode. What a run killed while it wrote a journal there left goes with it.
TEST_F(KeepWriter, AKillInAFolderTheUserCannotWriteIsFinishedFromTheStateFolder) {
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved since" : "where it was");
        TempCwd inner;
        SetUp();
        const StateFolder state;
        WriteFile("K1.kep", "one\r\n");
        WriteFile("K2.kep", "two\r\n");
        Keep(1, "K1.kep");
        Keep(2, "K2.kep");
        Keep(4, "K1.kep");
        const auto restore = qScopeGuard([] { ::chmod(".", 0755); });
        ::chmod(".", 0555);
        const int status = qbtest::WaitStatusOfChild({}, [&] {
            const qbtest::PermissionsHold hold;
            const qbtest::PendingFileCalls calls(CopyHalfThenEnd, nullptr);
            KeepWriteOptions options;
            options.keepFileBufferBytes = 8;
            Write(options);
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "not ended in the append";
        EXPECT_EQ(ReadFile("K1.kep").size(), 5 + (kRec[1] + kRec[4]).size() / 2);
        EXPECT_EQ(JournalsIn(), std::vector<std::string>{});
        EXPECT_FALSE(QDir("state/quillbrook").isEmpty());
        WriteFile("state/quillbrook/.qb~999999-0", "");
        char here[4096];
        const std::string was = ::getcwd(here, sizeof here);
        const auto back = qScopeGuard([&] { std::rename((was + "-moved").c_str(), was.c_str()); });
        if (moved) {
            ASSERT_EQ(std::rename(was.c_str(), (was + "-moved").c_str()), 0);
            ::setenv("XDG_STATE_HOME", (was + "-moved/state").c_str(), 1);
        }
        // Found however the folder is spelt.
        for (const std::string& index :
             {std::string("./five.NDX"), std::string(::getcwd(here, sizeof here)) + "/five.NDX",
              std::string("../") + QDir::current().dirName().toStdString() + "/five.NDX"})
            EXPECT_TRUE(CutShortWriteWaits(index)) << index;
        std::vector<std::string> told;
        {
            const qbtest::PermissionsHold hold;
            KeepWriteOptions options;
            options.interrupted = [&](const KeepSettleReport& r) { told.push_back(InterruptedWriteText(r)); };
            Write(options);
        }
        EXPECT_EQ(told,
                  std::vector<std::string>{
                      "An earlier Write Kept Records on this index was cut short.\r\nK1.kep is finished: "
                      "records 1, 4 in it, no longer marked for it.\r\nK2.kep is finished: record 2 in it, "
                      "no longer marked for it."});
        EXPECT_EQ(ReadFile("K1.kep"), "one\r\n" + kRec[1] + kRec[4]);
        EXPECT_EQ(ReadFile("K2.kep"), "two\r\n" + kRec[2]);
        EXPECT_EQ(ReadFile("five.NDX"), clean);
        EXPECT_TRUE(QDir("state/quillbrook")
                        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
}

// The settle takes the index and the keep files its journal names in the order a write takes them (by
// device and inode): while it waits for a keep file another run holds, it holds no file that comes after
// that one, the index included, so a write that holds the keep file and waits for the index goes on.
TEST_F(KeepWriter, TheSettleWaitsForAKeepFileHoldingNothingAfterIt) {
    WriteFile("K1.kep", "one\r\n");
    Keep(1, "K1.kep");
    Keep(2, "K1.kep");
    // The index made again as a file that comes after the keep file in the order (new files, while the
    // earlier ones stay, until one does).
    const std::string marked = ReadFile("five.NDX");
    struct stat keep {
    }, index{};
    ASSERT_EQ(::stat("K1.kep", &keep), 0);
    for (int n = 0; n < 1000 && std::pair(index.st_dev, index.st_ino) <= std::pair(keep.st_dev, keep.st_ino);
         ++n) {
        const std::string name = "index." + std::to_string(n);
        WriteFile(name, marked);
        ASSERT_EQ(::stat(name.c_str(), &index), 0);
        if (std::pair(index.st_dev, index.st_ino) > std::pair(keep.st_dev, keep.st_ino)) {
            ASSERT_EQ(::rename(name.c_str(), "five.NDX"), 0);
        }
    }
    ASSERT_EQ(::stat("five.NDX", &index), 0);
    ASSERT_LT(std::pair(keep.st_dev, keep.st_ino), std::pair(index.st_dev, index.st_ino));
    const int status = qbtest::WaitStatusOfChild({}, [this] {
        const qbtest::PendingFileCalls calls(nullptr, [](const char*, const char*) -> int { ::_exit(9); });
        Write();
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    // Another run holds the keep file.
    const int other = ::open("K1.kep", O_RDWR);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    int waits = 0;
    bool indexFree = true;
    LockWait wait{std::chrono::milliseconds(10000),
                  [&] {
                      const int probe = ::open("five.NDX", O_RDWR);
                      const bool free = ::flock(probe, LOCK_EX | LOCK_NB) == 0;
                      ::close(probe);
                      indexFree = indexFree && free;
                      if (++waits == 2)
                          ::close(other); // the other run ends
                      return false;
                  },
                  nullptr};
    const KeepSettleReport settled = SettleInterruptedKeepWrite("five.NDX", wait);
    EXPECT_GE(waits, 2);
    EXPECT_TRUE(indexFree);
    ASSERT_EQ(settled.journals.size(), 1u);
    EXPECT_EQ(settled.journals[0].state, KeepSettleReport::Journal::State::Followed);
    EXPECT_EQ(ReadFile("K1.kep"), "one\r\n" + kRec[1] + kRec[2]);
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

// Every cut of a journal, and every byte of it changed: the next run goes on without an error, sets aside
// every journal that is not whole and valid with a message, and loses no record: each record is in its keep
// file or still marked, and no keep file holds anything but its earlier bytes and, where finished, the
// write's.
TEST_F(KeepWriter, NoDamagedJournalLosesARecord) {
    const StateFolder state;
    WriteFile("K1.kep", "one\r\n");
    WriteFile("K2.kep", "two\r\n");
    Keep(1, "K1.kep");
    Keep(2, "NEW.kep");
    Keep(3, "K2.kep");
    Keep(4, "K1.kep");
    const std::string marked = ReadFile("five.NDX");
    const int status = qbtest::WaitStatusOfChild({}, [this] {
        const qbtest::PendingFileCalls calls(nullptr, [](const char*, const char*) -> int { ::_exit(9); });
        Write();
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    const std::string journalName = JournalLeft();
    ASSERT_NE(journalName, "");
    const std::string journal = ReadFile(journalName);
    const std::map<std::string, std::pair<std::string, std::string>> keepFiles = {
        {"K1.kep", {"one\r\n", "one\r\n" + kRec[1] + kRec[4]}},
        {"NEW.kep", {"", kRec[2]}},
        {"K2.kep", {"two\r\n", "two\r\n" + kRec[3]}}};
    const std::string keptIn[] = {"", "K1.kep", "NEW.kep", "K2.kep", "K1.kep"};
    std::vector<std::string> damaged;
    for (std::size_t cut = 0; cut < journal.size(); ++cut)
        damaged.push_back(journal.substr(0, cut));
    for (std::size_t at = 0; at < journal.size(); ++at) {
        damaged.push_back(journal);
        damaged.back()[at] = static_cast<char>(damaged.back()[at] ^ 0x02);
    }
    for (const std::string& bytes : damaged) {
        const std::string name = "journal of " + std::to_string(bytes.size()) + " bytes: " + bytes;
        WriteFile("five.NDX", marked);
        ::unlink("NEW.kep");
        RemoveJournals();
        WriteFile("K1.kep", "one\r\n");
        WriteFile("K2.kep", "two\r\n");
        WriteFile(journalName, bytes);
        KeepSettleReport settled;
        try {
            settled = SettleInterruptedKeepWrite("five.NDX");
        } catch (const RunTimeError& e) {
            ADD_FAILURE() << name << ": " << e.what();
        }
        EXPECT_TRUE(settled.Any()) << name;
        EXPECT_FALSE(InterruptedWriteText(settled).empty()) << name;
        EXPECT_FALSE(FileExists(journalName)) << name;
        if (settled.journals.empty() ||
            settled.journals[0].state != KeepSettleReport::Journal::State::Followed) {
            EXPECT_EQ(ReadFile(journalName + ".aside"), bytes) << name;
        }
        for (const auto& [file, contents] : keepFiles) {
            const std::string now = FileExists(file) ? ReadFile(file) : "";
            EXPECT_TRUE(now == contents.first || now == contents.second) << name << ": " << file;
        }
        for (std::int64_t k = 1; k <= 4; ++k) {
            const std::string& file = keptIn[k];
            const bool stillMarked = NdxRec::KeptIn(
                std::string_view(ReadFile("five.NDX")).substr(static_cast<std::size_t>(k - 1) * 277));
            const bool written = FileExists(file) && ReadFile(file) == keepFiles.at(file).second;
            EXPECT_TRUE(stillMarked || written) << name << ": record " << k;
        }
        for (const auto& [file, bytesThere] : qbtest::FolderContents())
            EXPECT_TRUE(file == "five.PRO" || file == "five.NDX" || file == journalName + ".aside" ||
                        file == "state" || keepFiles.count(file) == 1 || file.starts_with(".qb~"))
                << name << ": " << file;
    }
}

} // namespace

namespace {

// Where a killed write ends, for the table below: in the keep file's commit, through the rename and copy
// seams.
enum class KillAt { BeforeChange, HalfWay, AfterChange };
KillAt gKillAt = KillAt::BeforeChange;
ino_t gKeepInode = 0; // the keep file as the write reaches it: an append in place copies into it

int RenameKilled(const char* from, const char* to) {
    if (gKillAt == KillAt::BeforeChange)
        ::_exit(9);
    const int result = std::rename(from, to);
    ::_exit(9);
    return result;
}

ssize_t CopyKilled(int from, off_t* fromAt, int to, off_t* toAt, std::size_t bytes, unsigned flags) {
    struct stat st {};
    if (::fstat(to, &st) != 0 || st.st_ino != gKeepInode)
        return ::copy_file_range(from, fromAt, to, toAt, bytes, flags);
    if (gKillAt == KillAt::BeforeChange)
        ::_exit(9);
    const ssize_t n =
        ::copy_file_range(from, fromAt, to, toAt, gKillAt == KillAt::HalfWay ? bytes / 2 : bytes, flags);
    ::_exit(9);
    return n;
}

// k.kep made another user's file that the user may write.
void OthersWritableFile() {
    ASSERT_EQ(::chown("k.kep", 4321, 4321), 0);
    ASSERT_EQ(::chmod("k.kep", 0666), 0);
}

// A write killed in its commit is finished by the next run on the index from the commit's own copy of what
// it appends, on the keep file the write reached, whatever kind of file that is: through a link, another
// user's file the user may write, one with a second name or extended attributes, and an index reached
// through a link. The record file replaced meanwhile (as a filter run would) changes nothing: each record
// is then in its keep file once, the index is clean, and nothing of the write is left.
TEST_F(KeepWriter, AKilledWriteIsFinishedOnEveryKindOfKeepFileFromItsOwnBytes) {
    const StateFolder state;
    using O = KeepSettleReport::File::Outcome;
    std::string unsupported;
    std::vector<std::string> skipped;
    struct Kind {
        const char* name;
        std::function<void()> shape; // of k.kep (and the index), the index marked already
        bool inPlace;
        bool folderReadOnly = false; // the folder, with the rights of a user who is not root
    } kinds[] = {
        {"a regular file", [] {}, false},
        {"a link to a file in another folder",
         [] {
             ASSERT_EQ(::rename("k.kep", "real/k.kep"), 0);
             ASSERT_EQ(::symlink("real/k.kep", "k.kep"), 0);
         },
         false},
        {"another user's file the user may write", OthersWritableFile, true},
        {"a file with a second name", [] { ASSERT_EQ(::link("k.kep", "real/second.kep"), 0); }, true},
        {"a file with extended attributes", [&] { TagWithUserAttribute("k.kep", unsupported); }, true},
        {"an index reached through a link",
         [] {
             ASSERT_EQ(::rename("five.NDX", "real/five.NDX"), 0);
             ASSERT_EQ(::symlink("real/five.NDX", "five.NDX"), 0);
         },
         false},
        {"another user's file in a folder the user cannot write", OthersWritableFile, true, true},
    };
    const struct {
        const char* name;
        KillAt at;
        O outcome;
    } points[] = {
        {"killed before the keep file changed", KillAt::BeforeChange, O::Finished},
        {"killed half-way through an append in place", KillAt::HalfWay, O::Finished},
        {"killed once the keep file held its records", KillAt::AfterChange, O::Complete},
    };
    const std::string pro = ReadFile("five.PRO");
    for (const Kind& kind : kinds) {
        for (const auto& point : points) {
            if (point.at == KillAt::HalfWay && !kind.inPlace)
                continue;
            const std::string row = std::string(kind.name) + ", " + point.name;
            for (const char* name : {"k.kep", "five.NDX", "real/k.kep", "real/second.kep", "real/five.NDX"})
                ::unlink(name);
            QDir("real").removeRecursively();
            QDir("state").removeRecursively();
            ASSERT_TRUE(QDir().mkpath("real") && QDir().mkpath("state"));
            WriteFile("five.PRO", pro);
            WriteFile("five.NDX", clean);
            RemoveJournals();
            WriteFile("k.kep", "earlier\r\n");
            unsupported.clear();
            kind.shape();
            if (!unsupported.empty()) {
                skipped.push_back(row + " (the file system takes no " + unsupported + ")");
                continue;
            }
            Keep(1, "k.kep");
            Keep(3, "k.kep");
            const std::string marked = ReadFile("five.NDX");
            struct stat st {};
            ASSERT_EQ(::stat("k.kep", &st), 0);
            gKeepInode = st.st_ino;
            gKillAt = point.at;
            const auto writable = qScopeGuard([] { ::chmod(".", 0755); });
            std::optional<qbtest::PermissionsHold> hold;
            auto folderReadOnly = [&](bool readOnly) {
                hold.reset();
                ::chmod(".", readOnly ? 0555 : 0755);
                if (readOnly)
                    hold.emplace();
            };
            folderReadOnly(kind.folderReadOnly);
            const int status = qbtest::WaitStatusOfChild({}, [&] {
                const qbtest::PendingFileCalls calls(CopyKilled, RenameKilled);
                Write();
            });
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << row << ": not ended there";
            EXPECT_EQ(ReadFile("five.NDX"), marked) << row;
            // The record file replaced by another of its size, as a filter run would.
            folderReadOnly(false);
            std::string other = pro;
            std::replace(other.begin(), other.end(), 'e', 'x');
            WriteFile("five.PRO.new", other);
            ASSERT_EQ(::rename("five.PRO.new", "five.PRO"), 0);
            folderReadOnly(kind.folderReadOnly);

            const KeepSettleReport settled = SettleInterruptedKeepWrite("five.NDX");
            ASSERT_EQ(settled.journals.size(), 1u) << row << "\n" << InterruptedWriteText(settled);
            EXPECT_EQ(settled.journals[0].state, KeepSettleReport::Journal::State::Followed) << row;
            ASSERT_EQ(settled.journals[0].files.size(), 1u) << row;
            EXPECT_EQ(settled.journals[0].files[0].outcome, point.outcome) << row << "\n"
                                                                           << InterruptedWriteText(settled);
            EXPECT_EQ(ReadFile("k.kep"), "earlier\r\n" + kRec[1] + kRec[3]) << row;
            EXPECT_EQ(ReadFile("five.NDX"), clean) << row;
            ASSERT_EQ(::stat("k.kep", &st), 0);
            EXPECT_EQ(st.st_ino == gKeepInode, kind.inPlace || point.outcome == O::Finished) << row;
            for (const char* folder : {".", "real", "state/quillbrook"})
                for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                    EXPECT_FALSE(name.startsWith(".qb~") || name.contains(".qb~commit"))
                        << row << ": " << folder << "/" << name.toStdString();
            folderReadOnly(false);
            // Nothing is written again, from the record file as it was.
            WriteFile("five.PRO", pro);
            Write();
            EXPECT_EQ(ReadFile("k.kep"), "earlier\r\n" + kRec[1] + kRec[3]) << row;
        }
    }
    if (!skipped.empty()) {
        std::string named;
        for (const std::string& row : skipped)
            named += "\n  " + row;
        GTEST_SKIP() << "rows skipped:" << named;
    }
}

// A scattered choice of records costs the journal a short line a run: the keep file's expected and
// replacement fields are given once, and nothing of the records themselves.
TEST_F(KeepWriter, AJournalGivesAKeepFilesFieldsOnceAndARunALine) {
    const std::string name(240, 'k');
    for (const std::int64_t k : {1, 3, 5})
        Keep(k, name);
    std::string journal;
    const int status = qbtest::WaitStatusOfChild({}, [&] {
        gKillAt = KillAt::BeforeChange;
        const qbtest::PendingFileCalls calls(nullptr, RenameKilled);
        Write();
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    journal = ReadFile(JournalLeft());
    std::string hex; // of the name, as the journal gives a field
    for (std::size_t i = 0; i < name.size(); ++i)
        hex += "6b";
    std::vector<std::string> kinds;
    for (std::size_t at = 0; at < journal.size(); at = journal.find('\n', at) + 1)
        kinds.push_back(journal.substr(at, 1));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Q", "D", "A", "F", "W", "W", "W", "E"})) << journal;
    std::size_t named = 0;
    for (std::size_t at = journal.find(hex); at != std::string::npos; at = journal.find(hex, at + 1))
        ++named;
    EXPECT_EQ(named, 1u) << journal;
    EXPECT_EQ(journal.find("Record"), std::string::npos) << journal;
    SettleInterruptedKeepWrite("five.NDX");
    EXPECT_EQ(ReadFile(name), kRec[1] + kRec[3] + kRec[5]);
    EXPECT_EQ(ReadFile("five.NDX"), clean);
}

// A positioned write that fails from its second call on, as on a disk that fails part-way through the
// clearing of the marks.
int gWritesAt = 0;
ssize_t WriteAtFailingFromSecond(int fd, const void* bytes, std::size_t count, off_t offset) {
    if (++gWritesAt >= 2) {
        errno = EIO;
        return -1;
    }
    return ::pwrite(fd, bytes, count, offset);
}

// A clearing of marks that fails once the keep files hold their records leaves the commit's journal to the
// next run on the index, which clears the marks still set: no record ends neither written nor marked, and
// none is written twice. The error says so.
TEST_F(KeepWriter, AFailedClearingOfMarksIsFinishedByTheNextRun) {
    WriteFile("k.kep", "earlier\r\n");
    WriteFile("l.kep", "");
    ASSERT_EQ(::link("l.kep", "l2.kep"), 0); // appended in place
    Keep(1, "k.kep");
    Keep(3, "k.kep");
    Keep(5, "l.kep");
    std::string error;
    {
        gWritesAt = 0;
        qb::SetWriteAtCallForTests(WriteAtFailingFromSecond);
        const auto restore = qScopeGuard([] { qb::SetWriteAtCallForTests(nullptr); });
        try {
            Write();
        } catch (const RunTimeError& e) {
            error = e.what();
        }
    }
    EXPECT_NE(
        error.find("The records are in their keep files; the next run on this index clears their marks."),
        std::string::npos)
        << error;
    EXPECT_EQ(ReadFile("k.kep"), "earlier\r\n" + kRec[1] + kRec[3]);
    EXPECT_EQ(ReadFile("l.kep"), kRec[5]);
    EXPECT_NE(JournalLeft(), "");

    const KeepSettleReport settled = SettleInterruptedKeepWrite("five.NDX");
    EXPECT_EQ(InterruptedWriteText(settled),
              "An earlier Write Kept Records on this index was cut short.\r\nk.kep held its records already: "
              "records 1, 3 in it, no longer marked for it.\r\nl.kep held its records already: record 5 in "
              "it, no longer marked for it.");
    EXPECT_EQ(ReadFile("five.NDX"), clean);
    EXPECT_EQ(ReadFile("k.kep"), "earlier\r\n" + kRec[1] + kRec[3]);
    EXPECT_EQ(ReadFile("l.kep"), kRec[5]);
    for (const auto& [name, bytes] : qbtest::FolderContents())
        EXPECT_FALSE(name.starts_with(".qb~")) << name;
}

// Another user's link in a folder that is sticky or that others may write, named as a keep file, is
// refused with a message that names it, by the name check and by the write: following it would send the
// records into any file the user may write. The user's own link there, and another user's link in a
// folder only its owner may write, are taken.
TEST_F(KeepWriter, AnotherUsersLinkInASharedFolderIsRefused) {
    WriteFile("victim.txt", "private notes\r\n");
    ASSERT_EQ(::chmod("victim.txt", 0600), 0);
    ASSERT_EQ(::symlink("victim.txt", "keep.txt"), 0);
    ASSERT_EQ(::lchown("keep.txt", 4321, 4321), 0);
    ASSERT_EQ(::symlink("victim.txt", "mine.txt"), 0);
    const auto restore = qScopeGuard([] { ::chmod(".", 0700); });
    const struct {
        mode_t folder;
        const char* name;
        KeepNameFault fault;
    } rows[] = {
        {01777, "keep.txt", KeepNameFault::OthersLink}, {0777, "keep.txt", KeepNameFault::OthersLink},
        {01755, "keep.txt", KeepNameFault::OthersLink}, {0755, "keep.txt", KeepNameFault::None},
        {01777, "mine.txt", KeepNameFault::None},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(::chmod(".", row.folder), 0);
        EXPECT_EQ(CheckKeepFileName(row.name, kOwnFiles).fault, row.fault) << row.name << " " << row.folder;
    }
    EXPECT_EQ(KeepNameRefusal({KeepNameFault::OthersLink, 0}, "keep.txt").text,
              "keep.txt is a link that another user made in a folder that others may write.\r\n\r\nSpecify "
              "another keep file.");
    ASSERT_EQ(::chmod(".", 01777), 0);
    Keep(2, "keep.txt");
    const std::string marked = ReadFile("five.NDX");
    std::string error;
    try {
        Write();
    } catch (const RunTimeError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("\"keep.txt\" is a link that another user made in a folder that others may write"),
              std::string::npos)
        << error;
    EXPECT_EQ(ReadFile("victim.txt"), "private notes\r\n");
    EXPECT_EQ(ReadFile("five.NDX"), marked);
}

} // namespace
