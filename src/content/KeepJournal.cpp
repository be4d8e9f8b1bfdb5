#include "content/KeepJournal.h"

#include "platform/FileLocks.h"
#include "platform/RawIO.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "platform/TemporaryFiles.h"
#include "records/IndexFile.h"
#include "records/KeepMarks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qb {

namespace {

constexpr const char* kFirstLine = "Quillbrook keep journal 1";

// The journal's keep files take absolute names: the next run may start in another folder.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char here[4096];
    if (!::getcwd(here, sizeof here))
        RaiseFromErrno(errno, kErrPathFileAccess);
    return std::string(here) + "/" + path;
}

struct Journal {
    dev_t ndxDev = 0;
    ino_t ndxIno = 0;
    std::vector<AppendedChange> changes;
    std::vector<std::int64_t> entries;
};

// A journal that cannot be read whole is none: it was renamed into place only once complete.
bool ReadJournal(const std::string& name, Journal& j) {
    const std::string text = ReadFileBytes(name, 0, std::int64_t{64} << 20);
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kFirstLine)
        return false;
    bool ended = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "I") {
            fields >> j.ndxDev >> j.ndxIno;
        } else if (kind == "F") {
            AppendedChange c;
            int existed = 0, inPlace = 0;
            fields >> existed >> inPlace >> c.dev >> c.ino >> c.earlierLength >> c.newLength >> c.newDev >>
                c.newIno;
            c.existed = existed != 0;
            c.inPlace = inPlace != 0;
            fields.get(); // the blank before the name, which runs to the end of the line
            std::getline(fields, c.path);
            if (!fields && c.path.empty())
                return false;
            j.changes.push_back(std::move(c));
        } else if (kind == "M") {
            std::int64_t first = 0, count = 0;
            fields >> first >> count;
            for (std::int64_t k = 0; k < count; ++k)
                j.entries.push_back(first + k);
        } else if (kind == "E") {
            ended = true;
        }
        if (fields.fail() && kind != "F")
            return false;
    }
    return ended;
}

// Where a keep file stands against the journal.
enum class State { Earlier, New, Torn, Other };

State StateOf(const AppendedChange& c, const struct stat* now) {
    if (!now)
        return c.existed ? State::Other : State::Earlier;
    const bool earlierFile = c.existed && now->st_dev == c.dev && now->st_ino == c.ino;
    if (c.inPlace) {
        if (!earlierFile)
            return State::Other;
        if (now->st_size == c.earlierLength)
            return State::Earlier;
        if (now->st_size == c.newLength)
            return State::New;
        return now->st_size > c.earlierLength && now->st_size < c.newLength ? State::Torn : State::Other;
    }
    if (now->st_dev == c.newDev && now->st_ino == c.newIno)
        return now->st_size == c.newLength ? State::New : State::Other;
    return earlierFile ? State::Earlier : State::Other;
}

} // namespace

const char* InterruptedWriteText(KeepJournalOutcome outcome) {
    return outcome == KeepJournalOutcome::Finished
               ? "An earlier Write Kept Records on this index was interrupted after its records were in "
                 "their keep files.  Their keep marks are now cleared."
               : "An earlier Write Kept Records on this index was interrupted before it had finished.  Its "
                 "keep files are as they were before it, and its records are still marked.";
}

std::string KeepJournalName(const std::string& ndxPath) {
    const std::size_t slash = ndxPath.rfind('/');
    const std::size_t dot = ndxPath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? ndxPath.substr(0, dot) : ndxPath) + ".KJN";
}

bool WriteKeepJournal(const std::string& ndxPath, int ndxFd, const std::vector<AppendedChange>& changes,
                      const std::vector<std::int64_t>& entries) {
    struct stat ndx {};
    if (::fstat(ndxFd, &ndx) != 0)
        RaiseFromErrno(errno, kErrPathFileAccess);
    std::ostringstream out;
    out << kFirstLine << "\n";
    out << "I " << ndx.st_dev << " " << ndx.st_ino << "\n";
    for (const AppendedChange& c : changes)
        out << "F " << (c.existed ? 1 : 0) << " " << (c.inPlace ? 1 : 0) << " " << c.dev << " " << c.ino
            << " " << c.earlierLength << " " << c.newLength << " " << c.newDev << " " << c.newIno << " "
            << Absolute(c.path) << "\n";
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t j = i + 1;
        while (j < entries.size() && entries[j] == entries[j - 1] + 1)
            ++j;
        out << "M " << entries[i] << " " << (j - i) << "\n";
        i = j;
    }
    out << "E\n";
    const std::string name = KeepJournalName(ndxPath);
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string temp;
    int fd = -1;
    try {
        fd = CreateTemporary(folder, temp);
    } catch (const RunTimeError& error) {
        // A folder the user may not write takes no journal: the commit goes on without one.
        if (error.number() == kErrPermissionDenied)
            return false;
        throw;
    }
    // Not synced to the disk: the journal is there for a run that is killed, whose writes the system still
    // makes, and a sync would wait for the whole keep file just copied (the keep files and the index are not
    // synced either, so it would not make a loss of power safe).
    try {
        WriteAll(fd, out.str());
        const int closed = ::close(std::exchange(fd, -1));
        if (closed != 0)
            RaiseFromErrno(errno, kErrDeviceIO);
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        std::remove(temp.c_str());
        throw;
    }
    if (std::rename(temp.c_str(), name.c_str()) != 0) {
        const int err = errno;
        std::remove(temp.c_str());
        RaiseFromErrno(err, kErrPathFileAccess);
    }
    return true;
}

