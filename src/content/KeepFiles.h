#pragma once
// Keep files: the names a user may give them, and the writer that appends the kept records of a sifted
// record file to them and then clears the records' keep marks where they still hold the mark written.
#include "content/KeepSettle.h"
#include "platform/Progress.h"

#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class MappedRecordLines;

// The longest keep-file name the keep-file dialog takes.
inline constexpr std::size_t kMaxKeepNameLength = 250;

// A character typed into the keep-file dialog that is dropped with a message: codes 0 to 7 and 9 to 21, and
// " * / : < > ? \ |. Backspace (8) and the codes 22 to 31 (the box's paste, cut and undo keys) pass.
bool IsRefusedTypedCharacter(char32_t c);

// What makes a keep-file name unusable.
enum class KeepNameFault {
    None,
    Empty,
    TooLong,          // over kMaxKeepNameLength bytes
    FolderPart,       // a drive or folder ("/", "\", ":"), or "." alone
    ParentFolder,     // ".."
    ControlCharacter, // a code below 32, or 127
    InvalidCharacter, // " * < > ? |
    ProgramName,      // a name the program takes for its own working files (starting with kTemporaryPrefix)
    OwnFile,          // the record file being sifted or one of its own files (SiftedFiles)
    NotRegularFile,   // taken by a folder, a FIFO or a device
    OthersLink,       // a link another user made in a folder that is sticky or that others may write
};
struct KeepNameCheck {
    KeepNameFault fault = KeepNameFault::None;
    char character = 0; // the character found, for ControlCharacter and InvalidCharacter
};
// Checks a keep-file name (already without its leading and trailing blanks): a bare file name in the current
// directory, none of the program's working names, that is none of ownFiles (compared as files, so other
// spellings and links of them are found).
KeepNameCheck CheckKeepFileName(std::string_view name, const std::vector<std::string>& ownFiles);

// True for a link of another user in a folder that is sticky or that others may write: following it would
// let that user send the records into any file the user may write.
bool IsOthersLinkInSharedFolder(const std::string& path);

// The record file being sifted and its own files, none of which may be a keep file: the record file, its
// index, its reordered file and its bookmark (baseName + ".ORD" and ".WRK").
std::vector<std::string> SiftedFiles(const std::string& proFile, const std::string& ndxFile,
                                     const std::string& baseName);

// The title of the keep-file dialog's refusals, and what it says of a character no file name may hold, typed
// or in a name.
inline constexpr const char* kKeepNameTitle = "File Specification Error";
QString InvalidCharacterText(const QString& character);

// The message that refuses a keep-file name as the keep-file dialog shows it (name as the user sees it):
// an exclamation box titled "File Specification Error", or for a character no file name may hold, a box
// with no icon under the application's own title ("").
struct KeepNameMessage {
    QString title;
    QString text;
    bool exclamation = true;
};
KeepNameMessage KeepNameRefusal(const KeepNameCheck& check, const QString& name);

// What the writer may vary; tests shrink the numbers to reach their edges with small files.
struct KeepWriteOptions {
    // Keep files held open at once; one more closes the one used longest ago.
    std::size_t openKeepFiles = 8;
    std::size_t keepFileBufferBytes = std::size_t{1} << 20;
    // How long the run waits for another run that holds one of its keep files.
    std::chrono::milliseconds lockWait{10000};
    // Told a file's name (a keep file as the records give it, or the index) when the run finds it held by
    // another run and begins to wait for it.
    std::function<void(const std::string& keepFile)> waiting;
    // Told once the index and every keep file are locked and the marks read, before the first record is
    // copied: from there on the run is not stopped by its progress.
    std::function<void()> locked;
    // Told what the run did with the journal of a write on this index that was cut short in its commit
    // (killed), before it goes on (KeepSettle.h).
    std::function<void(const KeepSettleReport&)> interrupted;
    // The record file as a mapping made earlier (the sifter's), read through instead of a reading of its own
    // while it still maps the file of that name (IndexOrderRecords).
    const MappedRecordLines* records = nullptr;
};

struct KeptRecordsWritten {
    std::int64_t records = 0; // records appended, over all keep files
    std::int64_t lines = 0;   // their lines, the empty line after record 1 not counted
};

// Appends every kept record of the index (entries 1 to min(numRecs, entries in the file) whose iKept is not
// 0), in index order, to its keep file: the entry's name without leading and trailing blanks, in the index's
// folder, created when missing. Each record is copied through the index (lines with CR LF, one empty line
// after the record whose number is 1, nothing after the last record); a keep file that held something not
// ended by a line end gets one first. The record file is read once, in index order, through one descriptor
// or options.records (IndexOrderRecords): the records between kept ones are read over, and the whole index's
// fit to the record file is checked as the reading goes (IndexMismatch), with no record kept too.
//
// Each keep file's new content (its earlier content and the records) is made whole under a temporary name
// and takes the keep file's name when every keep file is written; the marks are then cleared where they
// still hold the mark the run read. Where a new file under its name would not preserve the keep file (a
// second name, another user's file, a group the writer cannot give, a folder the user cannot write), the
// records wait in a temporary file of their own and are appended to the file itself at that moment instead,
// and it is cut back to its earlier length on failure. A run that fails before the keep files hold their
// records leaves every keep file as it was (a keep file the run would create is not there) and every mark
// set, and the error is raised; an index that cannot be written stops the run before anything is written.
// What the commit appends to each keep file, where its own copy of those bytes lies, and the clearing of
// their marks are journaled (commit/CommitJournal.h) before the first keep file changes, and the journal and
// those copies removed once the marks are cleared. A run killed in between, or whose clearing of the marks
// fails, leaves behind the journal, the write's own copies (its temporary files: a new keep file not yet
// renamed, or the records that wait to be appended in place), keep files that hold their earlier bytes and
// all, a part or none of what it appended, and the marks set (a part of them cleared). The next keep-write,
// sifter or index run on the index appends the rest to each keep file that holds its earlier bytes and a
// part of the records, from the write's own copy (never again from the record file), makes one the write
// created that is missing, and clears the records' marks where they still name the keep file; any other keep
// file is not touched and its records stay marked (options.interrupted is told). A run that only writes into
// the index's folder defers such a journal to them. A clearing that fails says so in its error.
//
// Names of one file (links, device and inode) are one keep file. The index and every keep file are locked
// before the marks are read for the write and stay locked until they are cleared: a run waits, up to
// options.lockWait, telling options.waiting the file and calling progress.Update(0, 0) meanwhile, while
// another run holds the index or one of its keep files, then reads the marks that run left (none left: it
// ends as a write with no marks does). A wait that runs out ends the run with error 55 naming the file, and
// one the progress stops with the cancel error (32755); either changes nothing. A name CheckKeepFileName
// refuses, or another user's link in a shared folder (IsOthersLinkInSharedFolder) in the index's folder,
// raises 52 naming it before anything is written.
//
// progress.Update gets the line within the record being written and the records written so far (that one
// included); onKeepFile is told the keep file's name whenever it changes.
KeptRecordsWritten AppendKeptRecords(const std::string& ndxPath, const std::string& proPath,
                                     std::int64_t numRecs, const std::vector<std::string>& ownFiles,
                                     Progress& progress,
                                     const std::function<void(const std::string& keepFile)>& onKeepFile,
                                     const KeepWriteOptions& options = {});

} // namespace qb
