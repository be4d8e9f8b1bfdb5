#pragma once
// Small helpers shared by the tests: temporary folders, whole-file reads and writes.
#include "commit/CommitTestHooks.h"
#include "commit/PendingFile.h"
#include "platform/LineReader.h"
#include "platform/Progress.h"
#include "platform/WriteTestHooks.h"

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace qbtest {

// Points the settings store at a fresh temporary folder for this test program.
void IsolateSettings();

// Puts back the process-wide state of the engines that tests change, as a fresh program has it: the
// reader's buffer size, the current folder and an empty settings store. The test main runs it (and, for
// window tests, the reset of the windows' state) before every test, so that no test sees what an earlier one
// left, whatever their order.
void ResetProcessState();

// One text that a 16-byte scan is tried on against its plain loop (ForEachScanText).
struct ScanText {
    char* data;
    std::size_t length;
    std::size_t slack; // bytes between the text's end and the page that cannot be read
    int at;            // the place of the one changed byte, or -1
    int value;         // that byte's value, or the seed of a text whose every place changes, or -1
    std::string_view View() const { return {data, length}; }
    // Where the text lies and what it holds, for a failure's message.
    std::string Where() const;
};

// The texts the 16-byte scans are tried on against their plain loops: every length to 40 (whole blocks, an
// overlapping last block, texts shorter than a block) at every alignment within 16 bytes. For each: the text
// all of fill bytes, then one byte of each value at each place among fill bytes, then texts whose every place
// takes every value (byte j is seed + j). The text lies in a page that a page no one may read follows, and
// at one placement of each length it ends against that page, so a scan that reads past the text's end
// faults; at the others beyond bytes lie between, which a scan must not take for the text's. check may
// change the text (a scan in place): each text is written afresh.
void ForEachScanText(char fill, char beyond, const std::function<void(const ScanText& text)>& check);

// Sets the line reader's buffer while it lives (small, so that small fixtures cross buffer boundaries) and
// puts the earlier size back, also when an assertion ends the test early.
class LineReaderSmallBuffer {
public:
    explicit LineReaderSmallBuffer(std::size_t bytes = 7) : previous_(qb::LineReader::DefaultBufferBytes()) {
        qb::LineReader::SetDefaultBufferBytes(bytes);
    }
    ~LineReaderSmallBuffer() { qb::LineReader::SetDefaultBufferBytes(previous_); }
    LineReaderSmallBuffer(const LineReaderSmallBuffer&) = delete;
    LineReaderSmallBuffer& operator=(const LineReaderSmallBuffer&) = delete;

private:
    std::size_t previous_;
};

// A temporary folder made current for the life of the object.
class TempCwd {
public:
    TempCwd();
    ~TempCwd();
    std::string Path(const std::string& name) const;
    const QTemporaryDir& dir() const { return dir_; }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// While it lives, a file written can grow to `bytes` and no further: a write past that fails as on a full
// disk (error 61).
class DiskFullAfter {
public:
    explicit DiskFullAfter(long long bytes);
    ~DiskFullAfter();
    DiskFullAfter(const DiskFullAfter&) = delete;
    DiskFullAfter& operator=(const DiskFullAfter&) = delete;

private:
    unsigned long long previousLimit_;
    void (*previousHandler_)(int);
};

// While it lives, the pending outputs copy an earlier file with copy, rename with rename, create and lock
// their temporary files with open and lock, and keep an earlier file with link (null: the system's call),
// however the test ends.
class PendingFileCalls {
public:
    PendingFileCalls(qb::CopyRangeCall copy, qb::RenameCall rename, qb::OpenCall open = nullptr,
                     qb::LockCall lock = nullptr, qb::LinkCall link = nullptr) {
        qb::SetCopyRangeCallForTests(copy);
        qb::SetRenameCallForTests(rename);
        qb::SetTemporaryOpenCallForTests(open);
        qb::SetTemporaryLockCallForTests(lock);
        qb::SetLinkCallForTests(link);
    }
    ~PendingFileCalls() {
        qb::SetCopyRangeCallForTests(nullptr);
        qb::SetRenameCallForTests(nullptr);
        qb::SetTemporaryOpenCallForTests(nullptr);
        qb::SetTemporaryLockCallForTests(nullptr);
        qb::SetLinkCallForTests(nullptr);
    }
    PendingFileCalls(const PendingFileCalls&) = delete;
    PendingFileCalls& operator=(const PendingFileCalls&) = delete;
};

// While it lives, every flock of the program is lock, and the pending outputs give a new file the group of
// the file it replaces with chown (null: the system's calls), however the test ends.
class LockCalls {
public:
    explicit LockCalls(qb::FlockCall lock, qb::ChownCall chown = nullptr) {
        qb::SetFlockCallForTests(lock);
        qb::SetChownCallForTests(chown);
    }
    ~LockCalls() {
        qb::SetFlockCallForTests(nullptr);
        qb::SetChownCallForTests(nullptr);
    }
    LockCalls(const LockCalls&) = delete;
    LockCalls& operator=(const LockCalls&) = delete;
};
// flock as a network file system answers it: EBADF for a descriptor not open for writing (a folder
// included); and as a file system without locks does, with ENOLCK or EOPNOTSUPP.
int FlockAsNetworkFileSystem(int fd, int operation);
int FlockWithoutLocks(int fd, int operation);
int FlockNotSupported(int fd, int operation);

// A rename call for PendingFileCalls that fails with EPERM (a file that may not be replaced) at its n-th call
// after FailRenameAt(n), and renames as the system does otherwise; n 0 never fails.
void FailRenameAt(int n);
int RenameFailingAsSet(const char* from, const char* to);

// While it lives, file permissions hold for this process even when it runs as root (as CI does): the rights
// that would let it read or write past them are set aside, and come back at the end.
class PermissionsHold {
public:
    PermissionsHold();
    ~PermissionsHold();
    PermissionsHold(const PermissionsHold&) = delete;
    PermissionsHold& operator=(const PermissionsHold&) = delete;

private:
    std::uint32_t savedEffective_[2] = {};
};

// Makes a FIFO at path (a file that would hold up whoever opens it until its other end is opened).
void MakeFifo(const std::string& path);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
std::string Fixture(const std::string& name);      // path under tests/fixtures
std::string FixtureBytes(const std::string& name); // the bytes of that file

// Every entry of the current folder, hidden ones too: a file with its bytes (one of more than 64 MiB, a
// sparse one say, as "<SIZE bytes in N blocks>"), a link as "<link TARGET>", a folder as "<folder>", anything
// else as "<not a file>". What a run left behind, to compare whole.
std::map<std::string, std::string> FolderContents();
// FolderContents with each file's bytes as "<SIZE bytes, DIGEST>": large folders compare and print cheaply
// (a failed comparison of whole contents diffs them line by line).
std::map<std::string, std::string> FolderDigest();

// The journal of a keep-write on the index ndx that appends to the keep file keep (both in the current
// folder, as they are now: keep's length is its length before the write) and asks the next run to clear three
// thousand million entries of the index: whole, and sealed as its writer seals it (SealedJournal), but
// asking what no writer asks.
std::string KeepJournalPastTheIndex(const std::string& keep, const std::string& ndx);

// Runs body in a child process that handles the end signals as the program does (after ignoring those in
// ignored, as a caller such as nohup does); the child's wait status. The child ends with exit status 0
// unless body ends it.
int WaitStatusOfChild(std::initializer_list<int> ignored, const std::function<void()>& body);

// Counts the times an engine reports more lines than before: a writer that reports every line it writes
// lets the window's sink yield on its own clock.
class LineTally final : public qb::Progress {
public:
    bool Update(std::int64_t lines, std::int64_t) override {
        reported += lines > last ? 1 : 0;
        last = lines;
        return false;
    }
    void Finish(std::int64_t, std::int64_t) override {}
    std::int64_t reported = 0;
    std::int64_t last = 0;
};

} // namespace qbtest
