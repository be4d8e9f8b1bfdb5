#pragma once
// The journal of a commit that renames several outputs (platform/PendingFile.h): written in the outputs'
// folder before the first rename, locked by the committing run and removed at the end of its commit, so
// that the next run in that folder finishes a commit that a kill cut short before it removes anything there.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// The journals' names: the prefix, then the writer's process number, "-" and a number.
inline constexpr const char* kCommitJournalPrefix = ".qb~commit-";
bool IsCommitJournalName(std::string_view name);

// A file as a journal names it: enough to tell it from any other file that takes its name later.
struct FileIdentity {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0; // its last change, in nanoseconds
};

// What the commit does to one final name of the folder. Names are file names within the folder.
struct CommitStep {
    bool removes = false;  // the name's file is removed (an output withdrawn); else temp takes the name
    std::string temp;      // the complete temporary file
    FileIdentity tempFile; // its device, inode and size (its change time is not written)
    std::string final;
    bool hadEarlier = false; // an earlier file held the final name when the journal was written
    FileIdentity earlier;
    std::string kept; // the second name under which the commit keeps the earlier file ("" for none)
};

// Writes the journal of the steps taken in folder ("" or a folder with its slash), locked: its
// descriptor, to close at the end of the commit after the journal is removed, and its name in journal; -1
// where the folder takes no new file.
int WriteCommitJournal(const std::string& folder, const std::vector<CommitStep>& steps, std::string& journal);

// Finishes, in folder, every commit whose journal is there, this user's and no live run's: each complete
// temporary file that is still the one named takes its final name where that name still holds the earlier
// file (or nothing, where there was none); a name changed since is left as it is, and its temporary file
// not renamed over it. Then the kept earlier files go, and the journal. A journal that is not the user's,
// or damaged, is set aside and not obeyed. Returns false when a journal was not obeyed: the caller then
// removes nothing in that folder, since what it named cannot be told. Each commit finished or journal set
// aside is told to the report (SetCommitRecoveryReport) in one line.
bool FinishCutShortCommits(const std::string& folder);

// Where a recovery says what it did (the headless runner: its standard error); none by default.
void SetCommitRecoveryReport(std::function<void(const std::string& line)> report);

} // namespace qb
