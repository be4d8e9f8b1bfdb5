#pragma once
// The temporary files of the pending outputs (commit/PendingFile.h): their names, their creation (private,
// and locked by the run that writes them before any name of them appears), the second names under which a
// commit saves the files it replaces, and the removal of those that ended runs left behind.
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <string_view>

namespace qb {

inline constexpr const char* kTemporaryPrefix = ".qb~";
// The name of the file through which the user's runs lock the new files of a folder (commit/PendingFile.h):
// a missing file has no descriptor, and a folder cannot be opened for writing, which a network file system
// needs for a lock. ".qb~new-" and the user's number, so that no other user's file stands in its way. The
// run that locks it removes it at its end, while it still holds its lock.
std::string NewFilesLockName();

// A new empty file in folder ("" or a folder with its slash) under a temporary name of this process, set
// in temp: its descriptor, open for writing, the file created 0600 and locked (flock) through it where the
// file system has locks, before the name appears. The file is made anonymous (O_TMPFILE) and named once
// locked; where the file system makes no anonymous file, it is made under a name RemoveLeftTemporaryFiles
// never takes and renamed once locked.
int CreateTemporary(const std::string& folder, std::string& temp);

// An earlier file saved under a temporary name while a commit replaces or removes it.
struct SavedFile {
    int held = -1;      // the file, open and locked (-1: a file the user cannot read, or not a regular file)
    std::string name;   // its temporary name ("" when path named nothing)
    bool aside = false; // moved there: path no longer names it
};
// The next temporary name of this process in folder ("" or a folder with its slash).
std::string NewTemporaryName(const std::string& folder);

// Gives the file path names a temporary name of this process in its folder (name, when it is given: one
// from NewTemporaryName), locked (as CreateTemporary locks) before that name appears: a second name (a hard
// link) where the file system makes one, else the file moved aside to it, as it is when aside. Raises when
// neither can be done, or when name is taken.
SavedFile SaveUnderTemporaryName(const std::string& path, bool aside, const std::string& name = {});

// Renames from to to unless to is there (EEXIST then): -1 with errno set on failure.
int RenameUnlessThere(const std::string& from, const std::string& to);

// True for a temporary name (".qb~PID-N", nothing more).
bool IsTemporaryName(std::string_view name);

// Removes path where it still names the file of device dev and inode ino, not following a link (path taken
// from the folder open as at, when given): another file put in its place meanwhile stays. The one way the
// commit removes a name that it has seen to hold a file of its own. False only where path still names that
// file and could not be removed.
bool RemoveIfStill(const std::string& path, std::uint64_t dev, std::uint64_t ino, int at = AT_FDCWD);

// Removes the temporary files in folder ("" for the current one) that a process of this user left when it
// ended without cleaning up: regular files of this user named exactly by the temporary pattern, not this
// process's, whose lock can be taken without waiting (no live run holds it, on this machine or another);
// and the new files' lock file that such a process left. It only removes: its callers first finish the
// commits cut short there (FinishCutShortCommits, commit/CommitJournal.h; for a folder of outputs
// FinishCommitsThenTidy in commit/PendingFile.cpp) and call it only where every journal of the user there was
// followed, since a journal names temporary files it still needs.
void RemoveLeftTemporaryFiles(const std::string& folder);

} // namespace qb
