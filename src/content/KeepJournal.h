#pragma once
// The journal of a keep-write's commit: what the commit is about to append to each keep file, and the
// entries whose marks it then clears, written before the first keep file changes and removed once the marks
// are cleared, so that the next run on that index can finish a commit that a kill cut short. It lives beside
// the index ("T.KJN" for "T.NDX"), or, where the index's folder takes no new file, in the user's own state
// folder (platform/JournalFiles.h); every look for it looks in both places.
//
// The journal names each keep file by its bare name in the index's folder, whether the write made it, its
// length E before the write, the length and digest of the bytes W the write appends to it, and the entries
// written to it with the mark each had; and the record file as the write read it (its name and size). The
// next run settles keep file by keep file, W recomputed from the record file through the entries listed:
//   E then exactly W                     left as it is
//   E, or E then a prefix of W           the rest of W appended
//   missing, and made by the write       made with W
//   anything else                        left as it is, named, its records still marked
// and the marks of a finished keep file's entries cleared where they still hold the mark written and that
// mark names the keep file. A journal that is not the user's own, or cannot be read whole and valid, is set
// aside and never followed.
#include "platform/FileLocks.h"
#include "records/KeepMarks.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// A 64-bit digest of a stream of bytes, taken as they are written: the same bytes give the same digest
// however they are cut into pieces. The pieces (a line, a line end) are gathered and digested a few thousand
// bytes at a time, in blocks of 32 bytes over four lanes of 8 bytes each that do not wait for each other, so
// the digest keeps up with a keep-write's copy.
class ByteDigest {
public:
    void Add(std::string_view bytes);
    std::uint64_t Value() const;
    std::int64_t Length() const { return length_; }

private:
    static constexpr std::size_t kLanes = 4;
    static constexpr std::size_t kBlockBytes = kLanes * 8;
    static constexpr std::size_t kGatherBytes = 128 * kBlockBytes;
    // Digests the whole blocks of bytes and returns how many bytes that was.
    std::size_t AddBlocks(const unsigned char* bytes, std::size_t count);
    std::uint64_t lanes_[kLanes] = {0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL,
                                    0x27d4eb2f165667c5ULL};
    std::int64_t length_ = 0;
    std::array<unsigned char, kGatherBytes> gathered_{};
    std::size_t gatheredBytes_ = 0;
};

// The journal of an index beside it: its name with the extension ".KJN" ("T.NDX" -> "T.KJN").
std::string KeepJournalName(const std::string& ndxPath);

// What a commit appends to one keep file.
struct KeepJournalFile {
    std::string name;          // its bare name in the index's folder
    bool existed = false;      // false: the commit makes it
    bool lineEndFirst = false; // W starts with the line end the earlier content lacked
    std::int64_t earlierLength = 0;
    std::int64_t length = 0;       // of W
    std::uint64_t digest = 0;      // of W (ByteDigest)
    std::vector<KeepMarkRun> runs; // its entries, in increasing order, with their marks
};
// A keep-write's commit, as its journal says it.
struct KeepJournal {
    std::string recordFile; // as the index's folder reaches it: a bare name there, else an absolute path
    std::int64_t recordFileSize = 0;
    std::vector<KeepJournalFile> files;
};

// Writes the journal of a commit on ndxPath (whose lock the caller holds): beside the index, or in the
// user's state folder where the index's folder takes no new file. Returns where it was written.
std::string WriteKeepJournal(const std::string& ndxPath, const KeepJournal& journal);
// Removes the journal written at path once the commit is over.
void RemoveKeepJournal(const std::string& path);

// The journal's text, and a text read back (false for one that is not whole and valid for an index of
// entries entries).
std::string KeepJournalText(const std::string& ndxPath, const KeepJournal& journal);
bool ReadKeepJournalText(const std::string& ndxPath, std::string_view text, std::int64_t entries,
                         KeepJournal& journal);

// What the settle of a cut-short write did.
struct KeepSettleReport {
    enum class Journal {
        None,       // no journal of this index
        Followed,   // the journal was followed and removed
        SetAside,   // not this user's, or not whole and valid: renamed to asideAs, not followed
        NotFollowed // as SetAside, where it could not be renamed
    };
    struct File {
        enum class Outcome {
            Held,           // it held E then exactly W
            Finished,       // the rest of W was appended, or it was made with W
            Changed,        // something else after E, or shorter than E
            Gone,           // missing, though the write did not make it
            RecordFileGone, // the record file is no longer the one the write read
        };
        std::string name;
        Outcome outcome = Outcome::Held;
        std::vector<KeepMarkRun> runs;
    };
    Journal journal = Journal::None;
    std::string journalName; // the journal found
    std::string asideAs;
    std::vector<File> files;
    // Set by the index builder: the index is built afresh after the settle, without marks.
    bool marksDropped = false;
    // A journal followed that could not be removed (its folder no longer takes changes): its device and
    // inode, so that the run does not follow it again.
    std::uint64_t leftDev = 0, leftIno = 0;

    bool Any() const { return journal != Journal::None; }
};

// What the program says of a settle (Any()), under which title.
inline constexpr const char* kInterruptedWriteTitle = "Write Kept Records";
std::string InterruptedWriteText(const KeepSettleReport& report);

// True when a journal of this user lies in either place for ndxPath, other than the one report left.
bool KeepJournalWaits(const std::string& ndxPath, const KeepSettleReport& left = {});

// Settles the journal of ndxPath's index, if there is one, ndxFd being that index open for writing and not
// locked by the caller: the index and the keep files the journal names are locked together, in the order a
// write takes them, waiting as wait says (a wait that runs out raises 55 naming the file), and let go again
// before it returns.
KeepSettleReport SettleKeepJournal(const std::string& ndxPath, int ndxFd, const LockWait& wait);

// The same for a run that only opens the index by name (to mark records, to sift, to rebuild it). Nothing is
// done when there is no journal or no index.
KeepSettleReport SettleInterruptedKeepWrite(const std::string& ndxPath, const LockWait& wait = {});

} // namespace qb
