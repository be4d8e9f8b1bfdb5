#pragma once
// The one way a run writes its outputs. Each output is written under a short temporary name in its final
// folder and takes its final name only when the whole run has succeeded, so that a run that is cancelled,
// fails, is refused or keeps nothing leaves every earlier file of those names as it was, and no temporary
// file. A file the run appends to (a keep file) is cut back to its earlier length instead.
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qb {

// The outputs of one run. What is not committed is discarded on destruction; after a commit the set is
// empty and may take the outputs of a further step.
class PendingOutputs {
public:
    static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

    PendingOutputs();
    ~PendingOutputs();
    PendingOutputs(const PendingOutputs&) = delete;
    PendingOutputs& operator=(const PendingOutputs&) = delete;

    // A new output that replaces any file of finalPath only at Commit: the file to write. A finalPath that
    // is a link is followed, so the file the link names is the one replaced. A name the run already
    // writes raises 55 (file already open).
    OutputFile& Create(const std::string& finalPath, std::size_t bufferBytes = kBufferBytes);
    // A file the run appends to in place (created when missing). Discard cuts it back to the length it had
    // when the run first opened it, or removes it when the run created it. After Close it may be opened
    // again; it appends on.
    OutputFile& Append(const std::string& path, std::size_t bufferBytes = kBufferBytes);
    // Closes the output of path now (a failed close raises); it stays in the set.
    void Close(const std::string& path);
    // The run leaves an output out of its result: what was written to it is dropped, and Commit removes an
    // earlier file of that name, so the result holds no stale file of the run's names.
    void Withdraw(const std::string& finalPath);

    // True when path is an output of the set that is not withdrawn.
    bool Holds(const std::string& path) const;
    // The final paths of the created outputs not withdrawn, in the order they were created.
    std::vector<std::string> Paths() const;
    // Where the bytes written so far for path are, to read them back within the run: the temporary file of
    // a created output, else path itself.
    std::string WrittenPath(const std::string& path) const;

    // The run has succeeded: every output is closed (a failure raises, and nothing is renamed), then each
    // created output takes its final name, in the order they were created, and the withdrawn names are
    // removed. A final name that cannot be taken (a folder is there, a name too long) raises before any
    // output is renamed.
    void Commit();
    // The run ends without a result: every output is closed, the temporary files are removed and appended
    // files are cut back. Returns the errno of the first step that failed, or 0.
    int Discard();

    bool Empty() const { return entries_.empty(); }

private:
    struct Entry;
    Entry* Find(const std::string& path) const;

    std::vector<std::unique_ptr<Entry>> entries_;
    OutputBuffer spare_; // the buffer of the output closed last, for the next one
};

// A run with one output: the set of one file.
class PendingFile {
public:
    explicit PendingFile(const std::string& finalPath,
                         std::size_t bufferBytes = PendingOutputs::kBufferBytes);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    OutputFile& Out() { return *out_; }
    // Closes the file (raising on a failed close) and moves it over the final path.
    void Commit() { outputs_.Commit(); }

private:
    PendingOutputs outputs_;
    OutputFile* out_;
};

} // namespace qb
