// The pending outputs of a run: nothing of an earlier file of the same name changes until the run commits,
// everything of the run goes when it does not, and no temporary file is left either way.
#include "TestSupport.h"

#include "platform/PendingFile.h"
#include "platform/RunTimeError.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qb;
using qbtest::FolderContents;
using qbtest::ReadFile;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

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
    EXPECT_EQ(outputs.Paths(), (std::vector<std::string>{"A.OUT", std::string(255, 'n'), "LINK.OUT"}));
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
// not a live process's file, not this process's own, not a name that only looks like one.
TEST(PendingOutputs, TemporaryFilesOfEndedProcessesGoWhenARunWritesIntoTheirFolder) {
    TempCwd cwd;
    const std::string dead = std::to_string(EndedProcess());
    const std::string live = std::to_string(::getppid());
    struct Row {
        std::string name;
        bool stays;
    } rows[] = {
        {".qb~" + dead + "-0", false},
        {".qb~" + dead + "-17", false},
        {".qb~" + live + "-0", true},     // its run is still going
        {".qb~" + dead + "-0x", true},    // not the pattern
        {".qb~" + dead, true},            // not the pattern
        {"x.qb~" + dead + "-1", true},    // not the pattern
        {".qb~" + dead + "-2.kep", true}, // not the pattern
        {".qb~-" + dead + "-3", true},    // not the pattern
    };
    for (const Row& row : rows)
        WriteFile(row.name, "left");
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

// Two runs appending to one file: the second waits for the first to commit, then appends after it.
TEST(PendingOutputs, ASecondRunAppendingToAFileWaitsForTheFirst) {
    TempCwd cwd;
    WriteFile("K.KEP", "kept\r\n");
    for (const bool existing : {true, false}) {
        const std::string name = existing ? "K.KEP" : "NEW.KEP";
        PendingOutputs first;
        first.Append(name).Write("first\r\n");
        const pid_t second = ::fork();
        if (second == 0) {
            // Another program: none of this one's files, so not its lock either.
            for (int fd = 3; fd < 1024; ++fd)
                ::close(fd);
            PendingOutputs outputs;
            outputs.Append(name).Write("second\r\n");
            outputs.Commit();
            ::_exit(0);
        }
        ::usleep(300'000);
        int status = 0;
        EXPECT_EQ(::waitpid(second, &status, WNOHANG), 0) << name << ": the second run did not wait";
        first.Commit();
        ASSERT_EQ(::waitpid(second, &status, 0), second);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
        EXPECT_EQ(ReadFile(name), (existing ? "kept\r\n" : "") + std::string("first\r\nsecond\r\n")) << name;
    }
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
