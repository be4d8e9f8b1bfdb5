#include "platform/PendingFile.h"

#include "platform/RunTimeError.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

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
// allows still has room for it. Takes the permissions of the file it will replace, if there is one.
std::string CreateTemporary(const std::string& folder, const std::string& replaced) {
    static unsigned next = 0;
    const std::string stem = folder + ".qb~" + std::to_string(::getpid()) + "-";
    for (int attempt = 0;; ++attempt) {
        std::string temp = stem + std::to_string(next++);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat st {};
            if (::stat(replaced.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                ::fchmod(fd, st.st_mode & 07777);
            ::close(fd);
            return temp;
        }
        if (errno != EEXIST || attempt > 1000)
            RaiseFromErrno(errno, kErrPathFileAccess);
    }
}

bool NameTooLong(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return path.size() - (slash == std::string::npos ? 0 : slash + 1) > NAME_MAX;
}

} // namespace

struct PendingOutputs::Entry {
    bool appended = false;
    std::string path;   // as the run names it
    std::string target; // path with its links followed: the file replaced at Commit, or appended to
    std::string temp;   // created: where it is written until then
    std::unique_ptr<OutputFile> out; // null once closed
    std::int64_t earlierLength = 0;  // appended: its length before the run, when it existed
    bool existed = false;
    bool withdrawn = false;
    bool renamed = false;
};

PendingOutputs::PendingOutputs() = default;

PendingOutputs::~PendingOutputs() {
    Discard(); // what was not committed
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
    entry->temp = CreateTemporary(FolderOf(entry->target), entry->target);
    entries_.push_back(std::move(entry));
    Entry& e = *entries_.back();
    e.out = std::make_unique<OutputFile>(e.temp, OutputFile::Mode::Truncate, bufferBytes, std::move(spare_));
    return *e.out;
}

OutputFile& PendingOutputs::Append(const std::string& path, std::size_t bufferBytes) {
    Entry* e = Find(path);
    if (e && !e->appended)
        RaiseError(kErrFileAlreadyOpen);
    if (!e) {
        auto entry = std::make_unique<Entry>();
        entry->appended = true;
        entry->path = path;
        entry->target = FollowLinks(path); // the file that is cut back or removed again
        struct stat st {};
        if (::stat(entry->target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            entry->existed = true;
            entry->earlierLength = static_cast<std::int64_t>(st.st_size);
        }
        // Only a file that could be opened is the run's to undo.
        entry->out = std::make_unique<OutputFile>(entry->target, OutputFile::Mode::Append, bufferBytes);
        entries_.push_back(std::move(entry));
        return *entries_.back()->out;
    }
    if (!e->out)
        e->out = std::make_unique<OutputFile>(e->target, OutputFile::Mode::Append, bufferBytes);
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
    return e && !e->appended ? e->temp : path;
}

void PendingOutputs::Commit() {
    for (const auto& e : entries_)
        if (e->out) {
            const std::unique_ptr<OutputFile> out = std::move(e->out);
            out->Close();
        }
    // What would stop a rename is found before the first one, so the outputs take their names together.
    for (const auto& e : entries_) {
        if (e->appended || e->withdrawn)
            continue;
        struct stat st {};
        if (::lstat(e->target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            RaiseFromErrno(EISDIR, kErrPathFileAccess);
        if (NameTooLong(e->target))
            RaiseFromErrno(ENAMETOOLONG, kErrPathFileAccess);
    }
    for (const auto& e : entries_) {
        if (e->appended || e->withdrawn)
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
        if (!e.appended) {
            if (!e.renamed && !e.withdrawn && std::remove(e.temp.c_str()) != 0 && errno != ENOENT)
                failed(errno);
        } else if (e.existed) {
            if (::truncate(e.target.c_str(), static_cast<off_t>(e.earlierLength)) != 0)
                failed(errno);
        } else if (std::remove(e.target.c_str()) != 0 && errno != ENOENT) {
            failed(errno);
        }
    }
    entries_.clear();
    return firstError;
}

PendingFile::PendingFile(const std::string& finalPath, std::size_t bufferBytes)
    : out_(&outputs_.Create(finalPath, bufferBytes)) {}

} // namespace qb
