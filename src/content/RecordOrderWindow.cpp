/*
 * Builds and drives the form that the rank and sort windows share. A subclass lays out its grid
 * with AddRunRows, AddFileNameRow and AddButtons, then calls FinishControls, which uses the panels
 * and buttons those made, so it must come after them. ShowForRecordFile runs the record file
 * choice and shows the window modal. RunRecordOrder, Begin's run, maps the record file once and
 * hands that one mapping to the read and write steps, checking for an interrupt between phases.
 * The close paths and both error handlers give the main window back.
 */
#include "content/RecordOrderWindow.h"

#include "content/RecordFileChoice.h"
#include "platform/Progress.h"
#include "records/MappedRecordLines.h"
#include "run/MainFace.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QGridLayout>
#include <QPushButton>

namespace qb {

RecordOrderWindow::RecordOrderWindow()
    : ProgressWindow(Qt::Dialog, {.interruptible = true, .okayWhenIdle = false}) {
    UseDesignFont(this);
}

// The operation panel and the bar span all three columns. For example, row 2 fills rows 2 to 5 and
// returns 6.
int RecordOrderWindow::AddRunRows(QGridLayout* grid, int row, const QString& recordCaption,
                                  const QString& lineCaption) {
    pnlOperation = MakePanel(this, "pnlOperation");
    grid->addWidget(pnlOperation, row, 0, 1, 3);
    grid->addWidget(MakeLabel(this, "lblRecOdom", recordCaption), row + 1, 0);
    pnlRecOdom = MakePanel(this, "pnlRecOdom");
    grid->addWidget(pnlRecOdom, row + 1, 1);
    grid->addWidget(MakeLabel(this, "lblLineOdom", lineCaption), row + 2, 0);
    pnlLineOdom = MakePanel(this, "pnlLineOdom");
    grid->addWidget(pnlLineOdom, row + 2, 1);
    pnlProgress = MakePanel(this, "pnlProgress");
    grid->addWidget(pnlProgress, row + 3, 0, 1, 3);
    return row + 4;
}

Panel3D* RecordOrderWindow::AddFileNameRow(QGridLayout* grid, int row, const QString& labelName,
                                           const QString& caption, const QString& panelName) {
    grid->addWidget(MakeLabel(this, labelName, caption), row, 0);
    Panel3D* panel = MakePathPanel(this, panelName);
    grid->addWidget(panel, row, 1, 1, 2);
    return panel;
}

// cmdCancel2 and cmdOkay share one cell. RunRecordOrder hides the interrupt and shows Okay once a
// run finishes, so only one of them is visible at a time.
void RecordOrderWindow::AddButtons(QGridLayout* grid, int row, int interruptColumn) {
    cmdBegin = MakeButton(this, "cmdBegin", "Begin");
    cmdCancel = MakeButton(this, "cmdCancel", "Cancel");
    cmdHelp = MakeButton(this, "cmdHelp", "Help");
    cmdCancel2 = MakeButton(this, "cmdCancel2", "Cancel");
    cmdOkay = MakeButton(this, "cmdOkay", "Okay");
    grid->addWidget(cmdBegin, row, 0);
    grid->addWidget(cmdCancel, row, 1);
    grid->addWidget(cmdHelp, row, 2);
    grid->addWidget(cmdCancel2, row + 1, interruptColumn);
    grid->addWidget(cmdOkay, row + 1, interruptColumn);
}

void RecordOrderWindow::FinishControls() {
    for (Panel3D* odometer : {pnlRecOdom, pnlLineOdom}) {
        odometer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Right-aligned with a fixed minimum width, so growing counts do not shift the odometers.
        odometer->setMinimumWidth(TwipsToPixelsX(1200));
    }
    pnlProgress->setFloodMode(true);
    connect(cmdCancel, &QPushButton::clicked, this, &RecordOrderWindow::CloseForm);
    connect(cmdOkay, &QPushButton::clicked, this, [this] { cmdOkay_Click(); });
    // cmdCancel2 goes to ProgressWindow's cancel, the interrupt of a run under way. cmdCancel, by
    // contrast, closes the form before any run.
    connect(cmdCancel2, &QPushButton::clicked, this, [this] { ProgressWindow::cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, &RecordOrderWindow::cmdHelp_Click);
    SetInterruptButton(cmdCancel2);
    SetEntryCancelButton(cmdCancel);
}

void RecordOrderWindow::SetOperation(const QString& operation) {
    pnlOperation->setCaption(operation);
    pnlOperation->repaint();
}

void RecordOrderWindow::ShowCounts(std::int64_t record, std::int64_t recordLine) {
    pnlRecOdom->setCaption(Panel3D::OdometerText(record));
    pnlLineOdom->setCaption(Panel3D::OdometerText(recordLine));
    repaint();
}

void RecordOrderWindow::ShowProgress(std::int64_t lines, std::int64_t, std::int64_t lineCount) {
    pnlProgress->setFloodPercent(ProgressPercent(lines, lineCount));
}

void RecordOrderWindow::CloseForm() {
    DropChosenRecords();
    ResetForRun();
    hide();
    EnableMainWindow(true);
}

void RecordOrderWindow::cmdOkay_Click() {
    setPhase(Phase::Idle);
    CloseForm();
}

void RecordOrderWindow::cmdHelp_Click() {
    ShowHelpTopic(HelpTopicOf(this));
}

// Guard runs the first step and falls back to the second if it fails.
void RecordOrderWindow::ShowForRecordFile(const QString& toolLine, const std::function<void()>& afterClose) {
    RunFrame::Guard(
        [&] {
            RecordFileChoiceSteps steps;
            steps.toolLine = toolLine;
            steps.mapForRun = true;
            steps.beforeDialog = [this] {
                ClearStatusPanels();
                ResetForRun();
            };
            // An abandoned choice returns here, without showing the window or running afterClose.
            if (ChooseRecordFile(steps) == RecordFileChosen::Abandoned)
                return;
            PositionForm(this);
            // Returns only once the window is closed, so afterClose runs after Okay or Cancel.
            ShowModal();
            if (afterClose)
                afterClose();
        },
        [this] {
            // The error path clears the cancel flag, drops the chosen records and empties the form
            // before giving the main window back.
            Rs().giCancel = 0;
            DropChosenRecords();
            ResetForRun();
            EnableMainWindow(true);
        });
}

void RunRecordOrder(RecordOrderWindow& window, const RecordOrderSteps& steps) {
    // The window stays where it was shown, and the main window is left enabled, matching the
    // interruptible modal run.
    RunFrame frame(window, {.placement = RunFrame::Options::Placement::AsShown, .disableMain = false});
    const auto abandon = [&] {
        frame.Abandon();
        EnableMainWindow(true);
    };
    frame.Guard(
        [&] {
            frame.ShowWindow();
            steps.begin();
            // The mapping is held for the whole run, so records stays valid through both the read
            // and the write.
            const std::unique_ptr<const MappedRecordLines> mapped = RecordsForRun(Rs().gsProFile);
            const MappedRecordLines& records = *mapped;
            frame.StartPanelsWithLines(Rs().gsProFile, records.LineCount());
            YieldToEventLoop();
            // Interrupted is checked as well as read's result, to catch a Cancel that arrives
            // after the last record was read.
            if (steps.read(frame, records) || frame.Interrupted()) {
                abandon();
                return;
            }
            // The interrupt stays live after the reading: every phase that shows it takes it.
            window.SetOperation(steps.orderingOperation);
            // The yield lets a pending Cancel click register before the ordering, which takes no
            // interrupt of its own.
            YieldToEventLoop();
            if (frame.Interrupted()) {
                abandon();
                return;
            }
            steps.order();

            SetPointer(Pointer::Default);
            window.SetOperation(steps.writingOperation);
            YieldToEventLoop();
            // The interrupt is checked before the write starts; the write itself reports a stop
            // through its return value.
            if (frame.Interrupted() || steps.write(frame, records)) {
                abandon();
                return;
            }
            // The bar is forced to full, and Okay takes the interrupt's cell so the user can close
            // the window.
            window.pnlProgress->setFloodPercent(100);
            window.cmdCancel2->hide();
            window.cmdOkay->show();
            TakeFocusOn(window.cmdOkay);
            frame.FinishPanels();
            frame.ShowFinished();
        },
        abandon);
}

} // namespace qb