void RemoveKeepJournal(const std::string& ndxPath) {
    ::unlink(KeepJournalName(ndxPath).c_str());
}

KeepJournalOutcome SettleKeepJournal(const std::string& ndxPath, int ndxFd, const LockWait& wait) {
    const std::string name = KeepJournalName(ndxPath);
    if (::access(name.c_str(), F_OK) != 0)
        return KeepJournalOutcome::None;
    Journal j;
    if (!ReadJournal(name, j)) {
        RemoveKeepJournal(ndxPath);
        return KeepJournalOutcome::None;
    }
    // The keep files it names, locked in the order of device and inode, as a write locks them.
    struct Opened {
        int fd = -1;
        struct stat st {};
        const AppendedChange* change = nullptr;
    };
    std::vector<Opened> opened;
    struct Closing {
        ~Closing() {
            for (const Opened& o : *files)
                ::close(o.fd);
        }
        std::vector<Opened>* files;
    } closing{&opened};
    for (const AppendedChange& c : j.changes) {
        Opened o;
        o.change = &c;
        o.fd = ::open(c.path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (o.fd < 0)
            continue;
        if (::fstat(o.fd, &o.st) != 0 || !S_ISREG(o.st.st_mode)) {
            ::close(o.fd);
            continue;
        }
        opened.push_back(o);
    }
    std::sort(opened.begin(), opened.end(), [](const Opened& a, const Opened& b) {
        return std::pair(a.st.st_dev, a.st.st_ino) < std::pair(b.st.st_dev, b.st.st_ino);
    });
    const auto until = std::chrono::steady_clock::now() + wait.bound;
    for (const Opened& o : opened)
        if (!WaitForLock(o.fd, o.change->path, until, wait))
            throw RunTimeError(kErrFileAlreadyOpen,
                               ErrorDescription(kErrFileAlreadyOpen) + ": \"" + o.change->path + "\"");
    // Each keep file as it stands now, under its lock.
    std::vector<State> states;
    std::vector<int> fds;
    bool finished = true;
    for (const AppendedChange& c : j.changes) {
        const auto o =
            std::find_if(opened.begin(), opened.end(), [&](const Opened& x) { return x.change == &c; });
        struct stat now {};
        const bool there = o != opened.end() && ::fstat(o->fd, &now) == 0;
        states.push_back(StateOf(c, there ? &now : nullptr));
        fds.push_back(there ? o->fd : -1);
        finished = finished && (states.back() == State::New || states.back() == State::Other);
    }
    struct stat ndx {};
    const bool sameIndex = ::fstat(ndxFd, &ndx) == 0 && ndx.st_dev == j.ndxDev && ndx.st_ino == j.ndxIno;
    if (finished) {
        // The marks of an index built afresh since are gone with the old one.
        if (sameIndex && !j.entries.empty()) {
            const std::int64_t entries = ndx.st_size / kEntryBytes;
            std::vector<std::int64_t> within;
            for (const std::int64_t k : j.entries)
                if (k >= 1 && k <= entries)
                    within.push_back(k);
            WriteKeepMarksOf(ndxPath, within, false, {});
        }
    } else {
        // Every keep file the commit reached is cut back to its earlier length (a new one removed): the
        // records stay marked, for the next write.
        for (std::size_t n = 0; n < j.changes.size(); ++n) {
            const AppendedChange& c = j.changes[n];
            if (states[n] != State::New && states[n] != State::Torn)
                continue;
            if (!c.existed)
                ::unlink(c.path.c_str());
            else if (::ftruncate(fds[n], c.earlierLength) != 0)
                RaiseFromErrno(errno, kErrDeviceIO);
        }
    }
    RemoveKeepJournal(ndxPath);
    // What the killed run left in the folders of the keep files it created.
    for (const AppendedChange& c : j.changes)
        if (!c.existed)
            RemoveLeftTemporaryFiles(c.path.substr(0, c.path.rfind('/') + 1));
    return finished ? KeepJournalOutcome::Finished : KeepJournalOutcome::Undone;
}

KeepJournalOutcome SettleInterruptedKeepWrite(const std::string& ndxPath, const LockWait& wait) {
    if (ndxPath.empty() || ::access(KeepJournalName(ndxPath).c_str(), F_OK) != 0 || Exist(ndxPath) == 0)
        return KeepJournalOutcome::None;
    const OpenedFile index(ndxPath, O_RDWR);
    if (!WaitForLock(index.Descriptor(), ndxPath, std::chrono::steady_clock::now() + wait.bound, wait))
        throw RunTimeError(kErrFileAlreadyOpen,
                           ErrorDescription(kErrFileAlreadyOpen) + ": \"" + ndxPath + "\"");
    return SettleKeepJournal(ndxPath, index.Descriptor(), wait);
}

} // namespace qb
