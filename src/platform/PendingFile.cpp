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

CopyRangeCall gCopyRange = nullptr; // tests' stand-in for copy_file_range
RenameCall gRename = nullptr;       // tests' stand-in for rename

ssize_t CopyRange(int from, off_t* fromAt, int to, std::size_t bytes) {
    return gCopyRange ? gCopyRange(from, fromAt, to, nullptr, bytes, 0)
                      : ::copy_file_range(from, fromAt, to, nullptr, bytes, 0);
}

int Rename(const char* from, const char* to) {
    return gRename ? gRename(from, to) : std::rename(from, to);
}

// The mode a new file of the user gets.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A new empty file in folder under a short name of its own, so that a final name as long as the system
// allows still has room for it: its descriptor, opened by the exclusive create itself, so nothing can be put
// in its place before it is written. It is created private and locked at once, so that no other user reads
// what is written to it and no cleanup takes it for a file left behind.
int CreateTemporary(const std::string& folder, std::string& temp) {
    static unsigned next = 0;
    const std::string stem = folder + kTemporaryPrefix + std::to_string(::getpid()) + "-";
    for (int attempt = 0;; ++attempt) {
        temp = stem + std::to_string(next++);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes the lock of fd, waiting for another run's as wait says: false when the wait ended without it.
bool WaitForLock(int fd, std::chrono::steady_clock::time_point until, const LockWait& wait) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK)
            RaiseFromErrno(err, kErrPathFileAccess);
        EndIfSignalled();
        if (wait.whileWaiting && wait.whileWaiting())
            RaiseError(kErrCancel);
        if (std::chrono::steady_clock::now() >= until)
            return false;
        const struct timespec pause { 0, 20'000'000 };
        ::nanosleep(&pause, nullptr);
    }
}

// Descriptors closed when they go out of scope, unless released.
struct Descriptors {
    ~Descriptors() {
        for (const int fd : fds)
            ::close(fd);
    }
    std::vector<int> fds;
};

// The errors on which the copy goes on through a buffer: the file system cannot copy in the kernel here
// (EIO from network file systems, EPERM from a container's filter).
bool CopyRangeUnsupported(int err) {
    return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == EIO || err == EPERM;
}

// Copies the first bytes of from into the new file to, at to's position: in the kernel where the file
// system can, else through a buffer. A first call that copies nothing is a file system that cannot either:
// the buffer goes on. The copy must hold exactly bytes, or the run ends (57) with nothing changed.
void CopyEarlierContent(int from, int to, std::int64_t bytes) {
    off_t at = 0;
    bool buffered = false;
    while (at < bytes && !buffered) {
        const ssize_t n = CopyRange(from, &at, to, static_cast<std::size_t>(bytes - at));
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && !CopyRangeUnsupported(errno))
            RaiseFromErrno(errno, kErrDeviceIO);
        if (n == 0 && at != 0)
            break; // cut short under us: found below
        buffered = true;
    }
    if (buffered) {
        std::string block(std::size_t{1} << 20, '\0');
        while (at < bytes) {
            const std::size_t got =
                ReadAt(from, block.data(), std::min(block.size(), static_cast<std::size_t>(bytes - at)), at);
            if (got == 0)
                break;
            WriteAll(to, std::string_view(block.data(), got));
            at += static_cast<off_t>(got);
        }
    }
    struct stat copied {};
    if (at != bytes || ::fstat(to, &copied) != 0 || copied.st_size != bytes)
        RaiseError(kErrDeviceIO);
}

// True for a temporary name (".qb~PID-N", nothing more).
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

PendingOutputs* gNewestSet = nullptr;

bool NameTooLong(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return path.size() - (slash == std::string::npos ? 0 : slash + 1) > NAME_MAX;
}

} // namespace

void SetCopyRangeCallForTests(CopyRangeCall call) {
    gCopyRange = call;
}

void SetRenameCallForTests(RenameCall call) {
    gRename = call;
}

