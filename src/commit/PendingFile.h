#pragma once
// The one way a run writes its outputs. Each output is written under a short temporary name in its final
// folder and takes its final name only when the whole run has succeeded, so that a run that is cancelled,
// fails, is refused or has no records to write changes no earlier file of those names and leaves no
// temporary file behind; a commit that fails part-way puts back what it had already renamed. A file the run
// appends to (a keep file) is made whole the same way: its earlier content is copied into the temporary
// file, the run appends there, and the whole takes the name at the end; where that would not preserve the
// file (see Append), what the run appends is added to the file itself at the commit, and cut off again should
// the commit fail.
//
// Every temporary file is created private (0600), stays so while it is written, and takes its final mode on
// its descriptor at the commit (the mode of the file it replaces, else the user's default). The run holds an
// flock on it from before any name of it appears (commit/TemporaryFiles.h) to the end of its commit or
// discard; the lock goes with the file when it takes its final name, so a file the run appended to stays
// locked until the run's commit is over.
//
// An earlier file that a created output replaces, or that a withdrawn output removes, is saved under a second
// name, a temporary name in its folder (moved aside to that name where the file system makes no second
// name), locked where the user can read it, until the commit is over: a failed commit gives it its name
// back, a commit that succeeds removes that name. An appended file is not saved so: the new file holds its
// earlier bytes, the run holds the earlier file open, and a failed commit cuts the file back to its earlier
// length. A commit that renames or removes more than one created or withdrawn output, or appends to a file
// whose appended bytes the run has described (JournalAppend), first writes a journal in each folder it
// changes (commit/CommitJournal.h), so that the next run there finishes a commit that a kill cut short.
#include "commit/AppendLocks.h"
#include "commit/CommitJournal.h"
#include "commit/FileLocks.h"
#include "commit/TemporaryFiles.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace qb {

// The outputs of one run. What is not committed is discarded on destruction; after a commit the set is
// empty and may take the outputs of a further step. The first output a set creates in a folder finishes the
// commits there that a process of the user left cut short (from journals in the folder or in the user's
// state folder for it: FinishCutShortCommits), without waiting for a journal a live run holds; a journal of
// appends alone (a keep-write's) it defers to the next keep-write, sifter or index run on the index, and
// another user's it passes over. Then, only where every journal of the user there was followed, it removes
// the temporary files there that such a process left when it ended without cleaning up (killed, or the
// power lost): RemoveLeftTemporaryFiles.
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
    // The files the run will append to, locked before any of them is copied (LockFilesForAppend,
    // commit/AppendLocks.h), with along, the caller's file, when given; a file the set holds already is not
    // locked again. Returns, for each path, the index of the first path that names the same file.
    std::vector<std::size_t> LockForAppend(const std::vector<std::string>& paths, const LockWait& wait = {},
                                           const LockAlong& along = {});
    // A file the run appends to (created when missing), locked as LockForAppend does when it is not yet:
    // its content so far is copied into a temporary file, which takes its name at Commit, so that after a
    // kill the name holds the earlier file (no file, when there was none) or the whole new one. A copy that
    // does not hold exactly the earlier file's bytes raises 57. Where a new file under its name would not
    // preserve the file (a second name, another user's file, a group the run cannot give the new file,
    // extended attributes, a folder the user cannot write), what is appended waits in a temporary file
    // (beside it, else in the user's state folder), and Commit appends that to the file itself (cut back to
    // its earlier length if that fails). After Close it may be opened again; it appends on.
    OutputFile& Append(const std::string& path, std::size_t bufferBytes = kBufferBytes);
    // Closes the output of path now (a failed close raises); it stays in the set.
    void Close(const std::string& path);
    // The run drops an output from its result: what was written to it is dropped, and Commit removes an
    // earlier file of that name, so the result holds no stale file of the run's names.
    void Withdraw(const std::string& finalPath);

    // True when path is an output of the set that is not withdrawn.
    bool Holds(const std::string& path) const;
    // The length an appended file had when the run locked it, and its last byte then (0 when empty or
    // missing).
    std::int64_t EarlierLength(const std::string& path) const;
    char LastEarlierByte(const std::string& path) const;
    // Where the bytes written so far for path are, to read them back within the run: its temporary file,
    // else path itself.
    std::string WrittenPath(const std::string& path) const;

    // The run has succeeded: every output is closed (a failure raises, and nothing is renamed), then each
    // created or appended output takes its final name, in the order they were created, and the withdrawn
    // names are removed; where more than one created or withdrawn output changes, or a described append, the
    // commit's journals are written first and removed at its end. A final name that cannot be taken (a folder
    // is there, a name too long) raises before any output is renamed, and a signal that asks the program to
    // end, noted by then, ends it there (EndOnSignal) with every output discarded. Then andThen runs, the
    // appended files still locked (the lock moved with each to its name). When a rename, the keeping of an
    // earlier file or andThen fails, every output already renamed is put back and the error is raised again:
    // a replaced file is the earlier file again (saved under a second name, or moved aside where the file
    // system makes no second name, until the commit is over), a withdrawn one comes back, an appended file
    // goes back to its earlier content through the run's own descriptor, and a file the run created goes,
    // while its name is still the run's file.
    // With ThenFails::LeaveJournal, a failed andThen does not touch the outputs committed, and the
    // commit's journals stay (their locks let go), so that the next run finishes andThen's work from them
    // (commit/CommitJournal.h); the error is raised again.
    enum class ThenFails { PutBack, LeaveJournal };
    void Commit(const std::function<void()>& andThen = {}, ThenFails thenFails = ThenFails::PutBack);
    // What the run appends to path (an output of Append, in the folder of bytes.rewritten where that is
    // given), for the commit's journal: the commit then journals its change to that file, and the rewrites
    // that follow it, so that a recovery can finish them (commit/CommitJournal.h). Told before Commit.
    void JournalAppend(const std::string& path, AppendedBytes bytes);
    // The run ends without a result: every output is closed and the temporary files are removed. Returns
    // the errno of the first step that failed, or 0.
    int Discard();

    bool Empty() const { return entries_.empty(); }

