#include "content/KeepFiles.h"

#include "commit/ByteDigest.h"
#include "commit/CommitJournal.h"
#include "commit/FileLocks.h"
#include "commit/PendingFile.h"
#include "commit/TemporaryFiles.h"
#include "platform/Files.h"
#include "platform/LineReader.h"
#include "platform/Paths.h"
#include "platform/RawIO.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/IndexFile.h"
#include "records/IndexedRecords.h"
#include "records/KeepMarks.h"
#include "records/RecordIndex.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

// What is said of another user's link in a shared folder, after its name.
constexpr const char* kOthersLinkText = " is a link that another user made in a folder that others may write";

// What the error of a failed clearing of marks adds: the records are written, and their marks wait.
constexpr const char* kMarksLeftToNextRun =
    ".  The records are in their keep files; the next run on this index clears their marks.";

// One record taken from the index for writing.
struct KeptRecord {
    std::int64_t entry;
    std::int32_t recNum, offset, length, firstLine, lastLine;
    std::size_t name; // into the run's list of keep-file names
    std::string mark; // the keep-file name of its mark, as the index holds it
};

// The kept entries of the index, read in one pass, and the names of their keep files: names holds the names
// met so far (new ones are added to it), and each record points into it.
std::vector<KeptRecord> ReadKeptRecords(const std::string& ndxPath, std::int64_t numRecs,
                                        const std::vector<std::string>& ownFiles,
                                        std::vector<std::string>& names) {
    std::vector<KeptRecord> kept;
    std::map<std::string, std::size_t> byName;
    for (std::size_t n = 0; n < names.size(); ++n)
        byName.emplace(names[n], n);
    ForEachIndexEntry(ndxPath, numRecs, [&](std::int64_t k, std::string_view raw) {
        if (!NdxRec::KeptIn(raw))
            return;
        const NdxRec e = NdxRec::Decode(raw);
        const std::string name = QPTrim(e.KeepFileName());
        auto known = byName.find(name);
        if (known == byName.end()) {
            const KeepNameFault fault = CheckKeepFileName(name, ownFiles).fault;
            // The keep file lies in the index's folder, which need not be the current one.
            const bool othersLink =
                fault == KeepNameFault::OthersLink || IsOthersLinkInSharedFolder(FolderOf(ndxPath) + name);
            if (fault != KeepNameFault::None || othersLink)
                throw RunTimeError(kErrBadFileName, ErrorDescription(kErrBadFileName) + ": \"" + name + "\"" +
                                                        (othersLink ? kOthersLinkText : ""));
            known = byName.emplace(name, names.size()).first;
            names.push_back(name);
        }
        kept.push_back(
            {k, e.lRecNum, e.lOffset, e.lLength, e.lFirstLine, e.lLastLine, known->second, e.KeepFileName()});
    });
    return kept;
}

// The keep files of one run, appended to through the run's pending outputs, in the index's folder: each keep
// file's new content is made whole beside it and takes its name at the commit, or, where that would not keep
// the file as it was, is appended to the file itself there (PendingOutputs::Append); a run that fails leaves
// every keep file as it was and every mark set. The index and every keep file are locked before the marks
// are read for the write, and stay locked until the marks are cleared, so that two runs on one index never
// write the same records. What the commit is about to append is journaled first (commit/CommitJournal.h),
// so that the next run finishes a commit that a kill cut short; a mark is cleared only while it still holds
// the mark that was written.
class KeepRun {
public:
    KeepRun(const std::string& ndxPath, const std::string& proPath, const KeepWriteOptions& options)
        : ndxPath_(ndxPath), proPath_(proPath), folder_(FolderOf(ndxPath)), options_(options),
          index_(ndxPath, O_RDWR) {}

