// The pending outputs of a run: nothing of an earlier file of the same name changes until the run commits,
// everything of the run goes when it does not, and no temporary file is left either way.
#include "TestSupport.h"

#include "platform/PendingFile.h"
#include "platform/RunTimeError.h"

#include <QDir>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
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

} // namespace