private:
    struct Entry;
    Entry* Find(const std::string& path) const;
    // The temporary file of e, in its target's folder, opened for writing and locked.
    int Temporary(Entry& e);
    // The file of an entry appended in place, where what is appended waits for the commit: a temporary file
    // beside it, else in the user's state folder, that the commit's journal names.
    int InPlaceTemporary(Entry& e);
    // Appends what waits for an entry appended in place to the file itself.
    void AppendInPlace(Entry& e);
    // Puts back, as far as it can, every output already renamed or appended in place, and every earlier file
    // saved under a second name.
    void PutBack();
    // Before the first rename of a commit that renames or removes more than one created or withdrawn output,
    // or appends to a file described by JournalAppend: the journal of the commit in each folder it changes
    // (commit/CommitJournal.h), locked until the commit is over.
    void WriteJournals();
    // The journal's step for a created output that takes its name by a rename, or a withdrawn name whose
    // file goes, with the folder it lies in (the earlier file's second name chosen); nothing for any other.
    std::optional<std::pair<std::string, CommitStep>> OutputStep(Entry& e) const;
    // One journal in each folder the steps change, each locked until the commit is over.
    void WriteFolderJournals(const std::vector<std::pair<std::string, CommitStep>>& steps,
                             const std::vector<std::pair<std::string, AppendStep>>& appends);
    // The steps of Commit: every output closed, what would stop a rename raised before the first one, and
    // each file given its final mode; then each output given its final name (or appended in place) and each
    // withdrawn name's file moved aside, everything put back should one fail (OrPutBack).
    void ReadyForRenames();
    void TakeFinalNames();
    // Runs step; where it fails, every output already renamed is put back, the set discarded, and the error
    // raised again.
    void OrPutBack(const std::function<void()>& step);
    // Removes the commit's journals, while they are still the ones written, and lets their locks go.
    void RemoveJournals();
    // The journal's step for an append the run described, with the folder it lies in.
    static std::pair<std::string, AppendStep> DescribedAppend(const Entry& e);
    // The end of a commit that succeeded: the second names of the earlier files, the copies of what was
    // appended in place and the journals go.
    void EndCommit();
    // The end of a commit whose andThen failed, for the next run to finish: the journals and the copies of
    // what was appended in place stay.
    void LeaveToRecovery();

    std::vector<std::unique_ptr<Entry>> entries_;
    OutputBuffer spare_;              // the buffer of the output closed last, for the next one
    std::vector<std::string> tidied_; // folders whose left temporary files this set has removed
    struct HeldJournal {
        std::string name;
        int fd = -1; // open and locked
    };
    std::vector<HeldJournal> journals_; // of the commit under way
    PendingOutputs* older_ = nullptr;   // the sets alive, for a run ended by a signal
    PendingOutputs* newer_ = nullptr;
    friend void DiscardEveryPendingOutput();
};

// Discards every set alive: the program is about to end without finishing its runs.
void DiscardEveryPendingOutput();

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
