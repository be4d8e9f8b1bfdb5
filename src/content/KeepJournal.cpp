#include "content/KeepJournal.h"

#include "platform/JournalFiles.h"
#include "platform/LineReader.h"
#include "platform/Paths.h"
#include "platform/PendingFile.h"
#include "platform/RawIO.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "platform/TemporaryFiles.h"
#include "records/IndexFile.h"
#include "records/RecordIndex.h"
#include "records/RecordLines.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qb {

namespace {

constexpr std::string_view kFirstLine = "Quillbrook keep journal 2";
constexpr std::uint64_t kMaxLength = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char here[4096];
    if (!::getcwd(here, sizeof here))
        RaiseFromErrno(errno, kErrPathFileAccess);
    return std::string(here) + "/" + path;
}

// The places a journal of ndxPath may be, beside the index first. The user's state folder is left out where
// it cannot be had (no home folder).
std::vector<std::string> JournalPlaces(const std::string& ndxPath) {
    std::vector<std::string> places{KeepJournalName(ndxPath)};
    try {
        places.push_back(UserJournalPath(ndxPath, ".KJN", JournalFolderUse::Look));
    } catch (const RunTimeError&) {
    }
    return places;
}

// The most a valid journal of an index of entries entries can hold: a line for each keep file and for each
// run, each within a line's bound.
constexpr std::int64_t kLineBytes = 1024;
std::size_t MaxLines(std::int64_t entries) {
    return static_cast<std::size_t>(2 * entries + 8);
}

