#include "content/KeepFiles.h"

#include "content/IndexedRecords.h"
#include "filters/RecordIndex.h"
#include "platform/Files.h"
#include "platform/LineReader.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>

namespace qb {

namespace {

// The file a name stands for, as one spelling: absolute, with links and "." or ".." resolved as far as the
// path exists.
std::string CanonicalName(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec)
        return path;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal().string() : canonical.string();
}

bool NamesOneFile(const std::string& a, const std::string& b) {
    return SameFile(a, b) || CanonicalName(a) == CanonicalName(b);
}

// One record taken from the index for writing.
struct KeptRecord {
    std::int64_t entry;
    std::int32_t recNum, offset, firstLine, lastLine;
    std::size_t keepFile; // into the run's list of keep files
};

// A keep file open for appending, with what the run wrote to it and has not yet made safe.
struct OpenKeepFile {
    std::size_t keepFile = 0;
    std::string path;
    std::unique_ptr<OutputFile> out;
    std::int64_t startLength = 0;     // its length when opened
    std::int64_t safeLength = 0;      // its length at the last flush that cleared marks
    std::vector<std::int64_t> unsafe; // entries written since then
    std::uint64_t lastUse = 0;
    bool failed = false;  // a write, flush or close failed: what followed safeLength is unsure
    bool created = false; // the run created it

    std::int64_t Length() const { return startLength + out->BytesWritten(); }
};

void CutBackQuietly(const std::string& path, std::int64_t length) {
    [[maybe_unused]] const int ignored = ::truncate(path.c_str(), static_cast<off_t>(length));
}

class KeepRun {
public:
    KeepRun(const std::string& ndxPath, const std::vector<std::string>& keepFiles,
            const KeepWriteOptions& options)
        : ndxPath_(ndxPath), keepFiles_(keepFiles), options_(options) {}
    ~KeepRun() { Abandon(); }
    KeepRun(const KeepRun&) = delete;
    KeepRun& operator=(const KeepRun&) = delete;

    // The keep file of a record about to be written, opened when needed.
    OpenKeepFile& Begin(std::size_t keepFile) {
        OpenKeepFile* file = nullptr;
        for (const auto& open : open_)
            if (open->keepFile == keepFile)
                file = open.get();
        if (!file) {
            if (open_.size() >= std::max<std::size_t>(options_.openKeepFiles, 1))
                CloseLeastRecentlyUsed();
            file = &Open(keepFile);
        }
        file->lastUse = ++clock_;
        writing_ = file;
        recordStart_ = file->Length();
        return *file;
    }

    void Write(OpenKeepFile& file, std::string_view bytes) {
        try {
            file.out->Write(bytes);
        } catch (const RunTimeError&) {
            file.failed = true;
            throw;
        }
    }

    // The record begun last is whole in its keep file's buffer.
    void End(std::int64_t entry) {
        writing_->unsafe.push_back(entry);
        writing_ = nullptr;
        if (++unsafeRecords_ >= std::max<std::size_t>(options_.recordsPerCommit, 1))
            Commit();
    }

    // Closes every keep file and clears the marks of all records written.
    void Finish() {
        std::vector<std::int64_t> safe;
        for (const auto& file : open_) {
            Close(*file);
            safe.insert(safe.end(), file->unsafe.begin(), file->unsafe.end());
        }
        open_.clear();
        ClearMarks(safe);
    }

private:
    OpenKeepFile& Open(std::size_t keepFile) {
        auto file = std::make_unique<OpenKeepFile>();
        file->keepFile = keepFile;
        file->path = keepFiles_[keepFile];
        const std::int64_t size = FileSize(file->path);
        const std::int64_t length = std::max<std::int64_t>(size, 0);
        file->created = size < 0;
        // An existing keep file that does not end with a line end would glue its last line to the first
        // label appended.
        const bool needsLineEnd = length > 0 && [&] {
            const std::string last = ReadRecordBytes(file->path, length - 1, 1);
            return last != "\n" && last != "\r";
        }();
        file->out =
            std::make_unique<OutputFile>(file->path, OutputFile::Mode::Append, options_.keepFileBufferBytes);
        file->startLength = file->safeLength = length;
        open_.push_back(std::move(file));
        if (needsLineEnd)
            Write(*open_.back(), "\r\n");
        return *open_.back();
    }

    void Close(OpenKeepFile& file) {
        try {
            file.out->Close();
        } catch (const RunTimeError&) {
            file.failed = true;
            throw;
        }
    }

