#include "commit/AppendLocks.h"

#include "commit/ExtendedAttributes.h"
#include "commit/TemporaryFiles.h"
#include "platform/Paths.h"
#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qb {

namespace {

// The user's lock file of a folder's new files, opened (created where missing) at path, or where another
// user's file stands there, at the first of path "-1", "-2", ... that is not another's: every run of the
// user comes to the same one, and no other user's file can stand between it and its lock. path is set to the
// one opened.
int OpenNewFilesLock(std::string& path) {
    const std::string first = path;
    for (int n = 0; n < 16; ++n) {
        path = n == 0 ? first : first + "-" + std::to_string(n);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        const int err = errno;
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid())
            return fd;
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        if (::lstat(path.c_str(), &st) != 0 || st.st_uid == ::geteuid()) {
            errno = err;
            return -1;
        }
    }
    errno = EACCES;
    return -1;
}

// The files of one LockFilesForAppend call, opened, locked in one order, and handed to the caller once every
// name is seen to still name what was locked. Whatever it has not handed over is closed (its lock let go)
// when it ends, and the caller's file is let go unless the round handed the locks over.
class AppendLocking {
public:
    AppendLocking(const std::vector<std::string>& paths, const LockAlong& along,
                  const std::vector<HeldAppendLock>& held)
        : paths_(paths), along_(along), held_(held) {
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
            Wanted w{along_.name, along_.fd, {}, {}, {}, wanted_.size(), false, true};
            if (::fstat(w.fd, &w.st) != 0)
                RaiseFromErrno(errno, kErrPathFileAccess);
            wanted_.push_back(std::move(w));
        }
    }

    // One lock a file (or folder), taken in the order of device and inode; what the caller holds already is
    // not taken again. What it holds is looked at here a second time, by device and inode alone: in Open,
    // the name counts too (a missing file is its folder and its name, one entry each), while here a folder
    // the caller already holds locked for one new keep file serves every other new one in it. Joined into
    // one look, a second new file of a folder would wait for the caller's own folder lock. A lock still held
    // by another at until raises 55 naming the file.
    void TakeLocksInOrder(std::chrono::steady_clock::time_point until, const LockWait& wait) {
        for (const Wanted& w : wanted_) {
            bool held = false;
            for (const HeldAppendLock& h : held_)
                held = held || (h.dev == w.st.st_dev && h.ino == w.st.st_ino);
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

    // The caller takes each file it does not hold yet, with the descriptor that holds its lock; the
    // caller's file stays locked by the caller's descriptor.
    AppendLocksTaken HandOver() {
        AppendLocksTaken taken;
        for (Wanted& w : wanted_) {
            if (w.along)
                continue;
            const bool first = !w.known && w.first == taken.files.size();
            taken.firsts.push_back(w.first);
            taken.files.push_back(first ? Handed(w) : Found(w));
        }
        alongLocked_ = -1; // the caller's now
        handedOver_ = true;
        return taken;
    }

private:
    // A round that ends without handing its files over (a wait that ran out or was stopped, names that
    // moved) leaves no folder lock file of its own: one of the user's whose lock it holds or takes without
    // waiting goes, while that lock is held, as the caller's own goes at its end. One another run holds
    // stays.
    void RemoveOwnLockFiles() {
        for (const Wanted& w : wanted_) {
            if (w.lockPath.empty() || w.fd < 0 || w.st.st_uid != ::geteuid())
                continue;
            if (Flock(w.fd, LOCK_EX | LOCK_NB) == 0 || LocksUnsupported(errno))
                RemoveIfStill(w.lockPath, w.st.st_dev, w.st.st_ino);
        }
    }

    struct Wanted {
        std::string target;
        int fd;
        struct stat st;
        std::string name;     // in its folder, when the file is missing (st is the folder's lock file's)
        std::string lockPath; // that lock file
        std::size_t first;    // the first path naming the same file
        bool known;           // held by the caller already
        bool along = false;   // the caller's file
    };

    Wanted Open(const std::string& path) {
        Wanted w{FollowLinks(path), -1, {}, {}, {}, wanted_.size(), false};
        w.fd = ::open(w.target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (w.fd < 0 && errno == ENOENT) {
            // Nothing takes a missing file's name before the commit: its folder's lock file is locked
            // instead (a folder cannot be opened for writing).
            const std::string folder = FolderOf(w.target);
            w.name = w.target.substr(folder.size());
            w.lockPath = folder + NewFilesLockName();
            w.fd = OpenNewFilesLock(w.lockPath);
        }
        if (w.fd < 0)
            RaiseFromErrnoFor(errno, kErrPathFileAccess, w.target);
        opened_.Add(w.fd);
        if (::fstat(w.fd, &w.st) != 0 || !S_ISREG(w.st.st_mode))
            RaiseError(kErrPathFileAccess);
        for (const Wanted& other : wanted_)
            if (SameInode(other.st, w.st) && other.name == w.name) {
                w.first = other.first;
                break;
            }
        for (const HeldAppendLock& h : held_)
            w.known = w.known || (h.dev == w.st.st_dev && h.ino == w.st.st_ino && h.name == w.name);
        return w;
    }

    // Where the file is appended to itself at the commit rather than replaced by a new file under its
    // name: a new file preserves it only where it has one name, is the user's own (its group is seen
    // to at its creation, and the folder's rights by its creation) and has no extended attributes (an ACL
    // among them).
    static bool AppendsInPlace(const Wanted& w) {
        return w.name.empty() &&
               (w.st.st_nlink != 1 || w.st.st_uid != ::geteuid() || HasExtendedAttributes(w.fd));
    }

    static AppendLock Found(const Wanted& w) {
        AppendLock file;
        file.target = w.target;
        file.dev = w.st.st_dev;
        file.ino = w.st.st_ino;
        file.name = w.name;
        return file;
    }

    AppendLock Handed(Wanted& w) {
        // Its length is read under the lock: the run that held it may have changed it meanwhile.
        if (w.name.empty() && ::fstat(w.fd, &w.st) != 0)
            RaiseFromErrno(errno, kErrPathFileAccess);
        AppendLock file = Found(w);
        file.earlierLength = w.name.empty() ? static_cast<std::int64_t>(w.st.st_size) : 0;
        file.inPlace = AppendsInPlace(w);
        // The descriptor that holds the lock goes with the file; a folder's lock goes with the first file of
        // that folder.
        if (std::find(order_.begin(), order_.end(), &w) != order_.end()) {
            file.fd = w.fd;
            if (!w.name.empty())
                file.lockPath = w.lockPath;
            opened_.Release(w.fd);
        }
        return file;
    }

    const std::vector<std::string>& paths_;
    const LockAlong& along_;
    const std::vector<HeldAppendLock>& held_;
    std::vector<Wanted> wanted_;
    std::vector<const Wanted*> order_; // the files to lock, in the order their locks are taken
    ClosingDescriptors opened_;        // closed unless handed over
    int alongLocked_ = -1;             // the caller's file, while this round holds its lock
    bool handedOver_ = false;
};

} // namespace

AppendLocksTaken LockFilesForAppend(const std::vector<std::string>& paths, const LockWait& wait,
                                    const LockAlong& along, const std::vector<HeldAppendLock>& held) {
    const auto until = std::chrono::steady_clock::now() + wait.bound;
    for (;;) {
        AppendLocking round(paths, along, held);
        round.OpenEach();
        round.TakeLocksInOrder(until, wait);
        if (round.NamesMoved())
            continue;
        return round.HandOver();
    }
}

void ReleaseAppendLock(int fd, const std::string& lockPath) {
    if (fd < 0)
        return;
    struct stat locked {};
    if (!lockPath.empty() && ::fstat(fd, &locked) == 0)
        RemoveIfStill(lockPath, locked.st_dev, locked.st_ino);
    ::close(fd); // the lock goes with it
}

} // namespace qb
