#pragma once
// The sifter: one record of a processed record file at a time, read through its index, in file order (".PRO
// View") or in the user's order (".ORD View"). Its state is the run state's glCurRec, glNumRecs, gsViewMode,
// gsSearchText, giKeepDirty, giOrderDirty and gsKeepFile, with the order list of SifterState.h.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace qb {

class MappedRecordLines;

inline constexpr const char* kProView = ".PRO View";
inline constexpr const char* kOrdView = ".ORD View";
// The record box shows at most this many bytes of a record.
inline constexpr std::int64_t kMaxDisplayBytes = 32760;

// Commands (through DoCommand).
void OpenSifter();         // 1600: choose a record file and open the sifter on it
void ShowRecordOrdView();  // 1601: show the record at position glCurRec of the order
void ShowRecordProView();  // 1602: show record glCurRec
void JumpToRecord();       // 1609
void FindTextInRecord();   // 1610
void RepeatFindInRecord(); // 1611
// Keeping (SifterKeep.cpp).
void KeepRecord();       // 1603: ask the keep file, mark the shown record, move to the next
void KeepExpress();      // 1604: mark the shown record for the current keep file, move to the next
void UnkeepRecord();     // 1605: clear the shown record's mark
void WriteKeptRecords(); // 1607: append every kept record to its keep file
// Reordering (SifterOrder.cpp).
void ReorderRecord();         // 1606: move the shown record to a position the user types (".PRO View")
void WriteReorderedRecords(); // 1608: write every record, in the user's order, to base name + ".ORD"

// The number Jump and Order ask for, 1 to glNumRecs, with their prompt and title. An answer that is no
// number, too large or below 1 is refused with a message titled errorTitle. Empty for an empty answer,
// Cancel or a refusal.
std::optional<std::int32_t> AskRecordNumber(const QString& prompt, const QString& title,
                                            const QString& errorTitle);

// Called directly by the window (and by Keep).
void GoToNextRecord();
void GoToPreviousRecord();
void GoToFirstRecord();
void GoToLastRecord();
// Shows the current record again in the current view (1602 or 1601 through DoCommand).
void Redisplay();
// Order Toggle: switches the view and turns the current number into a position or back into a record number.
void ToggleOrderView();

// The exit sequence: the oversight questions, the order and the keep marks forgotten, the bookmark written or
// deleted, and the main window given back.
void ExitSifter();
// Every sifter error path: the order freed, the keep marks cleared, ".PRO View", the main window given back.
void ResetSifter();

// Asks "Keeping Oversight" and "Reordering Oversight" for unwritten work; a Yes writes it (1607, 1608). The
// dirty flags are left for the caller. False when the sifter is to stay as it is: a question was closed with
// its close box or Esc ("not now"), or a write that the user asked for failed (the marks not written are
// still set or the order is still unwritten), and the caller keeps the sifter open rather than drop them.
bool AskOversightQuestions();

// Clears every keep mark of the sifted index; does nothing unless gsNdxFile is the index the sifter opened.
void ClearKeepMarks();
// Lists the kept records in the window's keep list.
void FillKeepList();

// The record file the sifter has open, mapped: the mapping its opening indexed it through, or the one a
// writer of it made, kept while the sifter is open for the records it shows and for its writers, so that
// the file is read once. Null when there is none, or when it no longer maps the file of that name at its
// size (another program replaced or cut it), which is then let go.
const MappedRecordLines* SiftedRecords();
// The same, the file mapped now when there is none, and kept: for a writer that reads every record.
const MappedRecordLines& SiftedRecordsMapped();

// True from a successful opening to the exit or a reset.
bool SifterIsOpen();
// The index the sifter has open ("" when closed); keep marks are written into no other file.
const std::string& SiftedIndex();
// The number of the record on the screen: glCurRec in ".PRO View", the record at position glCurRec in
// ".ORD View".
std::int32_t ShownRecord();

// While a run of the sifter yields to the event loop (a write of kept records, an index built by File >
// Open), the sifter takes no input: its window is disabled and no keep, write, open or exit starts.
bool SifterBusy();
class SifterBusyScope {
public:
    SifterBusyScope();
    ~SifterBusyScope();
    SifterBusyScope(const SifterBusyScope&) = delete;
    SifterBusyScope& operator=(const SifterBusyScope&) = delete;

private:
    bool outer_;
};

// The hourglass up and the sifter taking no input, for the length of one of its writers.
class SifterWritingScope {
public:
    SifterWritingScope();
    ~SifterWritingScope();
    SifterWritingScope(const SifterWritingScope&) = delete;
    SifterWritingScope& operator=(const SifterWritingScope&) = delete;

private:
    const SifterBusyScope busy_;
};

} // namespace qb
