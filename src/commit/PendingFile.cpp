#include "commit/PendingFile.h"

#include "commit/AppendLocks.h"
#include "commit/CommitJournal.h"
#include "commit/CommitTestHooks.h"
#include "commit/EarlierCopy.h"
#include "commit/ExtendedAttributes.h"
#include "commit/FileLocks.h"
#include "commit/JournalFiles.h"
#include "commit/TemporaryFiles.h"
#include "platform/EndSignals.h"
#include "platform/Paths.h"
#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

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

// The first output of a set in a folder: the commits that processes of the user cut short there are
// finished, then the temporary files such processes left are removed. Where a journal of the user's is not
// followed (busy with a live run, deferred or set aside), nothing is removed: the files it names cannot be
// told from those left behind. A keep-write's journal is deferred to the next run on the index it rewrites,
// which says what became of it; other users' journals are passed over in one line.
void FinishCommitsThenTidy(const std::string& folder) {
    const CommitRecovery recovery = FinishCutShortCommits(folder, kNoLockWait, {}, Appends::Defer);
    for (const CommitRecovery::Journal& journal : recovery.journals)
        ReportCommitRecovery(CommitRecoveryLine(folder, journal));
    ReportCommitRecovery(OtherUsersJournalsLine(folder, recovery));
    if (recovery.Obeyed())
        RemoveLeftTemporaryFiles(folder);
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
        ReleaseAppendLock(folder, lockPath);
        for (const int fd : {held, earlier, saved.held})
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
    // appends), where a new file under its name would not preserve it.
    bool inPlace = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;
    std::int64_t earlierLength = 0;
    bool withdrawn = false;
    bool renamed = false;
    // Created or withdrawn: the earlier file of target, saved under a temporary name while the commit
    // replaces or removes it, so that a failed commit can put it back.
    SavedFile saved;
    std::string savedName; // that name, where the commit's journal named it before it was taken
    // Appended: what the run appends, as it described it for the commit's journal.
    std::optional<AppendedBytes> described;
};

PendingOutputs::PendingOutputs() : older_(gNewestSet) {
    SetEndOnSignalCleanup(DiscardEveryPendingOutput);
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
    // The new file takes the permissions of the file it replaces.
    struct stat st {};
    e.mode = ::stat(e.target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777 : NewFileMode();
    e.out = std::make_unique<OutputFile>(fd, e.temp, bufferBytes, std::move(spare_));
    return *e.out;
}

namespace {

// A temporary file in folder for e's bytes (its name in temp), and a descriptor of its own that holds its
// lock (held), so that the lock outlasts the output's closing: the output's descriptor.
int HeldTemporary(const std::string& folder, std::string& temp, int& held) {
    const int fd = CreateTemporary(folder, temp);
    held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0) {
        const int err = errno;
        ::close(fd);
        std::remove(temp.c_str());
        temp.clear();
        RaiseFromErrno(err, kErrTooManyFiles);
    }
    return fd;
}

} // namespace

int PendingOutputs::Temporary(Entry& e) {
    const std::string folder = FolderOf(e.target);
    if (std::find(tidied_.begin(), tidied_.end(), folder) == tidied_.end()) {
        FinishCommitsThenTidy(folder);
        tidied_.push_back(folder);
    }
    return HeldTemporary(folder, e.temp, e.held);
}

std::vector<std::size_t> PendingOutputs::LockForAppend(const std::vector<std::string>& paths,
                                                       const LockWait& wait, const LockAlong& along) {
    std::vector<HeldAppendLock> held;
    for (const auto& e : entries_)
        if (e->appended)
            held.push_back({e->dev, e->ino, e->name});
    AppendLocksTaken taken = LockFilesForAppend(paths, wait, along, held);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        AppendLock& file = taken.files[i];
        Entry* known = nullptr;
        for (const auto& e : entries_)
            if (e->appended && e->dev == file.dev && e->ino == file.ino && e->name == file.name)
                known = e.get();
        if (known) {
            if (known->path != paths[i])
                known->others.push_back(paths[i]);
            continue;
        }
        if (taken.firsts[i] != i) {
            Find(paths[taken.firsts[i]])->others.push_back(paths[i]);
            continue;
        }
        auto entry = std::make_unique<Entry>();
        entry->appended = true;
        entry->path = paths[i];
        entry->target = std::move(file.target);
        entry->dev = file.dev;
        entry->ino = file.ino;
        entry->name = std::move(file.name);
        entry->earlierLength = file.earlierLength;
        entry->inPlace = file.inPlace;
        (entry->name.empty() ? entry->earlier : entry->folder) = std::exchange(file.fd, -1);
        entry->lockPath = std::move(file.lockPath);
        entries_.push_back(std::move(entry));
    }
    return taken.firsts;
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
        // The new file takes the earlier one's group, or the run appends to the earlier file itself.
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
    return e && !e->inPlace ? e->temp : path;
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
                RemoveIfStill(e->target, held.st_dev, held.st_ino);
        } else if (!e->saved.name.empty() && (ours || (e->saved.aside && !e->renamed))) {
            // The earlier file takes its name again; one moved aside only if nothing came in its place.
            struct stat there {};
            if ((ours || ::lstat(e->target.c_str(), &there) != 0) &&
                std::rename(e->saved.name.c_str(), e->target.c_str()) == 0)
                e->saved.name.clear();
        } else if (ours) {
            // A name that named no file before the run names none again.
            RemoveIfStill(e->target, held.st_dev, held.st_ino);
        }
        if (e->renamed) {
            e->renamed = false;
            if (!e->inPlace)
                e->temp.clear(); // nothing to remove
        }
    }
}

