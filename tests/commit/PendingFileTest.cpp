// The pending outputs of a run: nothing of an earlier file of the same name changes until the run commits,
// everything of the run goes when it does not, and no temporary file is left either way.
#include "TestSupport.h"

#include "commit/CommitJournal.h"
#include "commit/JournalFiles.h"
#include "commit/PendingFile.h"
#include "commit/TemporaryFiles.h"
#include "platform/RunTimeError.h"

#include <QDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qb;
using qbtest::FolderContents;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

// The lock probe: true when a run holds the lock of path, found without waiting.
bool Locked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    EXPECT_GE(fd, 0) << path;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

TEST(PendingOutputs, AnEndWithoutCommitLeavesEveryEarlierFileAsItWas) {
    struct Case {
        const char* name;
        std::function<void(PendingOutputs&)> end;
    };
    const Case cases[] = {
        {"discarded", [](PendingOutputs& o) { EXPECT_EQ(o.Discard(), 0); }},
        {"dropped", [](PendingOutputs&) {}},
        {"failed at its commit",
         [](PendingOutputs& o) {
             ::mkdir("C.OUT", 0700); // a folder where the third output would go
             EXPECT_THROW(o.Commit(), RunTimeError);
             o.Discard();
         }},
    };
    for (const Case& c : cases) {
        TempCwd cwd;
        WriteFile("A.OUT", "earlier a");
        WriteFile("K.KEP", "kept\r\n");
        const auto before = FolderContents();
        {
            PendingOutputs outputs;
            outputs.Create("A.OUT").Write("new a");
            outputs.Create("B.OUT").Write("new b");
            outputs.Create("C.OUT").Write("new c");
            outputs.Append("K.KEP").Write("appended\r\n");
            outputs.Append("NEW.KEP").Write("appended\r\n");
            outputs.Close("K.KEP");
            outputs.Append("K.KEP").Write(
                "again\r\n"); // opened again: cut back to before the run all the same
            EXPECT_EQ(ReadFile("A.OUT"), "earlier a") << c.name;
            c.end(outputs);
        }
        auto after = FolderContents();
        after.erase("C.OUT");
        auto expected = before;
        expected.erase("C.OUT");
        EXPECT_EQ(after, expected) << c.name;
    }
}

TEST(PendingOutputs, CommitGivesEveryOutputItsNameAndLeavesNoTemporaryFile) {
    TempCwd cwd;
    WriteFile("A.OUT", "earlier a");
    ::chmod("A.OUT", 0600);
    WriteFile("GONE.FSC", "an earlier strategy file");
    WriteFile("K.KEP", "kept\r\n");
    WriteFile("target", "earlier through the link");
    ASSERT_EQ(::symlink("target", "LINK.OUT"), 0);
    PendingOutputs outputs;
    outputs.Create("A.OUT").Write("new a");
    outputs.Create(std::string(255, 'n')).Write("a name as long as a name may be");
    outputs.Create("LINK.OUT").Write("new through the link");
    outputs.Create("GONE.FSC").Write("nothing counted");
    outputs.Withdraw("GONE.FSC"); // the run's result holds no such file
    outputs.Append("K.KEP").Write("appended\r\n");
    EXPECT_TRUE(outputs.Holds("A.OUT"));
    EXPECT_FALSE(outputs.Holds("GONE.FSC"));
    EXPECT_EQ(ReadFile(outputs.WrittenPath("A.OUT")), ""); // still in its buffer
    EXPECT_THROW(outputs.Create("A.OUT"), RunTimeError);   // one output per name
    outputs.Commit();

    EXPECT_EQ(FolderContents(),
              (std::map<std::string, std::string>{
                  {"A.OUT", "new a"},
                  {std::string(255, 'n'), "a name as long as a name may be"},
                  {"K.KEP", "kept\r\nappended\r\n"},
                  {"LINK.OUT", "<link " + QDir::current().absoluteFilePath("target").toStdString() + ">"},
                  {"target", "new through the link"}}));
    struct stat st {};
    ASSERT_EQ(::stat("A.OUT", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // the file it replaced kept its permissions
}

// The outputs take their names together: what would stop one rename is found before the first.
TEST(PendingOutputs, ANameThatCannotBeTakenStopsTheCommitBeforeAnyRename) {
    for (const std::string blocker : {"folder", "long"}) {
        TempCwd cwd;
        WriteFile("A.OUT", "earlier a");
        const std::string second = blocker == "folder" ? "B.OUT" : std::string(256, 'n');
        if (blocker == "folder")
            ::mkdir("B.OUT", 0700);
        PendingOutputs outputs;
        outputs.Create("A.OUT").Write("new a");
        try {
            outputs.Create(second).Write("new b");
            outputs.Commit();
            ADD_FAILURE() << blocker << ": committed";
        } catch (const RunTimeError&) {
        }
        EXPECT_EQ(outputs.Discard(), 0) << blocker;
        EXPECT_EQ(ReadFile("A.OUT"), "earlier a") << blocker;
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 1) << blocker;
    }
}

TEST(PendingOutputs, AFullDiskAtTheCloseIsAnErrorAndLeavesTheEarlierFile) {
    TempCwd cwd;
    WriteFile("A.OUT", "earlier a");
    PendingOutputs outputs;
    outputs.Create("A.OUT").Write(std::string(4096, 'x'));
    {
        const qbtest::DiskFullAfter full(100);
        try {
            outputs.Commit();
            ADD_FAILURE() << "committed";
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number(), kErrDiskFull);
        }
    }
    outputs.Discard();
    EXPECT_EQ(FolderContents(), (std::map<std::string, std::string>{{"A.OUT", "earlier a"}}));
}

