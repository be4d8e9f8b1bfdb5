#include "commit/CommitJournal.h"

#include "commit/AppendLocks.h"
#include "commit/ByteDigest.h"
#include "commit/EarlierCopy.h"
#include "commit/JournalFiles.h"
#include "commit/TemporaryFiles.h"
#include "platform/Paths.h"
#include "platform/RawIO.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace qb {

namespace {

constexpr const char* kFirstLine = "Quillbrook commit journal 2";
// Far beyond what a commit writes (a line for each output, each record appended and each run of fields
// rewritten), so that a damaged journal is refused unread.
constexpr std::int64_t kMostJournalBytes = std::int64_t{512} << 20;
constexpr std::size_t kMostJournalLines = std::size_t{64} << 20;
// The most bytes a rewritten field's expected or replacement bytes may hold.
constexpr std::size_t kMostFieldBytes = 4096;
constexpr std::uint64_t kMostLength = static_cast<std::uint64_t>(INT64_MAX);

std::function<void(const std::string&)> gReport;

bool Is(const struct stat& st, const FileIdentity& file) {
    return st.st_dev == file.dev && st.st_ino == file.ino;
}

// The earlier file as the journal names it: the same file, neither grown, cut nor written since.
bool Unchanged(const struct stat& st, const FileIdentity& file) {
    return Is(st, file) && st.st_size == file.size && ModifiedTimeNs(st) == file.mtimeNs;
}

// A name the commit can have written: a bare file name of the folder.
bool BareName(const std::string& name) {
    return !name.empty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           name.find('/') == std::string::npos;
}

bool Stat(const std::string& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0;
}

// The folder with its slash, made absolute from the current folder, its links and "." and ".." resolved
// where it is there: what a journal in the user's state folder names, however a run spells the folder.
std::string AbsoluteFolder(const std::string& folder) {
    char resolved[PATH_MAX];
    if (::realpath(folder.empty() ? "." : folder.c_str(), resolved)) {
        std::string absolute = resolved;
        if (absolute.back() != '/')
            absolute += '/';
        return absolute;
    }
    // A folder that is not there, as it is spelt.
    return WholePath(folder);
}

// The folder's device and inode: what a journal in the user's state folder is found by once the folder is
// moved. {0, 0} where it is not there.
std::pair<std::uint64_t, std::uint64_t> FolderIdentity(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return {0, 0};
    return {st.st_dev, st.st_ino};
}

// Where folder's journals lie in the user's state folder: named by the folder's path (its name and a digest
// of it), "-", its device and inode, then kCommitJournalPrefix. Empty where there is no such folder to look
// in; one that is not the user's own is said once, and passed over.
struct StateJournals {
    std::string in;         // the state folder, with its slash
    std::string byPath;     // the start of a name, for the folder's path
    std::string byIdentity; // the part of a name before kCommitJournalPrefix, for its device and inode
};
StateJournals StateJournalsOf(const std::string& folder, JournalFolderUse use) {
    std::string absolute = AbsoluteFolder(folder);
    if (absolute.size() > 1)
        absolute.pop_back();
    std::string path;
    try {
        path = UserJournalPath(absolute, "-", use);
    } catch (const RunTimeError& error) {
        if (use == JournalFolderUse::Make)
            throw;
        static bool told = false;
        if (!std::exchange(told, true))
            ReportCommitRecovery("Journals in the state folder are not looked at: " + error.description());
        return {};
    }
    const auto [dev, ino] = FolderIdentity(folder);
    const std::string in = FolderOf(path);
    return {in, path.substr(in.size()), "-" + std::to_string(dev) + "-" + std::to_string(ino)};
}

// The commit's own copy of W as the journal names it: a bare name where it lies in the folder, else its
// absolute path (in the user's state folder).
std::string NamedFrom(const std::string& folder, const std::string& path, bool& bare) {
    bare = FolderOf(path) == folder;
    return bare ? path.substr(folder.size())
                : AbsoluteFolder(FolderOf(path)) + path.substr(FolderOf(path).size());
}

void WriteIdentity(std::string& out, const FileIdentity& f, bool modifiedTime) {
    out += " " + std::to_string(f.dev) + " " + std::to_string(f.ino) + " " + std::to_string(f.size);
    if (modifiedTime)
        out += " " + std::to_string(f.mtimeNs);
}

bool ReadIdentity(JournalFields& fields, FileIdentity& f, bool modifiedTime) {
    std::uint64_t size = 0, mtime = 0;
    if (!fields.Number(f.dev, UINT64_MAX) || !fields.Number(f.ino, UINT64_MAX) ||
        !fields.Number(size, kMostLength) || (modifiedTime && !fields.Number(mtime, kMostLength)))
        return false;
    f.size = static_cast<std::int64_t>(size);
    f.mtimeNs = static_cast<std::int64_t>(mtime);
    return true;
}

// An append as the journal gives it: its "A" line, then the rewrites of its fields as runs ("W first
// count") under the shape of their fields ("F stride compareAt expected writeAt replacement"), given again
// only where it changes, so that a scattered choice of records costs a short line each.
void AppendText(const std::string& folder, const AppendStep& a, std::string& text) {
    const AppendedBytes& b = a.bytes;
    char number[24];
    auto put = [&](std::uint64_t value) {
        text += ' ';
        text.append(number, std::to_chars(number, number + sizeof number, value).ptr);
    };
    auto putSigned = [&](std::int64_t value) { put(static_cast<std::uint64_t>(value)); };
    bool bare = false;
    const std::string own = NamedFrom(folder, b.own, bare);
    text += "A " + JournalName(a.final);
    put(a.existed ? 1 : 0);
    put(a.earlier.dev);
    put(a.earlier.ino);
    putSigned(a.earlierLength);
    putSigned(b.length);
    put(b.digest);
    text += " " + JournalName(own);
    put(b.ownFile.dev);
    put(b.ownFile.ino);
    putSigned(b.ownAt);
    text += " " + JournalName(b.rewritten.empty() ? std::string()
                                                  : b.rewritten.substr(FolderOf(b.rewritten).size()));
    put(b.rewrittenFile.dev);
    put(b.rewrittenFile.ino);
    text += '\n';
    const FieldRewrite* shape = nullptr;
    for (const FieldRewrite& w : b.rewrites) {
        if (!shape || w.stride != shape->stride || w.compareAt != shape->compareAt ||
            w.expected != shape->expected || w.writeAt != shape->writeAt ||
            w.replacement != shape->replacement) {
            shape = &w;
            text += "F";
            putSigned(w.stride);
            putSigned(w.compareAt);
            text += " " + JournalBytes(w.expected);
            putSigned(w.writeAt);
            text += " " + JournalBytes(w.replacement) + "\n";
        }
        text += "W";
        putSigned(w.first);
        putSigned(w.count);
        text += '\n';
    }
}

// Where a journal lies: in the folder of the files its commit changes, or in the user's state folder.
enum class JournalPlace { BesideOutputs, StateFolder };

std::string JournalText(const std::string& folder, const CommitJournalSteps& steps, JournalPlace place) {
    std::string text = std::string(kFirstLine) + "\n";
    if (place == JournalPlace::StateFolder) {
        const auto [dev, ino] = FolderIdentity(folder);
        text += "D 1 " + JournalName(AbsoluteFolder(folder)) + " " + std::to_string(dev) + " " +
                std::to_string(ino) + "\n";
    } else {
        text += "D 0 %\n";
    }
    for (const CommitStep& s : steps.outputs) {
        if (s.removes) {
            text += "R";
        } else {
            text += "O " + JournalName(s.temp);
            WriteIdentity(text, s.tempFile, false);
        }
        text += " " + JournalName(s.final) + " " + (s.hadEarlier ? "1" : "0");
        WriteIdentity(text, s.earlier, true);
        text += " " + JournalName(s.saved) + "\n";
    }
    for (const AppendStep& a : steps.appends)
        AppendText(folder, a, text);
    return SealedJournal(std::move(text));
}

// The text of a journal that was followed and stays where it is: passed over by every later run, and
// removed by the first that can.
std::string DoneJournalText() {
    return SealedJournal(std::string(kFirstLine) + "\nF\n");
}

bool ReadOutputStep(std::string_view kind, JournalFields& fields, CommitStep& s) {
    std::uint64_t had = 0;
    s.removes = kind == "R";
    if (!s.removes &&
        (!fields.Name(s.temp) || !IsTemporaryName(s.temp) || !ReadIdentity(fields, s.tempFile, false)))
        return false;
    if (!fields.Name(s.final) || !BareName(s.final) || !fields.Number(had, 1) ||
        !ReadIdentity(fields, s.earlier, true) || !fields.Name(s.saved) ||
        (!s.saved.empty() && !IsTemporaryName(s.saved)))
        return false;
    s.hadEarlier = had == 1;
    return !s.removes || s.hadEarlier;
}

bool ReadAppendStep(const std::string& folder, JournalFields& fields, AppendStep& a) {
    std::uint64_t existed = 0, earlier = 0, length = 0, ownAt = 0;
    AppendedBytes& b = a.bytes;
    if (!fields.Name(a.final) || !BareName(a.final) || !fields.Number(existed, 1) ||
        !fields.Number(a.earlier.dev, UINT64_MAX) || !fields.Number(a.earlier.ino, UINT64_MAX) ||
        !fields.Number(earlier, kMostLength) || !fields.Number(length, kMostLength) ||
        !fields.Number(b.digest, UINT64_MAX) || !fields.Name(b.own) ||
        !fields.Number(b.ownFile.dev, UINT64_MAX) || !fields.Number(b.ownFile.ino, UINT64_MAX) ||
        !fields.Number(ownAt, kMostLength) || !fields.Name(b.rewritten) ||
        !fields.Number(b.rewrittenFile.dev, UINT64_MAX) || !fields.Number(b.rewrittenFile.ino, UINT64_MAX))
        return false;
    // The commit's own copy is one of its temporary files: in the folder (a bare name) or elsewhere (its
    // absolute path).
    const bool absolute = !b.own.empty() && b.own[0] == '/';
    if ((existed == 0 && earlier != 0) || !IsTemporaryName(b.own.substr(FolderOf(b.own).size())) ||
        (!absolute && !BareName(b.own)) || length > kMostLength - ownAt ||
        (!b.rewritten.empty() && !BareName(b.rewritten)))
        return false;
    a.existed = existed == 1;
    a.earlierLength = static_cast<std::int64_t>(earlier);
    b.length = static_cast<std::int64_t>(length);
    b.ownAt = static_cast<std::int64_t>(ownAt);
    if (!absolute)
        b.own = folder + b.own;
    if (!b.rewritten.empty())
        b.rewritten = folder + b.rewritten;
    return true;
}

// The shape of the fields the next runs rewrite ("F" line).
bool ReadFieldShape(JournalFields& fields, const AppendedBytes& b, FieldRewrite& w) {
    std::uint64_t stride = 0, compareAt = 0, writeAt = 0;
    if (b.rewritten.empty() || !fields.Number(stride, kMostLength) ||
        !fields.Number(compareAt, kMostLength) || !fields.Bytes(w.expected, kMostFieldBytes) ||
        !fields.Number(writeAt, kMostLength) || !fields.Bytes(w.replacement, kMostFieldBytes))
        return false;
    // Each field within its stride: checked before the rewrite takes anything by it.
    if (stride == 0 || compareAt + w.expected.size() > stride || writeAt + w.replacement.size() > stride)
        return false;
    w.stride = static_cast<std::int64_t>(stride);
    w.compareAt = static_cast<std::int64_t>(compareAt);
    w.writeAt = static_cast<std::int64_t>(writeAt);
    return true;
}

// A run of fields of that shape ("W" line), the last one within a file's bounds.
bool ReadFieldRun(JournalFields& fields, const FieldRewrite& shape, AppendedBytes& b) {
    std::uint64_t first = 0, count = 0;
    if (shape.stride == 0 || !fields.Number(first, kMostLength) || !fields.Number(count, kMostLength) ||
        count == 0 || count > (kMostLength - first) / static_cast<std::uint64_t>(shape.stride))
        return false;
    FieldRewrite w = shape;
    w.first = static_cast<std::int64_t>(first);
    w.count = static_cast<std::int64_t>(count);
    b.rewrites.push_back(std::move(w));
    return true;
}

// Whether a journal's place line says it is folder's: "D 0 %" in the folder itself; in the user's state
// folder "D 1", the folder's path when the journal was written, and its device and inode, which name it
// wherever it has been moved since.
bool ReadPlace(const std::string& folder, std::string_view line, JournalPlace place) {
    JournalFields fields(line);
    std::string_view d;
    std::uint64_t stateFolder = 0, dev = 0, ino = 0;
    std::string standsFor;
    if (!fields.Word(d) || d != "D" || !fields.Number(stateFolder, 1) || !fields.Name(standsFor) ||
        (stateFolder == 1) != (place == JournalPlace::StateFolder))
        return false;
    if (place == JournalPlace::BesideOutputs)
        return fields.AtEnd();
    return fields.Number(dev, UINT64_MAX) && fields.Number(ino, UINT64_MAX) && fields.AtEnd() &&
           std::pair<std::uint64_t, std::uint64_t>{dev, ino} == FolderIdentity(folder);
}

// The steps of a journal's lines after its place line; false for lines its writer cannot have written.
bool ReadStepLines(const std::string& folder, const std::vector<std::string_view>& lines,
                   CommitJournalSteps& steps) {
    std::string rewritten;
    FieldRewrite shape; // of the fields the next "W" lines rewrite
    for (std::size_t i = 2; i < lines.size(); ++i) {
        JournalFields fields(lines[i]);
        std::string_view kind;
        if (!fields.Word(kind))
            return false;
        bool read = false;
        if (kind == "O" || kind == "R") {
            steps.outputs.emplace_back();
            read = ReadOutputStep(kind, fields, steps.outputs.back());
        } else if (kind == "A") {
            steps.appends.emplace_back();
            shape = {};
            read = ReadAppendStep(folder, fields, steps.appends.back());
            // One file rewritten for the whole commit, locked with the files appended to.
            const std::string& named = steps.appends.back().bytes.rewritten;
            if (read && !named.empty()) {
                read = rewritten.empty() || rewritten == named;
                rewritten = named;
            }
        } else if (kind == "F" || kind == "W") {
            read = !steps.appends.empty() &&
                   (kind == "F" ? ReadFieldShape(fields, steps.appends.back().bytes, shape)
                                : ReadFieldRun(fields, shape, steps.appends.back().bytes));
        }
        if (!read || !fields.AtEnd())
            return false;
    }
    return !steps.outputs.empty() || !steps.appends.empty();
}

// What a journal's text says: its steps, or that it was followed already; Invalid for a journal that its
// writer cannot have written, or one in the user's state folder that does not stand for folder. Its digest
// is checked before its lines are split, so that a damaged journal costs one pass.
enum class JournalSays { Steps, Done, Invalid };
JournalSays ReadSteps(const std::string& folder, const std::string& text, JournalPlace place,
                      CommitJournalSteps& steps) {
    std::string_view body;
    std::vector<std::string_view> lines;
    if (!UnsealedJournal(text, body) || !JournalLines(body, kMostJournalLines, lines) || lines.size() < 2 ||
        lines.front() != kFirstLine)
        return JournalSays::Invalid;
    if (lines.size() == 2 && lines[1] == "F")
        return JournalSays::Done;
    if (!ReadPlace(folder, lines[1], place))
        return JournalSays::Invalid;
    return ReadStepLines(folder, lines, steps) ? JournalSays::Steps : JournalSays::Invalid;
}

// What the recovery did with one output step.
enum class Done { Finished, AlreadyDone, Untouched };

Done FinishStep(const std::string& folder, const CommitStep& s) {
    const std::string final = folder + s.final;
    struct stat named {
    }, temp{}, saved{};
    const bool finalThere = Stat(final, named);
    const bool savedEarlier = !s.saved.empty() && Stat(folder + s.saved, saved) && Is(saved, s.earlier);
    if (s.removes) {
        if (!finalThere)
            return Done::AlreadyDone;
        if (!Unchanged(named, s.earlier) || !RemoveIfStill(final, s.earlier.dev, s.earlier.ino))
            return Done::Untouched;
        return Done::Finished;
    }
    if (finalThere && Is(named, s.tempFile))
        return Done::AlreadyDone;
    const bool tempOurs = Stat(folder + s.temp, temp) && S_ISREG(temp.st_mode) &&
                          temp.st_uid == ::geteuid() && Is(temp, s.tempFile) &&
                          temp.st_size == s.tempFile.size;
    if (!tempOurs)
        return Done::Untouched;
    // The earlier file is still under its name, or moved aside by the commit to its saved name.
    const bool earlierThere =
        s.hadEarlier ? (finalThere ? Unchanged(named, s.earlier) : savedEarlier) : !finalThere;
    if (!earlierThere)
        return Done::Untouched;
    const int renamed = finalThere ? std::rename((folder + s.temp).c_str(), final.c_str())
                                   : RenameUnlessThere(folder + s.temp, final);
    return renamed == 0 ? Done::Finished : Done::Untouched;
}

// The saved second name of a step's earlier file goes where it is that file and the commit no longer needs
// it; where the step was not touched and the file has no other name, it takes its name again if that is
// free.
void RemoveSaved(const std::string& folder, const CommitStep& s, Done done) {
    struct stat saved {};
    if (s.saved.empty() || !Stat(folder + s.saved, saved) || !Is(saved, s.earlier))
        return;
    if (done == Done::Untouched && saved.st_nlink == 1 &&
        RenameUnlessThere(folder + s.saved, folder + s.final) == 0)
        return;
    RemoveIfStill(folder + s.saved, s.earlier.dev, s.earlier.ino);
}

// The bytes of a file from one offset on, compared piece by piece with what is put to it.
class ComparedBytes {
public:
    ComparedBytes(int fd, std::int64_t from, std::int64_t end) : fd_(fd), at_(from), end_(end) {}
    // Whether piece (at most the bytes that remain) is the file's next bytes.
    bool Next(std::string_view piece) {
        while (!piece.empty()) {
            if (read_ == buffer_.size()) {
                const auto n = static_cast<std::size_t>(std::min<std::int64_t>(end_ - at_, kBytes));
                buffer_.resize(n);
                if (n == 0 || ReadAt(fd_, buffer_.data(), n, at_) != n)
                    return false;
                at_ += static_cast<std::int64_t>(n);
                read_ = 0;
            }
            const std::size_t n = std::min(piece.size(), buffer_.size() - read_);
            if (std::memcmp(piece.data(), buffer_.data() + read_, n) != 0)
                return false;
            read_ += n;
            piece.remove_prefix(n);
        }
        return true;
    }

private:
    static constexpr std::int64_t kBytes = std::int64_t{1} << 20;
    int fd_;
    std::int64_t at_, end_;
    std::string buffer_;
    std::size_t read_ = 0;
};

using Outcome = CommitRecovery::Append::Outcome;

// Every file the recovery opens: without waiting (a FIFO put in a file's place blocks nothing), and only a
// regular file; -1 otherwise (errno ENOENT where nothing has the name).
int OpenRegular(const std::string& path, int flags, struct stat& st, mode_t mode = 0) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Whether the bytes of fd from at on are W: its length and digest.
bool HoldsBytes(int fd, std::int64_t at, const AppendedBytes& b) {
    ByteDigest digest;
    std::string block(std::size_t{1} << 20, '\0');
    for (std::int64_t done = 0; done < b.length;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(b.length - done, std::ssize(block)));
        if (ReadAt(fd, block.data(), n, at + done) != n)
            return false;
        digest.Add(std::string_view(block.data(), n));
        done += static_cast<std::int64_t>(n);
    }
    return digest.Length() == b.length && digest.Value() == b.digest;
}

