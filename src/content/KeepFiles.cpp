#include "content/KeepFiles.h"

#include "platform/FileLocks.h"
#include "platform/Files.h"
#include "platform/LineReader.h"
#include "platform/PendingFile.h"
#include "platform/RawIO.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "platform/TemporaryFiles.h"
#include "records/IndexFile.h"
#include "records/IndexedRecords.h"
#include "records/KeepMarks.h"
#include "records/RecordIndex.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace qb {

namespace {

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
            if (CheckKeepFileName(name, ownFiles).fault != KeepNameFault::None)
                throw RunTimeError(kErrBadFileName, ErrorDescription(kErrBadFileName) + ": \"" + name + "\"");
            known = byName.emplace(name, names.size()).first;
            names.push_back(name);
        }
        kept.push_back(
            {k, e.lRecNum, e.lOffset, e.lLength, e.lFirstLine, e.lLastLine, known->second, e.KeepFileName()});
    });
    return kept;
}

// The keep files of one run, appended to through the run's pending outputs: each keep file's new content
// is made whole beside it and takes its name only when the write has succeeded, so a failed run leaves
// every keep file as it was and every mark set, and the same records can be written again once the way is
// clear. The index and every keep file are locked before the marks are read for the write, and stay locked
// until the marks are cleared, so that two runs on one index never write the same records. The keep files
// and the marks change together: the cleared marks are made ready before the first keep file takes its
// name and written just after the last, and a failure to write them takes the keep files back.
class KeepRun {
public:
    KeepRun(const std::string& ndxPath, const KeepWriteOptions& options)
        : ndxPath_(ndxPath), options_(options), index_(ndxPath, O_RDWR) {}

    // Locks the index and the keep files its marks name, and reads the marks under those locks: a run that
    // waited for another reads what that run left. The kept records, in index order.
    std::vector<KeptRecord> Lock(std::int64_t numRecs, const std::vector<std::string>& ownFiles,
                                 Progress& progress) {
        LockWait wait{options_.lockWait, [&progress] { return progress.Update(0, 0); }, options_.waiting};
        const int ndx = index_.Descriptor();
        std::vector<std::string> names;
        std::vector<KeptRecord> kept;
        // As it mostly is, nothing else holds the index or the keep files: the index is taken first and the
        // marks read once under it, and the keep files are taken without waiting. The run never waits while
        // it holds the index out of the order of the lock set, so it holds up no run that keeps the order.
        if (Flock(ndx, LOCK_EX | LOCK_NB) == 0 || LocksUnsupported(errno)) {
            Settle(wait);
            kept = ReadKeptRecords(ndxPath_, numRecs, ownFiles, names);
            if (kept.empty())
                return kept;
            try {
                Name(names,
                     outputs_.LockForAppend(names, {std::chrono::milliseconds(0), nullptr}, {ndx, ndxPath_}));
                if (options_.locked)
                    options_.locked();
                return kept;
            } catch (const RunTimeError& error) {
                if (error.number() != kErrFileAlreadyOpen)
                    throw;
            }
            outputs_.Discard();
            Flock(ndx, LOCK_UN);
            names.clear();
        }
        // Else the marks are read before the locks, to know the keep files, and again once the locks are
        // taken in their order.
        for (;;) {
            if (::access(KeepJournalName(ndxPath_).c_str(), F_OK) == 0) {
                if (!WaitForLock(ndx, ndxPath_, std::chrono::steady_clock::now() + wait.bound, wait))
                    throw RunTimeError(kErrFileAlreadyOpen,
                                       ErrorDescription(kErrFileAlreadyOpen) + ": \"" + ndxPath_ + "\"");
                Settle(wait);
                Flock(ndx, LOCK_UN);
            }
            kept = ReadKeptRecords(ndxPath_, numRecs, ownFiles, names);
            if (kept.empty())
                return kept;
            const std::size_t locked = names.size();
            const std::vector<std::size_t> firsts = outputs_.LockForAppend(names, wait, {ndx, ndxPath_});
            kept = ReadKeptRecords(ndxPath_, numRecs, ownFiles, names);
            if (names.size() == locked && ::access(KeepJournalName(ndxPath_).c_str(), F_OK) != 0) {
                Name(names, firsts);
                break;
            }
            // Marked meanwhile for a keep file not locked, or a write cut short meanwhile: every lock is let
            // go and taken again.
            outputs_.Discard();
            Flock(ndx, LOCK_UN);
        }
        if (options_.locked)
            options_.locked();
        return kept;
    }

    // The keep file a name stands for, and its name as the run writes it.
    std::size_t FileOf(std::size_t name) const { return fileOfName_[name]; }
    const std::string& KeepFile(std::size_t keepFile) const { return keepFiles_[keepFile]; }

    // The keep file of a record about to be written, opened when needed.
    OutputFile& Begin(std::size_t keepFile) {
        lastUse_[keepFile] = ++clock_;
        if (std::find(open_.begin(), open_.end(), keepFile) != open_.end())
            return outputs_.Append(keepFiles_[keepFile], options_.keepFileBufferBytes);
        if (open_.size() >= std::max<std::size_t>(options_.openKeepFiles, 1))
            CloseLeastRecentlyUsed();
        return Open(keepFile);
    }

    void End(const KeptRecord& record) { written_.push_back({record.entry, &record.mark}); }

