#include "TestSupport.h"

#include "platform/LineReader.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <linux/capability.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qbtest {

void IsolateSettings() {
    static QTemporaryDir dir;
    qb::UseSettingsFolder(dir.path());
}

void ResetProcessState() {
    static const QString startFolder = QDir::currentPath();
    static const std::size_t readerBuffer = qb::LineReader::DefaultBufferBytes();
    qb::LineReader::SetDefaultBufferBytes(readerBuffer);
    QDir::setCurrent(startFolder);
    // Every test starts with an empty settings store: a font or a folder that one saved is not the next's.
    IsolateSettings();
    QFile::remove(qb::SettingsFilePath());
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

DiskFullAfter::DiskFullAfter(long long bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previousLimit_ = limit.rlim_cur;
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit");
}

DiskFullAfter::~DiskFullAfter() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(previousLimit_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

namespace {
// The process's capability sets, read or written through the kernel's own interface.
struct Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
};
} // namespace

PermissionsHold::PermissionsHold() {
    Capabilities caps;
    ::syscall(SYS_capget, &caps.header, caps.data);
    for (int k = 0; k < 2; ++k)
        savedEffective_[k] = caps.data[k].effective;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        caps.data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    ::syscall(SYS_capset, &caps.header, caps.data); // the rights stay permitted, to come back
}

PermissionsHold::~PermissionsHold() {
    Capabilities caps;
    ::syscall(SYS_capget, &caps.header, caps.data);
    for (int k = 0; k < 2; ++k)
        caps.data[k].effective = savedEffective_[k];
    ::syscall(SYS_capset, &caps.header, caps.data);
}

void MakeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path);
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

std::map<std::string, std::string> FolderContents() {
    // Names as bytes, read from the folder itself: a name that is not UTF-8 is listed as it is.
    std::map<std::string, std::string> entries;
    DIR* dir = ::opendir(".");
    if (!dir)
        return entries;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        ::lstat(name.c_str(), &st);
        entries[name] =
            S_ISLNK(st.st_mode)
                ? "<link " + QFileInfo(QString::fromStdString(name)).symLinkTarget().toStdString() + ">"
            : S_ISDIR(st.st_mode) ? "<folder>"
            : S_ISREG(st.st_mode) ? ReadFile(name)
                                  : "<not a file>";
    }
    ::closedir(dir);
    return entries;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string Fixture(const std::string& name) {
    return std::string(QB_FIXTURES) + "/" + name;
}

std::string FixtureBytes(const std::string& name) {
    return ReadFile(Fixture(name));
}

} // namespace qbtest
