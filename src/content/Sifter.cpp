#include "content/Sifter.h"

#include "content/FrmSift.h"
#include "content/KeepSettle.h"
#include "content/RecordFileChoice.h"
#include "content/SifterState.h"
#include "platform/FileText.h"
#include "platform/Paths.h"
#include "platform/RawIO.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/IndexFile.h"
#include "records/KeepMarks.h"
#include "records/MappedRecordLines.h"
#include "records/RecordIndex.h"
#include "records/RecordSpan.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/Placement.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/Prompts.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace qb {

namespace {

bool gOpen = false;
bool gBusy = false;
std::string gSiftedIndex;
std::unique_ptr<MappedRecordLines> gSiftedRecords; // SiftedRecords

const RecordFileChoiceSteps& SifterChoice() {
    // A record file picked is indexed through the mapping the sifter then keeps (SiftedRecords).
    static const RecordFileChoiceSteps steps{"The sifter requires that you specify", {}, {}, true, true};
    return steps;
}

bool InOrdView() {
    return Rs().gsViewMode == kOrdView;
}

void HandMainWindowBack() {
    if (MainFace* face = Main())
        face->Widget()->show();
    EnableMainWindow(true);
}

void HideMainWindow() {
    if (MainFace* face = Main())
        face->Widget()->hide();
}

// What the exit and a reset share: no order, no keep marks, file order.
void ForgetSiftingState() {
    FreeRecordOrder();
    ClearKeepMarks();
    gSiftedIndex.clear();
    gSiftedRecords.reset();
    Rs().gsViewMode = kProView;
    if (FrmSift* window = SifterWindowIfLoaded()) {
        window->ShowCurrentKeepFile("");
        window->ShowViewMode(kProView);
    }
}

// The exit's steps once its questions are answered: the sifting state forgotten and the bookmark written or
// deleted. A bookmark holds a record number, also when the user leaves in ".ORD View".
void SettleOpenFile() {
    const std::int32_t record = ShownRecord();
    ForgetSiftingState();
    SettleBookmark(Rs().gsBaseName + ".WRK", record, Rs().glNumRecs);
}

void CloseSifterWindow() {
    gOpen = false;
    if (FrmSift* window = SifterWindowIfLoaded())
        window->hide();
    HandMainWindowBack();
}

// Runs the closing steps; the sifter window goes and the main window comes back on every path.
template <typename Steps> void ClosingAfter(Steps steps) {
    try {
        steps();
    } catch (const RunTimeError&) {
        CloseSifterWindow();
        throw;
    }
    CloseSifterWindow();
}

std::int32_t StartFromBookmark() {
    RunState& rs = Rs();
    const std::string path = rs.gsBaseName + ".WRK";
    const Bookmark mark = ReadBookmark(path);
    if (mark.state == Bookmark::State::Empty) {
        std::remove(path.c_str());
        return 1;
    }
    if (mark.state == Bookmark::State::Number && mark.number >= 1 && mark.number <= rs.glNumRecs)
        return static_cast<std::int32_t>(mark.number);
    return 1;
}

// Opening after a successful choice: the order, the starting number, the window, the first display.
// A Write Kept Records on the index that a kill cut short in its commit is finished or undone, and said so.
void SettleInterruptedWrite(const std::string& ndxPath) {
    const KeepSettleReport settled = SettleInterruptedKeepWrite(ndxPath);
    if (settled.Any())
        Prompt().Message(FromPath(InterruptedWriteText(settled)), kInterruptedWriteTitle,
                         MsgIcon::Information);
}

void StartSifting(bool fromIndex) {
    RunState& rs = Rs();
    gSiftedRecords = TakeChosenRecords(rs.gsProFile);
    SettleInterruptedWrite(rs.gsNdxFile);
    InitRecordOrder(rs.glNumRecs);
    rs.glCurRec = fromIndex ? StartFromBookmark() : 1;
    gSiftedIndex = WholePath(rs.gsNdxFile); // whole: File > Open may make another folder current
    FrmSift& window = SifterWindow();
    // Every opening starts in file order: the exit, a reset and File > Open all leave ".PRO View".
    rs.gsViewMode = kProView;
    window.ShowViewMode(kProView);
    window.ShowFileInfo(ShownPath(rs.gsProFile), rs.glNumRecs);
    // The current keep file carries over from the file sifted before: Keep Express keeps to the one shown.
    window.ShowCurrentKeepFile(FromPath(rs.gsKeepFile));
    // It stands in for the main window, over its place, as the tool windows are placed.
    if (!window.isVisible())
        PositionForm(&window);
    window.show();
    gOpen = true;
    DoCommand(kCmdShowRecordProView);
    // The display's error path may have closed the sifter already.
    if (gOpen)
        HideMainWindow();
}

// Up to count bytes of the record file from byte start, from the sifter's mapping while it maps the file
// (SiftedRecords). A file cut by another program since reads as zeros there, never a fault (MappedFiles.h);
// so the bytes are taken first and the mapping checked after, and a file no longer mapped is read as it is
// now.
std::string RecordFileBytes(std::int64_t start, std::int64_t count) {
    const std::string& proFile = Rs().gsProFile;
    if (gSiftedRecords) {
        std::string bytes(gSiftedRecords->BytesFrom(start).substr(0, static_cast<std::size_t>(count)));
        if (gSiftedRecords->Maps(proFile))
            return bytes;
        gSiftedRecords.reset();
    }
    return ReadFileBytes(proFile, start, count);
}

void ShowRecord(bool ordView) {
    RunState& rs = Rs();
    if (!gOpen)
        return;
    RecordingErrors(
        [&] {
            if (rs.glCurRec < 1)
                rs.glCurRec = 1;
            const std::int32_t record = ordView ? RecordAtPosition(rs.glCurRec) : rs.glCurRec;
            NdxRec& entry = gNdxRec();
            entry = ReadIndexEntry(rs.gsNdxFile, record);
            // Record 1 is shown from byte 0, with whatever stands before its label, to the end of its entry.
            const RecordSpan span = RecordSpan::Of(entry);
            const std::int64_t length = std::max<std::int64_t>(span.end - span.start, 0);
            const bool partial = length >= kMaxDisplayBytes;
            const std::string bytes = RecordFileBytes(span.start, partial ? kMaxDisplayBytes : length);
            const std::int32_t order = ordView ? rs.glCurRec : PositionOfRecord(rs.glCurRec);
            // A long record's last character may be cut: it is left out rather than shown as other letters.
            const std::string_view shown(bytes.data(), partial ? WholeCharsLength(bytes) : bytes.size());
            SifterWindow().ShowRecord(ShownText(shown), partial, FromPath(entry.sKeepFile), rs.glCurRec,
                                      order);
        },
        ResetSifter);
}

void ShowNullSearchText() {
    Prompt().Message("The search text is null.", "Null Search Text", MsgIcon::Exclamation);
}

// Selects the next occurrence of gsSearchText after the selection (or at the caret) in the record box: the
// text as typed, or as a filter writes it (Müller as Muller), whichever comes first.
void SearchRecordBox(const QString& notFound) {
    QPlainTextEdit* box = SifterWindow().txtRecord;
    QTextCursor cursor = box->textCursor();
    const QString shown = box->toPlainText();
    QString sought = TypedText(Rs().gsSearchText);
    qsizetype at = shown.indexOf(sought, cursor.selectionEnd(), Qt::CaseSensitive);
    const QString folded = TypedText(CleanedText(Rs().gsSearchText));
    if (!folded.isEmpty() && folded != sought) {
        const qsizetype foldedAt = shown.indexOf(folded, cursor.selectionEnd(), Qt::CaseSensitive);
        if (foldedAt >= 0 && (at < 0 || foldedAt < at)) {
            at = foldedAt;
            sought = folded;
        }
    }
    if (at < 0) {
        Prompt().Message(notFound, "", MsgIcon::None);
        return;
    }
    // The match lies within the document, whose positions a text cursor counts in int.
    cursor.setPosition(static_cast<int>(at));
    cursor.setPosition(static_cast<int>(at + sought.size()), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    box->setFocus();
}

// The names and count that a record file choice sets.
struct ChosenFile {
    std::string inFile, proFile, ndxFile, baseName;
    std::int32_t numRecs = 0;

    // The names whole: a choice in the open dialog makes the chosen file's folder current, and the file left
    // is still settled, or kept open, in its own.
    static ChosenFile Current() {
        const RunState& rs = Rs();
        return {WholePath(rs.gsInFile), WholePath(rs.gsProFile), WholePath(rs.gsNdxFile),
                WholePath(rs.gsBaseName), rs.glNumRecs};
    }
    void MakeCurrent() const {
        RunState& rs = Rs();
        rs.gsInFile = inFile;
        rs.gsProFile = proFile;
        rs.gsNdxFile = ndxFile;
        rs.gsBaseName = baseName;
        rs.glNumRecs = numRecs;
    }
};

// File > Open while a record file is open: the unwritten work is settled first; the open file stays open when
// the new choice is cancelled, refused or fails.
void OpenAnotherRecordFile() {
    RunState& rs = Rs();
    if (!AskOversightQuestions() || !gOpen) // a write the questions started failed
        return;
    const ChosenFile open = ChosenFile::Current();
    FrmSift& window = SifterWindow();
    RecordFileChosen chosen = RecordFileChosen::Abandoned;
    try {
        const SifterBusyScope busy; // the new file may be indexed, which yields
        chosen = ChooseRecordFile(SifterChoice());
    } catch (const RunTimeError& e) {
        open.MakeCurrent();
        if (e.number() == kErrCancel)
            return;
        RecordError(e);
        throw;
    }
    if (chosen == RecordFileChosen::Abandoned) {
        open.MakeCurrent();
        return;
    }
    const ChosenFile next = ChosenFile::Current();
    RecordingErrors(
        [&] {
            // The file left is settled as its exit would leave it, before the new one's bookmark is read.
            open.MakeCurrent();
            rs.giKeepDirty = 0;
            rs.giOrderDirty = 0;
            window.ShowKeepList(false);
            SettleOpenFile();
            next.MakeCurrent();
            StartSifting(chosen == RecordFileChosen::Index);
        },
        ResetSifter);
}

} // namespace

bool SifterIsOpen() {
    return gOpen;
}

std::int32_t ShownRecord() {
    return InOrdView() ? RecordAtPosition(Rs().glCurRec) : Rs().glCurRec;
}

bool SifterBusy() {
    return gBusy;
}

SifterBusyScope::SifterBusyScope() : outer_(!gBusy) {
    gBusy = true;
    if (FrmSift* window = SifterWindowIfLoaded(); window && outer_)
        window->setEnabled(false);
}

SifterBusyScope::~SifterBusyScope() {
    if (!outer_)
        return;
    gBusy = false;
    if (FrmSift* window = SifterWindowIfLoaded())
        window->setEnabled(true);
}

const std::string& SiftedIndex() {
    return gSiftedIndex;
}

const MappedRecordLines* SiftedRecords() {
    if (gSiftedRecords && !gSiftedRecords->Maps(Rs().gsProFile))
        gSiftedRecords.reset();
    return gSiftedRecords.get();
}

const MappedRecordLines& SiftedRecordsMapped() {
    if (!SiftedRecords())
        gSiftedRecords = std::make_unique<MappedRecordLines>(Rs().gsProFile);
    return *gSiftedRecords;
}

void OpenSifter() {
    if (gBusy)
        return;
    if (gOpen) {
        OpenAnotherRecordFile();
        return;
    }
    try {
        const RecordFileChosen chosen = ChooseRecordFile(SifterChoice());
        if (chosen == RecordFileChosen::Abandoned)
            return;
        StartSifting(chosen == RecordFileChosen::Index);
    } catch (const RunTimeError& e) {
        RecordError(e);
        CloseSifterWindow();
        if (e.number() != kErrCancel)
            ResetSifter();
        throw;
    }
}

void ShowRecordProView() {
    ShowRecord(false);
}

void ShowRecordOrdView() {
    ShowRecord(true);
}

void Redisplay() {
    const std::string& mode = Rs().gsViewMode;
    if (mode == kProView)
        DoCommand(kCmdShowRecordProView);
    else if (mode == kOrdView)
        DoCommand(kCmdShowRecordOrdView);
}

void GoToNextRecord() {
    RunState& rs = Rs();
    if (static_cast<std::int64_t>(rs.glCurRec) + 1 > rs.glNumRecs) {
        rs.glCurRec = rs.glNumRecs;
        Prompt().Message("You have reached the last record.", "Last Record", MsgIcon::Exclamation);
        return;
    }
    ++rs.glCurRec;
    Redisplay();
}

void GoToPreviousRecord() {
    RunState& rs = Rs();
    if (static_cast<std::int64_t>(rs.glCurRec) - 1 < 1) {
        rs.glCurRec = 1;
        Prompt().Message("You have reached the first record.", "First Record", MsgIcon::Exclamation);
        return;
    }
    --rs.glCurRec;
    Redisplay();
}

void GoToFirstRecord() {
    Rs().glCurRec = 1;
    Redisplay();
}

void GoToLastRecord() {
    RunState& rs = Rs();
    if (rs.glCurRec < rs.glNumRecs) {
        rs.glCurRec = rs.glNumRecs;
        Redisplay();
    }
}

std::optional<std::int32_t> AskRecordNumber(const QString& prompt, const QString& title,
                                            const QString& errorTitle) {
    const std::int32_t records = Rs().glNumRecs;
    const std::optional<QString> answer = Prompt().Input(prompt, title, "");
    if (!answer || answer->isEmpty())
        return std::nullopt;
    const std::optional<double> n = ParseWholeNumber(TypedBytes(*answer));
    QString refusal;
    if (!n)
        refusal = "\"" + answer->trimmed() + "\" is not a record number.";
    else if (*n > records)
        refusal = "There aren't that many records.";
    else if (*n < 1)
        refusal = "Numbers less than 1 not valid.";
    if (!refusal.isEmpty()) {
        Prompt().Message(refusal, errorTitle, MsgIcon::Exclamation);
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*n);
}

void JumpToRecord() {
    RunState& rs = Rs();
    RecordingErrors(
        [&] {
            const std::optional<std::int32_t> n =
                AskRecordNumber("Jump to what record?\r\n\r\n(1 to " + QString::number(rs.glNumRecs) + ")",
                                "Jump to Record", "Jump Error");
            if (!n || *n == rs.glCurRec)
                return;
            rs.glCurRec = *n;
            Redisplay();
        },
        ResetSifter);
}

void FindTextInRecord() {
    RecordingErrors(
        [] {
            const std::optional<QString> answer = Prompt().Input("Search text:", "Find Text", "");
            if (!answer || answer->isEmpty()) {
                ShowNullSearchText();
                return;
            }
            Rs().gsSearchText = TypedBytes(*answer);
            SearchRecordBox("Search text not iFound.");
        },
        ResetSifter);
}

void RepeatFindInRecord() {
    RecordingErrors(
        [] {
            if (Rs().gsSearchText.empty()) {
                ShowNullSearchText();
                return;
            }
            SearchRecordBox("No further occurences of search text.");
        },
        ResetSifter);
}

void ToggleOrderView() {
    RunState& rs = Rs();
    if (!gOpen)
        return;
    FrmSift& window = SifterWindow();
    if (rs.gsViewMode == kProView) {
        rs.gsViewMode = kOrdView;
        rs.glCurRec = PositionOfRecord(rs.glCurRec);
    } else {
        rs.gsViewMode = kProView;
        rs.glCurRec = RecordAtPosition(rs.glCurRec);
    }
    window.ShowViewMode(QString::fromStdString(rs.gsViewMode));
    window.ShowRecToView(rs.glCurRec);
}

namespace {
// One oversight question for unwritten work (dirty 1). Yes sends write. False when the sifter should stay as
// it is: the question was closed with its close box or Esc ("not now"), or the write failed and was
// reported (dirty still 1).
bool AskOversight(const QString& text, const QString& title, const std::int32_t& dirty, int write) {
    if (dirty != 1)
        return true;
    switch (Prompt().Message(text, title, MsgIcon::Exclamation, MsgButtons::YesNo)) {
    case MsgAnswer::Closed:
        return false;
    case MsgAnswer::Yes:
        DoCommand(write);
        return dirty != 1;
    default:
        return true;
    }
}
} // namespace

bool AskOversightQuestions() {
    const RunState& rs = Rs();
    return AskOversight("You have done some keeping either without using Write Kept"
                        " Records or since the last time you used Write Kept Records,"
                        " and are now exiting the sifter.  On exiting, the keeping information"
                        " will be lost.\r\n\r\nWould you like to use Write Kept Records now?",
                        "Keeping Oversight", rs.giKeepDirty, kCmdWriteKeptRecords) &&
           AskOversight("You have done some reordering either without using Write Order"
                        " or since the last time you used Write Order, and are now"
                        " exiting the sifter.  On exiting, the reordering information"
                        " will be lost.\r\n\r\nWould you like to use Write Order now?",
                        "Reordering Oversight", rs.giOrderDirty, kCmdWriteReorderedRecords);
}

void ExitSifter() {
    RunState& rs = Rs();
    if (gBusy)
        return;
    FrmSift* window = SifterWindowIfLoaded();
    const bool keepListShown = window && window->KeepListShown();
    if (window)
        window->ShowKeepList(false);
    if (!gOpen) {
        CloseSifterWindow();
        return;
    }
    if (!AskOversightQuestions()) {
        // The sifter stays as if Exit had not been pressed, with the marks not written (unless a failed
        // write reset it).
        if (gOpen && keepListShown)
            SifterWindow().ShowKeepList(true);
        return;
    }
    rs.giKeepDirty = 0;
    rs.giOrderDirty = 0;
    if (!gOpen) // a write the questions started failed and reset the sifter
        return;
    ClosingAfter(SettleOpenFile);
}

void ResetSifter() {
    ClosingAfter(ForgetSiftingState);
}

void ClearKeepMarks() {
    const RunState& rs = Rs();
    if (!gSiftedIndex.empty() && WholePath(rs.gsNdxFile) == gSiftedIndex)
        ClearIndexKeepMarks(gSiftedIndex, rs.glNumRecs);
}

void FillKeepList() {
    const RunState& rs = Rs();
    QListWidget* list = SifterWindow().lstKeepList;
    list->clear();
    if (gSiftedIndex.empty())
        return;
    for (std::int32_t k : KeptEntryNumbers(rs.gsNdxFile, rs.glNumRecs))
        list->addItem(QString::number(k));
}

} // namespace qb
