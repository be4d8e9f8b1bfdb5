// quillbrook-bench: runs one tool headless for timing and acceptance. Not part of the program users start.
//   quillbrook-bench run [--gui] TOOL ARGS...
// Exit status: 0 done; 3 zero records or zero hits (the run's outputs gone); 4 refused as the tool's windows
// refuse (the message's title and text on stderr, nothing written); 1 run-time error; 2 usage.
// With QB_BENCH_STOP=POINT in its environment the run stops itself (SIGSTOP) once, at that point, so that
// a test can end it there, by a signal, every time:
//   start      before the tool runs
//   write:N    before the first write of output bytes made once N bytes have been written (write:0, the
//              first write: the outputs are there, nothing written to them yet)
//   copy       before an appended file's earlier content is first copied in the kernel
//   copied     right after the first copy in the kernel (of an earlier content, or of what a run appends in
//              place)
//   renamed    right after the first output takes its final name
//   held       when a lock the run asks for is found held by another run, before the run waits for it
// With QB_BENCH_READS=FILE the run counts the bytes it reads of FILE (pread, by any name of that file) and
// maps of it (mmap), and says them on stderr after its own line, its status unchanged:
//   reads of FILE: read N, mapped M, size S
// With QB_BENCH_RECORD_LIMIT=N a record file may hold N bytes at most instead of 2,147,483,647, so that a
// test reaches the limit without writing gigabytes.
#include "BenchTools.h"

#include "commit/CommitJournal.h"
#include "commit/CommitTestHooks.h"
#include "commit/EarlierCopy.h"
#include "commit/PendingFile.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "platform/RawIO.h"
#include "platform/ReadCounts.h"
#include "platform/WriteTestHooks.h"
#include "records/RecordFileLimit.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool gStopped = false;
long long gStopAfterBytes = -1; // write:N
long long gBytesWritten = 0;

void StopHere() {
    if (gStopped)
        return;
    gStopped = true;
    std::raise(SIGSTOP);
}

ssize_t WriteStoppingAt(int fd, const void* bytes, std::size_t count) {
    if (gStopAfterBytes >= 0 && gBytesWritten >= gStopAfterBytes)
        StopHere();
    const ssize_t w = ::write(fd, bytes, count);
    if (w > 0)
        gBytesWritten += w;
    return w;
}

ssize_t CopyStoppingFirst(int from, off_t* fromAt, int to, off_t* toAt, std::size_t bytes, unsigned flags) {
    StopHere();
    return ::copy_file_range(from, fromAt, to, toAt, bytes, flags);
}

ssize_t CopyThenStop(int from, off_t* fromAt, int to, off_t* toAt, std::size_t bytes, unsigned flags) {
    const ssize_t copied = ::copy_file_range(from, fromAt, to, toAt, bytes, flags);
    StopHere();
    return copied;
}

int RenameThenStop(const char* from, const char* to) {
    const int result = std::rename(from, to);
    StopHere();
    return result;
}

int FlockStoppingWhenHeld(int fd, int operation) {
    const int result = ::flock(fd, operation);
    if (result != 0 && errno == EWOULDBLOCK) {
        StopHere();
        errno = EWOULDBLOCK;
    }
    return result;
}

// The point QB_BENCH_STOP names: set up to stop there. False for a point the runner does not know.
bool SetUpStopPoint() {
    const char* named = std::getenv("QB_BENCH_STOP");
    if (!named || !*named)
        return true;
    const std::string point = named;
    if (point == "start")
        StopHere();
    else if (point == "copy")
        qb::SetCopyRangeCallForTests(CopyStoppingFirst);
    else if (point == "copied")
        qb::SetCopyRangeCallForTests(CopyThenStop);
    else if (point == "renamed")
        qb::SetRenameCallForTests(RenameThenStop);
    else if (point == "held")
        qb::SetFlockCallForTests(FlockStoppingWhenHeld);
    else if (point.rfind("write:", 0) == 0 && point.size() > 6 &&
             point.find_first_not_of("0123456789", 6) == std::string::npos)
        gStopAfterBytes = std::stoll(point.substr(6));
    else
        return false;
    if (gStopAfterBytes >= 0)
        qb::SetWriteCallForTests(WriteStoppingAt);
    return true;
}

// The file QB_BENCH_READS names, set up to be counted; "" when there is none. A file that is not there is
// counted as one nothing reads.
std::string SetUpReadCount() {
    const char* named = std::getenv("QB_BENCH_READS");
    if (!named || !*named)
        return {};
    qb::CountReadsOf(named);
    return named;
}

// QB_BENCH_RECORD_LIMIT: false when it is not a number of bytes.
bool SetUpRecordLimit() {
    const char* named = std::getenv("QB_BENCH_RECORD_LIMIT");
    if (!named || !*named)
        return true;
    const std::string bytes = named;
    if (bytes.find_first_not_of("0123456789") != std::string::npos || bytes.size() > 18)
        return false;
    qb::SetRecordFileByteLimitForTests(std::stoll(bytes));
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: quillbrook-bench run [--gui] TOOL ARGS...\ntools:\n");
    for (const auto& t : qbbench::BenchToolList())
        std::fprintf(stderr, "  %s %s%s\n", t.name.c_str(), t.usage.c_str(), t.gui ? "  (also --gui)" : "");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "run") != 0)
        return Usage();
    int at = 2;
    const bool gui = std::strcmp(argv[at], "--gui") == 0;
    if (gui)
        ++at;
    if (at >= argc)
        return Usage();
    const std::string name = argv[at++];
    const std::vector<std::string> args(argv + at, argv + argc);
    qb::TreatFileSizeLimitAsFullDisk();

    if (gui && !qbbench::HaveGuiSession()) {
        std::fprintf(stderr, "this runner has no --gui (built without the windows)\n");
        return 2;
    }
    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = qbbench::StartGuiSession(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    qb::EndRunsOnSignals();
    // A commit that an earlier run left cut short, finished before this run writes: said in one line.
    qb::SetCommitRecoveryReport([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    bool known = false;
    for (const auto& tool : qbbench::BenchToolList())
        known = known || tool.name == name;
    if (!known)
        return Usage();
    if (!SetUpStopPoint()) {
        std::fprintf(stderr, "QB_BENCH_STOP: no such point\n");
        return 2;
    }
    if (!SetUpRecordLimit()) {
        std::fprintf(stderr, "QB_BENCH_RECORD_LIMIT: not a number of bytes\n");
        return 2;
    }
    const std::string counted = SetUpReadCount();
    const int status = qbbench::RunTool(name, gui, args);
    if (!counted.empty()) {
        const qb::ReadCounts reads = qb::CountedReads();
        std::fprintf(stderr, "reads of %s: read %lld, mapped %lld, size %lld\n", counted.c_str(), reads.read,
                     reads.mapped, reads.size);
    }
    return status;
}
