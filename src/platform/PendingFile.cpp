#include "platform/PendingFile.h"

#include "platform/CommitJournal.h"
#include "platform/EarlierCopy.h"
#include "platform/EndSignals.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileLocks.h"
#include "platform/Paths.h"
#include "platform/RawIO.h"
#include "platform/RunTimeError.h"
#include "platform/TemporaryFiles.h"
#include "platform/WriteTestHooks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qb {

namespace {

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

RenameCall gRename = nullptr; // tests' stand-in for rename
ChownCall gChown = nullptr;   // tests' stand-in for fchown

int Chown(int fd, uid_t owner, gid_t group) {
    return gChown ? gChown(fd, owner, group) : ::fchown(fd, owner, group);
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

PendingOutputs* gNewestSet = nullptr;

bool NameTooLong(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return path.size() - (slash == std::string::npos ? 0 : slash + 1) > NAME_MAX;
}

int OpenNewFilesLock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd >= 0 || errno != EACCES)
        return fd;
    // Another user's, in a shared folder: locked through a descriptor for reading where the system lets.
    const int readOnly = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (readOnly < 0)
        errno = EACCES;
    return readOnly;
}

} // namespace

void SetRenameCallForTests(RenameCall call) {
    gRename = call;
}

void SetChownCallForTests(ChownCall call) {
    gChown = call;
}