bool Own(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// The bytes of a keep file from one offset on, compared piece by piece with what is put to it.
class KeepFileBytes {
public:
    KeepFileBytes(int fd, std::int64_t from, std::int64_t end) : fd_(fd), at_(from), end_(end) {}
    // Whether piece (at most the bytes left) is the file's next bytes.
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

// The bytes W a keep file took from a write, recomputed from the record file through the index's entries
// that the journal lists for it, given to put piece by piece. Raises when the record file or an entry no
// longer fits.
void PutWrittenBytes(const std::string& ndxPath, const std::string& recordFile, const KeepJournalFile& file,
                     const std::function<void(std::string_view)>& put) {
    if (file.lineEndFirst)
        put("\r\n");
    const OpenedFile index(ndxPath, O_RDONLY);
    RecordLines reader(ndxPath, recordFile, LineReader::DefaultBufferBytes());
    std::string raw(NdxRec::kBytes, '\0');
    for (const KeepMarkRun& run : file.runs)
        for (std::int64_t k = run.first; k < run.first + run.count; ++k) {
            if (index.ReadAt(raw.data(), raw.size(), (k - 1) * kEntryBytes) != raw.size())
                RaiseError(kErrInputPastEnd);
            const NdxRec e = NdxRec::Decode(raw);
            reader.Read(e, [&](std::string_view line) {
                put(line);
                put("\r\n");
            });
            if (e.lRecNum == 1)
                put("\r\n");
        }
    reader.RaiseIfResized();
}

// Appends to fd, from offset at on, the bytes put to it after the first skip.
class Appending {
public:
    Appending(int fd, std::int64_t at, std::int64_t skip) : fd_(fd), at_(at), skip_(skip) {}
    void Put(std::string_view piece) {
        const auto skipped = static_cast<std::size_t>(std::min<std::int64_t>(skip_, std::ssize(piece)));
        skip_ -= static_cast<std::int64_t>(skipped);
        buffer_.append(piece.substr(skipped));
        if (buffer_.size() >= kBytes)
            Flush();
    }
    void Flush() {
        WriteAt(fd_, buffer_, at_);
        at_ += std::ssize(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kBytes = std::size_t{1} << 20;
    int fd_;
    std::int64_t at_, skip_;
    std::string buffer_;
};

using Outcome = KeepSettleReport::File::Outcome;

// Settles one keep file of a journal, the index and the keep file locked: see the table in KeepJournal.h.
Outcome SettleKeepFile(const std::string& ndxPath, const KeepJournal& journal, const KeepJournalFile& file) {
    const std::string path = FolderOf(ndxPath) + file.name;
    struct stat named {};
    const bool there = ::lstat(path.c_str(), &named) == 0;
    if (!there && (errno != ENOENT || file.existed))
        return Outcome::Gone;
    if (there && !S_ISREG(named.st_mode))
        return Outcome::Changed;
    int fd = -1;
    ClosingDescriptors closing;
    std::int64_t length = 0;
    if (there) {
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        closing.Add(fd);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !SameInode(st, named))
            return Outcome::Changed;
        length = st.st_size;
        if (length < file.earlierLength || length - file.earlierLength > file.length)
            return Outcome::Changed;
    }
    // W from the record file, checked against the journal's length and digest, and against what the keep
    // file holds after E.
    ByteDigest digest;
    bool prefix = true;
    try {
        KeepFileBytes held(fd, file.earlierLength, length);
        std::int64_t compared = 0;
        const std::int64_t heldLength = length - file.earlierLength;
        PutWrittenBytes(ndxPath, journal.recordFile, file, [&](std::string_view piece) {
            digest.Add(piece);
            if (prefix && compared < heldLength) {
                const auto n = static_cast<std::size_t>(
                    std::min<std::int64_t>(heldLength - compared, std::ssize(piece)));
                prefix = held.Next(piece.substr(0, n));
                compared += static_cast<std::int64_t>(n);
            }
        });
    } catch (const RunTimeError&) {
        return Outcome::RecordFileGone;
    }
    if (digest.Length() != file.length || digest.Value() != file.digest)
        return Outcome::RecordFileGone;
    if (!prefix)
        return Outcome::Changed;
    if (there && length - file.earlierLength == file.length)
        return Outcome::Held;
    if (!there) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        closing.Add(fd);
        if (fd < 0)
            return Outcome::Gone;
        // Locked as every keep file a run writes (the folder's lock file already is).
        static_cast<void>(Flock(fd, LOCK_EX | LOCK_NB));
    }
    Appending append(fd, length, length - file.earlierLength);
    PutWrittenBytes(ndxPath, journal.recordFile, file, [&](std::string_view piece) { append.Put(piece); });
    append.Flush();
    return Outcome::Finished;
}

// The runs of a keep file whose mark names it: by its name, or by another name of the same file.
std::vector<KeepMarkRun> MarksOf(const std::string& ndxPath, const KeepJournalFile& file) {
    std::vector<KeepMarkRun> runs;
    struct stat keep {};
    const bool there = ::stat((FolderOf(ndxPath) + file.name).c_str(), &keep) == 0;
    for (const KeepMarkRun& run : file.runs) {
        const std::string name = QPTrim(run.mark);
        struct stat other {};
        if (name == file.name ||
            (there && name.find('/') == std::string::npos &&
             ::stat((FolderOf(ndxPath) + name).c_str(), &other) == 0 && SameInode(keep, other)))
            runs.push_back(run);
    }
    return runs;
}

// The records of runs for a message: "record 2", "records 2, 4, 6-8".
std::string RecordList(const std::vector<KeepMarkRun>& runs) {
    std::string list;
    for (const KeepMarkRun& run : runs) {
        if (!list.empty())
            list += ", ";
        list += std::to_string(run.first);
        if (run.count > 1)
            list += "-" + std::to_string(run.first + run.count - 1);
    }
    return (runs.size() == 1 && runs[0].count == 1 ? "record " : "records ") + list;
}

} // namespace

namespace {
std::uint64_t MixWord(std::uint64_t h, std::uint64_t word) {
    return std::rotl((h ^ (word * 0x87c37b91114253d5ULL)), 31) * 0x4cf5ad432745937fULL;
}
} // namespace

std::size_t ByteDigest::AddBlocks(const unsigned char* bytes, std::size_t count) {
    const std::size_t whole = count - count % kBlockBytes;
    for (std::size_t at = 0; at < whole; at += kBlockBytes)
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + at + lane * 8, sizeof word);
            lanes_[lane] = MixWord(lanes_[lane], word);
        }
    return whole;
}

void ByteDigest::Add(std::string_view bytes) {
    length_ += std::ssize(bytes);
    auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    if (left <= kGatherBytes - gatheredBytes_) {
        std::memcpy(gathered_.data() + gatheredBytes_, from, left);
        gatheredBytes_ += left;
        return;
    }
    // The gathered bytes made up to whole blocks and digested, then the new bytes' whole blocks straight
    // from where they are; what is left is gathered.
    const std::size_t fill = (kBlockBytes - gatheredBytes_ % kBlockBytes) % kBlockBytes;
    std::memcpy(gathered_.data() + gatheredBytes_, from, fill);
    AddBlocks(gathered_.data(), gatheredBytes_ + fill);
    from += fill;
    left -= fill;
    const std::size_t done = AddBlocks(from, left);
    std::memcpy(gathered_.data(), from + done, left - done);
    gatheredBytes_ = left - done;
}

