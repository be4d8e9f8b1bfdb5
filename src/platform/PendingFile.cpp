#include "platform/PendingFile.h"

#include "platform/EndSignals.h"
#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr const char* kTemporaryPrefix = ".qb~";

// The folder part of a path, with its slash ("" for a bare name).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path names once its links are followed: writing to the path writes that file, so replacing
// it must too. A missing path is a new file of that name.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(path, ec).string();
        if (ec)
            RaiseFromErrno(ec.value(), kErrPathFileAccess);
        path = !target.empty() && target[0] == '/' ? target : FolderOf(path) + target;
    }
    RaiseFromErrno(ELOOP, kErrPathFileAccess);
}

// A new empty file in folder under a short name of its own, so that a final name as long as the system
// allows still has room for it: its descriptor, opened by the exclusive create itself, so nothing can be put
// in its place before it is written. Takes the permissions of the file it will replace, if there is one.
int CreateTemporary(const std::string& folder, const std::string& replaced, std::string& temp) {
    static unsigned next = 0;
    const std::string stem = folder + kTemporaryPrefix + std::to_string(::getpid()) + "-";
    for (int attempt = 0;; ++attempt) {
        temp = stem + std::to_string(next++);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            struct stat st {};
            if (::stat(replaced.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                ::fchmod(fd, st.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST || attempt > 1000)
            RaiseFromErrno(errno, kErrPathFileAccess);
    }
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The earlier file of an appended output, opened (created empty when missing) and locked against other
// runs appending to it. A run that held the lock may have put a new file in its place meanwhile: the lock
// is taken again on the file the name now holds.
int LockEarlierFile(const std::string& target, bool& created) {
    for (;;) {
        created = false;
        int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(target.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd < 0 && errno == EEXIST)
                continue;
            created = fd >= 0;
        }
        if (fd < 0)
            RaiseFromErrno(errno, kErrPathFileAccess);
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            RaiseError(kErrPathFileAccess);
        }
        // Waited for in steps, so that a run ended meanwhile ends at once.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err != EWOULDBLOCK && err != EINTR) {
                ::close(fd);
                RaiseFromErrno(err, kErrPathFileAccess);
            }
            if (EndSignalPending() != 0) {
                if (created)
                    std::remove(target.c_str());
                ::close(fd);
                EndOnSignal();
            }
            const struct timespec pause { 0, 20'000'000 };
            ::nanosleep(&pause, nullptr);
        }
        struct stat named {};
        if (::stat(target.c_str(), &named) == 0 && SameFile(named, held))
            return fd;
        ::close(fd);
    }
}

// Copies the first bytes of from into to, at to's position: in the kernel where the file system can, else
// through a buffer.
void CopyEarlierContent(int from, int to, std::int64_t bytes) {
    off_t at = 0;
    while (at < bytes) {
        const ssize_t n = ::copy_file_range(from, &at, to, nullptr, static_cast<std::size_t>(bytes - at), 0);
        if (n > 0)
            continue;
        if (n == 0)
            return; // the file was cut short under us: what is there is what there was
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            RaiseFromErrno(errno, kErrDeviceIO);
        std::string block(std::size_t{1} << 20, '\0');
        while (at < bytes) {
            const std::size_t got =
                ReadAt(from, block.data(), std::min(block.size(), static_cast<std::size_t>(bytes - at)), at);
            if (got == 0)
                return;
            WriteAll(to, std::string_view(block.data(), got));
            at += static_cast<off_t>(got);
        }
    }
}

// The process of a temporary name (".qb~PID-N", nothing more), or 0.
pid_t TemporaryOwner(std::string_view name) {
    const std::string_view prefix = kTemporaryPrefix;
    if (name.substr(0, prefix.size()) != prefix)
        return 0;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    auto allDigits = [](std::string_view part) {
        return !part.empty() && part.size() <= 10 &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string_view::npos || !allDigits(name.substr(0, dash)) ||
        !allDigits(name.substr(dash + 1)))
        return 0;
    const long long pid = std::stoll(std::string(name.substr(0, dash)));
    return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

PendingOutputs* gNewestSet = nullptr;

bool NameTooLong(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return path.size() - (slash == std::string::npos ? 0 : slash + 1) > NAME_MAX;
}

} // namespace

