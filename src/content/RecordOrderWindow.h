#pragma once
// What the rank and sort windows share: an entry form over a record file whose Begin reads every record,
// orders them and writes them in their new order, showing the operation under way, the record and line
// odometers and the bar; Cancel before a run and Okay after one close it, cmdCancel2 interrupts the run in
// every phase.
#include "run/ProgressWindow.h"

#include <QString>
#include <cstdint>
#include <functional>

class QGridLayout;
class QPushButton;

namespace qb {

class MappedRecordLines;
class Panel3D;
class RunFrame;

class RecordOrderWindow : public ProgressWindow {
    Q_OBJECT
public:
    QPushButton* cmdBegin = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdCancel2 = nullptr;
    QPushButton* cmdOkay = nullptr;
    Panel3D* pnlOperation = nullptr;
    Panel3D* pnlRecOdom = nullptr;
    Panel3D* pnlLineOdom = nullptr;
    Panel3D* pnlProgress = nullptr;

    // The operation under way, painted at once.
    void SetOperation(const QString& operation);
    // The odometers: the record (or output position) and its line.
    void ShowCounts(std::int64_t record, std::int64_t recordLine);
    // The bar over the record file's lines.
    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override;
    // Cancel's click before a run, and Okay's after one: the form emptied (ResetForRun), hidden, and the main
    // window given back.
    void CloseForm();
    void cmdOkay_Click() override;
    void cmdHelp_Click();

    // A command's entry step: the record file choice (toolLine names the tool in the type refusal), the form
    // emptied before each dialog, a picked record file indexed, and the window shown modal. Returns once the
    // window is closed, then runs afterClose (whose error is the command's), or at once when the choice is
    // abandoned.
    void ShowForRecordFile(const QString& toolLine, const std::function<void()>& afterClose = {});

protected:
    RecordOrderWindow();
    // The rows every run shows, from row on: the operation, the record and line odometers after their
    // captions, and the bar. Returns the row after them.
    int AddRunRows(QGridLayout* grid, int row, const QString& recordCaption, const QString& lineCaption);
    // A row that names a file: its caption, then the panel the name goes to.
    Panel3D* AddFileNameRow(QGridLayout* grid, int row, const QString& labelName, const QString& caption,
                            const QString& panelName);
    // Begin, Cancel and Help on row; the interrupt and Okay, which take turns, below them in interruptColumn.
    void AddButtons(QGridLayout* grid, int row, int interruptColumn);
    // Once the window has made its controls: the odometers' face, and the buttons' clicks (Begin's is the
    // window's own), the interrupt and the Cancel that the close box and Esc press.
    void FinishControls();
};

// What a rank or a sort run does of its own; RunRecordOrder does the rest the same way for both.
struct RecordOrderSteps {
    // Right after the window step: the entry controls locked, the interrupt enabled.
    std::function<void()> begin;
    // Reads every record of records through the frame's sink (the interruptible phase); true when it was
    // stopped.
    std::function<bool(RunFrame& frame, const MappedRecordLines& records)> read;
    QString orderingOperation;
    std::function<void()> order;
    QString writingOperation;
    // Writes the outputs into the frame's set through its sink, the records taken from records; unless that
    // stopped it or the run was interrupted, commits them and shows their names. True when it stopped
    // without committing.
    std::function<bool(RunFrame& frame, const MappedRecordLines& records)> write;
};

// Begin's run inside the shown modal window (the main window stays enabled): the record file mapped once, its
// lines counted from the mapping for the panels, the records read, ordered and written through that one
// mapping, a Cancel in any of these phases abandoning the run with nothing written; then the window shows the
// run finished and waits for its Okay.
void RunRecordOrder(RecordOrderWindow& window, const RecordOrderSteps& steps);

} // namespace qb