int PendingOutputs::InPlaceTemporary(Entry& e) {
    // What is appended in place waits in a temporary file that the commit's journal names, so that the
    // recovery of a commit cut short appends it from there: beside the file where its folder takes a new
    // file, else in the user's state folder.
    try {
        return Temporary(e);
    } catch (const RunTimeError& error) {
        if (error.number() != kErrPermissionDenied)
            throw;
    }
    return HeldTemporary(UserJournalFolder(JournalFolderUse::Make), e.temp, e.held);
}

void PendingOutputs::AppendInPlace(Entry& e) {
    // What the run appended is copied onto the earlier file's end through the run's own descriptor, and
    // the file cut back to its earlier length when that fails.
    // The temporary file was made for writing: it is read through its name, while that is still it.
    struct stat st {
    }, named{};
    const int appended = ::open(e.temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    const ClosingDescriptors closing(appended);
    if (appended < 0 || ::fstat(e.held, &st) != 0 || ::fstat(appended, &named) != 0 || !SameInode(st, named))
        RaiseFromErrno(appended < 0 ? errno : EIO, kErrDeviceIO);
    try {
        CopyEarlierContent(appended, e.earlier, st.st_size, e.earlierLength);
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

void PendingOutputs::ReadyForRenames() {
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
}

namespace {

// Runs step; where it fails, undo runs and the error is raised again: the error that ended the run is the
// one to report, the undoing is as far as it can go.
void OrUndo(const std::function<void()>& step, const std::function<void()>& undo) {
    try {
        step();
    } catch (...) {
        undo();
        throw;
    }
}

} // namespace

void PendingOutputs::OrPutBack(const std::function<void()>& step) {
    OrUndo(step, [this] {
        PutBack();
        Discard();
    });
}

void PendingOutputs::TakeFinalNames() {
    for (const auto& e : entries_) {
        if (e->withdrawn || e->held < 0)
            continue;
        OrPutBack([&] {
            if (e->inPlace) {
                AppendInPlace(*e);
            } else {
                if (!e->appended)
                    e->saved = SaveUnderTemporaryName(e->target, false, e->savedName);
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
            OrPutBack([&] { e->saved = SaveUnderTemporaryName(e->target, true, e->savedName); });
    }
}

void PendingOutputs::Commit(const std::function<void()>& andThen, ThenFails thenFails) {
    ReadyForRenames();
    // A signal that came before the first rename ends the run without a result, as one during it does.
    EndIfSignalled();
    OrUndo([this] { WriteJournals(); }, [this] { RemoveJournals(); });
    TakeFinalNames();
    if (andThen && thenFails == ThenFails::PutBack)
        OrPutBack(andThen);
    if (andThen && thenFails == ThenFails::LeaveJournal)
        OrUndo(andThen, [this] { LeaveToRecovery(); });
    EndCommit();
}

void PendingOutputs::EndCommit() {
    for (const auto& e : entries_)
        if (!e->saved.name.empty())
            std::remove(e->saved.name.c_str());
    // What waited for an append in place goes before the journal that names it: a kill between leaves a
    // journal of files that hold their bytes already.
    for (const auto& e : entries_)
        if (e->inPlace && !e->temp.empty())
            std::remove(e->temp.c_str());
    RemoveJournals();
    entries_.clear();
}

void PendingOutputs::LeaveToRecovery() {
    for (const auto& e : entries_) {
        if (!e->saved.name.empty())
            std::remove(e->saved.name.c_str());
        if (e->inPlace)
            e->temp.clear(); // the journal's copy of what was appended, for the recovery
    }
    // Closed with their locks let go, so that the next run follows them.
    for (const HeldJournal& j : journals_)
        ::close(j.fd);
    journals_.clear();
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

std::pair<std::string, AppendStep> PendingOutputs::DescribedAppend(const Entry& e) {
    const std::string folder = FolderOf(e.path);
    AppendStep a{e.path.substr(folder.size()), e.earlier >= 0, {}, e.earlierLength, *e.described};
    // The file the name reached after its links, and the commit's own copy of what it appends: the
    // temporary file that takes its name (its earlier bytes, then W), or the one appended in place (W alone).
    if (a.existed)
        a.earlier = {static_cast<std::uint64_t>(e.dev), static_cast<std::uint64_t>(e.ino), e.earlierLength,
                     0};
    struct stat st {};
    if (::fstat(e.held, &st) != 0)
        RaiseFromErrno(errno, kErrDeviceIO);
    a.bytes.own = e.temp;
    a.bytes.ownFile = {st.st_dev, st.st_ino, st.st_size, 0};
    a.bytes.ownAt = e.inPlace ? 0 : e.earlierLength;
    // The rewritten file as the run reaches it, through its links.
    if (!a.bytes.rewritten.empty()) {
        if (::stat(a.bytes.rewritten.c_str(), &st) != 0)
            RaiseFromErrno(errno, kErrPathFileAccess);
        a.bytes.rewrittenFile = {st.st_dev, st.st_ino, st.st_size, 0};
    }
    return {folder, std::move(a)};
}

std::optional<std::pair<std::string, CommitStep>> PendingOutputs::OutputStep(Entry& e) const {
    struct stat st {};
    const bool removes =
        e.withdrawn && !Holds(e.path) && ::stat(e.target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (!removes && (e.withdrawn || e.appended || e.held < 0))
        return std::nullopt;
    const std::string folder = FolderOf(e.target);
    CommitStep s;
    s.removes = removes;
    s.final = e.target.substr(folder.size());
    if (!removes) {
        if (::fstat(e.held, &st) != 0)
            RaiseFromErrno(errno, kErrDeviceIO);
        s.temp = e.temp.substr(folder.size());
        s.tempFile = {st.st_dev, st.st_ino, st.st_size, 0};
    }
    // The earlier file: what the name holds now, to be saved under a second name chosen here.
    s.hadEarlier = ::lstat(e.target.c_str(), &st) == 0;
    if (s.hadEarlier) {
        s.earlier = {st.st_dev, st.st_ino, st.st_size, ModifiedTimeNs(st)};
        e.savedName = NewTemporaryName(folder);
        s.saved = e.savedName.substr(folder.size());
    }
    return std::pair(folder, std::move(s));
}

void PendingOutputs::WriteFolderJournals(const std::vector<std::pair<std::string, CommitStep>>& steps,
                                         const std::vector<std::pair<std::string, AppendStep>>& appends) {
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
        journal.fd = WriteCommitJournal(folder, here, journal.name,
                                        here.appends.empty() ? IfFolderTakesNone::NoJournal
                                                             : IfFolderTakesNone::StateFolder);
        if (journal.fd >= 0)
            journals_.push_back(std::move(journal));
    }
}

void PendingOutputs::WriteJournals() {
    // The steps of the commit, by folder: each created output that takes its name by a rename, each
    // withdrawn name whose file goes, and each append the run described.
    std::vector<std::pair<std::string, CommitStep>> steps;
    std::vector<std::pair<std::string, AppendStep>> appends;
    for (const auto& e : entries_) {
        if (e->appended && e->described && !e->withdrawn && e->held >= 0)
            appends.push_back(DescribedAppend(*e));
        else if (auto step = OutputStep(*e))
            steps.push_back(std::move(*step));
    }
    // One output renamed alone needs no journal: after a kill its name holds the old file or the new.
    if (steps.size() < 2 && appends.empty())
        return;
    WriteFolderJournals(steps, appends);
}

void PendingOutputs::RemoveJournals() {
    for (const HeldJournal& j : journals_) {
        struct stat held {};
        if (::fstat(j.fd, &held) == 0)
            RemoveIfStill(j.name, held.st_dev, held.st_ino);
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
        if (!e.saved.name.empty())
            std::remove(e.saved.name.c_str());
    }
    RemoveJournals();
    entries_.clear();
    return firstError;
}

PendingFile::PendingFile(const std::string& finalPath, std::size_t bufferBytes)
    : out_(&outputs_.Create(finalPath, bufferBytes)) {}

} // namespace qb