// The commit's own copy of an append's bytes W, open for reading, once it is seen to be the file the
// journal names and to hold W whole; -1 otherwise.
int OpenOwnBytes(const AppendedBytes& b) {
    struct stat st {};
    const int fd = OpenRegular(b.own, O_RDONLY | O_NOFOLLOW, st);
    if (fd < 0)
        return -1;
    ClosingDescriptors closing(fd);
    if (!Is(st, b.ownFile) || st.st_size < b.ownAt + b.length || !HoldsBytes(fd, b.ownAt, b))
        return -1;
    closing.Release(fd);
    return fd;
}

// Whether the bytes of fd from from to end are the first bytes of W in own (from ownAt on).
bool HoldsPrefix(int fd, std::int64_t from, std::int64_t end, int own, std::int64_t ownAt) {
    ComparedBytes file(fd, from, end);
    std::string block(std::size_t{1} << 20, '\0');
    for (std::int64_t at = 0; at < end - from;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(end - from - at, std::ssize(block)));
        if (ReadAt(own, block.data(), n, ownAt + at) != n || !file.Next(std::string_view(block.data(), n)))
            return false;
        at += static_cast<std::int64_t>(n);
    }
    return true;
}

// The file an append's name reaches, as the commit reached it: through its links.
struct Reached {
    std::string path;
    int fd = -1; // open for writing; -1 where missing, or not a file to write
    struct stat st {};
    bool missing = false;
};

