// The sifter's keeping: Keep, Keep Express and Unkeep mark the shown record in its index entry; Write Kept
// Records appends the marked records to their keep files.
#include "content/FrmKeepFile.h"
#include "content/FrmSift.h"
#include "content/FrmWriting.h"
#include "content/KeepFiles.h"
#include "content/Sifter.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/KeepMarks.h"
#include "records/RecordIndex.h"
#include "run/Dispatcher.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <optional>

namespace qb {

namespace {

// The record file being sifted and its own files, none of which may be a keep file.
std::vector<std::string> OwnFiles() {
    const RunState& rs = Rs();
    return SiftedFiles(rs.gsProFile, rs.gsNdxFile, rs.gsBaseName);
}

bool CanKeep() {
    return SifterIsOpen() && !SifterBusy() && !SiftedIndex().empty();
}

// The sifter painted at once, without a yield: no second command may start in the middle of a keep.
void Repaint() {
    SifterWindow().repaint();
}

// A wait for a file another program holds (the index, or a keep file by its name in the index's folder),
// told in frmWriting: what it waits for, that another program is using it, and that Esc stops the wait;
// painted before the wait begins, and at every step of it while it lasts. The frame's window is shown.
void ShowLockWait(RunFrame& frame, FrmWriting& window, const std::string& name) {
    const bool index = name == SiftedIndex();
    window.ShowLockWait((index ? "the record index " : "the keep file ") + FromPath(name), ShownPath(name));
    frame.SetWaiting(true);
    YieldToEventLoop();
}
void EndLockWait(RunFrame& frame, FrmWriting& window) {
    frame.SetWaiting(false);
    window.EndLockWait();
}

// While Keep, Keep Express or Unkeep waits for a write another program makes on the index: frmWriting over
// the sifter says so under the command's caption (caption), without the writers' counts, the hourglass up
// and the sifter taking no input; Esc or the window's close box stops the wait. Made when the wait begins,
// it lasts as long as the wait.
class IndexWait {
public:
    IndexWait(const std::string& name, const QString& caption)
        : frame_(window_, {.placement = RunFrame::Options::Placement::OverWindow,
                           .over = &SifterWindow(),
                           .disableMain = false,
                           .interruptible = true}) {
        window_.Begin(caption, FrmWriting::Counts::Hidden);
        window_.SetInterruptible(true);
        frame_.ShowWindow();
        ShowLockWait(frame_, window_, name);
    }
    ~IndexWait() {
        EndLockWait(frame_, window_);
        window_.SetInterruptible(false);
        frame_.Abandon();
    }
    IndexWait(const IndexWait&) = delete;
    IndexWait& operator=(const IndexWait&) = delete;
    // One step of the wait: the window painted and its keys read when it is time; true once Esc is pressed.
    bool Stopped() { return frame_.Sink().Update(0, 0); }

private:
    const SifterWritingScope scope_;
    FrmWriting& window_ = WritingWindow();
    RunFrame frame_;
};

// The shown record's entry read afresh and only its mark written back, the index held for that write; the
// shared buffer then holds it. A write another run makes on the index is waited for (up to the bound) as
// IndexWait shows; a wait stopped raises the cancel error with nothing written.
void MarkShownRecord(bool kept, const std::string& keepFile) {
    std::optional<IndexWait> waiting;
    LockWait wait;
    wait.waitingFor = [&waiting, kept](const std::string& name) {
        waiting.emplace(name, kept ? FrmWriting::kKeepingCaption : FrmWriting::kUnkeepingCaption);
    };
    wait.whileWaiting = [&waiting] { return waiting && waiting->Stopped(); };
    gNdxRec() = WriteKeepMark(SiftedIndex(), ShownRecord(), kept, keepFile, wait);
}

void RefreshKeepList() {
    if (FrmSift* window = SifterWindowIfLoaded(); window && window->KeepListShown())
        FillKeepList();
}

// What Keep and Keep Express do once the record is marked.
void AfterKeep() {
    Rs().giKeepDirty = 1;
    RefreshKeepList();
    GoToNextRecord();
}

// A failed keep is reported and the sifter stays open: closing it would clear every other mark made.
} // namespace

void KeepRecord() {
    if (!CanKeep())
        return;
    RunState& rs = Rs();
    RecordingErrors([&] {
        FrmKeepFile& dialog = KeepFileDialog();
        dialog.Ask(OwnFiles());
        if (rs.giCancel == 1) {
            rs.giCancel = 0;
            return;
        }
        const std::string typed = ToPath(dialog.txtKeepFile->text());
        if (QPTrim(typed).empty())
            return;
        MarkShownRecord(true, typed);
        rs.gsKeepFile = typed; // as typed, blanks and all; the writer takes the name without them
        SifterWindow().ShowCurrentKeepFile(FromPath(rs.gsKeepFile));
        Repaint();
        AfterKeep();
    });
}

void KeepExpress() {
    if (!CanKeep())
        return;
    RunState& rs = Rs();
    if (rs.gsKeepFile.empty()) {
        Prompt().Message("There is no current keep file.  You must use Keep at least once before using Keep "
                         "Express.",
                         "No Keep File", MsgIcon::Exclamation);
        return;
    }
    // File > Open keeps the current keep file; it may name a file of the record file now open.
    const std::string name = QPTrim(rs.gsKeepFile);
    const KeepNameCheck check = CheckKeepFileName(name, OwnFiles());
    if (check.fault != KeepNameFault::None) {
        ShowKeepNameFault(check, FromPath(name));
        return;
    }
    RecordingErrors([&] {
        MarkShownRecord(true, rs.gsKeepFile);
        Repaint();
        AfterKeep();
    });
}

void UnkeepRecord() {
    if (!CanKeep())
        return;
    RecordingErrors([] {
        MarkShownRecord(false, {});
        SifterWindow().ShowKeptTo(FromPath(gNdxRec().sKeepFile));
        RefreshKeepList();
    });
}

void WriteKeptRecords() {
    if (!SifterIsOpen() || SifterBusy())
        return;
    RunState& rs = Rs();
    RecordingErrors([&] {
        try {
            FrmWriting& window = WritingWindow();
            const SifterWritingScope scope;
            // The sifter stays the user's window (the main window is hidden); the writer has no interrupt.
            RunFrame frame(window, {.placement = RunFrame::Options::Placement::OverWindow,
                                    .over = &SifterWindow(),
                                    .disableMain = false,
                                    .interruptible = false});
            window.Begin(FrmWriting::kKeptCaption);
            frame.Guard(
                [&] {
                    frame.ShowWindow();
                    YieldToEventLoop();
                    std::string keepFile;
                    bool fileShown = true;
                    frame.AlsoAtYield([&] {
                        if (!fileShown) {
                            window.ShowFile(ShownPath(keepFile));
                            fileShown = true;
                        }
                    });
                    // While it waits for a keep file another run holds, Cancel (the close box, Esc) stops it.
                    KeepWriteOptions options;
                    auto interruptible = [&](bool on) {
                        frame.SetInterruptible(on);
                        window.SetInterruptible(on);
                    };
                    // The wait says so: blank counts alone would not tell the user why nothing moves.
                    options.waiting = [&](const std::string& name) { ShowLockWait(frame, window, name); };
                    options.locked = [&] {
                        interruptible(false);
                        EndLockWait(frame, window);
                    };
                    options.records = SiftedRecords();
                    options.interrupted = [](const KeepSettleReport& settled) {
                        Prompt().Message(FromPath(InterruptedWriteText(settled)), kInterruptedWriteTitle,
                                         MsgIcon::Information);
                    };
                    interruptible(true);
                    {
                        // The window is shared with the other writers, which have no interrupt.
                        const auto uninterruptible = qScopeGuard([&] { interruptible(false); });
                        AppendKeptRecords(
                            SiftedIndex(), rs.gsProFile, rs.glNumRecs, OwnFiles(), frame.Sink(),
                            [&](const std::string& name) {
                                keepFile = name;
                                fileShown = false;
                            },
                            options);
                    }
                    window.ResetForRun();
                    frame.HideWindow();
                },
                [&] { frame.Abandon(); });
        } catch (const RunTimeError&) {
            // The keep files are as they were and every record keeps its mark: the list shows them all.
            try {
                RefreshKeepList();
            } catch (const RunTimeError&) {
            }
            throw;
        }
        Repaint();
        // The write cleared the marks it wrote; a mark another program made meanwhile stays.
        rs.gsKeepFile.clear();
        // The panels show the state the write left: no current keep file, and the shown record no longer
        // kept.
        gNdxRec().iKept = 0;
        gNdxRec().sKeepFile = std::string(NdxRec::kKeepFileBytes, ' ');
        SifterWindow().ShowCurrentKeepFile("");
        SifterWindow().ShowKeptTo(FromPath(gNdxRec().sKeepFile));
        RefreshKeepList();
        Repaint();
        rs.giKeepDirty = 0;
    });
}

SifterWritingScope::SifterWritingScope() {
    SetPointer(Pointer::Hourglass);
}

SifterWritingScope::~SifterWritingScope() {
    SetPointer(Pointer::Default);
}

} // namespace qb