// A process that has ended, for temporary names of a run that was killed.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Temporary files that a killed run left go when a later run writes into their folder; nothing else does:
// not a file a live run holds locked (whatever its name's process number says: the run may be on another
// machine, or in a container), not this process's own, not a name that only looks like one.
TEST(PendingOutputs, TemporaryFilesNoRunHoldsGoWhenARunWritesIntoTheirFolder) {
    TempCwd cwd;
    const std::string dead = std::to_string(EndedProcess());
    const std::string live = std::to_string(::getppid());
    struct Row {
        std::string name;
        bool locked; // held by a live run
        bool stays;
    } rows[] = {
        {".qb~" + dead + "-0", false, false},
        {".qb~" + dead + "-17", false, false},
        {".qb~" + live + "-0", false, false},    // a process of that number lives, but holds nothing
        {".qb~" + dead + "-1", true, true},      // a run elsewhere, whose number means nothing here
        {".qb~" + live + "-1", true, true},      // its run is still going
        {".qb~" + dead + "-0x", false, true},    // not the pattern
        {".qb~" + dead, false, true},            // not the pattern
        {"x.qb~" + dead + "-1", false, true},    // not the pattern
        {".qb~" + dead + "-2.kep", false, true}, // not the pattern
        {".qb~-" + dead + "-3", false, true},    // not the pattern
    };
    std::vector<int> holds;
    for (const Row& row : rows) {
        WriteFile(row.name, "left");
        if (row.locked) {
            holds.push_back(::open(row.name.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(holds.back(), LOCK_EX | LOCK_NB), 0);
        }
    }
    ASSERT_EQ(::symlink("elsewhere", (".qb~" + dead + "-4").c_str()), 0); // a link is no file of ours
    PendingOutputs own;
    own.Create("OWN.OUT").Write("this process's run, still going");
    QDir().mkpath("sub");
    WriteFile("sub/.qb~" + dead + "-5", "in another folder");
    {
        PendingOutputs outputs;
        outputs.Create("A.OUT").Write("a");
        outputs.Commit();
    }
    for (const Row& row : rows)
        EXPECT_EQ(qbtest::FileExists(row.name), row.stays) << row.name;
    struct stat st {};
    EXPECT_EQ(::lstat((".qb~" + dead + "-4").c_str(), &st), 0);
    EXPECT_EQ(ReadFile(own.WrittenPath("OWN.OUT")), "");
    EXPECT_TRUE(qbtest::FileExists("sub/.qb~" + dead + "-5")); // no run wrote there
    for (const int fd : holds)
        ::close(fd);
}

// Another program's cleanup may look at the folder at any moment, the worst being between a temporary file's
// creation and its lock: no temporary file is seen unlocked under a name the cleanup takes, whether the file
// system creates anonymous files (O_TMPFILE, named once locked) or not (a name the cleanup leaves alone until
// the lock is held). A file system without locks still takes the outputs.
int gTmpfileErrno = 0; // how the file system answers O_TMPFILE; 0: as the system does
int gLockErrno = 0;    // how it answers flock; 0: as the system does
int gLockCalls = 0;
int OpenRefusingTmpfile(const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE && gTmpfileErrno != 0) {
        errno = gTmpfileErrno;
        return -1;
    }
    return ::open(path, flags, mode);
}
int LockAfterAnotherProgramsCleanup(int fd, int operation) {
    ++gLockCalls;
    if (gLockErrno != 0) { // the cleanup cannot lock either, so it removes nothing
        errno = gLockErrno;
        return -1;
    }
    const pid_t cleanup = ::fork();
    if (cleanup == 0) {
        RemoveLeftTemporaryFiles("");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(cleanup, &status, 0);
    return ::flock(fd, operation);
}

TEST(PendingOutputs, NoCleanupFindsATemporaryFileBeforeItIsLocked) {
    struct Row {
        const char* name;
        int tmpfileErrno;
        int lockErrno;
    } rows[] = {
        {"anonymous files", 0, 0},
        {"no anonymous files: EOPNOTSUPP", EOPNOTSUPP, 0},
        {"no anonymous files: EISDIR", EISDIR, 0},
        {"no anonymous files: EINVAL", EINVAL, 0},
        {"no locks: ENOLCK", 0, ENOLCK},
        {"no locks: EOPNOTSUPP", 0, EOPNOTSUPP},
        {"neither", EOPNOTSUPP, ENOLCK},
    };
    for (const Row& row : rows) {
        TempCwd cwd;
        WriteFile("A.OUT", "earlier a");
        gTmpfileErrno = row.tmpfileErrno;
        gLockErrno = row.lockErrno;
        gLockCalls = 0;
        {
            const qbtest::PendingFileCalls calls(nullptr, nullptr, OpenRefusingTmpfile,
                                                 LockAfterAnotherProgramsCleanup);
            PendingOutputs outputs;
            try {
                outputs.Create("A.OUT").Write("new a");
                outputs.Append("NEW.KEP").Write("new\r\n");
                outputs.Create("B.OUT").Write("new b");
                for (const char* name : {"A.OUT", "NEW.KEP", "B.OUT"}) {
                    const std::string temp = outputs.WrittenPath(name);
                    EXPECT_TRUE(IsTemporaryName(temp)) << row.name << ": " << temp;
                    if (row.lockErrno == 0) {
                        EXPECT_TRUE(Locked(temp)) << row.name << ": " << name;
                    }
                }
                outputs.Commit();
            } catch (const RunTimeError& e) {
                ADD_FAILURE() << row.name << ": " << e.description();
            }
        }
        EXPECT_GE(gLockCalls, 3) << row.name; // and the earlier A.OUT kept at the commit
        EXPECT_EQ(FolderContents(), (std::map<std::string, std::string>{
                                        {"A.OUT", "new a"}, {"B.OUT", "new b"}, {"NEW.KEP", "new\r\n"}}))
            << row.name;
    }
}

// A temporary file is private while it is written, whatever the user's umask, and held locked; it takes
// the mode of the file it replaces (or the user's default) with its name.
TEST(PendingOutputs, ATemporaryFileIsPrivateAndLockedUntilItTakesItsName) {
    TempCwd cwd;
    const mode_t savedMask = ::umask(0);
    WriteFile("A.OUT", "earlier a");
    ::chmod("A.OUT", 0644);
    WriteFile("K.KEP", "kept\r\n");
    ::chmod("K.KEP", 0664);
    struct Row {
        const char* name;
        bool append;
        mode_t final;
    } rows[] = {
        {"A.OUT", false, 0644}, {"NEW.OUT", false, 0666}, {"K.KEP", true, 0664}, {"NEW.KEP", true, 0666}};
    PendingOutputs outputs;
    for (const Row& row : rows) {
        OutputFile& out = row.append ? outputs.Append(row.name) : outputs.Create(row.name);
        out.Write("written\r\n");
        out.Flush();
        struct stat st {};
        ASSERT_EQ(::stat(outputs.WrittenPath(row.name).c_str(), &st), 0) << row.name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << row.name;
        EXPECT_TRUE(Locked(outputs.WrittenPath(row.name))) << row.name;
    }
    outputs.Commit();
    ::umask(savedMask);
    for (const Row& row : rows) {
        struct stat st {};
        ASSERT_EQ(::stat(row.name, &st), 0) << row.name;
        EXPECT_EQ(st.st_mode & 0777, row.final) << row.name;
    }
}

// An appended file takes its new content whole at the commit; until then its name holds the earlier file.
TEST(PendingOutputs, AnAppendedFileChangesOnlyAtTheCommitAndWhole) {
    TempCwd cwd;
    WriteFile("K.KEP", "kept\r\n");
    ::chmod("K.KEP", 0640);
    PendingOutputs outputs;
    outputs.Append("K.KEP").Write("one\r\n");
    outputs.Close("K.KEP");
    outputs.Append("K.KEP").Write("two\r\n");
    outputs.Append("NEW.KEP").Write("new\r\n");
    EXPECT_EQ(ReadFile("K.KEP"), "kept\r\n");
    EXPECT_EQ(ReadFile("NEW.KEP"), ""); // held empty, to be locked
    outputs.Commit();
    EXPECT_EQ(FolderContents(), (std::map<std::string, std::string>{{"K.KEP", "kept\r\none\r\ntwo\r\n"},
                                                                    {"NEW.KEP", "new\r\n"}}));
    struct stat st {};
    ASSERT_EQ(::stat("K.KEP", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// What follows the renames at the commit fails: every appended file goes back to its earlier content.
TEST(PendingOutputs, AFailureAfterTheRenamesTakesTheAppendedFilesBack) {
    TempCwd cwd;
    WriteFile("K.KEP", "kept\r\n");
    const auto before = FolderContents();
    PendingOutputs outputs;
    outputs.Append("K.KEP").Write("appended\r\n");
    outputs.Append("NEW.KEP").Write("appended\r\n");
    bool ran = false;
    EXPECT_THROW(outputs.Commit([&] {
        ran = true;
        EXPECT_EQ(ReadFile("K.KEP"), "kept\r\nappended\r\n");
        RaiseError(kErrPermissionDenied);
    }),
                 RunTimeError);
    EXPECT_TRUE(ran);
    EXPECT_EQ(FolderContents(), before);
}

// Two runs appending to one file: the second waits for the first to commit, then appends after it. The
// first holds the lock from its first Append (on the earlier file, or on the folder's lock file for one it
// creates, whose name nothing takes before the commit) to the end of its commit; the lock moves with the file
// at the rename.
TEST(PendingOutputs, ASecondRunAppendingToAFileWaitsForTheFirst) {
    TempCwd cwd;
    WriteFile("K.KEP", "kept\r\n");
    for (const bool existing : {true, false}) {
        const std::string name = existing ? "K.KEP" : "NEW.KEP";
        PendingOutputs first;
        first.Append(name).Write("first\r\n");
        EXPECT_TRUE(Locked(existing ? name : NewFilesLockName())) << name;
        EXPECT_EQ(qbtest::FileExists(name), existing) << name;
        int waiting[2];
        ASSERT_EQ(::pipe(waiting), 0);
        const pid_t second = ::fork();
        if (second == 0) {
            // Another program: none of this one's files, so not its lock either.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != waiting[1])
                    ::close(fd);
            bool told = false;
            PendingOutputs outputs;
            outputs.LockForAppend({name}, {std::chrono::seconds(60), [&] {
                                               if (!told)
                                                   told = ::write(waiting[1], "w", 1) == 1;
                                               return false;
                                           }});
            outputs.Append(name).Write("second\r\n");
            outputs.Commit();
            ::_exit(told ? 0 : 2);
        }
        ::close(waiting[1]);
        char c = 0;
        EXPECT_EQ(::read(waiting[0], &c, 1), 1) << name << ": the second run did not wait";
        ::close(waiting[0]);
        first.Commit([&] { EXPECT_TRUE(Locked(name)) << name << ": the lock did not move with the file"; });
        int status = 0;
        ASSERT_EQ(::waitpid(second, &status, 0), second);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
        EXPECT_EQ(ReadFile(name), (existing ? "kept\r\n" : "") + std::string("first\r\nsecond\r\n")) << name;
    }
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The wait for another run's lock is bounded and may be stopped: either ends the run with nothing locked,
// nothing written and no file of its own left (the lock file through which it would have held a new file's
// folder included), the message naming the file.
TEST(PendingOutputs, AWaitForALockEndsAtItsBoundOrWhenStopped) {
    TempCwd cwd;
    WriteFile("K.KEP", "kept\r\n");
    WriteFile("OTHER.KEP", "free\r\n");
    const LockWait runsOut{std::chrono::milliseconds(0), nullptr};
    const LockWait stopped{std::chrono::seconds(60), [] { return true; }};
    struct Row {
        const char* beside; // the other file the second run appends to: free, or a new one
        const char* name;   // the one the first run holds
        LockWait wait;
        int error;
    } rows[] = {
        {"OTHER.KEP", "K.KEP", runsOut, kErrFileAlreadyOpen},
        {"OTHER.KEP", "NEW.KEP", runsOut, kErrFileAlreadyOpen},
        {"OTHER.KEP", "K.KEP", stopped, kErrCancel},
        {"MADE.KEP", "K.KEP", runsOut, kErrFileAlreadyOpen},
        {"MADE.KEP", "K.KEP", stopped, kErrCancel},
    };
    for (const Row& row : rows) {
        PendingOutputs first;
        first.Append(row.name).Write("first\r\n");
        const auto before = FolderContents();
        PendingOutputs second; // locks are the open file's: a second set of this process waits as well
        int error = 0;
        std::string description;
        try {
            second.LockForAppend({row.beside, row.name}, row.wait);
        } catch (const RunTimeError& e) {
            error = e.number();
            description = e.description();
        }
        EXPECT_EQ(error, row.error) << row.beside << " " << row.name;
        if (error == kErrFileAlreadyOpen) {
            EXPECT_NE(description.find(std::string("\"") + row.name + "\""), std::string::npos)
                << description;
        }
        EXPECT_EQ(FolderContents(), before) << row.beside << " " << row.name;
        first.Discard();
        EXPECT_FALSE(qbtest::FileExists(NewFilesLockName()) && Locked(NewFilesLockName()))
            << row.beside << " " << row.name << ": the stopped run still holds the folder";
    }
}

// Names of one file are one file: a hard link or a symbolic link of a file the run appends to gives the
// same output, and the run never waits for itself. Missing names share their folder's lock.
TEST(PendingOutputs, NamesOfOneFileAreOneAppendedFile) {
    TempCwd cwd;
    WriteFile("a.kep", "kept\r\n");
    ASSERT_EQ(::link("a.kep", "hard.kep"), 0);
    ASSERT_EQ(::symlink("a.kep", "soft.kep"), 0);
    PendingOutputs outputs;
    const LockWait noWait{std::chrono::milliseconds(0), nullptr};
    EXPECT_EQ(
        outputs.LockForAppend({"new1.kep", "a.kep", "hard.kep", "new2.kep", "soft.kep", "new1.kep"}, noWait),
        (std::vector<std::size_t>{0, 1, 1, 3, 1, 0}));
    EXPECT_EQ(outputs.LockForAppend({"hard.kep"}, noWait), std::vector<std::size_t>{0}); // held already
    EXPECT_EQ(&outputs.Append("hard.kep"), &outputs.Append("a.kep"));
    outputs.Append("soft.kep").Write("once\r\n");
    outputs.Append("new2.kep").Write("new\r\n");
    outputs.Commit();
    EXPECT_EQ(ReadFile("a.kep"), "kept\r\nonce\r\n");
    EXPECT_EQ(ReadFile("new2.kep"), "new\r\n");
    EXPECT_FALSE(qbtest::FileExists("new1.kep")); // locked, never opened: not created
}

// Runs that want the same files take their locks in one order, so that they cannot wait for each other:
// while a run waits for a file, it holds none of its files that come later in that order.
TEST(PendingOutputs, LocksAreTakenInOneOrder) {
    TempCwd cwd;
    WriteFile("k1.kep", "one\r\n");
    WriteFile("k2.kep", "two\r\n");
    struct stat one {
    }, two{};
    ::stat("k1.kep", &one);
    ::stat("k2.kep", &two);
    const std::string low = one.st_ino < two.st_ino ? "k1.kep" : "k2.kep";
    const std::string high = low == "k1.kep" ? "k2.kep" : "k1.kep";
    for (const bool lowFirst : {true, false}) {
        PendingOutputs holder;
        holder.LockForAppend({low});
        PendingOutputs run;
        bool probed = false;
        run.LockForAppend(lowFirst ? std::vector<std::string>{low, high}
                                   : std::vector<std::string>{high, low},
                          {std::chrono::seconds(60), [&] {
                               EXPECT_FALSE(Locked(high)) << "names in the order " << lowFirst;
                               probed = true;
                               holder.Discard(); // the holder ends; the run goes on
                               return false;
                           }});
        EXPECT_TRUE(probed);
        EXPECT_TRUE(Locked(low));
        EXPECT_TRUE(Locked(high));
    }
}

// The earlier file is copied in the kernel where the file system can, else through a buffer: a first call
// that copies nothing, and every error of a file system that cannot, go on through the buffer; a copy that
// does not hold exactly the earlier bytes ends the run, nothing changed.
int gCopyErrno = 0;
int gCopyCalls = 0;
ssize_t CopyFailing(int, off_t*, int, off_t*, std::size_t, unsigned) {
    ++gCopyCalls;
    errno = gCopyErrno;
    return gCopyErrno == 0 ? 0 : -1;
}
// Copies 1000 bytes, then nothing more: the earlier file cut short under the run.
ssize_t CopyCutShort(int from, off_t* at, int to, off_t*, std::size_t bytes, unsigned) {
    ++gCopyCalls;
    if (*at >= 1000)
        return 0;
    return ::copy_file_range(from, at, to, nullptr, std::min<std::size_t>(bytes, 1000), 0);
}

TEST(PendingOutputs, AnEarlierFileIsCopiedWholeOrTheRunEnds) {
    struct Row {
        const char* name;
        CopyRangeCall copy;
        int err;
        int error; // 0: the copy is whole
    } rows[] = {
        {"nothing copied at first", CopyFailing, 0, 0},
        {"EXDEV", CopyFailing, EXDEV, 0},
        {"EINVAL", CopyFailing, EINVAL, 0},
        {"ENOSYS", CopyFailing, ENOSYS, 0},
        {"EOPNOTSUPP", CopyFailing, EOPNOTSUPP, 0},
        {"EIO", CopyFailing, EIO, 0},
        {"EPERM", CopyFailing, EPERM, 0},
        {"EBADF", CopyFailing, EBADF, kErrDeviceIO},
        {"cut short", CopyCutShort, 0, kErrDeviceIO},
    };
    const std::string earlier = std::string(3 << 20, 'e') + "\r\n"; // more than one buffer
    for (const Row& row : rows) {
        TempCwd cwd;
        WriteFile("K.KEP", earlier);
        gCopyErrno = row.err;
        gCopyCalls = 0;
        int error = 0;
        {
            const qbtest::PendingFileCalls calls(row.copy, nullptr);
            PendingOutputs outputs;
            try {
                outputs.Append("K.KEP").Write("appended\r\n");
                outputs.Commit();
            } catch (const RunTimeError& e) {
                error = e.number();
            }
        }
        EXPECT_GT(gCopyCalls, 0) << row.name;
        EXPECT_EQ(error, row.error) << row.name;
        EXPECT_EQ(FolderContents(), (std::map<std::string, std::string>{
                                        {"K.KEP", row.error == 0 ? earlier + "appended\r\n" : earlier}}))
            << row.name;
    }
}

// A rename that fails part-way through the commit, or what follows the renames: every output already renamed
// is put back (an appended file to what it held, a replaced file to the earlier file, kept under a second
// name until the commit ends; one the run created goes), a withdrawn file comes back, no temporary file is
// left, and a second try gives each record once. Where the file system makes no second name for a file (no
// hard links), the earlier file is moved aside instead.
int gLinkErrno = 0; // how the file system answers link; 0: as the system does
int LinkRefused(const char* from, const char* to) {
    if (gLinkErrno != 0) {
        errno = gLinkErrno;
        return -1;
    }
    return ::link(from, to);
}

TEST(PendingOutputs, AFailedCommitPutsBackEveryFileAlreadyRenamed) {
    enum How { kAppend, kCreate, kWithdraw };
    struct Output {
        const char* name;
        const char* earlier; // null: no such file before the run
        How how;
    };
    struct Set {
        const char* name;
        std::vector<Output> outputs;
        int linkErrno;
    };
    const std::vector<Output> created = {{"m.001", "earlier 1\r\n", kCreate},
                                         {"m.002", "earlier 2\r\n", kCreate},
                                         {"m.003", nullptr, kCreate},
                                         {"m.FSC", "an earlier strategy\r\n", kWithdraw}};
    const Set sets[] = {
        {"appended",
         {{"K1.KEP", "one\r\n", kAppend}, {"NEW.KEP", nullptr, kAppend}, {"K2.KEP", "two\r\n", kAppend}},
         0},
        {"created", created, 0},
        {"created, no hard links", created, EPERM},
        {"created and appended",
         {{"m.001", "earlier 1\r\n", kCreate}, {"K1.KEP", "one\r\n", kAppend}, {"m.002", nullptr, kCreate}},
         0},
    };
    for (const Set& set : sets) {
        gLinkErrno = set.linkErrno;
        for (const int failAt : {1, 2, 3, 4}) { // 4: the renames go through, what follows them fails
            const std::string name = std::string(set.name) + ", failed at " + std::to_string(failAt);
            TempCwd cwd;
            for (const Output& o : set.outputs)
                if (o.earlier)
                    WriteFile(o.name, o.earlier);
            const auto before = FolderContents();
            for (int attempt = 1; attempt <= 2; ++attempt) {
                const int failAtRename = attempt == 1 ? failAt : 0;
                qbtest::FailRenameAt(failAtRename);
                bool failed = false;
                {
                    const qbtest::PendingFileCalls calls(nullptr, qbtest::RenameFailingAsSet, nullptr,
                                                         nullptr, LinkRefused);
                    PendingOutputs outputs;
                    int record = 0;
                    for (const Output& o : set.outputs) {
                        const std::string text = "record " + std::to_string(++record) + "\r\n";
                        (o.how == kAppend ? outputs.Append(o.name) : outputs.Create(o.name)).Write(text);
                        if (o.how == kWithdraw)
                            outputs.Withdraw(o.name);
                    }
                    try {
                        outputs.Commit([failAtRename] {
                            if (failAtRename == 4)
                                RaiseError(kErrPermissionDenied);
                        });
                    } catch (const RunTimeError&) {
                        failed = true;
                    }
                }
                EXPECT_EQ(failed, attempt == 1) << name;
                if (attempt == 1) {
                    EXPECT_EQ(FolderContents(), before) << name;
                }
            }
            std::map<std::string, std::string> expected;
            int record = 0;
            for (const Output& o : set.outputs) {
                const std::string text = "record " + std::to_string(++record) + "\r\n";
                if (o.how != kWithdraw)
                    expected[o.name] = (o.how == kAppend && o.earlier ? o.earlier : "") + text;
            }
            EXPECT_EQ(FolderContents(), expected) << name;
        }
    }
    gLinkErrno = 0;
}

// The undoing touches only what the run made: a file another program has put in the name's place since the
// rename is left as it is.
TEST(PendingOutputs, AFailedCommitNeverCutsAnotherFileOfTheName) {
    TempCwd cwd;
    WriteFile("K.KEP", "kept\r\n");
    PendingOutputs outputs;
    outputs.Append("K.KEP").Write("appended\r\n");
    outputs.Append("NEW.KEP").Write("appended\r\n");
    EXPECT_THROW(outputs.Commit([] {
        for (const char* name : {"K.KEP", "NEW.KEP"}) {
            WriteFile("other", "another program's file, longer than the earlier one\r\n");
            ASSERT_EQ(std::rename("other", name), 0);
        }
        RaiseError(kErrPermissionDenied);
    }),
                 RunTimeError);
    const std::string other = "another program's file, longer than the earlier one\r\n";
    EXPECT_EQ(FolderContents(), (std::map<std::string, std::string>{{"K.KEP", other}, {"NEW.KEP", other}}));
}

// ---- A commit cut short by a kill, finished by the next run in its folder

// The commit of a run killed right after its first output took its name: A.OUT and B.OUT replace earlier
// files, C.NEW is new, and W.FSC is withdrawn. The child ends as SIGKILL ends a run: nothing of it cleans up.
void CommitKilledAfterFirstRename(uid_t user = 0) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (user != 0 && (::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(126);
        SetRenameCallForTests([](const char* from, const char* to) {
            if (std::rename(from, to) == 0)
                ::_exit(9);
            return -1;
        });
        PendingOutputs outputs;
        outputs.Create("A.OUT").Write("new A");
        outputs.Create("B.OUT").Write("new B");
        outputs.Create("C.NEW").Write("new C");
        outputs.Create("W.FSC").Write("dropped");
        outputs.Withdraw("W.FSC");
        outputs.Commit();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the commit was not cut short: " << status;
}

// The names in the current folder that start with prefix.
std::vector<std::string> NamesStarting(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : FolderContents())
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    return names;
}

// The next run in the folder finishes the cut-short commit from its journal, before it removes anything:
// the outputs not yet renamed take their names, the withdrawn file goes, and no temporary file or journal
// remains. It acts only on what it can show is the commit's own: a name changed since the kill, or a
// temporary file that is no longer the one the journal names, is left as it is (the earlier file stays), and
// a journal that is not the user's own or not whole is set aside, not obeyed, with nothing removed that run.
TEST(PendingOutputs, TheNextRunFinishesACommitCutShortOnlyWhereItIsTheCommitsOwn) {
    using Files = std::map<std::string, std::string>;
    const Files earlier = {{"A.OUT", "old A"}, {"B.OUT", "old B"}, {"W.FSC", "old W"}};
    const Files finished = {{"A.OUT", "new A"}, {"B.OUT", "new B"}, {"C.NEW", "new C"}, {"RUN.OUT", "next"}};
    // The output renamed before the kill: the first in the commit's order.
    auto journal = [] {
        std::vector<std::string> names;
        for (const std::string& name : NamesStarting(".qb~commit-"))
            if (IsCommitJournalName(name))
                names.push_back(name);
        return names.size() == 1 ? names[0] : std::string("none");
    };
    auto temporaryOf = [](const std::string& bytes) {
        for (const auto& [name, content] : FolderContents())
            if (IsTemporaryName(name) && content == bytes)
                return name;
        return std::string("none");
    };
    struct Row {
        const char* what;
        std::function<void()> between; // what happens between the kill and the next run
        Files after;                   // the outputs the next run leaves (temporary files aside)
        bool obeyed;                   // false: the journal is set aside, and no temporary file removed
        std::string said;              // what the next run says of it
    } rows[] = {
        {"nothing", [] {}, finished, true, "; named: B.OUT, C.NEW; removed: W.FSC"},
        {"B.OUT written since",
         [] { WriteFile("B.OUT", "the user's B"); },
         {{"A.OUT", "new A"}, {"B.OUT", "the user's B"}, {"C.NEW", "new C"}, {"RUN.OUT", "next"}},
         true,
         "; named: C.NEW; removed: W.FSC; left as they are: B.OUT"},
        {"B.OUT replaced since",
         [] {
             WriteFile("other", "another B");
             ASSERT_EQ(std::rename("other", "B.OUT"), 0);
         },
         {{"A.OUT", "new A"}, {"B.OUT", "another B"}, {"C.NEW", "new C"}, {"RUN.OUT", "next"}},
         true,
         "; named: C.NEW; removed: W.FSC; left as they are: B.OUT"},
        {"C.NEW made since",
         [] { WriteFile("C.NEW", "the user's C"); },
         {{"A.OUT", "new A"}, {"B.OUT", "new B"}, {"C.NEW", "the user's C"}, {"RUN.OUT", "next"}},
         true,
         "; named: B.OUT; removed: W.FSC; left as they are: C.NEW"},
        {"B's temporary file replaced by another",
         [&] {
             const std::string temp = temporaryOf("new B");
             WriteFile("other", "new B");
             ASSERT_EQ(std::rename("other", temp.c_str()), 0);
         },
         {{"A.OUT", "new A"}, {"B.OUT", "old B"}, {"C.NEW", "new C"}, {"RUN.OUT", "next"}},
         true,
         "; named: C.NEW; removed: W.FSC; left as they are: B.OUT"},
        {"B's temporary file grown",
         [&] { WriteFile(temporaryOf("new B"), "new B and more"); },
         {{"A.OUT", "new A"}, {"B.OUT", "old B"}, {"C.NEW", "new C"}, {"RUN.OUT", "next"}},
         true,
         "; named: C.NEW; removed: W.FSC; left as they are: B.OUT"},
        {"journal others may write",
         [&] { ASSERT_EQ(::chmod(journal().c_str(), 0666), 0); },
         {{"A.OUT", "new A"}, {"B.OUT", "old B"}, {"W.FSC", "old W"}, {"RUN.OUT", "next"}},
         false,
         " was not obeyed and is now "},
        {"journal cut short",
         [&] {
             const std::string text = ReadFile(journal());
             WriteFile(journal(), text.substr(0, text.size() - 2));
         },
         {{"A.OUT", "new A"}, {"B.OUT", "old B"}, {"W.FSC", "old W"}, {"RUN.OUT", "next"}},
         false,
         " was not obeyed and is now "},
        {"journal naming a file elsewhere",
         [&] {
             std::string text = ReadFile(journal());
             const std::size_t at = text.find(" B.OUT ");
             ASSERT_NE(at, std::string::npos);
             text.replace(at, 7, " ../B.OUT ");
             WriteFile(journal(), text);
         },
         {{"A.OUT", "new A"}, {"B.OUT", "old B"}, {"W.FSC", "old W"}, {"RUN.OUT", "next"}},
         false,
         " was not obeyed and is now "},
        {"journal with a size beyond any file",
         [&] {
             std::string text = ReadFile(journal());
             const std::size_t at = text.find(" B.OUT ");
             ASSERT_NE(at, std::string::npos);
             text.insert(at, "99999999999999999999");
             WriteFile(journal(), text);
         },
         {{"A.OUT", "new A"}, {"B.OUT", "old B"}, {"W.FSC", "old W"}, {"RUN.OUT", "next"}},
         false,
         " was not obeyed and is now "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempCwd cwd;
        for (const auto& [name, bytes] : earlier)
            WriteFile(name, bytes);
        CommitKilledAfterFirstRename();
        ASSERT_EQ(ReadFile("A.OUT"), "new A");
        ASSERT_EQ(ReadFile("B.OUT"), "old B");
        ASSERT_NE(journal(), "none");
        row.between();
        const Files leftBefore = [&] {
            Files left;
            for (const auto& [name, bytes] : FolderContents())
                if (name.rfind(".qb~", 0) == 0)
                    left[name] = bytes;
            return left;
        }();
        std::vector<std::string> told;
        SetCommitRecoveryReport([&](const std::string& line) { told.push_back(line); });
        {
            PendingOutputs next;
            next.Create("RUN.OUT").Write("next");
            next.Commit();
        }
        SetCommitRecoveryReport(nullptr);
        Files outputs, left;
        for (const auto& [name, bytes] : FolderContents())
            (name.rfind(".qb~", 0) == 0 ? left : outputs)[name] = bytes;
        EXPECT_EQ(outputs, row.after);
        ASSERT_EQ(told.size(), 1u);
        if (row.obeyed) {
            EXPECT_EQ(left, Files{});
            EXPECT_EQ(told[0], "Finished an interrupted commit in \"./\"" + row.said);
        } else {
            // Set aside under a name of its own, and every file it named still there.
            Files expected = leftBefore;
            EXPECT_EQ(journal(), "none");
            for (const auto& [n, bytes] : leftBefore)
                if (IsCommitJournalName(n)) {
                    expected.erase(n);
                    expected[n + ".aside"] = bytes;
                }
            EXPECT_EQ(left, expected);
            EXPECT_NE(told[0].find(row.said), std::string::npos) << told[0];
        }
    }
}

// A commit under way is its run's own: another run that writes into the folder meanwhile (here from inside
// the first rename) finds its journal locked and leaves it, and the commit ends as it would have.
int gRenamesBeforeOtherRun = 0;
int RenameThenAnotherRun(const char* from, const char* to) {
    const int result = std::rename(from, to);
    if (gRenamesBeforeOtherRun++ == 0) {
        PendingOutputs other;
        other.Create("OTHER.OUT").Write("other");
        other.Commit();
    }
    return result;
}

TEST(PendingOutputs, ACommitUnderWayIsLeftToItsRun) {
    TempCwd cwd;
    WriteFile("A.OUT", "old A");
    WriteFile("B.OUT", "old B");
    gRenamesBeforeOtherRun = 0;
    std::vector<std::string> told;
    SetCommitRecoveryReport([&](const std::string& line) { told.push_back(line); });
    {
        const qbtest::PendingFileCalls calls(nullptr, RenameThenAnotherRun);
        PendingOutputs outputs;
        outputs.Create("A.OUT").Write("new A");
        outputs.Create("B.OUT").Write("new B");
        outputs.Commit();
    }
    SetCommitRecoveryReport(nullptr);
    EXPECT_EQ(gRenamesBeforeOtherRun, 3);
    EXPECT_EQ(told, std::vector<std::string>{});
    EXPECT_EQ(FolderContents(), (std::map<std::string, std::string>{
                                    {"A.OUT", "new A"}, {"B.OUT", "new B"}, {"OTHER.OUT", "other"}}));
}

// ---- One recovery at a time, once, and each user's own

// body run as user (0: as the test runs) in a child; the lines it gives back, one a line.
std::vector<std::string> LinesOfChild(uid_t user, const std::function<std::vector<std::string>()>& body) {
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    const int status = qbtest::WaitStatusOfChild({}, [&] {
        ::close(pipeEnds[0]);
        // Another user's state folder is not this user's: none.
        if (user != 0)
            ::setenv("XDG_STATE_HOME", ("/tmp/qb-no-state-" + std::to_string(user)).c_str(), 1);
        if (user != 0 && (::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(126);
        std::string out;
        try {
            for (const std::string& line : body())
                out += line + "\n";
        } catch (const RunTimeError& e) {
            out += std::string("raised: ") + e.what() + "\n";
        }
        EXPECT_EQ(::write(pipeEnds[1], out.data(), out.size()), static_cast<ssize_t>(out.size()));
        ::_exit(0);
    });
    ::close(pipeEnds[1]);
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        all.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(all.substr(at, end - at));
    return lines;
}

// The next run of the user in the folder: what it says.
std::vector<std::string> NextRunSays() {
    std::vector<std::string> told;
    SetCommitRecoveryReport([&](const std::string& line) { told.push_back(line); });
    {
        PendingOutputs next;
        next.Create("RUN.OUT").Write("next");
        next.Commit();
    }
    SetCommitRecoveryReport(nullptr);
    return told;
}

const std::map<std::string, std::string> kEarlier = {
    {"A.OUT", "old A"}, {"B.OUT", "old B"}, {"W.FSC", "old W"}};
const std::map<std::string, std::string> kFinished = {
    {"A.OUT", "new A"}, {"B.OUT", "new B"}, {"C.NEW", "new C"}, {"RUN.OUT", "next"}};
const std::string kFinishedLine =
    "Finished an interrupted commit in \"./\"; named: B.OUT, C.NEW; removed: W.FSC";

// The files of the folder by kind: outputs, and the program's (".qb~...").
std::map<std::string, std::string> Outputs(bool program) {
    std::map<std::string, std::string> found;
    for (const auto& [name, bytes] : FolderContents())
        if ((name.rfind(".qb~", 0) == 0) == program)
            found[name] = bytes;
    return found;
}

// Another user's files in a folder both users write (sticky, as /tmp is, or not): a journal, forged or
// that user's own, a temporary file and a lock file are neither renamed, removed nor followed, and stop
// nothing of the user's: the user's cut-short commit is finished and its left temporary files go; they
// are told in one line.
TEST(CutShortCommits, AnotherUsersJournalInASharedFolderStopsNothingOfTheUsers) {
    const uid_t user = 4321, other = 4242;
    for (const mode_t mode : {mode_t{0777}, mode_t{01777}}) {
        for (const bool forged : {true, false}) {
            SCOPED_TRACE(std::string(mode == 0777 ? "not sticky" : "sticky") +
                         (forged ? ", forged" : ", real"));
            TempCwd cwd;
            ASSERT_EQ(::chmod(".", mode), 0);
            if (!forged) {
                // The other user's own commit, cut short: its journal and temporary files.
                for (const auto& [name, bytes] : kEarlier) {
                    WriteFile(name, bytes);
                    ASSERT_EQ(::chown(name.c_str(), other, other), 0);
                }
                CommitKilledAfterFirstRename(other);
                for (const auto& [name, bytes] : Outputs(false))
                    ::unlink(name.c_str());
                for (const auto& [name, bytes] : Outputs(true))
                    if (!IsCommitJournalName(name))
                        ::unlink(name.c_str());
            } else {
                WriteFile(".qb~commit-999999-1", "x\n");
                ASSERT_EQ(::chown(".qb~commit-999999-1", other, other), 0);
            }
            WriteFile(".qb~999999-5", "the other's");
            WriteFile(".qb~new", "");
            WriteFile(".qb~new-" + std::to_string(user), "");
            for (const char* name : {".qb~999999-5", ".qb~new"})
                ASSERT_EQ(::chown(name, other, other), 0);
            ASSERT_EQ(::chown((".qb~new-" + std::to_string(user)).c_str(), other, other), 0);
            const auto others = Outputs(true);
            for (const auto& [name, bytes] : kEarlier) {
                WriteFile(name, bytes);
                ASSERT_EQ(::chown(name.c_str(), user, user), 0);
            }
            CommitKilledAfterFirstRename(user);
            const std::vector<std::string> told = LinesOfChild(user, NextRunSays);
            EXPECT_EQ(told, (std::vector<std::string>{kFinishedLine,
                                                      "Passed over 1 journal of another user in \"./\""}));
            EXPECT_EQ(Outputs(false), kFinished);
            EXPECT_EQ(Outputs(true), others); // the user's left files gone, the other's as they were
            for (const auto& [name, bytes] : others) {
                struct stat st {};
                EXPECT_TRUE(::lstat(name.c_str(), &st) == 0 && st.st_uid == other) << name;
            }
            // A new file's lock is the user's own: another user's file of its name stops no append.
            EXPECT_EQ(LinesOfChild(user,
                                   [] {
                                       PendingOutputs outputs;
                                       outputs.LockForAppend({"K.NEW"});
                                       outputs.Append("K.NEW").Write("kept");
                                       outputs.Commit();
                                       return std::vector<std::string>{};
                                   }),
                      std::vector<std::string>{});
            EXPECT_EQ(ReadFile("K.NEW"), "kept");
        }
    }
}

// A folder the user cannot write: the error names the file it could not make.
TEST(CutShortCommits, ANewFileThatCannotBeMadeIsNamed) {
    TempCwd cwd;
    ASSERT_EQ(::chmod(".", 0755), 0);
    const std::vector<std::string> said = LinesOfChild(4321, [] {
        PendingOutputs outputs;
        outputs.LockForAppend({"K.NEW"});
        return std::vector<std::string>{};
    });
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Permission denied"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("\"K.NEW\""), std::string::npos) << said[0];
}

// A journal a live run holds (committing, or finishing it) is that run's alone: another run that writes
// into the folder meanwhile neither follows it nor removes the temporary files it names, and says nothing;
// a run that must settle it first waits for it (a probe of the lock, let go while the run waits), then
// finds it gone or follows it; a stopped wait ends the run.
TEST(CutShortCommits, AJournalALiveRunHoldsIsLeftToItOrWaitedFor) {
    TempCwd cwd;
    for (const auto& [name, bytes] : kEarlier)
        WriteFile(name, bytes);
    CommitKilledAfterFirstRename();
    const std::vector<std::string> journals = NamesStarting(kCommitJournalPrefix);
    ASSERT_EQ(journals.size(), 1u);
    int held = ::open(journals[0].c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto killed = Outputs(true);

    EXPECT_EQ(NextRunSays(), std::vector<std::string>{});
    EXPECT_EQ(Outputs(true), killed);
    EXPECT_EQ(ReadFile("B.OUT"), "old B");
    EXPECT_TRUE(CutShortCommitWaits(""));
    const CommitRecovery busy = FinishCutShortCommits("");
    ASSERT_EQ(busy.journals.size(), 1u);
    EXPECT_EQ(busy.journals[0].state, CommitRecovery::Journal::State::Busy);
    EXPECT_FALSE(busy.Obeyed());
    try {
        FinishCutShortCommits("", LockWait{std::chrono::milliseconds(60000), [] { return true; }});
        ADD_FAILURE() << "a stopped wait went on";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), kErrCancel);
    }
    int waits = 0;
    const CommitRecovery after = FinishCutShortCommits("", LockWait{std::chrono::milliseconds(60000), [&] {
                                                                        if (waits++ == 0)
                                                                            ::close(std::exchange(held, -1));
                                                                        return false;
                                                                    }});
    EXPECT_EQ(waits, 1);
    ASSERT_EQ(after.journals.size(), 1u);
    EXPECT_EQ(CommitRecoveryLine("", after.journals[0]), kFinishedLine);
    EXPECT_EQ(NamesStarting(kCommitJournalPrefix), std::vector<std::string>{});
    if (held >= 0)
        ::close(held);
}

// A run waits only for a journal the reader would take: the user's own regular file that nobody else may
// write. Whatever else stands under a journal's name is refused unread and holds up no run.
TEST(CutShortCommits, OnlyAJournalTheReaderTakesIsWaitedFor) {
    TempCwd cwd;
    const std::string name = std::string(kCommitJournalPrefix) + "1-1";
    struct Row {
        const char* what;
        std::function<void()> make;
        bool waits;
    } rows[] = {
        {"own", [&] { WriteFile(name, "x\n"); }, true},
        {"group may write",
         [&] {
             WriteFile(name, "x\n");
             ::chmod(name.c_str(), 0620);
         },
         false},
        {"others may write",
         [&] {
             WriteFile(name, "x\n");
             ::chmod(name.c_str(), 0602);
         },
         false},
        {"another user's",
         [&] {
             WriteFile(name, "x\n");
             ASSERT_EQ(::chown(name.c_str(), 4242, static_cast<gid_t>(-1)), 0);
         },
         false},
        {"a link to the user's file",
         [&] {
             WriteFile("target", "x\n");
             ASSERT_EQ(::symlink("target", name.c_str()), 0);
         },
         false},
        {"a folder", [&] { QDir().mkpath(QString::fromStdString(name)); }, false},
        {"a FIFO", [&] { qbtest::MakeFifo(name); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QDir().rmdir(QString::fromStdString(name));
        ::unlink(name.c_str());
        ::unlink("target");
        row.make();
        EXPECT_EQ(CutShortCommitWaits(""), row.waits);
        EXPECT_EQ(OwnJournal(name, 100).state() == OwnJournal::State::Read, row.waits);
    }
}

// A journal followed that its folder no longer lets go is made to say it is done, told once: no later run
// follows it again (the outputs it left stay as they are), and the first that can removes it.
TEST(CutShortCommits, AJournalFollowedThatCannotBeRemovedIsFollowedOnce) {
    TempCwd cwd;
    for (const auto& [name, bytes] : kEarlier)
        WriteFile(name, bytes);
    CommitKilledAfterFirstRename();
    const std::vector<std::string> journals = NamesStarting(kCommitJournalPrefix);
    ASSERT_EQ(journals.size(), 1u);
    ASSERT_EQ(::chmod(".", 0555), 0);
    std::string first;
    {
        const qbtest::PermissionsHold hold;
        const CommitRecovery recovery = FinishCutShortCommits("");
        ASSERT_EQ(recovery.journals.size(), 1u);
        EXPECT_EQ(recovery.journals[0].state, CommitRecovery::Journal::State::MadeDone);
        first = CommitRecoveryLine("", recovery.journals[0]);
    }
    ASSERT_EQ(::chmod(".", 0755), 0);
    EXPECT_NE(first.find("left as they are: B.OUT, C.NEW, W.FSC"), std::string::npos) << first;
    EXPECT_NE(first.find("its journal cannot be removed and now says it is done: \"" + journals[0] + "\""),
              std::string::npos)
        << first;
    EXPECT_EQ(NamesStarting(kCommitJournalPrefix), journals);
    const CommitRecovery again = FinishCutShortCommits("");
    ASSERT_EQ(again.journals.size(), 1u);
    EXPECT_EQ(CommitRecoveryLine("", again.journals[0]), "");
    EXPECT_EQ(NamesStarting(kCommitJournalPrefix), std::vector<std::string>{});
    EXPECT_EQ(ReadFile("B.OUT"), "old B");
    EXPECT_FALSE(qbtest::FileExists("C.NEW"));
    EXPECT_EQ(ReadFile("W.FSC"), "old W");
}

// A damaged journal costs one pass over its bytes: its digest is checked before its lines are split, so
// that one of millions of line ends is set aside without a piece of memory for each.
TEST(CutShortCommits, ADamagedJournalIsSetAsideInOnePass) {
    TempCwd cwd;
    WriteFile(".qb~commit-1-1", "Quillbrook commit journal 2\n" + std::string(std::size_t{40} << 20, '\n'));
    const std::vector<std::string> said = LinesOfChild(0, [] {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        const CommitRecovery recovery = FinishCutShortCommits("");
        ::getrusage(RUSAGE_SELF, &after);
        return std::vector<std::string>{std::to_string((after.ru_maxrss - before.ru_maxrss) >> 10),
                                        CommitRecoveryLine("", recovery.journals.at(0))};
    });
    ASSERT_EQ(said.size(), 2u);
    EXPECT_LT(std::stol(said[0]), 300) << "MB more held while the journal was read";
    EXPECT_EQ(said[1],
              "The journal of an interrupted commit was not obeyed and is now \".qb~commit-1-1.aside\"");
}

} // namespace
