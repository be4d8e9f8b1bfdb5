#pragma once
// The journal of a commit (commit/PendingFile.h), and the one recovery of a commit that a kill cut short.
//
// A commit that changes more than one thing (renames or removes several outputs, or appends to a file and
// then rewrites fields of another, as a keep-write appends to its keep files and clears their records'
// marks) writes its journal before its first change: in the folder of the files it changes, or, where that
// folder takes no new file, in the user's own state folder (commit/JournalFiles.h), under a name that stands
// for the folder. The committing run holds the journal's lock until its commit is over, then removes it.
// The next runs of the same user there finish a commit left cut short, from a journal in either place:
//   - a run that writes into the folder (the first output of its pending outputs there) finishes every
//     journal but one of appends alone (a keep-write's), which it defers (Appends::Defer);
//   - a keep-write, the sifter or the index builder on an index there (content/KeepSettle.h) finishes every
//     journal, a keep-write's too, and tells the user what became of a keep-write on that index.
// One run at a time, under the journal's lock: a journal a live run holds is waited for by a keep-write,
// the sifter or the index builder, and passed over by a writing run, which then removes no temporary file
// of the folder. A folder's left temporary files go only once every journal of the user there is finished.
// Another user's journal is never followed, renamed or removed, and holds up no run of the user.
//
// The recovery acts only on what it can show is the commit's own: a journal of this user, read whole and
// valid; a final name that still holds the earlier file the journal names (or nothing, where there was
// none), and a temporary file that is still the complete one named; a file appended to, reached as the
// commit reached it (through its links), that is the file the commit appended to, whoever owns it, and
// whose bytes after its earlier length E are the bytes W the commit appends, or a prefix of them (W taken
// from the commit's own copy of it, checked by W's length and digest); a field rewritten only where it
// still holds what the commit found there, in the file the commit rewrote. Per file appended to:
//   E then exactly W (the earlier file, or the commit's own that took its name)   not touched
//   the earlier file holding E, or E then a prefix of W    the rest of W appended
//   missing, and made by the commit                        made with W
//   anything else                                          not touched, its fields not rewritten
// Every file the recovery opens is opened without waiting (a FIFO in a file's place blocks nothing) and
// taken only when it is a regular file.
// Anything else is not touched, and named. The files a journal names lie in its commit's folder and are
// named by their bare names, the file rewritten among them; only the commit's own copy of W may lie
// elsewhere (in the user's state folder), named by its absolute path. A journal of the user's that cannot
// be followed is set aside and never obeyed; another user's journal is passed over untouched. A journal
// followed that cannot be removed is made to say it is done, and is never followed again.
#include "commit/FileLocks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace qb {

// The journals' names: the prefix, then the writer's process number, "-" and a number. In the user's state
// folder a journal's name begins with the folder's name, a digest of its path, and its device and inode.
inline constexpr const char* kCommitJournalPrefix = ".qb~commit-";
bool IsCommitJournalName(std::string_view name);

// A file as a journal names it: enough to tell it from any other file that takes its name later.
struct FileIdentity {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0; // its last modification, in nanoseconds
};

// A file's last modification time as FileIdentity holds it.
std::int64_t ModifiedTimeNs(const struct stat& st);

// What the commit does to one final name of the folder. Names are file names within the folder.
struct CommitStep {
    bool removes = false;  // the name's file is removed (an output withdrawn); else temp takes the name
    std::string temp;      // the complete temporary file
    FileIdentity tempFile; // its device, inode and size (its modification time is not written)
    std::string final;
    bool hadEarlier = false; // an earlier file had the final name when the journal was written
    FileIdentity earlier;
    std::string saved; // the second name under which the commit saves the earlier file ("" for none)
};

// Fields of a file rewritten once an append holds its bytes: count fields, the first at byte first and each
// stride bytes after the one before. A field is rewritten (replacement written at writeAt within it) only
// where it still holds expected at compareAt within it.
struct FieldRewrite {
    std::int64_t first = 0, stride = 0, count = 0;
    std::int64_t compareAt = 0;
    std::string expected;
    std::int64_t writeAt = 0;
    std::string replacement;
    bool operator==(const FieldRewrite&) const = default;
};

// What a commit appends to one file, as the run that appends says it (PendingOutputs::JournalAppend), and
// where the commit's own copy of it lies, so that the recovery can show that the file holds it and append
// what it lacks from that copy, never again from the file the run read.
struct AppendedBytes {
    std::int64_t length = 0;  // of the bytes W appended
    std::uint64_t digest = 0; // of them (commit/ByteDigest.h)
    // The commit's own file that holds W from ownAt on: the temporary file that takes the appended file's
    // name (its earlier bytes, then W), or the one whose bytes are appended in place (W alone), in the
    // appended file's folder or in the user's state folder. Filled in by the pending outputs.
    std::string own;
    FileIdentity ownFile; // its device and inode
    std::int64_t ownAt = 0;
    // The file, in the appended file's folder, whose fields are rewritten once the append is in ("" for
    // none), as the run names it (a link is followed), the file it reached, and the rewrites.
    std::string rewritten;
    FileIdentity rewrittenFile;
    std::vector<FieldRewrite> rewrites;
};

// What the commit appends to one name of the folder.
struct AppendStep {
    std::string final;    // a name in the folder, as the run names it: a link is followed
    bool existed = false; // false: the commit makes it
    FileIdentity earlier; // the file the name reached, after its links, when the commit locked it
    std::int64_t earlierLength = 0;
    AppendedBytes bytes;
};

// The steps of one journal, in one folder.
struct CommitJournalSteps {
    std::vector<CommitStep> outputs;
    std::vector<AppendStep> appends;
};