std::uint64_t ByteDigest::Value() const {
    ByteDigest rest = *this;
    const std::size_t done = rest.AddBlocks(rest.gathered_.data(), rest.gatheredBytes_);
    std::uint64_t h = static_cast<std::uint64_t>(length_);
    for (const std::uint64_t lane : rest.lanes_)
        h = MixWord(h, lane);
    // The bytes of an unfinished block, in words, the last one padded with zeros.
    for (std::size_t at = done; at < rest.gatheredBytes_; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, rest.gathered_.data() + at, std::min<std::size_t>(8, rest.gatheredBytes_ - at));
        h = MixWord(h, word);
    }
    // The 64-bit finalizer of MurmurHash3: every bit of h reaches every bit of the value.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

std::string KeepJournalName(const std::string& ndxPath) {
    const std::size_t slash = ndxPath.rfind('/');
    const std::size_t dot = ndxPath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? ndxPath.substr(0, dot) : ndxPath) + ".KJN";
}

std::string KeepJournalText(const std::string& ndxPath, const KeepJournal& journal) {
    // The record file by its name in the index's folder where it is there, so that a copied folder reads
    // its own.
    const bool beside = FolderOf(journal.recordFile) == FolderOf(ndxPath);
    const std::string recordFile = beside ? journal.recordFile.substr(FolderOf(journal.recordFile).size())
                                          : Absolute(journal.recordFile);
    std::string text(kFirstLine);
    text += "\nR " + std::to_string(beside ? 1 : 0) + " " + JournalName(recordFile) + " " +
            std::to_string(journal.recordFileSize) + "\n";
    for (const KeepJournalFile& f : journal.files) {
        text += "F " + std::to_string(f.existed ? 1 : 0) + " " + std::to_string(f.lineEndFirst ? 1 : 0) +
                " " + std::to_string(f.earlierLength) + " " + std::to_string(f.length) + " " +
                std::to_string(f.digest) + " " + JournalName(f.name) + "\n";
        for (const KeepMarkRun& run : f.runs)
            text += "M " + std::to_string(run.first) + " " + std::to_string(run.count) + " " +
                    JournalName(run.mark) + "\n";
    }
    text += "E\n";
    return text;
}

bool ReadKeepJournalText(const std::string& ndxPath, std::string_view text, std::int64_t entries,
                         KeepJournal& journal) {
    journal = {};
    std::vector<std::string_view> lines;
    if (!JournalLines(text, MaxLines(entries), lines) || lines.size() < 3 || lines.front() != kFirstLine ||
        lines.back() != "E")
        return false;
    const auto entryCount = static_cast<std::uint64_t>(std::max<std::int64_t>(entries, 0));
    std::uint64_t listed = 0;
    for (std::size_t n = 1; n + 1 < lines.size(); ++n) {
        JournalFields fields(lines[n]);
        std::string_view kind;
        if (!fields.Word(kind))
            return false;
        if (n == 1) {
            std::uint64_t beside = 0, size = 0;
            if (kind != "R" || !fields.Number(beside, 1) || !fields.Name(journal.recordFile) ||
                !fields.Number(size, kMaxLength))
                return false;
            const bool bare = journal.recordFile.find('/') == std::string::npos;
            if (beside ? !bare : journal.recordFile[0] != '/')
                return false;
            if (beside)
                journal.recordFile = FolderOf(ndxPath) + journal.recordFile;
            journal.recordFileSize = static_cast<std::int64_t>(size);
        } else if (kind == "F") {
            KeepJournalFile f;
            std::uint64_t existed = 0, lineEnd = 0, earlier = 0, length = 0, digest = 0;
            if (!fields.Number(existed, 1) || !fields.Number(lineEnd, 1) ||
                !fields.Number(earlier, kMaxLength) || !fields.Number(length, kMaxLength) ||
                !fields.Number(digest, std::numeric_limits<std::uint64_t>::max()) || !fields.Name(f.name))
                return false;
            // A bare name, as every keep file is.
            if (f.name.find('/') != std::string::npos || f.name == "." || f.name == ".." ||
                (existed == 0 && earlier != 0) || journal.files.size() >= entryCount)
                return false;
            f.existed = existed != 0;
            f.lineEndFirst = lineEnd != 0;
            f.earlierLength = static_cast<std::int64_t>(earlier);
            f.length = static_cast<std::int64_t>(length);
            f.digest = digest;
            journal.files.push_back(std::move(f));
        } else if (kind == "M") {
            KeepMarkRun run;
            std::uint64_t first = 0, count = 0;
            // Within the index, after the keep file's runs before it, and no more entries in all than the
            // index has: checked before anything is taken by them.
            if (journal.files.empty() || !fields.Number(first, entryCount) ||
                !fields.Number(count, entryCount) || first == 0 || count == 0 ||
                count > entryCount - first + 1 || count > entryCount - listed || !fields.Name(run.mark))
                return false;
            std::vector<KeepMarkRun>& runs = journal.files.back().runs;
            if (!runs.empty() && static_cast<std::uint64_t>(runs.back().first + runs.back().count) > first)
                return false;
            listed += count;
            run.first = static_cast<std::int64_t>(first);
            run.count = static_cast<std::int64_t>(count);
            runs.push_back(std::move(run));
        } else {
            return false;
        }
        if (!fields.AtEnd())
            return false;
    }
    if (journal.files.empty())
        return false;
    // A keep file takes its name from its first record's mark.
    for (const KeepJournalFile& f : journal.files)
        if (f.runs.empty() || QPTrim(f.runs.front().mark) != f.name)
            return false;
    return true;
}

