#include "commit/TemporaryFiles.h"

#include "commit/CommitTestHooks.h"
#include "commit/FileLocks.h"
#include "platform/Paths.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

OpenCall gOpen = nullptr; // tests' stand-ins
LockCall gLock = nullptr;
LinkCall gLink = nullptr;

int OpenTemporary(const char* path, int flags, mode_t mode) {
    return gOpen ? gOpen(path, flags, mode) : ::open(path, flags, mode);
}

int LockTemporary(int fd) {
    return gLock ? gLock(fd, LOCK_EX | LOCK_NB) : Flock(fd, LOCK_EX | LOCK_NB);
}

// The next temporary name of this process in folder: short, so that a final name as long as the system
// allows still has room beside it.
std::string NextTemporaryName(const std::string& folder) {
    static unsigned next = 0;
    return folder + kTemporaryPrefix + std::to_string(::getpid()) + "-" + std::to_string(next++);
}

// Takes the lock of a new file: false, with errno set, on a failure other than a file system without locks
// (which still takes the output: RemoveLeftTemporaryFiles cannot lock its file either, so it does not touch
// it).
bool LockNewFile(int fd) {
    return LockTemporary(fd) == 0 || LocksUnsupported(errno);
}

// An anonymous file (O_TMPFILE) in folder, locked, then given its temporary name: no one sees the name before
// the lock is held. -1 where the file system makes no anonymous file, or cannot name one.
int CreateAnonymous(const std::string& folder, std::string& temp) {
    const int fd =
        OpenTemporary(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return -1;
        RaiseFromErrno(errno, kErrPathFileAccess);
    }
    auto fail = [fd](int err) {
        ::close(fd);
        RaiseFromErrno(err, kErrPathFileAccess);
    };
    if (!LockNewFile(fd))
        fail(errno);
    // Through /proc, which any process may; else by the descriptor itself, which only a privileged one may.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0;; ++attempt) {
        temp = NextTemporaryName(folder);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        int err = errno;
        if (err == ENOENT) {
            if (::linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0)
                return fd;
            err = errno;
            if (err == ENOENT || err == EPERM) {
                ::close(fd);
                temp.clear();
                return -1;
            }
        }
        if (err != EEXIST || attempt > 1000)
            fail(err);
    }
}

// Where there is no anonymous file: created under a name RemoveLeftTemporaryFiles never takes (the temporary
// name and a
// "~"), locked, then renamed to its temporary name. A process killed in that moment leaves the "~" file.
int CreateNamed(const std::string& folder, std::string& temp) {
    for (int attempt = 0;; ++attempt) {
        temp = NextTemporaryName(folder);
        const std::string hidden = temp + "~";
        const int fd =
            OpenTemporary(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno != EEXIST || attempt > 1000)
                RaiseFromErrno(errno, kErrPathFileAccess);
            continue;
        }
        if (LockNewFile(fd) && RenameUnlessThere(hidden, temp) == 0)
            return fd;
        const int err = errno;
        ::close(fd);
        std::remove(hidden.c_str());
        if (err != EEXIST || attempt > 1000)
            RaiseFromErrno(err, kErrPathFileAccess);
    }
}

} // namespace

void SetTemporaryOpenCallForTests(OpenCall call) {
    gOpen = call;
}

void SetTemporaryLockCallForTests(LockCall call) {
    gLock = call;
}

void SetLinkCallForTests(LinkCall call) {
    gLink = call;
}

// Private, so that no other user reads what is written to it; locked before any name of it appears, so that
// RemoveLeftTemporaryFiles never takes it for a file left behind.
int CreateTemporary(const std::string& folder, std::string& temp) {
    const int fd = CreateAnonymous(folder, temp);
    return fd >= 0 ? fd : CreateNamed(folder, temp);
}

std::string NewTemporaryName(const std::string& folder) {
    return NextTemporaryName(folder);
}

SavedFile SaveUnderTemporaryName(const std::string& path, bool aside, const std::string& name) {
    SavedFile saved;
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) {
        if (errno == ENOENT)
            return saved;
        RaiseFromErrno(errno, kErrPathFileAccess);
    }
    // The lock is taken before the second name appears; a file the user cannot read, or that is no regular
    // file, goes unlocked (RemoveLeftTemporaryFiles cannot open it, or does not touch it).
    if (S_ISREG(named.st_mode)) {
        saved.held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        // Held by another already (EWOULDBLOCK) is held all the same.
        if (saved.held >= 0 && LockTemporary(saved.held) != 0 && errno != EWOULDBLOCK &&
            !LocksUnsupported(errno)) {
            const int err = errno;
            ::close(saved.held);
            RaiseFromErrno(err, kErrPathFileAccess);
        }
    }
    const std::string folder = FolderOf(path);
    saved.aside = aside;
    for (int attempt = 0;; ++attempt) {
        saved.name = name.empty() ? NextTemporaryName(folder) : name;
        // A second name saves the file while its own name still names it; where the file system makes none,
        // the file is moved aside (its name is then missing until the commit's rename gives it the new file).
        int done = -1;
        if (!saved.aside) {
            done = gLink ? gLink(path.c_str(), saved.name.c_str()) : ::link(path.c_str(), saved.name.c_str());
            saved.aside = done != 0 && errno != EEXIST;
        }
        if (done != 0 && saved.aside)
            done = RenameUnlessThere(path, saved.name);
        if (done == 0)
            return saved;
        const int err = errno;
        if (err != EEXIST || attempt > 1000 || !name.empty()) {
            if (saved.held >= 0)
                ::close(saved.held);
            RaiseFromErrno(err, kErrPathFileAccess);
        }
    }
}

// Where the file system cannot tell a rename not to replace, the name is looked at first: the only other
// writer of a name of this process is a process of the same number on another machine.
int RenameUnlessThere(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
}

bool IsTemporaryName(std::string_view name) {
    const std::string_view prefix = kTemporaryPrefix;
    if (name.substr(0, prefix.size()) != prefix)
        return false;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    auto allDigits = [](std::string_view part) {
        return !part.empty() && part.size() <= 10 &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && allDigits(name.substr(0, dash)) &&
           allDigits(name.substr(dash + 1));
}

std::string NewFilesLockName() {
    return std::string(kTemporaryPrefix) + "new-" + std::to_string(::geteuid());
}

bool RemoveIfStill(const std::string& path, std::uint64_t dev, std::uint64_t ino, int at) {
    struct stat named {};
    if (path.empty() || ::fstatat(at, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != dev || named.st_ino != ino)
        return true;
    return ::unlinkat(at, path.c_str(), 0) == 0;
}

void RemoveLeftTemporaryFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const int at = ::dirfd(dir);
    const std::string own = kTemporaryPrefix + std::to_string(::getpid()) + "-";
    const std::string lockName = NewFilesLockName();
    while (const dirent* item = ::readdir(dir)) {
        // This process's own files are its live runs'.
        const bool lockFile = item->d_name == lockName;
        if ((!IsTemporaryName(item->d_name) && !lockFile) || std::string_view(item->d_name).starts_with(own))
            continue;
        struct stat named {};
        if (::fstatat(at, item->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid())
            continue;
        // A live run holds the lock of each of its temporary files, wherever it runs; opened for writing,
        // since a network file system locks nothing else.
        const int fd = ::openat(at, item->d_name, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && SameInode(opened, named) && Flock(fd, LOCK_EX | LOCK_NB) == 0)
            RemoveIfStill(item->d_name, opened.st_dev, opened.st_ino, at);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace qb