Reached Reach(const std::string& folder, const AppendStep& a) {
    Reached r;
    try {
        r.path = FollowLinks(folder + a.final);
    } catch (const RunTimeError&) {
        return r; // a loop of links, or one that cannot be read: not the commit's file
    }
    r.fd = OpenRegular(r.path, O_RDWR | O_NOFOLLOW, r.st);
    r.missing = r.fd < 0 && errno == ENOENT;
    return r;
}

// Finishes one append of a journal, its file locked (see the table in CommitJournal.h), from the
// commit's own copy of W.
Outcome FinishAppend(const std::string& folder, const AppendStep& a) {
    Reached file = Reach(folder, a);
    ClosingDescriptors closing(file.fd);
    if (file.missing && a.existed)
        return Outcome::Gone;
    if (!file.missing && file.fd < 0)
        return Outcome::Changed;
    const AppendedBytes& b = a.bytes;
    // The commit's temporary file took the name: whole, or appended to since.
    if (!file.missing && Is(file.st, b.ownFile))
        return file.st.st_size == b.ownAt + b.length ? Outcome::Complete : Outcome::Changed;
    const std::int64_t length = file.missing ? 0 : file.st.st_size;
    if (!file.missing && (!a.existed || !Is(file.st, a.earlier) || length < a.earlierLength ||
                          length - a.earlierLength > b.length))
        return Outcome::Changed;
    const int own = OpenOwnBytes(b);
    closing.Add(own);
    // Without its own copy, a file is shown to hold E then W by W's length and digest alone.
    if (own < 0)
        return !file.missing && length - a.earlierLength == b.length &&
                       HoldsBytes(file.fd, a.earlierLength, b)
                   ? Outcome::Complete
                   : Outcome::OwnBytesGone;
    if (!file.missing && !HoldsPrefix(file.fd, a.earlierLength, length, own, b.ownAt))
        return Outcome::Changed;
    if (!file.missing && length - a.earlierLength == b.length)
        return Outcome::Complete;
    if (file.missing) {
        struct stat made {};
        file.fd = OpenRegular(file.path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, made, 0666);
        closing.Add(file.fd);
        if (file.fd < 0)
            return Outcome::Gone;
        // Locked as every file a run appends to (the folder's lock file already is).
        static_cast<void>(Flock(file.fd, LOCK_EX | LOCK_NB));
    }
    const std::int64_t there = length - a.earlierLength; // of W, appended before the kill
    CopyEarlierContent(own, file.fd, b.length - there, length, b.ownAt + there);
    return Outcome::Finished;
}