struct PendingOutputs::Entry {
    ~Entry() {
        if (lock >= 0)
            ::close(lock); // the lock goes with it
    }
    bool appended = false;
    std::string path;                // as the run names it
    std::string target;              // path with its links followed: the file replaced at Commit
    std::string temp;                // where it is written until then
    struct stat written {};          // the temporary file, to know it again when it is opened again
    std::unique_ptr<OutputFile> out; // null once closed
    int lock = -1;                   // appended: the earlier file, held locked
    bool created = false;            // appended: the run created the earlier file (empty), to lock it
    std::int64_t earlierLength = 0;  // appended: its length before the run
    bool withdrawn = false;
    bool renamed = false;
};

PendingOutputs::PendingOutputs() : older_(gNewestSet) {
    if (older_)
        older_->newer_ = this;
    gNewestSet = this;
}

PendingOutputs::~PendingOutputs() {
    Discard(); // what was not committed
    if (newer_)
        newer_->older_ = older_;
    else
        gNewestSet = older_;
    if (older_)
        older_->newer_ = newer_;
}

void DiscardEveryPendingOutput() {
    for (PendingOutputs* set = gNewestSet; set; set = set->older_)
        set->Discard();
}

void RemoveLeftTemporaryFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const pid_t self = ::getpid();
    while (const dirent* item = ::readdir(dir)) {
        const pid_t owner = TemporaryOwner(item->d_name);
        if (owner == 0 || owner == self)
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (::kill(owner, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir), item->d_name, 0);
    }
    ::closedir(dir);
}

PendingOutputs::Entry* PendingOutputs::Find(const std::string& path) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if ((*it)->path == path && !(*it)->withdrawn)
            return it->get();
    return nullptr;
}

OutputFile& PendingOutputs::Create(const std::string& finalPath, std::size_t bufferBytes) {
    if (finalPath.empty())
        RaiseError(kErrBadFileName);
    if (Find(finalPath))
        RaiseError(kErrFileAlreadyOpen);
    auto entry = std::make_unique<Entry>();
    entry->path = finalPath;
    entry->target = FollowLinks(finalPath);
    entries_.push_back(std::move(entry));
    Entry& e = *entries_.back();
    const int fd = Temporary(e);
    e.out = std::make_unique<OutputFile>(fd, e.temp, bufferBytes, std::move(spare_));
    return *e.out;
}

int PendingOutputs::Temporary(Entry& e) {
    const std::string folder = FolderOf(e.target);
    if (std::find(tidied_.begin(), tidied_.end(), folder) == tidied_.end()) {
        RemoveLeftTemporaryFiles(folder);
        tidied_.push_back(folder);
    }
    const int fd = CreateTemporary(folder, e.target, e.temp);
    ::fstat(fd, &e.written);
    return fd;
}

OutputFile& PendingOutputs::Append(const std::string& path, std::size_t bufferBytes) {
    Entry* e = Find(path);
    if (e && !e->appended)
        RaiseError(kErrFileAlreadyOpen);
    if (!e) {
        auto entry = std::make_unique<Entry>();
        entry->appended = true;
        entry->path = path;
        entry->target = FollowLinks(path);
        entries_.push_back(std::move(entry));
        e = entries_.back().get();
        e->lock = LockEarlierFile(e->target, e->created);
        // Its new content replaces it, but only where it could have been written to in place.
        if (!e->created && ::faccessat(AT_FDCWD, e->target.c_str(), W_OK, AT_EACCESS) != 0)
            RaiseFromErrno(errno, kErrPathFileAccess);
        struct stat st {};
        ::fstat(e->lock, &st);
        e->earlierLength = static_cast<std::int64_t>(st.st_size);
        const int fd = Temporary(*e);
        auto out = std::make_unique<OutputFile>(fd, e->temp, bufferBytes, std::move(spare_));
        CopyEarlierContent(e->lock, fd, e->earlierLength);
        e->out = std::move(out);
        return *e->out;
    }
    if (!e->out) {
        // Opened again by name: only as the very file the run created.
        const int fd = ::open(e->temp.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !SameFile(st, e->written)) {
            const int err = fd < 0 ? errno : EEXIST;
            if (fd >= 0)
                ::close(fd);
            RaiseFromErrno(err, kErrPathFileAccess);
        }
        e->out = std::make_unique<OutputFile>(fd, e->temp, bufferBytes, std::move(spare_));
    }
    return *e->out;
}