    void CloseLeastRecentlyUsed() {
        const auto oldest = std::min_element(
            open_.begin(), open_.end(), [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
        Close(**oldest);
        std::unique_ptr<OpenKeepFile> closed = std::move(*oldest);
        open_.erase(oldest);
        unsafeRecords_ -= closed->unsafe.size();
        ClearMarks(closed->unsafe);
    }

    // Flushes every keep file, then clears the marks of the records that are now in them.
    void Commit() {
        std::vector<std::int64_t> safe;
        for (const auto& file : open_) {
            try {
                file->out->Flush();
            } catch (const RunTimeError&) {
                file->failed = true;
                throw;
            }
        }
        for (const auto& file : open_) {
            safe.insert(safe.end(), file->unsafe.begin(), file->unsafe.end());
            file->unsafe.clear();
            file->safeLength = file->Length();
        }
        unsafeRecords_ = 0;
        ClearMarks(safe);
    }

    void ClearMarks(std::vector<std::int64_t>& entries) {
        std::sort(entries.begin(), entries.end());
        ClearKeepMarksOf(ndxPath_, entries);
    }

    // After a failure: every keep file is closed holding only whole records, and the marks of the records
    // that are safely in a closed file are cleared. A keep file whose writing failed goes back to its last
    // safe length, and its records since then keep their marks.
    void Abandon() noexcept {
        std::vector<std::int64_t> safe;
        for (const auto& file : open_) {
            try {
                if (file->failed)
                    RaiseError(kErrDeviceIO);
                if (file.get() == writing_) {
                    file->out->Flush();
                    CutBackQuietly(file->path, recordStart_);
                }
                file->out->Close();
                if (FileSize(file->path) != (file.get() == writing_ ? recordStart_ : file->Length()))
                    RaiseError(kErrDeviceIO);
                safe.insert(safe.end(), file->unsafe.begin(), file->unsafe.end());
            } catch (const RunTimeError&) {
                try {
                    file->out->Close();
                } catch (const RunTimeError&) {
                }
                CutBackQuietly(file->path, file->safeLength);
            }
            // A keep file that this run created and that holds nothing safe goes again.
            if (file->created && FileSize(file->path) == 0)
                std::remove(file->path.c_str());
        }
        open_.clear();
        try {
            ClearMarks(safe);
        } catch (const RunTimeError&) {
            // The records stay marked; the first error is the one reported.
        }
    }

    const std::string& ndxPath_;
    const std::vector<std::string>& keepFiles_;
    const KeepWriteOptions options_;
    std::vector<std::unique_ptr<OpenKeepFile>> open_;
    OpenKeepFile* writing_ = nullptr; // the keep file of a record begun and not ended
    std::int64_t recordStart_ = 0;    // that keep file's length before the record
    std::size_t unsafeRecords_ = 0;
    std::uint64_t clock_ = 0;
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
    const std::string path(name);
    for (const std::string& own : ownFiles)
        if (!own.empty() && NamesOneFile(path, own))
            return {KeepNameFault::OwnFile, 0};
    if (IsNonRegularFile(path))
        return {KeepNameFault::NotRegularFile, 0};
    return {};
}

KeptRecordsWritten AppendKeptRecords(const std::string& ndxPath, const std::string& proPath,
                                     std::int64_t numRecs, const std::vector<std::string>& ownFiles,
                                     Progress& progress,
                                     const std::function<void(const std::string&)>& onKeepFile,
                                     const KeepWriteOptions& options) {
    // The kept entries, read in one pass; keep files that name one file share one output.
    std::vector<KeptRecord> kept;
    std::vector<std::string> keepFiles;
    std::map<std::string, std::size_t> byName, byFile;
    ForEachIndexEntry(ndxPath, numRecs, [&](std::int64_t k, std::string_view raw) {
        if (raw[20] == 0 && raw[21] == 0)
            return;
        const NdxRec e = NdxRec::Decode(raw);
        const std::string name = QPTrim(e.KeepFileName());
        auto known = byName.find(name);
        if (known == byName.end()) {
            if (CheckKeepFileName(name, ownFiles).fault != KeepNameFault::None)
                throw RunTimeError(kErrBadFileName, ErrorDescription(kErrBadFileName) + ": \"" + name + "\"");
            const auto [file, added] = byFile.emplace(CanonicalName(name), keepFiles.size());
            if (added)
                keepFiles.push_back(name);
            known = byName.emplace(name, file->second).first;
        }
        kept.push_back({k, e.lRecNum, e.lOffset, e.lFirstLine, e.lLastLine, known->second});
    });

    KeptRecordsWritten written;
    if (kept.empty())
        return written;
    RecordLines reader(proPath, LineReader::DefaultBufferBytes());
    KeepRun run(ndxPath, keepFiles, options);
    NdxRec entry;
    std::size_t shownFile = keepFiles.size();
    std::int64_t line = 0;
    for (const KeptRecord& record : kept) {
        OpenKeepFile& file = run.Begin(record.keepFile);
        if (record.keepFile != shownFile) {
            shownFile = record.keepFile;
            if (onKeepFile)
                onKeepFile(keepFiles[shownFile]);
        }
        ++written.records;
        entry.lRecNum = record.recNum;
        entry.lOffset = record.offset;
        entry.lFirstLine = record.firstLine;
        entry.lLastLine = record.lastLine;
        line = 0;
        progress.Update(0, written.records);
        // Every line is reported: the window's sink repaints and yields on its own clock.
        reader.Read(entry, [&](std::string_view text) {
            run.Write(file, text);
            run.Write(file, "\r\n");
            progress.Update(++line, written.records);
        });
        if (record.recNum == 1)
            run.Write(file, "\r\n");
        run.End(record.entry);
        written.lines += line;
        progress.Update(line, written.records);
    }
    run.Finish();
    progress.Finish(line, written.records);
    return written;
}

} // namespace qb