// The files a journal's appends change and rewrite, open and locked as their commit locked them, until
// the object goes.
class JournalLocks {
public:
    // False where a lock was held past the wait (a wait of 0 only; a longer one raises).
    bool Take(const std::string& folder, const CommitJournalSteps& steps, const LockWait& wait) {
        std::vector<std::string> paths;
        const std::string rewritten = OpenRewritten(steps);
        for (const AppendStep& a : steps.appends) {
            // Only a regular file the user may change, or a missing one, is locked, reached through its links
            // as the commit reached it: anything else is not touched.
            struct stat st {};
            const std::string path = folder + a.final;
            if (::stat(path.c_str(), &st) == 0
                    ? S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK | W_OK) == 0
                    : errno == ENOENT)
                paths.push_back(path);
        }
        const LockAlong along{rewrittenFd_, rewritten};
        try {
            held_ = LockFilesForAppend(paths, wait, rewrittenFd_ >= 0 ? along : LockAlong{}, {}).files;
            return true;
        } catch (const RunTimeError& error) {
            if (error.number() == kErrCancel)
                throw;
            if (error.number() == kErrFileAlreadyOpen) {
                if (wait.bound.count() > 0)
                    throw;
                return false;
            }
        }
        // A file that cannot be opened for its lock (another user's, a folder that takes no lock file) is
        // finished under the rewritten file's lock alone.
        if (rewrittenFd_ >= 0) {
            if (wait.bound.count() == 0 && Flock(rewrittenFd_, LOCK_EX | LOCK_NB) != 0 &&
                !LocksUnsupported(errno))
                return false;
            if (wait.bound.count() > 0)
                TakeLockOrRaise(rewrittenFd_, rewritten, std::chrono::steady_clock::now() + wait.bound, wait);
        }
        return true;
    }
    int Rewritten() const { return rewrittenFd_; }
    ~JournalLocks() {
        for (const AppendLock& file : held_)
            ReleaseAppendLock(file.fd, file.lockPath);
        if (rewrittenFd_ >= 0)
            ::close(rewrittenFd_); // its lock goes with it
    }

