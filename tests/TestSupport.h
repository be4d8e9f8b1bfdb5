#pragma once
// Small helpers shared by the tests: temporary folders, whole-file reads and writes.
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace qbtest {

// Points the settings store at a fresh temporary folder for this test program.
void IsolateSettings();

// Puts back the process-wide state of the engines that tests change, as a fresh program has it: the files
// open by number, the reader's buffer size and the current folder. The test main runs it (and, for window
// tests, the reset of the windows' state) before every test, so that no test sees what an earlier one
// left, whatever their order.
void ResetProcessState();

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

// Makes a FIFO at path (a file that would hold up whoever opens it until its other end is opened).
void MakeFifo(const std::string& path);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
std::string Fixture(const std::string& name); // path under tests/fixtures

} // namespace qbtest
