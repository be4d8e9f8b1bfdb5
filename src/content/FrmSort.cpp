/*
 * Runs a sort on a tagged field from the frmSort window and hands any run-time error back to the
 * command that opened the window. Begin checks the tag, then SortRecords drives RunRecordOrder
 * through its phases: begin locks the controls, read collects the keys, order arranges them, and
 * write produces the sorted file. A RunTimeError thrown inside that run is caught in
 * cmdBegin_Click and parked in PendingSortError. StartSort empties that slot before showing the
 * window, and its callback raises the parked error again.
 */
#include "content/FrmSort.h"

#include "content/SortEngine.h"
#include "platform/Paths.h"
#include "platform/RunTimeError.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QGridLayout>
#include <QLineEdit>
#include <optional>
#include <utility>

namespace qb {

namespace {

// The single frmSort slot; SortWindow and SortWindowIfLoaded both go through it.
WindowSlot<FrmSort> gSort;

// The error that ended a sort run inside the modal window, raised again by StartSort once the window is down.
std::optional<RunTimeError>& PendingSortError() {
    // A function-local static, so cmdBegin_Click (which fills it) and StartSort (which empties it)
    // share one slot.
    static std::optional<RunTimeError> error;
    return error;
}

// Begin's run inside the shown window: the keys read (interruptible), ordered, and the sorted file written.
void SortRecords(FrmSort& window) {
    RunState& rs = Rs();
    // The counts and key entries live outside the phase lambdas: read fills them and order and
    // write use them, all by reference.
    SortCounts counts;
    std::vector<SortEntry> entries;
    RunRecordOrder(window,
                   {.begin =
                        [&] {
                            // The tag is copied into rs.gsTag before BeginSortProgress locks the
                            // box, and ReadSortKeys reads it from there.
                            rs.gsTag = TypedBytes(window.txtSortFieldTag->text());
                            window.BeginSortProgress();
                        },
                    .read =
                        [&](RunFrame& frame, const MappedRecordLines& records) {
                            // Each yield during the read repaints the record and line counts that
                            // ReadSortKeys advances through &counts.
                            frame.AlsoAtYield([&] { window.ShowCounts(counts.record, counts.recordLine); });
                            window.SetOperation("Reading File for Field Data");
                            // The yield lets the new operation caption paint before the long read
                            // starts.
                            YieldToEventLoop();
                            bool cancelled = false;
                            entries = ReadSortKeys(rs.gsNdxFile, rs.gsProFile, rs.gsTag, frame.Sink(),
                                                   cancelled, &counts, &records);
                            // Returning true reports a cancelled run, the same way the write phase
                            // returns true on an interrupt.
                            return cancelled;
                        },
                    .orderingOperation = "Sorting on " + window.txtSortFieldTag->text() + " field",
                    .order = [&] { OrderSortEntries(entries); },
                    .writingOperation = "Writing Sorted Records",
                    .write =
                        [&](RunFrame& frame, const MappedRecordLines& records) {
                            // The output name is the base name plus ".SRT", so a base name "REFS"
                            // gives "REFS.SRT".
                            rs.gsOutFile = rs.gsBaseName + ".SRT";
                            const SortWritten written =
                                WriteSortedRecords(rs.gsNdxFile, rs.gsProFile, rs.gsOutFile, entries,
                                                   frame.Sink(), frame.Outputs(), &counts, &records);
                            // Also an interrupt pressed during the writing's last repaint.
                            if (written.cancelled || frame.Interrupted())
                                return true;
                            // Outputs are committed only on this path; a cancelled or interrupted
                            // write returns before this point.
                            frame.CommitOutputs();
                            // The file-name panels are filled only after a successful write, so a
                            // cancelled run leaves them empty.
                            window.pnlUnalteredFileName->setCaption(ShownPath(rs.gsProFile));
                            window.pnlSortedFileName->setCaption(ShownPath(rs.gsOutFile));
                            return false;
                        }});
}

} // namespace

// Rows 0 to 3 hold the tag entry, its example and the note. AddRunRows starts at row 4 and returns
// the next free row, which places the two file-name rows and the buttons.
FrmSort::FrmSort() {
    setObjectName("frmSort");
    setWindowTitle("Sort");
    auto* grid = new QGridLayout(this);
    // The Terminal font with a typewriter hint lines up the tag box, the "123456" ruler and the
    // "AU -" sample character for character.
    QFont terminal("Terminal");
    terminal.setStyleHint(QFont::TypeWriter);
    grid->addWidget(MakeLabel(this, "lblTag", "Enter tag:"), 0, 0);
    txtSortFieldTag = new QLineEdit(this);
    txtSortFieldTag->setObjectName("txtSortFieldTag");
    txtSortFieldTag->setFont(terminal);
    grid->addWidget(txtSortFieldTag, 0, 1);
    QLabel* example = MakeLabel(this, "lblExample", "Example");
    QLabel* ruler = MakeLabel(this, "lblPosition", "123456");
    QLabel* sample = MakeLabel(this, "lblSampleTag", "AU -");
    ruler->setFont(terminal);
    sample->setFont(terminal);
    grid->addWidget(example, 1, 0);
    grid->addWidget(sample, 1, 1);
    grid->addWidget(MakeLabel(this, "lblPositionCaption", "Position"), 2, 0);
    grid->addWidget(ruler, 2, 1);
    grid->addWidget(
        MakeLabel(this, "lblNote", "Include any spaces and hyphens existing to the left of the field data."),
        3, 0, 1, 3);
    const int row = AddRunRows(grid, 4, "Processing record ...........", "Processing record line .....");
    pnlSortedFileName =
        AddFileNameRow(grid, row, "lblSorted", "Sorted records saved to:", "pnlSortedFileName");
    pnlUnalteredFileName =
        AddFileNameRow(grid, row + 1, "lblUnaltered", "Input file unaltered:", "pnlUnalteredFileName");
    AddButtons(grid, row + 2, 2);
    connect(cmdBegin, &QPushButton::clicked, this, &FrmSort::cmdBegin_Click);
    FinishControls();
    // The window starts in the idle state with the run-state names cleared.
    ResetSortForm();
}

// The second cancel button is shown but disabled and Okay is hidden. The six run-state names are
// also cleared, so a later run never sees a previous run's files or tag.
void FrmSort::ResetSortForm() {
    txtSortFieldTag->clear();
    txtSortFieldTag->setEnabled(true);
    cmdBegin->setEnabled(true);
    cmdHelp->setEnabled(true);
    cmdCancel->setEnabled(true);
    cmdCancel2->show();
    cmdCancel2->setEnabled(false);
    cmdOkay->hide();
    for (Panel3D* panel : {pnlOperation, pnlLineOdom, pnlRecOdom, pnlUnalteredFileName, pnlSortedFileName})
        panel->setCaption("");
    pnlProgress->setFloodPercent(0);
    RunState& rs = Rs();
    for (std::string* name :
         {&rs.gsTag, &rs.gsProFile, &rs.gsNdxFile, &rs.gsInFile, &rs.gsOutFile, &rs.gsBaseName})
        name->clear();
}

// Called from the run's begin phase: tag entry, Begin, Help and Cancel are all locked, and only
// the second cancel button is live.
void FrmSort::BeginSortProgress() {
    txtSortFieldTag->setEnabled(false);
    cmdBegin->setEnabled(false);
    cmdHelp->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdCancel2->setEnabled(true);
}

void FrmSort::ResetForRun() {
    ResetSortForm();
    txtSortFieldTag->setFocus();
}

void FrmSort::cmdBegin_Click() {
    // Only a wholly empty tag is refused; a tag of spaces alone passes this check.
    if (txtSortFieldTag->text().isEmpty()) {
        Prompt().Message("The sorting gsTag has been left blank.  This provides no field on which to sort.",
                         "Sorting gsTag Error", MsgIcon::Exclamation);
        txtSortFieldTag->setFocus();
        return;
    }
    // Only a RunTimeError is caught, and a copy is parked rather than thrown out of the button's
    // slot. Any other exception propagates.
    try {
        SortRecords(*this);
    } catch (const RunTimeError& e) {
        PendingSortError() = e;
    }
}

void FrmSort::showEvent(QShowEvent* event) {
    RecordOrderWindow::showEvent(event);
    // Focus is set after the base showEvent, so the tag box has it each time the window appears.
    txtSortFieldTag->setFocus();
}

FrmSort& SortWindow() {
    return gSort.Get();
}

FrmSort* SortWindowIfLoaded() {
    return gSort.IfLoaded();
}

void StartSort() {
    // Clearing first keeps an error parked by an earlier run from being raised for this one.
    PendingSortError().reset();
    SortWindow().ShowForRecordFile("Sorting requires that you specify", [] {
        // std::exchange takes the error and empties the slot in one step, so each error is raised
        // at most once.
        if (std::optional<RunTimeError> error = std::exchange(PendingSortError(), std::nullopt))
            throw *error;
    });
}

} // namespace qb
