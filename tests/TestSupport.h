#pragma once
// Small helpers shared by the tests: temporary folders, whole-file reads and writes.
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace qbtest {

// Points the settings store at a fresh temporary folder for this test program.
void IsolateSettings();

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

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
std::string Fixture(const std::string& name); // path under tests/fixtures

} // namespace qbtest