void PendingOutputs::Close(const std::string& path) {
    Entry* e = Find(path);
    if (!e || !e->out)
        return;
    // Released first: a failed close raises, and the file is closed either way.
    const std::unique_ptr<OutputFile> out = std::move(e->out);
    out->Close();
    spare_ = out->TakeBuffer();
}

void PendingOutputs::Withdraw(const std::string& finalPath) {
    Entry* e = Find(finalPath);
    if (!e || e->appended)
        return;
    if (e->out)
        e->out->Drop();
    e->out.reset();
    std::remove(e->temp.c_str());
    e->withdrawn = true;
}

bool PendingOutputs::Holds(const std::string& path) const {
    return Find(path) != nullptr;
}

std::vector<std::string> PendingOutputs::Paths() const {
    std::vector<std::string> paths;
    for (const auto& e : entries_)
        if (!e->appended && !e->withdrawn)
            paths.push_back(e->path);
    return paths;
}

std::string PendingOutputs::WrittenPath(const std::string& path) const {
    const Entry* e = Find(path);
    return e ? e->temp : path;
}

void PendingOutputs::Commit(const std::function<void()>& andThen) {
    for (const auto& e : entries_)
        if (e->out) {
            const std::unique_ptr<OutputFile> out = std::move(e->out);
            out->Close();
        }
    // What would stop a rename is found before the first one, so the outputs take their names together.
    for (const auto& e : entries_) {
        if (e->withdrawn)
            continue;
        struct stat st {};
        if (::lstat(e->target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            RaiseFromErrno(EISDIR, kErrPathFileAccess);
        if (NameTooLong(e->target))
            RaiseFromErrno(ENAMETOOLONG, kErrPathFileAccess);
    }
    // A signal that came before the first rename ends the run without a result, as one during it does.
    EndIfSignalled();
    for (const auto& e : entries_) {
        if (e->withdrawn)
            continue;
        if (std::rename(e->temp.c_str(), e->target.c_str()) != 0)
            RaiseFromErrno(errno, kErrPathFileAccess);
        e->renamed = true;
    }
    for (const auto& e : entries_) {
        if (!e->withdrawn || Holds(e->path))
            continue;
        struct stat st {};
        if (::stat(e->target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && std::remove(e->target.c_str()) != 0)
            RaiseFromErrno(errno, kErrPathFileAccess);
    }
    if (andThen) {
        try {
            andThen();
        } catch (...) {
            // Still locked: no other run has appended since, so cutting back restores the earlier file.
            for (const auto& e : entries_) {
                if (!e->appended || !e->renamed)
                    continue;
                const int undone = e->created ? std::remove(e->target.c_str())
                                              : ::truncate(e->target.c_str(), e->earlierLength);
                static_cast<void>(undone); // the error that ended the run is the one to report
            }
            entries_.clear();
            throw;
        }
    }
    entries_.clear();
}

int PendingOutputs::Discard() {
    int firstError = 0;
    auto failed = [&firstError](int err) {
        if (firstError == 0)
            firstError = err;
    };
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        Entry& e = **it;
        if (e.out)
            e.out->Drop();
        e.out.reset();
        if (!e.renamed && !e.withdrawn && !e.temp.empty() && std::remove(e.temp.c_str()) != 0 &&
            errno != ENOENT)
            failed(errno);
        // The empty file made to be locked goes, unless another file has taken its name since.
        struct stat held {
        }, named{};
        if (e.created && !e.renamed && e.lock >= 0 && ::fstat(e.lock, &held) == 0 &&
            ::stat(e.target.c_str(), &named) == 0 && SameFile(held, named) && named.st_size == 0 &&
            std::remove(e.target.c_str()) != 0 && errno != ENOENT)
            failed(errno);
    }
    entries_.clear();
    return firstError;
}

PendingFile::PendingFile(const std::string& finalPath, std::size_t bufferBytes)
    : out_(&outputs_.Create(finalPath, bufferBytes)) {}

} // namespace qb