    // Every keep file closed holding its records and given its name, then the marks of the records written
    // cleared; a failure on the way raises with the keep files and the marks as they were.
    void Finish() {
        std::sort(written_.begin(), written_.end());
        std::vector<std::int64_t> entries;
        for (const auto& w : written_)
            entries.push_back(w.entry);
        // The cleared marks are ready, so that they follow the renames at once.
        const KeepMarkWrites cleared = PrepareKeepMarks(ndxPath_, entries, false, {});
        // What the commit is about to do is journaled beside the index before the first keep file changes,
        // and the journal goes once the marks are cleared: a kill in between is settled by the next run.
        bool journaled = false;
        outputs_.BeforeAppendedChange([&](const std::vector<AppendedChange>& changes) {
            journaled = WriteKeepJournal(ndxPath_, index_.Descriptor(), changes, entries);
        });
        try {
            outputs_.Commit([&] {
                try {
                    WritePreparedKeepMarks(cleared);
                } catch (...) {
                    RestoreMarks();
                    throw;
                }
                RemoveKeepJournal(ndxPath_);
            });
        } catch (...) {
            // The commit put the keep files back.
            if (journaled)
                RemoveKeepJournal(ndxPath_);
            throw;
        }
    }

private:
    struct Written {
        std::int64_t entry;
        const std::string* mark;
        bool operator<(const Written& other) const { return entry < other.entry; }
    };

    // A write on this index that a kill cut short in its commit is finished or undone, the index held (its
    // keep files are locked there as a write locks them), and the caller told.
    void Settle(const LockWait& wait) {
        const KeepJournalOutcome settled = SettleKeepJournal(ndxPath_, index_.Descriptor(), wait);
        if (settled != KeepJournalOutcome::None && options_.interrupted)
            options_.interrupted(settled);
    }

    // The keep files of the names locked: names of one file share one keep file.
    void Name(const std::vector<std::string>& names, const std::vector<std::size_t>& firsts) {
        for (std::size_t n = 0; n < names.size(); ++n) {
            if (firsts[n] == n) {
                fileOfName_.push_back(keepFiles_.size());
                keepFiles_.push_back(names[n]);
            } else {
                fileOfName_.push_back(fileOfName_[firsts[n]]);
            }
        }
        opened_.assign(keepFiles_.size(), false);
        lastUse_.assign(keepFiles_.size(), 0);
    }

    // The marks cleared before a failure set again, as far as the index lets them be.
    void RestoreMarks() {
        std::map<std::string, std::vector<std::int64_t>> byMark;
        for (const auto& w : written_)
            byMark[*w.mark].push_back(w.entry);
        for (const auto& [mark, entries] : byMark) {
            try {
                WriteKeepMarksOf(ndxPath_, entries, true, mark);
            } catch (const RunTimeError&) {
            }
        }
    }

    OutputFile& Open(std::size_t keepFile) {
        const std::string& path = keepFiles_[keepFile];
        OutputFile& out = outputs_.Append(path, options_.keepFileBufferBytes);
        open_.push_back(keepFile);
        if (!opened_[keepFile]) {
            opened_[keepFile] = true;
            // An earlier keep file that does not end with a line end would glue its last line to the first
            // label appended.
            const char last = outputs_.LastEarlierByte(path);
            if (outputs_.EarlierLength(path) > 0 && last != '\n' && last != '\r')
                out.Write("\r\n");
        }
        return out;
    }

    void CloseLeastRecentlyUsed() {
        const auto oldest =
            std::min_element(open_.begin(), open_.end(),
                             [this](std::size_t a, std::size_t b) { return lastUse_[a] < lastUse_[b]; });
        const std::size_t keepFile = *oldest;
        open_.erase(oldest);
        outputs_.Close(keepFiles_[keepFile]);
    }

    const std::string& ndxPath_;
    const KeepWriteOptions options_;
    // Open for writing, locked from the reading of the marks to their clearing; let go after the keep files.
    const OpenedFile index_;
    PendingOutputs outputs_;
    std::vector<std::string> keepFiles_;  // one name for each keep file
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
    if (IsNonRegularFile(path))
        return {KeepNameFault::NotRegularFile, 0};
    return {};
}

std::vector<std::string> SiftedFiles(const std::string& proFile, const std::string& ndxFile,
                                     const std::string& baseName) {
    return {proFile, ndxFile, baseName + ".ORD", baseName + ".WRK", KeepJournalName(ndxFile)};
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
        return {
            kKeepNameTitle,
            name +
                " is the record file being sifted or one of its own files (its .NDX, .ORD, .WRK or .KJN)." +
                again};
    case KeepNameFault::NotRegularFile:
        return {kKeepNameTitle, name + " is not a regular file." + again};
    }
    return {};
}

KeptRecordsWritten AppendKeptRecords(const std::string& ndxPath, const std::string& proPath,
                                     std::int64_t numRecs, const std::vector<std::string>& ownFiles,
                                     Progress& progress,
                                     const std::function<void(const std::string&)>& onKeepFile,
                                     const KeepWriteOptions& options) {
    KeepRun run(ndxPath, options);
    const std::vector<KeptRecord> kept = run.Lock(numRecs, ownFiles, progress);
    KeptRecordsWritten written;
    // One pass in index order through one descriptor: the kept records copied, the others read over, the
    // whole index's fit checked as it goes (with no record kept too).
    IndexOrderRecords reader(ndxPath, proPath, LineReader::DefaultBufferBytes());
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
            file.Write(text);
            file.Write("\r\n");
            progress.Update(++line, written.records);
        });
        if (record.recNum == 1)
            file.Write("\r\n");
        run.End(record);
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