private:
    // Opens the file the appends rewrite (the last one named), through its links, only where it is still
    // the file the commit rewrote; its path ("" for none).
    std::string OpenRewritten(const CommitJournalSteps& steps) {
        std::string rewritten;
        FileIdentity rewrittenFile;
        for (const AppendStep& a : steps.appends)
            if (!a.bytes.rewritten.empty()) {
                rewritten = a.bytes.rewritten;
                rewrittenFile = a.bytes.rewrittenFile;
            }
        if (rewritten.empty())
            return rewritten;
        struct stat st {};
        rewrittenFd_ = OpenRegular(rewritten, O_RDWR, st);
        if (rewrittenFd_ >= 0 && !Is(st, rewrittenFile)) {
            ::close(rewrittenFd_);
            rewrittenFd_ = -1;
        }
        return rewritten;
    }

    std::vector<AppendLock> held_;
    int rewrittenFd_ = -1;
};

// The bytes of each field a rewrite reads or writes: from the field's start to the end of the later of the
// two.
std::int64_t FieldBytes(const FieldRewrite& w) {
    return std::max(w.compareAt + std::ssize(w.expected), w.writeAt + std::ssize(w.replacement));
}

// Whether every field of w lies within a file of size bytes.
bool WithinFile(const FieldRewrite& w, std::int64_t size) {
    return w.stride > 0 && w.count > 0 && w.first >= 0 && w.first <= size &&
           w.count - 1 <= (size - w.first) / w.stride &&
           w.first + (w.count - 1) * w.stride + FieldBytes(w) <= size;
}