std::string WriteKeepJournal(const std::string& ndxPath, const KeepJournal& journal) {
    const std::string text = KeepJournalText(ndxPath, journal);
    std::string path = KeepJournalName(ndxPath);
    if (WriteJournal(path, text))
        return path;
    // The index's folder takes no new file: the user's state folder does.
    path = UserJournalPath(ndxPath, ".KJN", JournalFolderUse::Make);
    if (!WriteJournal(path, text))
        RaiseFromErrno(EACCES, kErrPathFileAccess);
    return path;
}

void RemoveKeepJournal(const std::string& path) {
    ::unlink(path.c_str());
}

bool KeepJournalWaits(const std::string& ndxPath, const KeepSettleReport& left) {
    for (const std::string& place : JournalPlaces(ndxPath)) {
        struct stat st {};
        if (::lstat(place.c_str(), &st) == 0 && Own(st) &&
            !(st.st_dev == left.leftDev && st.st_ino == left.leftIno))
            return true;
    }
    return false;
}

std::string InterruptedWriteText(const KeepSettleReport& report) {
    const std::string journal = report.journalName.substr(FolderOf(report.journalName).size());
    switch (report.journal) {
    case KeepSettleReport::Journal::None:
        return {};
    case KeepSettleReport::Journal::SetAside:
        return "The file " + journal +
               " is not a journal of this index that Write Kept Records may follow.  It was not followed, "
               "and "
               "is set aside as " +
               report.asideAs.substr(FolderOf(report.asideAs).size()) + ".";
    case KeepSettleReport::Journal::NotFollowed:
        return "The file " + journal +
               " is not a journal of this index that Write Kept Records may follow.  It was not followed, "
               "and "
               "is left as it is.";
    case KeepSettleReport::Journal::Followed:
        break;
    }
    std::string text = "An earlier Write Kept Records on this index was cut short.";
    for (const KeepSettleReport::File& f : report.files) {
        text += "\r\n" + f.name;
        switch (f.outcome) {
        case Outcome::Held:
            text += " held its records already";
            break;
        case Outcome::Finished:
            text += " is finished";
            break;
        case Outcome::Changed:
            text += " was changed after the write and is left as it is";
            break;
        case Outcome::Gone:
            text += " is gone since the write and is not made again";
            break;
        case Outcome::RecordFileGone:
            text += " is left as it is, since the record file is no longer the one the write read";
            break;
        }
        const std::string records = RecordList(f.runs);
        if (f.outcome == Outcome::Held || f.outcome == Outcome::Finished)
            text += ": " + records + " in it, no longer marked for it.";
        else if (report.marksDropped)
            text += ": " + records + " no longer marked, since the index is built anew.";
        else
            text += ": " + records + " still marked for it.";
    }
    return text;
}