struct PendingOutputs::Entry {
    ~Entry() {
        for (const int fd : {held, earlier, folder})
            if (fd >= 0)
                ::close(fd); // the locks go with them
    }
    bool appended = false;
    std::string path;                // as the run names it
    std::vector<std::string> others; // appended: other names of the same file
    std::string target;              // path with its links followed: the file replaced at Commit
    std::string temp;                // where it is written until then
    int held = -1;                   // the temporary file (its name, once renamed), locked
    mode_t mode = 0600;              // its mode once it takes its name
    std::unique_ptr<OutputFile> out; // null once closed
    // Appended: the earlier file, locked (-1 when there was none: the folder is locked instead), its
    // device and inode (the folder's, with the name in it, when there was none), and its length.
    int earlier = -1;
    int folder = -1; // the folder, locked, for the first missing file of that folder
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;
    std::int64_t earlierLength = 0;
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
    const int at = ::dirfd(dir);
    const std::string own = kTemporaryPrefix + std::to_string(::getpid()) + "-";
    while (const dirent* item = ::readdir(dir)) {
        // This process's own files are its live runs'.
        if (!IsTemporaryName(item->d_name) || std::string_view(item->d_name).starts_with(own))
            continue;
        struct stat named {};
        if (::fstatat(at, item->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid())
            continue;
        // A live run holds the lock of each of its temporary files, wherever it runs.
        const int fd = ::openat(at, item->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && SameFile(opened, named) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(at, item->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named))
            ::unlinkat(at, item->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

PendingOutputs::Entry* PendingOutputs::Find(const std::string& path) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const Entry& e = **it;
        if (!e.withdrawn &&
            (e.path == path || std::find(e.others.begin(), e.others.end(), path) != e.others.end()))
            return it->get();
    }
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
    // The file it replaces keeps its permissions.
    struct stat st {};
    e.mode = ::stat(e.target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777 : NewFileMode();
    e.out = std::make_unique<OutputFile>(fd, e.temp, bufferBytes, std::move(spare_));
    return *e.out;
}

int PendingOutputs::Temporary(Entry& e) {
    const std::string folder = FolderOf(e.target);
    if (std::find(tidied_.begin(), tidied_.end(), folder) == tidied_.end()) {
        RemoveLeftTemporaryFiles(folder);
        tidied_.push_back(folder);
    }
    const int fd = CreateTemporary(folder, e.temp);
    // The lock is held through a descriptor of its own, so that it outlasts the output's closing.
    e.held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (e.held < 0) {
        const int err = errno;
        ::close(fd);
        std::remove(e.temp.c_str());
        e.temp.clear();
        RaiseFromErrno(err, kErrTooManyFiles);
    }
    return fd;
}

std::vector<std::size_t> PendingOutputs::LockForAppend(const std::vector<std::string>& paths,
                                                       const LockWait& wait) {
    const auto until = std::chrono::steady_clock::now() + wait.bound;
    struct Wanted {
        std::string target;
        int fd;
        struct stat st;
        std::string name;  // in its folder, when the file is missing (st is the folder's)
        std::size_t first; // the first path naming the same file
        Entry* known;      // the set's entry of that file, when it has one
    };
    for (;;) {
        Descriptors opened;
        std::vector<Wanted> wanted;
        for (const std::string& path : paths) {
            Wanted w{FollowLinks(path), -1, {}, {}, wanted.size(), nullptr};
            w.fd = ::open(w.target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
            if (w.fd < 0 && errno == ENOENT) {
                // Nothing takes a missing file's name before the commit: its folder is locked instead.
                const std::string folder = FolderOf(w.target);
                w.name = w.target.substr(folder.size());
                w.fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            }
            if (w.fd < 0)
                RaiseFromErrno(errno, kErrPathFileAccess);
            opened.fds.push_back(w.fd);
            if (::fstat(w.fd, &w.st) != 0 || (w.name.empty() && !S_ISREG(w.st.st_mode)))
                RaiseError(kErrPathFileAccess);
            for (const Wanted& other : wanted)
                if (SameFile(other.st, w.st) && other.name == w.name) {
                    w.first = other.first;
                    break;
                }
            for (const auto& e : entries_)
                if (e->appended && e->dev == w.st.st_dev && e->ino == w.st.st_ino && e->name == w.name)
                    w.known = e.get();
            wanted.push_back(std::move(w));
        }
        // One lock a file (or folder), taken in the order of device and inode; what the set holds already
        // is not taken again.
        std::vector<const Wanted*> order;
        for (const Wanted& w : wanted) {
            bool held = w.known != nullptr;
            for (const auto& e : entries_)
                held = held || (e->appended && e->dev == w.st.st_dev && e->ino == w.st.st_ino);
            for (const Wanted* o : order)
                held = held || SameFile(o->st, w.st);
            if (!held)
                order.push_back(&w);
        }
        std::sort(order.begin(), order.end(), [](const Wanted* a, const Wanted* b) {
            return std::pair(a->st.st_dev, a->st.st_ino) < std::pair(b->st.st_dev, b->st.st_ino);
        });
        for (const Wanted* w : order)
            if (!WaitForLock(w->fd, until, wait))
                throw RunTimeError(kErrFileAlreadyOpen,
                                   ErrorDescription(kErrFileAlreadyOpen) + ": \"" +
                                       paths[static_cast<std::size_t>(w - wanted.data())] + "\"");
        // A run that held a lock may have put a new file in the name's place meanwhile, or created it: the
        // names are looked at again, and the locks taken again on what they now hold.
        bool moved = false;
        for (const Wanted& w : wanted) {
            struct stat now {};
            const int found = ::stat(w.target.c_str(), &now);
            moved = moved || (w.name.empty() ? found != 0 || !SameFile(now, w.st) : found == 0);
        }
        if (moved)
            continue;
        std::vector<std::size_t> firsts;
        for (Wanted& w : wanted) {
            firsts.push_back(w.first);
            if (w.known) {
                if (w.known->path != paths[firsts.size() - 1])
                    w.known->others.push_back(paths[firsts.size() - 1]);
                continue;
            }
            if (w.first != firsts.size() - 1) {
                Find(paths[w.first])->others.push_back(paths[firsts.size() - 1]);
                continue;
            }
            // Its new content replaces it, but only where it could have been written to in place.
            if (w.name.empty() && ::faccessat(AT_FDCWD, w.target.c_str(), W_OK, AT_EACCESS) != 0)
                RaiseFromErrno(errno, kErrPathFileAccess);
            auto entry = std::make_unique<Entry>();
            entry->appended = true;
            entry->path = paths[firsts.size() - 1];
            entry->target = w.target;
            entry->dev = w.st.st_dev;
            entry->ino = w.st.st_ino;
            entry->name = w.name;
            entry->earlierLength = w.name.empty() ? static_cast<std::int64_t>(w.st.st_size) : 0;
            // The descriptor that holds the lock goes with the entry; a folder's lock goes with the first
            // entry of that folder.
            const auto fd = std::find(opened.fds.begin(), opened.fds.end(), w.fd);
            if (std::find_if(order.begin(), order.end(), [&](const Wanted* o) { return o == &w; }) !=
                order.end()) {
                (w.name.empty() ? entry->earlier : entry->folder) = w.fd;
                opened.fds.erase(fd);
            }
            entries_.push_back(std::move(entry));
        }
        return firsts;
    }
}

OutputFile& PendingOutputs::Append(const std::string& path, std::size_t bufferBytes) {
    Entry* e = Find(path);
    if (e && !e->appended)
        RaiseError(kErrFileAlreadyOpen);
    if (!e) {
        LockForAppend({path});
        e = Find(path);
    }
    if (e->temp.empty()) {
        const int fd = Temporary(*e);
        auto out = std::make_unique<OutputFile>(fd, e->temp, bufferBytes, std::move(spare_));
        struct stat earlier {};
        e->mode =
            e->earlier >= 0 && ::fstat(e->earlier, &earlier) == 0 ? earlier.st_mode & 07777 : NewFileMode();
        if (e->earlier >= 0)
            CopyEarlierContent(e->earlier, fd, e->earlierLength);
        e->out = std::move(out);
    } else if (!e->out) {
        // Opened again: the very file the run created, at its end.
        const int fd = ::fcntl(e->held, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            RaiseFromErrno(errno, kErrTooManyFiles);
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

std::string PendingOutputs::WrittenPath(const std::string& path) const {
    const Entry* e = Find(path);
    return e ? e->temp : path;
}

void PendingOutputs::UndoRenamed() {
    for (const auto& e : entries_) {
        if (!e->appended || !e->renamed)
            continue;
        // Through the run's own descriptor, under its lock: only what this run made is undone, whatever
        // the name holds by now.
        struct stat held {
        }, named{};
        if (e->earlier >= 0)
            static_cast<void>(::ftruncate(e->held, e->earlierLength));
        else if (::fstat(e->held, &held) == 0 && ::stat(e->target.c_str(), &named) == 0 &&
                 SameFile(held, named))
            std::remove(e->target.c_str());
        e->renamed = false;
        e->temp.clear(); // nothing left to remove
    }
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
    // Private while it was written, it takes its final mode as it takes its name.
    for (const auto& e : entries_)
        if (!e->withdrawn && e->held >= 0)
            ::fchmod(e->held, e->mode);
    // The error that ended the run is the one to report; the undoing is as far as it can go.
    auto undone = [this] {
        UndoRenamed();
        Discard();
    };
    for (const auto& e : entries_) {
        if (e->withdrawn || e->temp.empty())
            continue;
        if (Rename(e->temp.c_str(), e->target.c_str()) != 0) {
            const int err = errno;
            undone();
            RaiseFromErrno(err, kErrPathFileAccess);
        }
        e->renamed = true;
    }
    for (const auto& e : entries_) {
        if (!e->withdrawn || Holds(e->path))
            continue;
        struct stat st {};
        if (::stat(e->target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            std::remove(e->target.c_str()) != 0) {
            const int err = errno;
            undone();
            RaiseFromErrno(err, kErrPathFileAccess);
        }
    }
    if (andThen) {
        try {
            andThen();
        } catch (...) {
            undone();
            throw;
        }
    }
    entries_.clear();
}

int PendingOutputs::Discard() {
    int firstError = 0;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        Entry& e = **it;
        if (e.out)
            e.out->Drop();
        e.out.reset();
        if (!e.renamed && !e.withdrawn && !e.temp.empty() && std::remove(e.temp.c_str()) != 0 &&
            errno != ENOENT && firstError == 0)
            firstError = errno;
    }
    entries_.clear();
    return firstError;
}

PendingFile::PendingFile(const std::string& finalPath, std::size_t bufferBytes)
    : out_(&outputs_.Create(finalPath, bufferBytes)) {}

} // namespace qb