// The fields of one block read from a file (from offset from on), taken in order: those that still hold
// what is expected get their replacement, consecutive ones in one write (from the first one's replacement
// to the last one's) with FieldAction::Rewrite, and are told to found as runs of consecutive fields.
class FieldSpans {
public:
    FieldSpans(int fd, const FieldRewrite& w, std::int64_t from, std::string& block, FieldAction action,
               std::vector<FieldRewrite>* found)
        : fd_(fd), w_(w), from_(from), block_(block), action_(action), found_(found),
          stride_(static_cast<std::size_t>(w.stride)) {}
    // Field k of the block: true where it still holds what is expected (and now holds its replacement in the
    // block).
    bool Next(std::size_t k) {
        if (std::string_view(block_).substr(k * stride_ + static_cast<std::size_t>(w_.compareAt),
                                            w_.expected.size()) != w_.expected) {
            End();
            return false;
        }
        block_.replace(k * stride_ + static_cast<std::size_t>(w_.writeAt), w_.replacement.size(),
                       w_.replacement);
        if (end_ != k)
            first_ = k;
        end_ = k + 1;
        return true;
    }
    // The span so far told and written.
    void End() {
        if (end_ > first_) {
            Tell();
            if (action_ == FieldAction::Rewrite)
                Write();
        }
        first_ = end_ = 0;
    }

private:
    void Tell() {
        if (!found_)
            return;
        const std::int64_t first = from_ + static_cast<std::int64_t>(first_) * w_.stride;
        const auto fields = static_cast<std::int64_t>(end_ - first_);
        if (!found_->empty() && found_->back().expected == w_.expected &&
            found_->back().first + found_->back().count * w_.stride == first) {
            found_->back().count += fields;
        } else {
            found_->push_back(w_);
            found_->back().first = first;
            found_->back().count = fields;
        }
    }
    void Write() {
        const std::size_t begin = first_ * stride_ + static_cast<std::size_t>(w_.writeAt);
        const std::size_t end =
            (end_ - 1) * stride_ + static_cast<std::size_t>(w_.writeAt) + w_.replacement.size();
        WriteAt(fd_, std::string_view(block_).substr(begin, end - begin),
                from_ + static_cast<std::int64_t>(begin));
    }

    int fd_;
    const FieldRewrite& w_;
    std::int64_t from_;
    std::string& block_;
    FieldAction action_;
    std::vector<FieldRewrite>* found_;
    std::size_t stride_;
    std::size_t first_ = 0, end_ = 0; // the span of fields that still hold what is expected
};

// Whether every field the appends rewrite lies within the rewritten file.
bool RewritesFit(const CommitJournalSteps& steps, int rewritten) {
    struct stat st {};
    if (rewritten >= 0 && ::fstat(rewritten, &st) != 0)
        return false;
    for (const AppendStep& a : steps.appends)
        for (const FieldRewrite& w : a.bytes.rewrites)
            if (rewritten < 0 || !WithinFile(w, st.st_size))
                return false;
    return true;
}

// Sets a journal aside that is not to be followed.
void SetAside(CommitRecovery::Journal& j) {
    j.asideAs = SetJournalAside(j.path);
    j.state = j.asideAs.empty() ? CommitRecovery::Journal::State::NotSetAside
                                : CommitRecovery::Journal::State::SetAside;
}

// What becomes of a journal done with that its folder no longer lets go: untouched (one that says it is
// done already), or made a journal that says it is done (one just followed).
enum class IfNotRemoved { Untouched, MadeDone };

// Removes the journal while it is still the one read, under its lock; where its folder no longer takes
// that, it becomes what otherwise says, so that no later run follows it again.
void RemoveFollowed(OwnJournal& journal, CommitRecovery::Journal& j, IfNotRemoved otherwise) {
    const auto [dev, ino] = journal.Identity();
    if (RemoveIfStill(j.path, dev, ino) || otherwise == IfNotRemoved::Untouched)
        return;
    j.state = CommitRecovery::Journal::State::MadeDone;
    journal.Rewrite(DoneJournalText());
}

// Finishes the steps of a journal read and locked (see the table in CommitJournal.h), into j.
void FollowSteps(const std::string& folder, const CommitJournalSteps& steps, const LockWait& wait,
                 CommitRecovery::Journal& j) {
    JournalLocks locks;
    if (!steps.appends.empty()) {
        if (!locks.Take(folder, steps, wait)) {
            j.state = CommitRecovery::Journal::State::Waiting;
            return;
        }
        if (!RewritesFit(steps, locks.Rewritten())) {
            SetAside(j);
            return;
        }
    }
    std::vector<Done> done;
    for (const CommitStep& s : steps.outputs) {
        done.push_back(FinishStep(folder, s));
        if (done.back() == Done::Finished)
            (s.removes ? j.removed : j.named).push_back(s.final);
        else if (done.back() == Done::Untouched)
            j.untouched.push_back(s.final);
    }
    for (std::size_t i = 0; i < steps.outputs.size(); ++i)
        RemoveSaved(folder, steps.outputs[i], done[i]);
    for (const AppendStep& a : steps.appends) {
        const Outcome outcome = FinishAppend(folder, a);
        const bool whole = outcome == Outcome::Complete || outcome == Outcome::Finished;
        j.appends.push_back({a.final, outcome, a.bytes.rewritten, a.bytes.rewrites, {}});
        // The fields of a file not touched stay as they are: which still hold what the commit found is
        // told.
        if (!a.bytes.rewrites.empty())
            RewriteFieldsStillExpected(locks.Rewritten(), a.bytes.rewrites,
                                       whole ? FieldAction::Rewrite : FieldAction::Check,
                                       whole ? nullptr : &j.appends.back().stillExpected);
    }
    // What each append took its bytes from, the commit's own copy, has served.
    for (const AppendStep& a : steps.appends)
        RemoveIfStill(a.bytes.own, a.bytes.ownFile.dev, a.bytes.ownFile.ino);
}

