#pragma once
// The journal of a keep-write's commit: what the commit is about to do to the keep files and the marks,
// written beside the index before the first keep file changes and removed once the marks are cleared, so
// that the next run on that index finishes or undoes a commit that a kill cut short.
#include "platform/PendingFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qb {

// The journal of an index: its name with the extension ".KJN" ("T.NDX" -> "T.KJN").
std::string KeepJournalName(const std::string& ndxPath);

// Writes the journal of a commit on the index open as ndxFd: the keep files' changes and the entries whose
// marks it clears (in increasing order). Written whole under a temporary name, flushed to the disk, and
// renamed into place. False, with nothing written, where the index's folder takes no new file.
bool WriteKeepJournal(const std::string& ndxPath, int ndxFd, const std::vector<AppendedChange>& changes,
                      const std::vector<std::int64_t>& entries);
// Removes the journal of an index, if there is one.
void RemoveKeepJournal(const std::string& ndxPath);

// What the journal of an interrupted write was made to do.
enum class KeepJournalOutcome {
    None,     // no journal
    Finished, // every keep file held its records: the marks are cleared
    Undone,   // the keep files are as they were before the write, and the marks still set
};
// What the program says of an interrupted write it settled (Finished or Undone), and under which title.
inline constexpr const char* kInterruptedWriteTitle = "Write Kept Records";
const char* InterruptedWriteText(KeepJournalOutcome outcome);

// Finishes or undoes the commit the journal of ndxFd's index names, the caller holding that index's lock
// and the journal's keep files locked here (waited for as wait says), then removes the journal.
KeepJournalOutcome SettleKeepJournal(const std::string& ndxPath, int ndxFd, const LockWait& wait);

// The same for a run that only opens the index (to mark records, or to sift): the index locked here, for
// as long as it takes. Nothing is done when there is no journal or no index.
KeepJournalOutcome SettleInterruptedKeepWrite(const std::string& ndxPath, const LockWait& wait = {});

} // namespace qb