    // Settles a write on this index that a kill cut short, then locks the index and the keep files its
    // marks name and reads the marks under those locks: a run that waited for another reads what that run
    // left. The kept records, in index order.
    std::vector<KeptRecord> Lock(std::int64_t numRecs, const std::vector<std::string>& ownFiles,
                                 Progress& progress) {
        const LockWait wait{options_.lockWait, [&progress] { return progress.Update(0, 0); },
                            [this](const std::string& path) {
                                if (options_.waiting)
                                    options_.waiting(path == ndxPath_ ? path : path.substr(folder_.size()));
                            }};
        std::vector<std::string> names;
        bool waitInOrder = false;
        for (;;) {
            SettleCutShortWrite(wait);
            std::optional<std::vector<KeptRecord>> kept = waitInOrder
                                                              ? TakeInOrder(numRecs, ownFiles, names, wait)
                                                              : TakeAtOnce(numRecs, ownFiles, names);
            if (kept) {
                if (!kept->empty() && options_.locked)
                    options_.locked();
                return *std::move(kept);
            }
            waitInOrder = true;
        }
    }

    // The keep file a name stands for, and its name as the records give it.
    std::size_t FileOf(std::size_t name) const { return fileOfName_[name]; }
    const std::string& KeepFile(std::size_t keepFile) const { return keepFiles_[keepFile].name; }

    // The keep file of a record about to be written, opened when needed.
    OutputFile& Begin(std::size_t keepFile) {
        lastUse_[keepFile] = ++clock_;
        if (std::find(open_.begin(), open_.end(), keepFile) != open_.end())
            return outputs_.Append(PathOf(keepFile), options_.keepFileBufferBytes);
        if (open_.size() >= std::max<std::size_t>(options_.openKeepFiles, 1))
            CloseLeastRecentlyUsed();
        return Open(keepFile);
    }
    // Bytes for a keep file, as its digest takes them.
    void Put(OutputFile& out, std::size_t keepFile, std::string_view bytes) {
        keepFiles_[keepFile].written.Add(bytes);
        out.Write(bytes);
    }

    // A record written to a keep file whole.
    void End(const KeptRecord& record, std::size_t keepFile) {
        written_.push_back({record.entry, &record.mark, keepFile});
    }

    // Every keep file closed holding its records and given its name (or appended to), then the marks of the
    // records written cleared where they still hold the mark written; a failure before the keep files hold
    // their records raises with the keep files as they were and the marks set. The commit is journaled
    // before the first keep file changes: for each keep file, the bytes it takes (the pending outputs name
    // their own copy of them) and the clearing of its records' marks, so that the next run finishes a commit
    // that a kill cut short. A clearing that fails once the keep files hold their records leaves that
    // journal to the next run on the index, which clears the marks still set (the error says so): records
    // are then neither lost nor written twice.
    void Finish() {
        std::sort(written_.begin(), written_.end());
        const std::vector<KeepMarkRun> cleared = Runs(written_, SIZE_MAX);
        for (std::size_t k = 0; k < keepFiles_.size(); ++k) {
            // A keep file locked for marks that are gone by now takes nothing, and changes nothing.
            if (!opened_[k])
                continue;
            Target& f = keepFiles_[k];
            AppendedBytes bytes;
            bytes.length = f.written.Length();
            bytes.digest = f.written.Value();
            bytes.rewritten = ndxPath_;
            for (const KeepMarkRun& run : Runs(written_, k))
                bytes.rewrites.push_back(KeepMarkClearing(run));
            outputs_.JournalAppend(PathOf(k), std::move(bytes));
        }
        outputs_.Commit(
            [&] {
                try {
                    ClearKeepMarksStillExpected(ndxPath_, cleared);
                } catch (const RunTimeError& error) {
                    throw RunTimeError(error.number(), std::string(error.what()) + kMarksLeftToNextRun);
                }
            },
            PendingOutputs::ThenFails::LeaveJournal);
    }

private:
    struct Written {
        std::int64_t entry;
        const std::string* mark;
        std::size_t keepFile;
        bool operator<(const Written& other) const { return entry < other.entry; }
    };
    struct Target {
        std::string name;   // as the records give it first
        ByteDigest written; // of what the run appends to it
    };

    std::string PathOf(std::size_t keepFile) const { return folder_ + keepFiles_[keepFile].name; }