KeepSettleReport SettleKeepJournal(const std::string& ndxPath, int ndxFd, const LockWait& wait) {
    KeepSettleReport report;
    struct stat ndx {};
    if (::fstat(ndxFd, &ndx) != 0)
        RaiseFromErrno(errno, kErrPathFileAccess);
    const std::int64_t entries = ndx.st_size / kEntryBytes;
    const std::int64_t bound = static_cast<std::int64_t>(MaxLines(entries)) * kLineBytes;
    for (const std::string& place : JournalPlaces(ndxPath)) {
        for (;;) {
            KeepJournal journal;
            std::pair<std::uint64_t, std::uint64_t> identity;
            std::string text;
            {
                const OwnJournal found(place, bound);
                if (found.state() == OwnJournal::State::Missing)
                    break;
                report.journalName = place;
                if (found.state() != OwnJournal::State::Read ||
                    !ReadKeepJournalText(ndxPath, found.Text(), entries, journal)) {
                    report.asideAs = SetJournalAside(place);
                    report.journal = report.asideAs.empty() ? KeepSettleReport::Journal::NotFollowed
                                                            : KeepSettleReport::Journal::SetAside;
                    // One that stays is not looked at again by this run.
                    struct stat st {};
                    if (report.asideAs.empty() && ::lstat(place.c_str(), &st) == 0) {
                        report.leftDev = st.st_dev;
                        report.leftIno = st.st_ino;
                    }
                    return report;
                }
                identity = found.Identity();
                text = found.Text();
            }
            // The index and the keep files, locked together in the order a write takes them: a live write
            // holds them until its journal is gone.
            std::vector<std::string> paths;
            for (const KeepJournalFile& f : journal.files) {
                struct stat st {};
                const std::string path = FolderOf(ndxPath) + f.name;
                if (::lstat(path.c_str(), &st) == 0
                        ? S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK | W_OK) == 0
                        : errno == ENOENT)
                    paths.push_back(path);
            }
            PendingOutputs held;
            try {
                held.LockForAppend(paths, wait, {ndxFd, ndxPath});
            } catch (const RunTimeError& error) {
                // A keep file that cannot be opened for its lock (another user's, a folder that takes no
                // lock file) is settled under the index's lock alone.
                if (error.number() == kErrFileAlreadyOpen || error.number() == kErrCancel)
                    throw;
                TakeLockOrRaise(ndxFd, ndxPath, std::chrono::steady_clock::now() + wait.bound, wait);
            }
            struct Unlocking {
                ~Unlocking() { Flock(fd, LOCK_UN); }
                int fd;
            } unlocking{ndxFd};
            // Read again under the locks: a run that held them may have finished it, or left another.
            const OwnJournal again(place, bound);
            if (again.state() != OwnJournal::State::Read || again.Identity() != identity ||
                again.Text() != text)
                continue;
            report.journal = KeepSettleReport::Journal::Followed;
            bool made = false;
            for (const KeepJournalFile& f : journal.files) {
                const Outcome outcome = SettleKeepFile(ndxPath, journal, f);
                if (outcome == Outcome::Held || outcome == Outcome::Finished)
                    ClearKeepMarksStillHeld(ndxPath, MarksOf(ndxPath, f));
                made = made || !f.existed;
                report.files.push_back({f.name, outcome, f.runs});
            }
            if (::unlink(place.c_str()) != 0) {
                report.leftDev = identity.first;
                report.leftIno = identity.second;
            }
            held.Discard();
            // What the killed run left in the index's folder.
            if (made)
                RemoveLeftTemporaryFiles(FolderOf(ndxPath));
            return report;
        }
    }
    return report;
}

KeepSettleReport SettleInterruptedKeepWrite(const std::string& ndxPath, const LockWait& wait) {
    if (ndxPath.empty())
        return {};
    bool there = false;
    for (const std::string& place : JournalPlaces(ndxPath)) {
        struct stat st {};
        there = there || ::lstat(place.c_str(), &st) == 0;
    }
    if (!there)
        return {};
    const int fd = ::open(ndxPath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    const ClosingDescriptors closing(fd);
    return SettleKeepJournal(ndxPath, fd, wait);
}

} // namespace qb