// An append's own copy made beside a journal in the user's state folder lies there still when the state
// folder was moved since (with the folder it stands for): it is looked for beside the journal at path, and
// taken only where it is that very file (OpenOwnBytes).
void FindOwnCopiesBesideJournal(const std::string& path, CommitJournalSteps& steps) {
    for (AppendStep& a : steps.appends) {
        struct stat st {};
        const std::string beside = FolderOf(path) + a.bytes.own.substr(FolderOf(a.bytes.own).size());
        if (!a.bytes.own.empty() && a.bytes.own[0] == '/' && !Stat(a.bytes.own, st) && Stat(beside, st))
            a.bytes.own = beside;
    }
}

// Follows one journal of folder found at path, into j. A live run's journal is waited for as wait says
// (with no wait, it is Busy); false for one that is gone meanwhile.
bool FollowJournal(const std::string& folder, const std::string& path, JournalPlace place,
                   const LockWait& wait, Appends appends, CommitRecovery::Journal& j) {
    using State = CommitRecovery::Journal::State;
    j.path = path;
    OwnJournal journal(path, kMostJournalBytes, OwnJournal::Lock::Take, &wait);
    std::tie(j.dev, j.ino) = journal.Identity();
    CommitJournalSteps steps;
    switch (journal.state()) {
    case OwnJournal::State::Missing:
        return false; // finished meanwhile
    case OwnJournal::State::Busy:
        j.state = State::Busy;
        return true;
    case OwnJournal::State::Others:
        j.state = State::Others;
        return true;
    case OwnJournal::State::Read:
        break;
    case OwnJournal::State::Refused:
        SetAside(j);
        return true;
    }
    switch (ReadSteps(folder, journal.Text(), place, steps)) {
    case JournalSays::Invalid:
        SetAside(j);
        return true;
    case JournalSays::Done:
        RemoveFollowed(journal, j, IfNotRemoved::Untouched);
        return true;
    case JournalSays::Steps:
        break;
    }
    if (place == JournalPlace::StateFolder)
        FindOwnCopiesBesideJournal(path, steps);
    // A journal of appends alone (a keep-write's) is deferred to a run on the file it rewrites, which says
    // what became of it.
    if (appends == Appends::Defer && !steps.appends.empty() && steps.outputs.empty()) {
        j.state = State::Deferred;
        return true;
    }
    FollowSteps(folder, steps, wait, j);
    if (j.state == State::Finished)
        RemoveFollowed(journal, j, IfNotRemoved::MadeDone);
    return true;
}

// The names in folder for which ofFolder is true of the part before kCommitJournalPrefix, sorted.
std::vector<std::string> JournalNames(const std::string& folder,
                                      const std::function<bool(std::string_view)>& ofFolder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view name = item->d_name;
        const std::size_t at = name.rfind(kCommitJournalPrefix);
        if (at != std::string_view::npos && IsCommitJournalName(name.substr(at)) &&
            ofFolder(name.substr(0, at)))
            names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The journals of folder: in it, then in the user's state folder (named by the folder's path, or by its
// device and inode, for a folder moved since); with where each lies.
std::vector<std::pair<std::string, JournalPlace>> JournalsOf(const std::string& folder) {
    std::vector<std::pair<std::string, JournalPlace>> found;
    for (const std::string& name :
         JournalNames(folder, [](std::string_view before) { return before.empty(); }))
        found.emplace_back(folder + name, JournalPlace::BesideOutputs);
    const StateJournals state = StateJournalsOf(folder, JournalFolderUse::Look);
    if (state.in.empty())
        return found;
    const std::vector<std::string> names = JournalNames(state.in, [&](std::string_view before) {
        return before.starts_with(state.byPath) || before.ends_with(state.byIdentity);
    });
    for (const std::string& name : names)
        found.emplace_back(state.in + name, JournalPlace::StateFolder);
    // What a run killed while it wrote a journal there left behind: only where no journal of any folder lies
    // there, since a journal may name a temporary file beside it.
    if (JournalNames(state.in, [](std::string_view) { return true; }).empty())
        RemoveLeftTemporaryFiles(state.in);
    return found;
}

bool IsDealtWith(const struct stat& st, const std::vector<JournalDealtWith>& dealtWith) {
    return std::find(dealtWith.begin(), dealtWith.end(), JournalDealtWith{st.st_dev, st.st_ino}) !=
           dealtWith.end();
}

// The names, the first few of a long list and how many more: a divide has hundreds.
std::string Listed(const std::vector<std::string>& names) {
    constexpr std::size_t kNamed = 5;
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < kNamed; ++i)
        out += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > kNamed)
        out += " and " + std::to_string(names.size() - kNamed) + " more";
    return out;
}

} // namespace

std::int64_t ModifiedTimeNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool IsCommitJournalName(std::string_view name) {
    const std::string_view prefix = kCommitJournalPrefix;
    if (!name.starts_with(prefix))
        return false;
    // The rest is a temporary name's: process number, "-", number.
    return IsTemporaryName(std::string(kTemporaryPrefix) + std::string(name.substr(prefix.size())));
}