    // The written entries of one keep file (every one for SIZE_MAX) as runs of consecutive entries of one
    // mark.
    static std::vector<KeepMarkRun> Runs(const std::vector<Written>& written, std::size_t keepFile) {
        std::vector<const Written*> mine;
        for (const Written& w : written)
            if (keepFile == SIZE_MAX || w.keepFile == keepFile)
                mine.push_back(&w);
        std::vector<KeepMarkRun> runs;
        ForEachEntryRun(
            mine.size(), [&](std::size_t k) { return mine[k]->entry; },
            [&](std::size_t k) { return *mine[k]->mark == *mine[k - 1]->mark; },
            [&](std::size_t i, std::size_t j) {
                runs.push_back({mine[i]->entry, static_cast<std::int64_t>(j - i), *mine[i]->mark});
            });
        return runs;
    }

    // The commits cut short in the index's folder finished, keep-writes on this index among them, and the
    // caller told of those.
    void SettleCutShortWrite(const LockWait& wait) {
        KeepSettleReport report = SettleInterruptedKeepWrite(ndxPath_, wait, settled_);
        if (report.Any() && options_.interrupted)
            options_.interrupted(report);
        settled_.dealtWith = std::move(report.dealtWith);
    }

    // As it mostly is, nothing else holds the index or the keep files: the index is taken first and the marks
    // read once under it, and the keep files are taken without waiting. Nothing (nullopt) where one is held,
    // or a write was cut short meanwhile, with every lock let go: the run never waits while it holds the
    // index out of the order of the lock set, so it holds up no run that keeps the order.
    std::optional<std::vector<KeptRecord>> TakeAtOnce(std::int64_t numRecs,
                                                      const std::vector<std::string>& ownFiles,
                                                      std::vector<std::string>& names) {
        const int ndx = index_.Descriptor();
        if (Flock(ndx, LOCK_EX | LOCK_NB) != 0 && !LocksUnsupported(errno))
            return std::nullopt;
        if (!CutShortWriteWaits(ndxPath_, settled_)) {
            std::vector<KeptRecord> kept = ReadKeptRecords(ndxPath_, numRecs, ownFiles, names);
            if (kept.empty())
                return kept;
            try {
                Name(names, outputs_.LockForAppend(Paths(names), {std::chrono::milliseconds(0), nullptr},
                                                   {ndx, ndxPath_}));
                return kept;
            } catch (const RunTimeError& error) {
                if (error.number() != kErrFileAlreadyOpen)
                    throw;
            }
        }
        LetGo();
        return std::nullopt;
    }

    // The marks read before the locks, to know the keep files, the locks taken in their order, waiting as
    // wait says, and the marks read again under them. Nothing (nullopt), with every lock let go, where a
    // record was marked meanwhile for a keep file not locked, or a write was cut short meanwhile.
    std::optional<std::vector<KeptRecord>> TakeInOrder(std::int64_t numRecs,
                                                       const std::vector<std::string>& ownFiles,
                                                       std::vector<std::string>& names,
                                                       const LockWait& wait) {
        std::vector<KeptRecord> kept = ReadKeptRecords(ndxPath_, numRecs, ownFiles, names);
        if (kept.empty())
            return kept;
        const std::size_t locked = names.size();
        const std::vector<std::size_t> firsts =
            outputs_.LockForAppend(Paths(names), wait, {index_.Descriptor(), ndxPath_});
        kept = ReadKeptRecords(ndxPath_, numRecs, ownFiles, names);
        if (names.size() == locked && !CutShortWriteWaits(ndxPath_, settled_)) {
            Name(names, firsts);
            return kept;
        }
        LetGo();
        return std::nullopt;
    }

    void LetGo() {
        outputs_.Discard();
        Flock(index_.Descriptor(), LOCK_UN);
    }

    // The keep files of names: bare names in the index's folder.
    std::vector<std::string> Paths(const std::vector<std::string>& names) const {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(folder_ + name);
        return paths;
    }

