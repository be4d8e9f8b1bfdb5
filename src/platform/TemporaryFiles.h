#pragma once
// The temporary files of the pending outputs (platform/PendingFile.h): their names, their creation (private
// and locked by the run that writes them), and the removal of those that ended runs left behind.
#include <string>
#include <string_view>

namespace qb {

inline constexpr const char* kTemporaryPrefix = ".qb~";
// The file through which runs lock the new files of a folder (platform/PendingFile.h): a missing file has
// no descriptor, and a folder cannot be opened for writing, which a network file system needs for a lock.
// The run that locks it removes it at its end, while it still holds its lock.
inline constexpr const char* kNewFilesLockName = ".qb~new";

// A new empty file in folder ("" or a folder with its slash) under a temporary name of this process, set
// in temp: its descriptor, open for writing, the file created 0600 and locked (flock) through it where the
// file system has locks.
int CreateTemporary(const std::string& folder, std::string& temp);

// True for a temporary name (".qb~PID-N", nothing more).
bool IsTemporaryName(std::string_view name);

// Removes the temporary files in folder ("" for the current one) that a process of this user left when it
// ended without cleaning up: regular files of this user named exactly by the temporary pattern, not this
// process's, whose lock can be taken without waiting (no live run holds it, on this machine or another);
// and the new files' lock file that such a process left.
void RemoveLeftTemporaryFiles(const std::string& folder);

} // namespace qb
