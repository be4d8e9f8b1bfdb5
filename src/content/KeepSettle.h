#pragma once
// The next run on an index finishes a keep-write on it that a kill cut short in its commit. A keep-write's
// commit is journaled as every commit is (commit/CommitJournal.h): for each keep file, its length E before
// the write, the bytes W the write appends to it (appended from the write's own copy of them) and the
// clearing of its records' marks in the index. The journal lies in the index's folder, or, where that folder
// takes no new file, in the user's own state folder; the recovery looks in both. What this adds is what the
// program tells of it: keep file by keep file, what became of it and its records' marks, as the sifter, the
// index builder and the runner say it.
#include "commit/CommitJournal.h"
#include "commit/FileLocks.h"
#include "records/KeepMarks.h"

#include <string>
#include <vector>

namespace qb {

// What the settle of a cut-short write did.
struct KeepSettleReport {
    struct File {
        // Complete, Finished, Changed, Gone, or OwnBytesGone (the write's own copy of what it appends is
        // gone).
        using Outcome = CommitRecovery::Append::Outcome;
        std::string name;
        Outcome outcome = Outcome::Complete;
        std::vector<KeepMarkRun> runs;
        std::vector<KeepMarkRun> stillMarked; // of a keep file not touched: its runs' entries still marked
    };
    struct Journal {
        enum class State {
            Followed,   // followed (and removed, where it could be)
            SetAside,   // this user's, but not whole and valid: renamed to asideAs, not followed
            NotFollowed // as SetAside, where it could not be renamed
        };
        State state = State::Followed;
        std::string name; // the journal found
        std::string asideAs;
        std::vector<File> files; // the keep files of a journal of this index followed
        bool madeDone = false;   // followed, but not removable: made to say it is done
    };
    std::vector<Journal> journals; // of keep-writes on this index, and those that could not be followed
    // Set by the index builder: the index is built afresh after the settle, without marks.
    bool marksDropped = false;
    // Every journal the settle dealt with, so that a run does not look at one that stays again.
    std::vector<JournalDealtWith> dealtWith;

    bool Any() const { return !journals.empty(); }
};

// What the program says of a settle (Any()), under which title.
inline constexpr const char* kInterruptedWriteTitle = "Write Kept Records";
std::string InterruptedWriteText(const KeepSettleReport& report);

// True when a commit cut short in the index's folder waits to be finished, other than those settled has dealt
// with.
bool CutShortWriteWaits(const std::string& ndxPath, const KeepSettleReport& settled = {});

// Finishes every commit of the user cut short in the index's folder (commit/CommitJournal.h), keep-writes on
// this index and any other, other than those earlier dealt with: a journal another live run holds is waited
// for, then the index and the keep files a journal names are locked together, in the order a write takes
// them, waiting as wait says (a wait that runs out raises 55 naming the file or journal; SIGTERM and SIGINT
// end the program), and let go again before it returns. The caller holds no lock of the index. Told are the
// keep-writes on this index and the journals of the user's that could not be followed; another commit
// finished, and other users' journals passed over, are told as every recovery is (ReportCommitRecovery).
KeepSettleReport SettleInterruptedKeepWrite(const std::string& ndxPath, const LockWait& wait = {},
                                            const KeepSettleReport& earlier = {});

} // namespace qb