    // The keep files of the names locked: names of one file share one keep file.
    void Name(const std::vector<std::string>& names, const std::vector<std::size_t>& firsts) {
        for (std::size_t n = 0; n < names.size(); ++n) {
            if (firsts[n] == n) {
                fileOfName_.push_back(keepFiles_.size());
                keepFiles_.push_back({names[n], {}});
            } else {
                fileOfName_.push_back(fileOfName_[firsts[n]]);
            }
        }
        opened_.assign(keepFiles_.size(), false);
        lastUse_.assign(keepFiles_.size(), 0);
    }

    OutputFile& Open(std::size_t keepFile) {
        const std::string path = PathOf(keepFile);
        OutputFile& out = outputs_.Append(path, options_.keepFileBufferBytes);
        open_.push_back(keepFile);
        if (!opened_[keepFile]) {
            opened_[keepFile] = true;
            // An earlier keep file that does not end with a line end would glue its last line to the first
            // label appended.
            const char last = outputs_.LastEarlierByte(path);
            if (outputs_.EarlierLength(path) > 0 && last != '\n' && last != '\r')
                Put(out, keepFile, "\r\n");
        }
        return out;
    }

    void CloseLeastRecentlyUsed() {
        const auto oldest =
            std::min_element(open_.begin(), open_.end(),
                             [this](std::size_t a, std::size_t b) { return lastUse_[a] < lastUse_[b]; });
        const std::size_t keepFile = *oldest;
        open_.erase(oldest);
        outputs_.Close(PathOf(keepFile));
    }

    const std::string& ndxPath_;
    const std::string& proPath_;
    const std::string folder_; // the index's, where the keep files are
    const KeepWriteOptions options_;
    // Open for writing, locked from the reading of the marks to their clearing; let go after the keep files.
    const OpenedFile index_;
    PendingOutputs outputs_;
    KeepSettleReport settled_;            // the last settle of this run
    std::vector<Target> keepFiles_;       // one for each keep file
    std::vector<std::size_t> fileOfName_; // per name the records give: its keep file
    std::vector<bool> opened_;            // per keep file: opened before in this run
    std::vector<std::size_t> open_;       // the keep files open now
    std::vector<std::uint64_t> lastUse_;
    std::uint64_t clock_ = 0;
    std::vector<Written> written_; // the records written
};

} // namespace

bool IsRefusedTypedCharacter(char32_t c) {
    return c <= 7 || (c >= 9 && c <= 21) || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' ||
           c == '>' || c == '?' || c == '\\' || c == '|';
}

KeepNameCheck CheckKeepFileName(std::string_view name, const std::vector<std::string>& ownFiles) {
    if (name.empty())
        return {KeepNameFault::Empty, 0};
    if (name.size() > kMaxKeepNameLength)
        return {KeepNameFault::TooLong, 0};
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127)
            return {KeepNameFault::ControlCharacter, c};
    }
    if (name.find_first_of("/\\:") != std::string_view::npos || name == ".")
        return {KeepNameFault::FolderPart, 0};
    if (name.find("..") != std::string_view::npos)
        return {KeepNameFault::ParentFolder, 0};
    const std::size_t bad = name.find_first_of("\"*<>?|");
    if (bad != std::string_view::npos)
        return {KeepNameFault::InvalidCharacter, name[bad]};
    // The program's working files are named so (temporary outputs, the new files' lock file): a run may
    // take or remove a file of such a name.
    if (name.starts_with(kTemporaryPrefix))
        return {KeepNameFault::ProgramName, 0};
    const std::string path(name);
    for (const std::string& own : ownFiles)
        if (!own.empty() && NamesOneFile(path, own))
            return {KeepNameFault::OwnFile, 0};
    if (IsOthersLinkInSharedFolder(path))
        return {KeepNameFault::OthersLink, 0};
    if (IsNonRegularFile(path))
        return {KeepNameFault::NotRegularFile, 0};
    return {};
}