// Where a commit's journal goes when its folder takes no new file: nowhere (the commit then goes without
// one), or into the user's state folder.
enum class IfFolderTakesNone { NoJournal, StateFolder };
// Writes the journal of the steps taken in folder ("" or a folder with its slash), locked, into folder or,
// where folder takes no new file, as otherwise says: its descriptor, to close at the end of the commit after
// the journal is removed, and its path in journal. -1 where no place takes it (only with NoJournal); other
// failures raise.
int WriteCommitJournal(const std::string& folder, const CommitJournalSteps& steps, std::string& journal,
                       IfFolderTakesNone otherwise = IfFolderTakesNone::StateFolder);

// What RewriteFieldsStillExpected does with the fields that still hold what is expected: rewrite them, or
// only find them.
enum class FieldAction { Check, Rewrite };
// Reads the bytes at field rewrites' places and, with Rewrite, rewrites those that still hold what they are
// expected to, in the file open at fd: consecutive fields in one write. Raises 62, with nothing written,
// where a field lies past the file's end. Returns how many fields still hold what is expected; found, when
// given, receives those fields, as rewrites of runs of consecutive fields.
std::int64_t RewriteFieldsStillExpected(int fd, const std::vector<FieldRewrite>& rewrites,
                                        FieldAction action = FieldAction::Rewrite,
                                        std::vector<FieldRewrite>* found = nullptr);

// What the recovery did in one folder.
struct CommitRecovery {
    struct Append {
        enum class Outcome {
            Complete,     // it holds E then exactly W already
            Finished,     // the rest of W was appended, or it was made with W
            Changed,      // something else after E, or shorter than E, or no longer a regular file
            Gone,         // missing, though the commit did not make it
            OwnBytesGone, // the commit's own copy of W is gone or not whole
        };
        std::string final; // its name in the folder
        Outcome outcome = Outcome::Complete;
        std::string rewritten;              // its path, "" for none
        std::vector<FieldRewrite> rewrites; // rewritten (where still expected) only when Complete or Finished
        std::vector<FieldRewrite>
            stillExpected; // otherwise: the fields that still hold what the commit found
    };
    struct Journal {
        enum class State {
            Finished,    // followed and removed (or one that said it was done, passed over)
            MadeDone,    // followed, and still there (its folder no longer takes its removal): made to say it
                         // is done, so that no later run follows it again
            SetAside,    // this user's, but not whole and valid: renamed to asideAs, not followed
            NotSetAside, // as SetAside, where it could not be renamed: untouched, not followed
            Waiting,     // a file it changes was locked by a live run past the wait: for a later run
            Busy,        // a live run of this user holds its lock (committing, or finishing it): that run's
            Others,      // another user's: neither renamed, removed nor followed
            Deferred,    // a keep-write's, passed over where appends are deferred (Appends::Defer)
        };
        std::string path;
        State state = State::Finished;
        std::string asideAs;
        std::vector<std::string> named, removed, untouched; // outputs given their names, removed, not touched
        std::vector<Append> appends;
        std::uint64_t dev = 0, ino = 0; // the journal's
    };
    std::vector<Journal> journals; // of this user
    // Other users' journals passed over, by device and inode.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> others;
    // True when every journal of this user found was followed: the folder's temporary files may then be
    // removed (none of them is named by a journal not followed: busy, waiting, deferred or set aside).
    bool Obeyed() const;
};

// A journal, by device and inode, that this run has already dealt with: not looked at again (a journal that
// stays where it is must not stop every later look).
using JournalDealtWith = std::pair<std::uint64_t, std::uint64_t>;

// Finishes, in folder ("" or a folder with its slash), every cut-short commit of this user whose journal
// lies there or in the user's state folder for it (found by the folder's path, or by its device and inode
// where it was moved), none of dealtWith; one recovery at a time: a journal a live run holds (committing, or
// finishing it) is waited for as wait says, then followed where it is still there. The files a journal
// appends to and rewrites are locked as the commit locked them (LockFilesForAppend, commit/AppendLocks.h)
// while it is finished, waiting as wait says. With a wait of 0 such a journal is Busy or Waiting, not
// touched; with a longer one, a wait that runs out raises 55 naming the file, a stopped wait the cancel
// error, and SIGTERM or SIGINT end the program. With Appends::Defer, a journal of appends alone (a
// keep-write's) is Deferred: it stays, with the temporary files that hold what it appends, for a run on the
// file it rewrites, which tells the user what became of it. Another user's journal is only counted
// (CommitRecovery::others), never followed.
inline const LockWait kNoLockWait{std::chrono::milliseconds(0), nullptr, nullptr};
// Whether a recovery finishes a journal of appends alone (a keep-write's) or defers it.
enum class Appends { Finish, Defer };
CommitRecovery FinishCutShortCommits(const std::string& folder, const LockWait& wait = kNoLockWait,
                                     const std::vector<JournalDealtWith>& dealtWith = {},
                                     Appends appends = Appends::Finish);

// True when a journal of this user's in folder waits to be finished, in either place, none of dealtWith: a
// live run's among them, since the run finishing it may not be done yet. Only a file the journal reader
// would take counts (IsOwnJournalFile, commit/JournalFiles.h).
bool CutShortCommitWaits(const std::string& folder, const std::vector<JournalDealtWith>& dealtWith = {});

// What the recovery of one journal is told as, in one line ("" when there is nothing to tell).
std::string CommitRecoveryLine(const std::string& folder, const CommitRecovery::Journal& journal);
// Other users' journals passed over, in one line ("" for none).
std::string OtherUsersJournalsLine(const std::string& folder, const CommitRecovery& recovery);

// Where a recovery is told (the headless runner: its standard error); none by default. Report tells it.
void SetCommitRecoveryReport(std::function<void(const std::string& line)> report);
void ReportCommitRecovery(const std::string& line);

} // namespace qb
