/*
 * Test helpers that each change one piece of process state and put it back: the settings folder,
 * the current folder, the soft file-size limit and the effective capability set. The scoped
 * classes save what they change in their constructor and restore it in their destructor, so a
 * failing assertion still restores it. Around them sit whole-file reads and writes, byte-exact
 * folder snapshots, a hand-built commit journal and a forked child that handles end signals. There
 * are also a generator of scan inputs placed against an unreadable page, and substitute flock and
 * rename calls that fail on purpose.
 */
#include "TestSupport.h"

#include "commit/JournalFiles.h"
#include "platform/EndSignals.h"
#include "platform/LineReader.h"
#include "platform/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/capability.h>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qbtest {

void IsolateSettings() {
    // A static folder: every call points the store at the same folder, which lives until the
    // program exits.
    static QTemporaryDir dir;
    qb::UseSettingsFolder(dir.path());
}

void ResetProcessState() {
    // Both statics are taken on the first call, which the test main makes before any test runs, so
    // they hold the program's own defaults and later calls put those back.
    static const QString startFolder = QDir::currentPath();
    static const std::size_t readerBuffer = qb::LineReader::DefaultBufferBytes();
    qb::LineReader::SetDefaultBufferBytes(readerBuffer);
    QDir::setCurrent(startFolder);
    // Every test starts with an empty settings store: a font or a folder that one saved is not the next's.
    IsolateSettings();
    // The folder is reused across tests, so the settings file itself is removed to leave the store
    // empty.
    QFile::remove(qb::SettingsFilePath());
}

TempCwd::TempCwd() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}
// The body runs before dir_ is destroyed, so the process leaves the temporary folder before it is
// removed.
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
    // Only the soft limit is lowered; the hard limit read above is written back unchanged, and
    // setrlimit fails (throwing here) if bytes exceeds it.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit");
}

DiskFullAfter::~DiskFullAfter() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is restored; the hard limit stays as getrlimit reports it now.
    limit.rlim_cur = static_cast<rlim_t>(previousLimit_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

namespace {
// The process's capability sets, read or written through the kernel's own interface.
struct Capabilities {
    // Version 3 of the interface uses two 32-bit data words per set, hence data[2]; CAP_TO_INDEX
    // and CAP_TO_MASK pick the word and the bit.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
};
} // namespace

PermissionsHold::PermissionsHold() {
    Capabilities caps;
    ::syscall(SYS_capget, &caps.header, caps.data);
    for (int k = 0; k < 2; ++k)
        savedEffective_[k] = caps.data[k].effective;
    // Only the effective bits are cleared; the permitted set is unchanged, which is what lets the
    // destructor's capset raise them again.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        caps.data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    ::syscall(SYS_capset, &caps.header, caps.data); // the rights stay permitted, to come back
}

PermissionsHold::~PermissionsHold() {
    Capabilities caps;
    ::syscall(SYS_capget, &caps.header, caps.data);
    // The whole saved effective set is written back, so any other effective bit changed in the
    // meantime is reset too.
    for (int k = 0; k < 2; ++k)
        caps.data[k].effective = savedEffective_[k];
    ::syscall(SYS_capset, &caps.header, caps.data);
}

void MakeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path);
}

// A file that cannot be opened gives the same empty string as an empty file.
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

namespace {
// A file's bytes; for a file too large to read into memory (a sparse file far past the size of a record
// file), its size and the blocks given to it, which any write into it changes.
std::string ContentsOrSize(const std::string& name, const struct stat& st) {
    // 64 MiB; larger regular files are described by size and allocated blocks instead of being
    // read.
    constexpr off_t kReadUpTo = off_t{64} << 20;
    if (st.st_size <= kReadUpTo)
        return ReadFile(name);
    return "<" + std::to_string(st.st_size) + " bytes in " + std::to_string(st.st_blocks) + " blocks>";
}
} // namespace

std::map<std::string, std::string> FolderContents() {
    // Names as bytes, read from the folder itself: a name that is not UTF-8 is listed as it is.
    std::map<std::string, std::string> entries;
    DIR* dir = ::opendir(".");
    if (!dir)
        return entries;
    while (const dirent* item = ::readdir(dir)) {
        // The name is kept as raw bytes, with no conversion through QString.
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        // lstat, so a link is described as itself rather than followed; if lstat fails, st stays
        // zeroed and the entry reads "<not a file>".
        struct stat st {};
        ::lstat(name.c_str(), &st);
        entries[name] =
            S_ISLNK(st.st_mode)
                ? "<link " + QFileInfo(QString::fromStdString(name)).symLinkTarget().toStdString() + ">"
            : S_ISDIR(st.st_mode) ? "<folder>"
            : S_ISREG(st.st_mode) ? ContentsOrSize(name, st)
                                  : "<not a file>";
    }
    ::closedir(dir);
    return entries;
}