int WriteCommitJournal(const std::string& folder, const CommitJournalSteps& steps, std::string& journal,
                       IfFolderTakesNone otherwise) {
    static unsigned next = 0;
    int held = -1;
    for (const JournalPlace place : {JournalPlace::BesideOutputs, JournalPlace::StateFolder}) {
        const bool state = place == JournalPlace::StateFolder;
        if (state && otherwise == IfFolderTakesNone::NoJournal)
            break;
        const std::string text = JournalText(folder, steps, place);
        std::string start = folder + kCommitJournalPrefix;
        if (state) {
            const StateJournals in = StateJournalsOf(folder, JournalFolderUse::Make);
            start = in.in + in.byPath + in.byIdentity.substr(1) + kCommitJournalPrefix;
        }
        for (int attempt = 0; attempt < 1000; ++attempt) {
            journal = start + std::to_string(::getpid()) + "-" + std::to_string(next++);
            struct stat st {};
            if (::lstat(journal.c_str(), &st) == 0)
                continue; // a run of this number elsewhere
            if (WriteJournal(journal, text, &held))
                return held;
            break;
        }
        if (state)
            RaiseFromErrno(EACCES, kErrPathFileAccess);
    }
    return -1;
}

std::int64_t RewriteFieldsStillExpected(int fd, const std::vector<FieldRewrite>& rewrites, FieldAction action,
                                        std::vector<FieldRewrite>* found) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        RaiseFromErrno(errno, kErrDeviceIO);
    for (const FieldRewrite& w : rewrites)
        if (!WithinFile(w, st.st_size))
            RaiseError(kErrInputPastEnd);
    constexpr std::int64_t kBlockBytes = std::int64_t{4} << 20;
    std::string block;
    std::int64_t count = 0;
    for (const FieldRewrite& w : rewrites) {
        const std::int64_t perRead = std::max<std::int64_t>(1, kBlockBytes / w.stride);
        for (std::int64_t at = 0; at < w.count; at += perRead) {
            const std::int64_t n = std::min(perRead, w.count - at);
            const std::int64_t from = w.first + at * w.stride;
            block.resize(static_cast<std::size_t>((n - 1) * w.stride + FieldBytes(w)));
            if (ReadAt(fd, block.data(), block.size(), from) != block.size())
                RaiseError(kErrInputPastEnd);
            FieldSpans spans(fd, w, from, block, action, found);
            for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
                count += spans.Next(k) ? 1 : 0;
            spans.End();
        }
    }
    return count;
}

bool CommitRecovery::Obeyed() const {
    return std::all_of(journals.begin(), journals.end(), [](const Journal& j) {
        return j.state == Journal::State::Finished || j.state == Journal::State::MadeDone;
    });
}

CommitRecovery FinishCutShortCommits(const std::string& folder, const LockWait& wait,
                                     const std::vector<JournalDealtWith>& dealtWith, Appends appends) {
    CommitRecovery recovery;
    for (const auto& [path, place] : JournalsOf(folder)) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || IsDealtWith(st, dealtWith))
            continue;
        CommitRecovery::Journal j;
        if (!FollowJournal(folder, path, place, wait, appends, j))
            continue;
        if (j.state == CommitRecovery::Journal::State::Others)
            recovery.others.emplace_back(st.st_dev, st.st_ino);
        else
            recovery.journals.push_back(std::move(j));
    }
    return recovery;
}

bool CutShortCommitWaits(const std::string& folder, const std::vector<JournalDealtWith>& dealtWith) {
    // Busy or not: a journal a live run is finishing is waited for too. One the reader would refuse is not.
    for (const auto& found : JournalsOf(folder)) {
        struct stat st {};
        if (::lstat(found.first.c_str(), &st) == 0 && !IsDealtWith(st, dealtWith) && IsOwnJournalFile(st))
            return true;
    }
    return false;
}

std::string OtherUsersJournalsLine(const std::string& folder, const CommitRecovery& recovery) {
    if (recovery.others.empty())
        return {};
    return "Passed over " + std::to_string(recovery.others.size()) + " journal" +
           (recovery.others.size() == 1 ? "" : "s") + " of another user in \"" +
           (folder.empty() ? std::string("./") : folder) + "\"";
}

std::string CommitRecoveryLine(const std::string& folder, const CommitRecovery::Journal& j) {
    using State = CommitRecovery::Journal::State;
    switch (j.state) {
    case State::SetAside:
        return "The journal of an interrupted commit was not obeyed and is now \"" + j.asideAs + "\"";
    case State::NotSetAside:
        return "The journal of an interrupted commit was not obeyed: \"" + j.path + "\"";
    case State::Waiting:
    case State::Busy:
    case State::Others:
    case State::Deferred:
        return {};
    case State::Finished:
    case State::MadeDone:
        break;
    }
    std::vector<std::string> appended, untouched = j.untouched;
    for (const CommitRecovery::Append& a : j.appends)
        (a.outcome == Outcome::Complete || a.outcome == Outcome::Finished ? appended : untouched)
            .push_back(a.final);
    if (j.named.empty() && j.removed.empty() && appended.empty() && untouched.empty() &&
        j.state != State::MadeDone)
        return {};
    return "Finished an interrupted commit in \"" + (folder.empty() ? std::string("./") : folder) + "\"" +
           (j.named.empty() ? "" : "; named: " + Listed(j.named)) +
           (j.removed.empty() ? "" : "; removed: " + Listed(j.removed)) +
           (appended.empty() ? "" : "; appended to: " + Listed(appended)) +
           (untouched.empty() ? "" : "; left as they are: " + Listed(untouched)) +
           (j.state == State::MadeDone
                ? "; its journal cannot be removed and now says it is done: \"" + j.path + "\""
                : "");
}

void SetCommitRecoveryReport(std::function<void(const std::string& line)> report) {
    gReport = std::move(report);
}

void ReportCommitRecovery(const std::string& line) {
    if (gReport && !line.empty())
        gReport(line);
}

} // namespace qb