bool IsOthersLinkInSharedFolder(const std::string& path) {
    struct stat link {
    }, folder{};
    const std::string in = FolderOf(path);
    return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && link.st_uid != ::geteuid() &&
           ::stat(in.empty() ? "." : in.c_str(), &folder) == 0 && (folder.st_mode & (S_ISVTX | S_IWOTH)) != 0;
}

std::vector<std::string> SiftedFiles(const std::string& proFile, const std::string& ndxFile,
                                     const std::string& baseName) {
    return {proFile, ndxFile, baseName + ".ORD", baseName + ".WRK"};
}

QString InvalidCharacterText(const QString& character) {
    return character + " is not a valid character in a file name";
}

KeepNameMessage KeepNameRefusal(const KeepNameCheck& check, const QString& name) {
    const QString again = "\r\n\r\nSpecify another keep file.";
    switch (check.fault) {
    case KeepNameFault::None:
        break;
    case KeepNameFault::Empty:
        return {kKeepNameTitle, "Specify the name of the keep file."};
    case KeepNameFault::TooLong:
        return {kKeepNameTitle, "Your file name now has over 250 characters."};
    case KeepNameFault::FolderPart:
        return {kKeepNameTitle, "Specify just a file name without a drive or path."};
    case KeepNameFault::ParentFolder:
        return {kKeepNameTitle, "A keep file name may not contain \"..\"."};
    case KeepNameFault::ControlCharacter:
        return {kKeepNameTitle, "A keep file name may not contain control characters."};
    case KeepNameFault::InvalidCharacter:
        return {"", InvalidCharacterText(QString(QLatin1Char(check.character))), false};
    case KeepNameFault::ProgramName:
        return {kKeepNameTitle, name + " is a name the program uses for its own files." + again};
    case KeepNameFault::OwnFile:
        return {kKeepNameTitle,
                name + " is the record file being sifted or one of its own files (its .NDX, .ORD or .WRK)." +
                    again};
    case KeepNameFault::NotRegularFile:
        return {kKeepNameTitle, name + " is not a regular file." + again};
    case KeepNameFault::OthersLink:
        return {kKeepNameTitle, name + QString(kOthersLinkText) + "." + again};
    }
    return {};
}

KeptRecordsWritten AppendKeptRecords(const std::string& ndxPath, const std::string& proPath,
                                     std::int64_t numRecs, const std::vector<std::string>& ownFiles,
                                     Progress& progress,
                                     const std::function<void(const std::string&)>& onKeepFile,
                                     const KeepWriteOptions& options) {
    KeepRun run(ndxPath, proPath, options);
    const std::vector<KeptRecord> kept = run.Lock(numRecs, ownFiles, progress);
    KeptRecordsWritten written;
    // One pass in index order through one descriptor or the mapping given: the kept records copied, the
    // others read over, the whole index's fit checked as it goes (with no record kept too).
    IndexOrderRecords reader(ndxPath, proPath, LineReader::DefaultBufferBytes(), options.records);
    if (kept.empty()) {
        reader.Finish();
        return written;
    }
    std::size_t shownFile = SIZE_MAX;
    std::int64_t line = 0;
    for (const KeptRecord& record : kept) {
        const std::size_t keepFile = run.FileOf(record.name);
        OutputFile& file = run.Begin(keepFile);
        if (keepFile != shownFile) {
            shownFile = keepFile;
            if (onKeepFile)
                onKeepFile(run.KeepFile(shownFile));
        }
        ++written.records;
        line = 0;
        progress.Update(0, written.records);
        // Every line is reported: the window's sink repaints and yields on its own clock.
        reader.Read(record.entry, [&](std::string_view text) {
            run.Put(file, keepFile, text);
            run.Put(file, keepFile, "\r\n");
            progress.Update(++line, written.records);
        });
        if (record.recNum == 1)
            run.Put(file, keepFile, "\r\n");
        run.End(record, keepFile);
        written.lines += line;
        progress.Update(line, written.records);
    }
    // The rest of the file read and checked; a record file that another program changed while its records
    // were copied gives no keep file.
    reader.Finish();
    run.Finish();
    progress.Finish(line, written.records);
    return written;
}

} // namespace qb