std::map<std::string, std::string> FolderDigest() {
    std::map<std::string, std::string> entries = FolderContents();
    // The bytes came from FolderContents; lstat again keeps the markers of links and folders. A
    // file over 64 MiB is digested from its size marker, not its contents.
    for (auto& [name, bytes] : entries) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const QByteArray digest =
            QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                     QCryptographicHash::Sha1)
                .toHex()
                .left(16);
        bytes = "<" + std::to_string(bytes.size()) + " bytes, " + digest.toStdString() + ">";
    }
    return entries;
}

std::string KeepJournalPastTheIndex(const std::string& keep, const std::string& ndx) {
    struct stat keepFile {
    }, ndxFile{};
    // Both files must exist: their sizes, device and inode numbers go into the journal text.
    if (::stat(keep.c_str(), &keepFile) != 0 || ::stat(ndx.c_str(), &ndxFile) != 0)
        throw std::runtime_error("no keep file or index to journal");
    const std::string earlier = std::to_string(keepFile.st_size);
    return qb::SealedJournal("Quillbrook commit journal 2\nD 0 %\nA " + qb::JournalName(keep) + " 1 " +
                             std::to_string(keepFile.st_dev) + " " + std::to_string(keepFile.st_ino) + " " +
                             earlier + " 10 0 .qb~1-2 0 0 " + earlier + " " + qb::JournalName(ndx) + " " +
                             std::to_string(ndxFile.st_dev) + " " + std::to_string(ndxFile.st_ino) +
                             "\nF 277 22 " + qb::JournalBytes(keep) + " 20 0000\nW 0 3000000000\n");
}

int WaitStatusOfChild(std::initializer_list<int> ignored, const std::function<void()>& body) {
    const pid_t child = ::fork();
    // In the child, the ignores come before EndRunsOnSignals, so the program's setup finds those
    // signals already ignored, as under nohup.
    if (child == 0) {
        for (const int sig : ignored)
            ::signal(sig, SIG_IGN);
        qb::EndRunsOnSignals();
        // _exit skips atexit handlers and static destructors, so the child does not tear down the
        // parent's test state a second time.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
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

std::string ScanText::Where() const {
    std::ostringstream where;
    where << "length " << length << ", " << slack << " bytes before the unreadable page";
    // at of -1 with value of -1 marks the plain fill-only text.
    if (at >= 0)
        where << ", byte " << value << " at " << at;
    else if (value >= 0)
        where << ", seed " << value;
    return where.str();
}

void ForEachScanText(char fill, char beyond, const std::function<void(const ScanText& text)>& check) {
    constexpr std::size_t kLongest = 40;
    // Two anonymous pages; the second is made unreadable below, so any read past the first page
    // faults.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* const mapped =
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::runtime_error("mmap failed");
    char* const unreadable = static_cast<char*>(mapped) + page;
    if (::mprotect(unreadable, page, PROT_NONE) != 0)
        throw std::runtime_error("mprotect failed");
    for (std::size_t length = 0; length <= kLongest; ++length) {
        for (std::size_t slack = 0; slack < 16; ++slack) {
            // The text ends slack bytes before the unreadable page; for example, length 5 and
            // slack 3 put it at unreadable - 8, with 3 beyond bytes after it.
            char* const text = unreadable - slack - length;
            // Rewritten before every check, because check may scan in place and change the text or
            // the bytes after it.
            const auto afresh = [&] {
                std::fill(text, text + length, fill);
                std::fill(text + length, unreadable, beyond);
            };
            afresh();
            check({text, length, slack, -1, -1});
            // length * 256 single-byte texts per placement: 10,240 at length 40.
            for (std::size_t at = 0; at < length; ++at) {
                for (int value = 0; value < 256; ++value) {
                    afresh();
                    text[at] = static_cast<char>(value);
                    check({text, length, slack, static_cast<int>(at), value});
                }
            }
            for (int seed = 0; seed < 256; ++seed) {
                afresh();
                for (std::size_t j = 0; j < length; ++j)
                    text[j] = static_cast<char>(seed + static_cast<int>(j));
                check({text, length, slack, -1, seed});
            }
        }
    }
    ::munmap(mapped, 2 * page);
}

namespace {
int gRenames = 0;
int gFailAtRename = 0;
} // namespace

int FlockAsNetworkFileSystem(int fd, int operation) {
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    // A failed fstat also gives EBADF, like a read-only descriptor or a folder.
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

int FlockWithoutLocks(int, int) {
    errno = ENOLCK;
    return -1;
}

int FlockNotSupported(int, int) {
    errno = EOPNOTSUPP;
    return -1;
}

void FailRenameAt(int n) {
    gRenames = 0;
    gFailAtRename = n;
}

int RenameFailingAsSet(const char* from, const char* to) {
    // The count restarts at FailRenameAt: with n = 2 the first rename goes through, the second
    // fails with EPERM and the third goes through; n = 0 never matches, since the count starts at
    // 1.
    if (++gRenames == gFailAtRename) {
        errno = EPERM;
        return -1;
    }
    return std::rename(from, to);
}

} // namespace qbtest
