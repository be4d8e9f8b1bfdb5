#pragma once
// The temporary files of the pending outputs (platform/PendingFile.h): their names, their creation (private,
// and locked by the run that writes them before any name of them appears), and the removal of those that
// ended runs left behind.
#include <string>
#include <string_view>

namespace qb {

inline constexpr const char* kTemporaryPrefix = ".qb~";

// A new empty file in folder ("" or a folder with its slash) under a temporary name of this process, set
// in temp: its descriptor, open for writing, the file created 0600 and locked (flock) through it where the
// file system has locks, before the name appears. The file is made anonymous (O_TMPFILE) and named once
// locked; where the file system makes no anonymous file, it is made under a name the cleanup never takes and
// renamed once locked.
int CreateTemporary(const std::string& folder, std::string& temp);

// True for a temporary name (".qb~PID-N", nothing more).
bool IsTemporaryName(std::string_view name);

// Removes the temporary files in folder ("" for the current one) that a process of this user left when it
// ended without cleaning up: regular files of this user named exactly by the temporary pattern, not this
// process's, whose lock can be taken without waiting (no live run holds it, on this machine or another).
void RemoveLeftTemporaryFiles(const std::string& folder);

} // namespace qb
