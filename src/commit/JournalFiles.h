#pragma once
// The mechanics every journal of the program shares: a journal tells the next run how to finish a write that
// a kill cut short. It is written whole, beside the files it concerns or, where their folder takes no new
// file, in the user's own state folder, and read only when it is the user's own (IsOwnJournalFile). Another
// user's journal is passed over untouched and holds up no run of the user; one of the user's own that cannot
// be read whole is set aside, never obeyed. What a journal says is its writer's; these helpers only see to
// the file, its digest and its checked fields.
#include "commit/FileLocks.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb {

// Writes text as the file path: under a temporary name in path's folder (private and locked, as every
// temporary file), closed (a failed close raises), then renamed into place, so a journal is there whole or
// not at all. Not synced to the disk: it serves a run that is killed, whose writes the system still makes.
// False, with nothing written, where the folder takes no new file (permission denied); other failures raise
// with no file made. held, when given, receives the journal's descriptor, open for writing and locked
// (flock) where the file system has locks, for the caller to close when the journal is done with; else it
// is closed here.
bool WriteJournal(const std::string& path, std::string_view text, int* held = nullptr);

// What a caller of UserJournalFolder wants of the folder: to look for journals in it (a missing folder is not
// made: it holds none), or to write one there (made where missing).
enum class JournalFolderUse { Look, Make };
// The user's own folder for journals of folders that take no new file: "quillbrook/" in $XDG_STATE_HOME (an
// absolute path), else in ~/.local/state, made (mode 0700) where missing when use is Make; with its slash.
// Raises 75 naming the folder where it cannot be made, or is there and not a folder of this user that nobody
// else may write.
std::string UserJournalFolder(JournalFolderUse use);
// The journal, in UserJournalFolder, for the file standsFor (made absolute from the current folder): a name
// made from its absolute path (its file name, then a digest of the whole path) and extension (".qb~commit-").
// Distinct paths share a name only where their digests collide, so a journal there names what it stands for.
std::string UserJournalPath(const std::string& standsFor, std::string_view extension, JournalFolderUse use);

// True for a file (as lstat gives it) of this user: a journal of any other is never renamed, removed or
// followed.
bool OfThisUser(const struct stat& st);
// True for a file (as lstat or fstat gives it) that can be the user's own journal: a regular file of this
// user that no group or other may write. The one test of what OwnJournal reads and of what a run waits for.
bool IsOwnJournalFile(const struct stat& st);

// A journal opened and read only when it is this user's own.
class OwnJournal {
public:
    enum class State {
        Missing, // no file of that name
        Read,    // read whole: Text()
        Busy,    // a live run holds its lock (only when a lock was asked for, and not waited for)
        Others,  // another user's: not touched
        Refused, // this user's, but no regular file, writable by another, larger than the bound, or not
                 // read whole: not to be obeyed
    };
    // Whether the journal's lock is taken: always by a run; TestsOnlyNone reads it without, so that a test
    // sees what the reader makes of a file whatever holds it.
    enum class Lock { Take, TestsOnlyNone };
    // Opens path without following a link and reads it whole by its size, at most maxBytes, where it is the
    // user's own (IsOwnJournalFile). With Lock::Take, its lock is taken through a descriptor open for writing
    // and held while the object lives: where a live run holds it, waited for as wait says when one is given
    // (a wait that runs out raises 55 naming the journal; a signal ends the program), else Busy at once.
    OwnJournal(const std::string& path, std::int64_t maxBytes, Lock lock = Lock::Take,
               const LockWait* wait = nullptr);
    ~OwnJournal();
    OwnJournal(const OwnJournal&) = delete;
    OwnJournal& operator=(const OwnJournal&) = delete;

    State state() const { return state_; }
    const std::string& Text() const { return text_; }
    // The journal's device and inode, once opened.
    std::pair<std::uint64_t, std::uint64_t> Identity() const { return {dev_, ino_}; }
    // Replaces the journal's bytes with text through the locked descriptor (a journal read with lock): for
    // a journal that stays where it is once followed. False where it cannot be written whole.
    bool Rewrite(std::string_view text);

private:
    State state_ = State::Missing;
    std::string text_;
    int fd_ = -1;
    std::uint64_t dev_ = 0;
    std::uint64_t ino_ = 0;
};

// Sets the journal path aside: renamed beside itself to its name plus ".aside" (".aside-2", ... where that
// is taken), never replacing a file. Returns the new name, for the caller's message; "" where it cannot be
// renamed (another user's file in a sticky folder, a folder the user cannot write),
// in which case it is not touched and the caller reports it as not obeyed.
std::string SetJournalAside(const std::string& path);

// The fields of one journal line, read in order. Fields are separated by one blank; a name is written
// with JournalName so that it holds no blank, line end or control character.
class JournalFields {
public:
    explicit JournalFields(std::string_view line) : rest_(line) {}
    // The next field as it stands; false at the end of the line.
    bool Word(std::string_view& word);
    // The next field as a decimal number of at most max (digits only, no sign, no leading zero but "0"):
    // checked before the caller allocates or touches anything by it.
    bool Number(std::uint64_t& value, std::uint64_t max);
    // The next field as a name written with JournalName.
    bool Name(std::string& name);
    // The next field as bytes written with JournalBytes: one byte at least, maxBytes at most.
    bool Bytes(std::string& bytes, std::size_t maxBytes);
    // True when every field has been read.
    bool AtEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
    bool first_ = true;
};

// A file name as a journal field: each byte that is a blank, a control character, "%" or above 126 as
// "%XX" (hex), and "%" alone for the empty name.
std::string JournalName(std::string_view name);
// Bytes as a journal field: two lower-case hex digits a byte.
std::string JournalBytes(std::string_view bytes);

// A journal's text sealed with its own digest: a last line "E <digest of the text before it>", so that a
// journal damaged in any byte is never followed.
std::string SealedJournal(std::string text);
// The text of a sealed journal before its digest line, in body; false where the last line is not the digest
// of the rest. Checked before anything splits the text, so that a damaged journal costs one pass.
bool UnsealedJournal(std::string_view text, std::string_view& body);

// Splits a journal's text into its lines (each ended by LF). False when the text does not end with a line
// end (a journal that is not whole) or has more than maxLines lines.
bool JournalLines(std::string_view text, std::size_t maxLines, std::vector<std::string_view>& lines);

} // namespace qb