struct PendingOutputs::Entry {
    ~Entry() {
        // The folder's lock file goes while it is still this run's.
        struct stat locked {
        }, named{};
        if (folder >= 0 && !lockPath.empty() && ::fstat(folder, &locked) == 0 &&
            ::lstat(lockPath.c_str(), &named) == 0 && SameInode(locked, named))
            ::unlink(lockPath.c_str());
        for (const int fd : {held, earlier, folder, kept.held})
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
    // Appended: the earlier file, open for writing and locked (-1 when there was none: the folder's lock
    // file is locked instead), its device and inode (the lock file's, with the name in the folder, when
    // there was none), and its length.
    int earlier = -1;
    int folder = -1;      // the folder's lock file, locked, for the first missing file of that folder
    std::string lockPath; // its name
    // Appended to the earlier file itself at the commit (the temporary file holds only what the run
    // appends), where a new file under its name would not keep it as it was.
    bool inPlace = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;
    std::int64_t earlierLength = 0;
    bool withdrawn = false;
    bool renamed = false;
    // Created or withdrawn: the earlier file of target, kept under a temporary name while the commit
    // replaces or removes it, so that a failed commit can put it back.
    KeptFile kept;
    std::string keptName; // that name, where the commit's journal named it before it was taken
    // Appended: what the run appends, as it described it for the commit's journal.
    std::optional<AppendedBytes> described;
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

// The files of one LockForAppend call, opened, locked in one order, and handed to the set once every name
// is seen to still name what was locked. Whatever it has not handed over is closed (its lock let go) when it
// ends, and the caller's file is let go unless the round handed the locks over.
class PendingOutputs::AppendLocking {
public:
    AppendLocking(PendingOutputs& set, const std::vector<std::string>& paths, const LockAlong& along)
        : set_(set), paths_(paths), along_(along) {
        wanted_.reserve(paths.size() + 1); // order_ points into it
    }
    ~AppendLocking() {
        if (alongLocked_ >= 0)
            Flock(alongLocked_, LOCK_UN);
        if (!handedOver_)
            RemoveOwnLockFiles();
    }
    AppendLocking(const AppendLocking&) = delete;
    AppendLocking& operator=(const AppendLocking&) = delete;

    // Opens each path for writing (a network file system locks no file open only for reading), a missing
    // one through its folder's lock file, and the caller's file with them; names of one file are one file.
    void OpenEach() {
        for (const std::string& path : paths_)
            wanted_.push_back(Open(path));
        if (along_.fd >= 0) {
            Wanted w{along_.name, along_.fd, {}, {}, {}, wanted_.size(), nullptr, true};
            if (::fstat(w.fd, &w.st) != 0)
                RaiseFromErrno(errno, kErrPathFileAccess);
            wanted_.push_back(std::move(w));
        }
    }

    // One lock a file (or folder), taken in the order of device and inode; what the set holds already is not
    // taken again. The set's entries are looked at here a second time, by device and inode alone: in Open,
    // the name counts too (a missing file is its folder and its name, one entry each), while here a folder
    // the set already holds locked for one new keep file serves every other new one in it. Joined into one
    // look, a second new file of a folder would wait for the set's own folder lock. A lock still held by
    // another at until raises 55 naming the file.
    void TakeLocksInOrder(std::chrono::steady_clock::time_point until, const LockWait& wait) {
        for (const Wanted& w : wanted_) {
            bool held = false;
            for (const auto& e : set_.entries_)
                held = held || (e->appended && e->dev == w.st.st_dev && e->ino == w.st.st_ino);
            for (const Wanted* o : order_)
                held = held || SameInode(o->st, w.st);
            if (!held)
                order_.push_back(&w);
        }
        std::sort(order_.begin(), order_.end(), [](const Wanted* a, const Wanted* b) {
            return std::pair(a->st.st_dev, a->st.st_ino) < std::pair(b->st.st_dev, b->st.st_ino);
        });
        for (const Wanted* w : order_) {
            const std::string& path = w->along ? along_.name : paths_[w->first];
            TakeLockOrRaise(w->fd, path, until, wait);
            if (w->along)
                alongLocked_ = w->fd;
        }
    }

    // True when a run that held a lock has put a new file in a name's place meanwhile, or created it: the
    // locks are then to be taken again on what the names now hold.
    bool NamesMoved() const {
        bool moved = false;
        for (const Wanted& w : wanted_) {
            if (w.along)
                continue;
            struct stat now {};
            const int found = ::stat(w.target.c_str(), &now);
            moved = moved || (w.name.empty() ? found != 0 || !SameInode(now, w.st) : found == 0);
            moved = moved ||
                    (!w.name.empty() && (::stat(w.lockPath.c_str(), &now) != 0 || !SameInode(now, w.st)));
        }
        return moved;
    }

    // The set takes an entry for each file it does not hold yet, with the descriptor that holds its lock;
    // the caller's file stays locked by the caller's descriptor. For each path, the index of the first path
    // that names the same file.
    std::vector<std::size_t> HandOver() {
        std::vector<std::size_t> firsts;
        for (Wanted& w : wanted_) {
            if (w.along)
                continue;
            firsts.push_back(w.first);
            const std::string& path = paths_[firsts.size() - 1];
            if (w.known) {
                if (w.known->path != path)
                    w.known->others.push_back(path);
                continue;
            }
            if (w.first != firsts.size() - 1) {
                set_.Find(paths_[w.first])->others.push_back(path);
                continue;
            }
            set_.entries_.push_back(NewEntry(w, path));
        }
        alongLocked_ = -1; // the caller's now
        handedOver_ = true;
        return firsts;
    }

private:
    // A round that ends without handing its files over (a wait that ran out or was stopped, names that
    // moved) leaves no folder lock file of its own: one of the user's whose lock it holds or takes without
    // waiting goes, while that lock is held, as the set's own goes at its end. One another run holds stays.
    void RemoveOwnLockFiles() {
        for (const Wanted& w : wanted_) {
            if (w.lockPath.empty() || w.fd < 0 || w.st.st_uid != ::geteuid())
                continue;
            const bool ours = Flock(w.fd, LOCK_EX | LOCK_NB) == 0 || LocksUnsupported(errno);
            struct stat named {};
            if (ours && ::lstat(w.lockPath.c_str(), &named) == 0 && SameInode(named, w.st))
                ::unlink(w.lockPath.c_str());
        }
    }

    struct Wanted {
        std::string target;
        int fd;
        struct stat st;
        std::string name;     // in its folder, when the file is missing (st is the folder's lock file's)
        std::string lockPath; // that lock file
        std::size_t first;    // the first path naming the same file
        Entry* known;         // the set's entry of that file, when it has one
        bool along = false;   // the caller's file
    };

    Wanted Open(const std::string& path) {
        Wanted w{FollowLinks(path), -1, {}, {}, {}, wanted_.size(), nullptr};
        w.fd = ::open(w.target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (w.fd < 0 && errno == ENOENT) {
            // Nothing takes a missing file's name before the commit: its folder's lock file is locked
            // instead (a folder cannot be opened for writing).
            const std::string folder = FolderOf(w.target);
            w.name = w.target.substr(folder.size());
            w.lockPath = folder + kNewFilesLockName;
            w.fd = OpenNewFilesLock(w.lockPath);
        }
        if (w.fd < 0)
            RaiseFromErrno(errno, kErrPathFileAccess);
        opened_.Add(w.fd);
        if (::fstat(w.fd, &w.st) != 0 || !S_ISREG(w.st.st_mode))
            RaiseError(kErrPathFileAccess);
        for (const Wanted& other : wanted_)
            if (SameInode(other.st, w.st) && other.name == w.name) {
                w.first = other.first;
                break;
            }
        for (const auto& e : set_.entries_)
            if (e->appended && e->dev == w.st.st_dev && e->ino == w.st.st_ino && e->name == w.name)
                w.known = e.get();
        return w;
    }

    // Where the file is appended to itself at the commit rather than replaced by a new file under its
    // name: a new file keeps it as it was only where it has one name, is the user's own (its group is seen
    // to at its creation, and the folder's rights by its creation) and has no extended attributes (an ACL
    // among them).
    static bool AppendsInPlace(const Wanted& w) {
        return w.name.empty() &&
               (w.st.st_nlink != 1 || w.st.st_uid != ::geteuid() || HasExtendedAttributes(w.fd));
    }

    std::unique_ptr<Entry> NewEntry(Wanted& w, const std::string& path) {
        // Its length is read under the lock: the run that held it may have changed it meanwhile.
        if (w.name.empty() && ::fstat(w.fd, &w.st) != 0)
            RaiseFromErrno(errno, kErrPathFileAccess);
        auto entry = std::make_unique<Entry>();
        entry->appended = true;
        entry->path = path;
        entry->target = w.target;
        entry->dev = w.st.st_dev;
        entry->ino = w.st.st_ino;
        entry->name = w.name;
        entry->earlierLength = w.name.empty() ? static_cast<std::int64_t>(w.st.st_size) : 0;
        entry->inPlace = AppendsInPlace(w);
        // The descriptor that holds the lock goes with the entry; a folder's lock goes with the first
        // entry of that folder.
        if (std::find(order_.begin(), order_.end(), &w) != order_.end()) {
            (w.name.empty() ? entry->earlier : entry->folder) = w.fd;
            if (!w.name.empty())
                entry->lockPath = w.lockPath;
            opened_.Release(w.fd);
        }
        return entry;
    }

    PendingOutputs& set_;
    const std::vector<std::string>& paths_;
    const LockAlong& along_;
    std::vector<Wanted> wanted_;
    std::vector<const Wanted*> order_; // the files to lock, in the order their locks are taken
    ClosingDescriptors opened_;        // closed unless handed over
    int alongLocked_ = -1;             // the caller's file, while this round holds its lock
    bool handedOver_ = false;
};

std::vector<std::size_t> PendingOutputs::LockForAppend(const std::vector<std::string>& paths,
                                                       const LockWait& wait, const LockAlong& along) {
    const auto until = std::chrono::steady_clock::now() + wait.bound;
    for (;;) {
        AppendLocking round(*this, paths, along);
        round.OpenEach();
        round.TakeLocksInOrder(until, wait);
        if (round.NamesMoved())
            continue;
        return round.HandOver();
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
    if (e->held < 0) {
        struct stat earlier {
        }, made{};
        const bool had = e->earlier >= 0 && ::fstat(e->earlier, &earlier) == 0;
        e->mode = had ? earlier.st_mode & 07777 : NewFileMode();
        int fd = -1;
        if (!e->inPlace) {
            try {
                fd = Temporary(*e);
            } catch (const RunTimeError& error) {
                // A folder the user cannot write takes no new file: the earlier one is appended to.
                if (!had || error.number() != kErrPermissionDenied)
                    throw;
                e->inPlace = true;
            }
        }
        if (e->inPlace && fd < 0)
            fd = InPlaceTemporary(*e);
        // The new file keeps the earlier one's group, or the run appends to the earlier file itself.
        if (had && !e->inPlace && ::fstat(fd, &made) == 0 && made.st_gid != earlier.st_gid &&
            Chown(fd, static_cast<uid_t>(-1), earlier.st_gid) != 0) {
            ::close(fd);
            ::close(std::exchange(e->held, -1));
            std::remove(e->temp.c_str());
            e->temp.clear();
            e->inPlace = true;
            fd = InPlaceTemporary(*e);
        }
        auto out =
            std::make_unique<OutputFile>(fd, e->inPlace ? e->path : e->temp, bufferBytes, std::move(spare_));
        if (had && !e->inPlace)
            CopyEarlierContent(e->earlier, fd, e->earlierLength);
        e->out = std::move(out);
    } else if (!e->out) {
        // Opened again: the very file the run created, at its end.
        const int fd = ::fcntl(e->held, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            RaiseFromErrno(errno, kErrTooManyFiles);
        e->out =
            std::make_unique<OutputFile>(fd, e->inPlace ? e->path : e->temp, bufferBytes, std::move(spare_));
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

void PendingOutputs::PutBack() {
    for (const auto& e : entries_) {
        // Through the run's own descriptor, under its lock: only what this run made is undone, whatever
        // the name holds by now.
        struct stat held {
        }, named{};
        const bool ours = e->renamed && ::fstat(e->held, &held) == 0 &&
                          ::stat(e->target.c_str(), &named) == 0 && SameInode(held, named);
        if (e->appended) {
            if (!e->renamed)
                continue;
            if (e->inPlace)
                static_cast<void>(::ftruncate(e->earlier, e->earlierLength));
            else if (e->earlier >= 0)
                static_cast<void>(::ftruncate(e->held, e->earlierLength));
            else if (ours)
                std::remove(e->target.c_str());
        } else if (!e->kept.name.empty() && (ours || (e->kept.aside && !e->renamed))) {
            // The earlier file takes its name again; one moved aside only if nothing came in its place.
            struct stat there {};
            if ((ours || ::lstat(e->target.c_str(), &there) != 0) &&
                std::rename(e->kept.name.c_str(), e->target.c_str()) == 0)
                e->kept.name.clear();
        } else if (ours) {
            std::remove(e->target.c_str()); // a name that held no file before the run holds none again
        }
        if (e->renamed) {
            e->renamed = false;
            e->temp.clear(); // nothing left to remove
        }
    }
}

int PendingOutputs::InPlaceTemporary(Entry& e) {
    // What is appended in place waits outside the keep file's folder, which the run may not be able to
    // write, in a file without a name, so that nothing of it stays when the run is killed.
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + kTemporaryPrefix + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        RaiseFromErrno(errno, kErrPathFileAccess);
    ::unlink(name.c_str());
    e.held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (e.held < 0) {
        const int err = errno;
        ::close(fd);
        RaiseFromErrno(err, kErrTooManyFiles);
    }
    return fd;
}

void PendingOutputs::AppendInPlace(Entry& e) {
    // What the run appended is copied onto the earlier file's end through the run's own descriptor, and
    // the file cut back to its earlier length when that fails.
    struct stat st {};
    if (::fstat(e.held, &st) != 0)
        RaiseFromErrno(errno, kErrDeviceIO);
    try {
        CopyEarlierContent(e.held, e.earlier, st.st_size, e.earlierLength);
    } catch (...) {
        static_cast<void>(::ftruncate(e.earlier, e.earlierLength));
        throw;
    }
}

std::int64_t PendingOutputs::EarlierLength(const std::string& path) const {
    const Entry* e = Find(path);
    return e ? e->earlierLength : 0;
}

char PendingOutputs::LastEarlierByte(const std::string& path) const {
    const Entry* e = Find(path);
    char last = 0;
    if (e && e->earlier >= 0 && e->earlierLength > 0 &&
        ReadAt(e->earlier, &last, 1, e->earlierLength - 1) != 1)
        RaiseError(kErrDeviceIO);
    return last;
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
        if (!e->withdrawn && !e->inPlace && e->held >= 0)
            ::fchmod(e->held, e->mode);
    // A signal that came before the first rename ends the run without a result, as one during it does.
    EndIfSignalled();
    try {
        WriteJournals();
    } catch (...) {
        RemoveJournals();
        throw;
    }
    // The error that ended the run is the one to report; the putting back is as far as it can go.
    auto orPutBack = [this](const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            PutBack();
            Discard();
            throw;
        }
    };
    for (const auto& e : entries_) {
        if (e->withdrawn || e->held < 0)
            continue;
        orPutBack([&] {
            if (e->inPlace) {
                AppendInPlace(*e);
            } else {
                if (!e->appended)
                    e->kept = KeepUnderTemporaryName(e->target, false, e->keptName);
                if (Rename(e->temp.c_str(), e->target.c_str()) != 0)
                    RaiseFromErrno(errno, kErrPathFileAccess);
            }
            e->renamed = true;
        });
    }
    // A withdrawn name is removed by moving its file aside, to come back should the commit fail.
    for (const auto& e : entries_) {
        if (!e->withdrawn || Holds(e->path))
            continue;
        struct stat st {};
        if (::stat(e->target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            orPutBack([&] { e->kept = KeepUnderTemporaryName(e->target, true, e->keptName); });
    }
    if (andThen)
        orPutBack(andThen);
    for (const auto& e : entries_)
        if (!e->kept.name.empty())
            std::remove(e->kept.name.c_str());
    RemoveJournals();
    entries_.clear();
}

void PendingOutputs::JournalAppend(const std::string& path, AppendedBytes bytes) {
    Entry* e = Find(path);
    if (!e || !e->appended)
        RaiseError(kErrBadFileName);
    if (!bytes.rewritten.empty() && FolderOf(bytes.rewritten) != FolderOf(e->path))
        RaiseError(kErrPathFileAccess);
    e->described = std::move(bytes);
}

void PendingOutputs::WriteJournals() {
    // The steps of the commit, by folder: each created output that takes its name by a rename, each
    // withdrawn name whose file goes, and each append the run described.
    std::vector<std::pair<std::string, CommitStep>> steps;
    std::vector<std::pair<std::string, AppendStep>> appends;
    for (const auto& e : entries_) {
        struct stat st {};
        if (e->appended && e->described && !e->withdrawn && e->held >= 0) {
            const std::string folder = FolderOf(e->path);
            appends.emplace_back(folder, AppendStep{e->path.substr(folder.size()), e->earlier >= 0,
                                                    e->earlierLength, *e->described});
            continue;
        }
        const bool removes =
            e->withdrawn && !Holds(e->path) && ::stat(e->target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (!removes && (e->withdrawn || e->appended || e->held < 0))
            continue;
        const std::string folder = FolderOf(e->target);
        CommitStep s;
        s.removes = removes;
        s.final = e->target.substr(folder.size());
        if (!removes) {
            if (::fstat(e->held, &st) != 0)
                RaiseFromErrno(errno, kErrDeviceIO);
            s.temp = e->temp.substr(folder.size());
            s.tempFile = {st.st_dev, st.st_ino, st.st_size, 0};
        }
        // The earlier file: what the name holds now, to be kept under a second name chosen here.
        s.hadEarlier = ::lstat(e->target.c_str(), &st) == 0;
        if (s.hadEarlier) {
            s.earlier = {st.st_dev, st.st_ino, st.st_size,
                         static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
            e->keptName = NewTemporaryName(folder);
            s.kept = e->keptName.substr(folder.size());
        }
        steps.emplace_back(folder, std::move(s));
    }
    // One output renamed alone needs no journal: a kill leaves it old or new.
    if (steps.size() < 2 && appends.empty())
        return;
    std::vector<std::string> folders;
    auto note = [&](const std::string& folder) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    };
    for (const auto& step : steps)
        note(step.first);
    for (const auto& append : appends)
        note(append.first);
    for (const std::string& folder : folders) {
        CommitJournalSteps here;
        for (const auto& [in, step] : steps)
            if (in == folder)
                here.outputs.push_back(step);
        for (const auto& [in, append] : appends)
            if (in == folder)
                here.appends.push_back(append);
        HeldJournal journal;
        // A folder that takes no new file holds no output renamed there: its appends are journaled in the
        // user's state folder.
        journal.fd = WriteCommitJournal(folder, here, journal.name, !here.appends.empty());
        if (journal.fd >= 0)
            journals_.push_back(std::move(journal));
    }
}

void PendingOutputs::RemoveJournals() {
    for (const HeldJournal& j : journals_) {
        struct stat held {
        }, named{};
        if (::fstat(j.fd, &held) == 0 && ::lstat(j.name.c_str(), &named) == 0 && SameInode(held, named))
            ::unlink(j.name.c_str());
        ::close(j.fd);
    }
    journals_.clear();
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
        // A second name of an earlier file, or one the commit could not put back: no temporary file stays.
        if (!e.kept.name.empty())
            std::remove(e.kept.name.c_str());
    }
    RemoveJournals();
    entries_.clear();
    return firstError;
}

PendingFile::PendingFile(const std::string& finalPath, std::size_t bufferBytes)
    : out_(&outputs_.Create(finalPath, bufferBytes)) {}

} // namespace qb
