// A run ended from outside: a signal noted at any point before the commit's first rename (SIGBUS too, when
// another program sent it) ends the program by that signal with every earlier file as it was; a signal
// ignored at start stays ignored.
#include "TestSupport.h"

#include "commit/PendingFile.h"
#include "platform/EndSignals.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using qbtest::FolderDigest;
using qbtest::TempCwd;
using qbtest::WriteFile;

namespace {

TEST(EndSignals, ASignalBeforeTheCommitsFirstRenameEndsTheRunWithNothingRenamed) {
    struct Row {
        const char* name;
        int signal;
        std::function<void(qb::PendingOutputs&)> write;
    } rows[] = {
        {"one output", SIGTERM, [](qb::PendingOutputs& o) { o.Create("A.OUT").Write("new a"); }},
        {"two outputs, the first closed", SIGINT,
         [](qb::PendingOutputs& o) {
             o.Create("A.OUT").Write("new a");
             o.Close("A.OUT");
             o.Create("B.OUT").Write("new b");
         }},
        {"an appended keep file and an output", SIGHUP,
         [](qb::PendingOutputs& o) {
             o.Append("K.KEP").Write("appended\r\n");
             o.Create("A.OUT").Write("new a");
         }},
        {"a keep file the run creates", SIGTERM,
         [](qb::PendingOutputs& o) { o.Append("NEW.KEP").Write("appended\r\n"); }},
        // sent from outside (raise: SI_TKILL), not a fault in a mapping
        {"a SIGBUS sent, two outputs", SIGBUS,
         [](qb::PendingOutputs& o) {
             o.Create("A.OUT").Write("new a");
             o.Append("K.KEP").Write("appended\r\n");
         }},
    };
    for (const Row& row : rows) {
        TempCwd cwd;
        WriteFile("A.OUT", "earlier a");
        WriteFile("K.KEP", "kept\r\n");
        const auto before = FolderDigest();
        const int status = qbtest::WaitStatusOfChild({}, [&] {
            qb::PendingOutputs outputs;
            row.write(outputs);
            ::raise(row.signal); // noted only: the run goes on to its commit
            outputs.Commit();
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << row.name << ": " << status;
        EXPECT_EQ(FolderDigest(), before) << row.name;
    }
}

TEST(EndSignals, ASignalIgnoredAtStartStaysIgnored) {
    struct Row {
        std::initializer_list<int> ignored;
        int raised;
        int noted; // what the program notes of it
    } rows[] = {
        {{SIGHUP}, SIGHUP, 0}, // started under nohup
        {{SIGINT}, SIGINT, 0}, // started in the background by a shell without job control
        {{SIGTERM}, SIGTERM, 0}, {{SIGHUP}, SIGTERM, SIGTERM}, // only the ignored one
        {{}, SIGHUP, SIGHUP},    {{SIGBUS}, SIGBUS, 0},
        {{}, SIGBUS, SIGBUS},    {{SIGBUS}, SIGTERM, SIGTERM},
    };
    for (const Row& row : rows) {
        const int status = qbtest::WaitStatusOfChild(row.ignored, [&] {
            ::raise(row.raised);
            ::_exit(qb::EndSignalPending());
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == row.noted)
            << "raised " << row.raised << ": " << status;
    }
}

} // namespace
