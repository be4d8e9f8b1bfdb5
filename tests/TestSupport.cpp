#include "TestSupport.h"

#include "platform/Settings.h"

#include <QDir>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace qbtest {

void IsolateSettings() {
    static QTemporaryDir dir;
    qb::UseSettingsFolder(dir.path());
}

TempCwd::TempCwd() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}
TempCwd::~TempCwd() {
    QDir::setCurrent(previous_);
}
std::string TempCwd::Path(const std::string& name) const {
    return dir_.path().toStdString() + "/" + name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string Fixture(const std::string& name) {
    return std::string(QB_FIXTURES) + "/" + name;
}

} // namespace qbtest
