#include "content/RecordOrderWindow.h"

#include "content/RecordFileChoice.h"
#include "platform/FormParts.h"
#include "platform/Panel3D.h"
#include "platform/Screen.h"
#include "shell/RunFrame.h"
#include "shell/RunState.h"
#include "shell/Services.h"

#include <QPushButton>

namespace qb {

RecordOrderWindow::RecordOrderWindow()
    : ProgressWindow(Qt::Dialog, {.interruptible = true, .okayWhenIdle = false}) {
    UseDesignFont(this);
}

void RecordOrderWindow::FinishControls() {
    for (Panel3D* odometer : {pnlRecOdom, pnlLineOdom}) {
        odometer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        odometer->setMinimumWidth(TwipsToPixelsX(1200));
    }
    pnlProgress->setFloodMode(true);
    connect(cmdCancel, &QPushButton::clicked, this, &RecordOrderWindow::CloseForm);
    connect(cmdOkay, &QPushButton::clicked, this, [this] { cmdOkay_Click(); });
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

void RecordOrderWindow::ShowForRecordFile(const QString& toolLine, const std::function<void()>& afterClose) {
    RunFrame::Guard(
        [&] {
            RecordFileChoiceSteps steps;
            steps.toolLine = toolLine;
            steps.beforeDialog = [this] {
                ClearStatusPanels();
                ResetForRun();
            };
            if (ChooseRecordFile(steps) == RecordFileChosen::Abandoned)
                return;
            PositionForm(this);
            ShowModal();
            if (afterClose)
                afterClose();
        },
        [this] {
            Rs().giCancel = 0;
            ResetForRun();
            EnableMainWindow(true);
        });
}

} // namespace qb
