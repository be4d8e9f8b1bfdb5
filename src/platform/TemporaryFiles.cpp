#include "platform/TemporaryFiles.h"

#include "platform/FileLocks.h"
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

// A short name of its own, so that a final name as long as the system allows still has room for it; opened
// by the exclusive create itself, so nothing can be put in its place before it is written. It is created
// private and locked at once, so that no other user reads what is written to it and no cleanup takes it for
// a file left behind.
int CreateTemporary(const std::string& folder, std::string& temp) {
    static unsigned next = 0;
    const std::string stem = folder + kTemporaryPrefix + std::to_string(::getpid()) + "-";
    for (int attempt = 0;; ++attempt) {
        temp = stem + std::to_string(next++);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            // A file system without locks still takes the output (the cleanup cannot lock its file either,
            // so it leaves it alone).
            if (Flock(fd, LOCK_EX | LOCK_NB) != 0 && !LocksUnsupported(errno)) {
                const int err = errno;
                ::close(fd);
                std::remove(temp.c_str());
                RaiseFromErrno(err, kErrPathFileAccess);
            }
            return fd;
        }
        if (errno != EEXIST || attempt > 1000)
            RaiseFromErrno(errno, kErrPathFileAccess);
    }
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

void RemoveLeftTemporaryFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const int at = ::dirfd(dir);
    const std::string own = kTemporaryPrefix + std::to_string(::getpid()) + "-";
    while (const dirent* item = ::readdir(dir)) {
        // This process's own files are its live runs'.
        const bool lockFile = std::string_view(item->d_name) == kNewFilesLockName;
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
        if (::fstat(fd, &opened) == 0 && SameInode(opened, named) && Flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(at, item->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(opened, named))
            ::unlinkat(at, item->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace qb
