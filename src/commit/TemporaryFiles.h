#pragma once
// The temporary files of the pending outputs (commit/PendingFile.h): their names, their creation (private,
// and locked by the run that writes them before any name of them appears), the second names under which a
// commit keeps the files it replaces, and the removal of those that ended runs left behind.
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
// locked; where the file system makes no anonymous file, it is made under a name the cleanup never takes and
// renamed once locked.
int CreateTemporary(const std::string& folder, std::string& temp);

// An earlier file kept under a temporary name while a commit replaces or removes it.
struct KeptFile {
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
KeptFile KeepUnderTemporaryName(const std::string& path, bool aside, const std::string& name = {});

// Renames from to to unless to is there (EEXIST then): -1 with errno set on failure.
int RenameUnlessThere(const std::string& from, const std::string& to);

// True for a temporary name (".qb~PID-N", nothing more).
bool IsTemporaryName(std::string_view name);

// Removes the temporary files in folder ("" for the current one) that a process of this user left when it
// ended without cleaning up: regular files of this user named exactly by the temporary pattern, not this
// process's, whose lock can be taken without waiting (no live run holds it, on this machine or another);
// and the new files' lock file that such a process left. The caller calls it only where no journal of the
// user's there is unfinished (commit/PendingFile.h), since a journal names temporary files it still needs.
void RemoveLeftTemporaryFiles(const std::string& folder);

} // namespace qb
