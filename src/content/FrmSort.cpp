#include "content/FrmSort.h"

#include "content/FormParts.h"
#include "content/RecordFileChoice.h"
#include "content/SortEngine.h"
#include "platform/Panel3D.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/RunTimeError.h"
#include "platform/Screen.h"
#include "shell/RunState.h"
#include "shell/Services.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <optional>

namespace qb {

namespace {

FrmSort* gSort = nullptr;

// The error that ended a sort run inside the modal window, raised again by StartSort once the window is down.
std::optional<RunTimeError>& PendingSortError() {
    static std::optional<RunTimeError> error;
    return error;
}

void CloseSortWindow(FrmSort& window) {
    window.ResetSortForm();
    window.hide();
    EnableMainWindow(true);
}

void SortRecords(FrmSort& window) {
    RunState& rs = Rs();
    rs.gsTag = ToBytes(window.txtSortFieldTag->text());
    rs.giCancel = 0; // only an interrupt pressed during this run may stop it
    // Running: only the interrupt button is live, until the writing starts.
    window.txtSortFieldTag->setEnabled(false);
    window.cmdBegin->setEnabled(false);
    window.cmdHelp->setEnabled(false);
    window.cmdCancel->setEnabled(false);
    window.cmdCancel2->setEnabled(true);
    const std::int32_t lineCount = BeginRunPanels(rs.gsProFile);
    QCoreApplication::processEvents();

    SortCounts counts;
    auto repaint = [&](std::int64_t lines, std::int64_t) {
        window.pnlRecOdom->setCaption(Panel3D::OdometerText(counts.record));
        window.pnlLineOdom->setCaption(Panel3D::OdometerText(counts.recordLine));
        window.pnlProgress->setFloodPercent(ProgressPercent(lines, lineCount));
        window.repaint();
    };
    window.pnlOperation->setCaption("Reading File for Field Data");
    window.pnlOperation->repaint();
    QCoreApplication::processEvents();
    bool cancelled = false;
    std::vector<SortEntry> entries;
    {
        ToolProgress reading(repaint, true);
        entries = ReadSortKeys(rs.gsNdxFile, rs.gsProFile, rs.gsTag, reading, cancelled, &counts);
    }
    if (cancelled || rs.giCancel == 1) {
        rs.giCancel = 0;
        CloseSortWindow(window);
        return;
    }

    window.pnlOperation->setCaption("Sorting on " + window.txtSortFieldTag->text() + " field");
    window.pnlOperation->repaint();
    QCoreApplication::processEvents();
    OrderSortEntries(entries);

    SetPointer(Pointer::Default);
    window.cmdCancel2->setEnabled(false);
    window.pnlOperation->setCaption("Writing Sorted Records");
    window.pnlOperation->repaint();
    QCoreApplication::processEvents();
    rs.gsOutFile = rs.gsBaseName + ".SRT";
    {
        ToolProgress writing(repaint, false);
        WriteSortedRecords(rs.gsNdxFile, rs.gsProFile, rs.gsOutFile, entries, writing, &counts);
    }
    window.pnlUnalteredFileName->setCaption(FromPath(rs.gsProFile));
    window.pnlSortedFileName->setCaption(FromPath(rs.gsOutFile));
    window.cmdCancel2->hide();
    window.cmdOkay->show();
    window.pnlProgress->setFloodPercent(100);
    EndRunPanels();
}

} // namespace

FrmSort::FrmSort() {
    setObjectName("frmSort");
    setWindowTitle("Sort");
    auto* grid = new QGridLayout(this);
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
    pnlOperation = MakePanel(this, "pnlOperation");
    grid->addWidget(pnlOperation, 4, 0, 1, 3);
    grid->addWidget(MakeLabel(this, "lblRecOdom", "Processing record ..........."), 5, 0);
    pnlRecOdom = MakePanel(this, "pnlRecOdom");
    grid->addWidget(pnlRecOdom, 5, 1);
    grid->addWidget(MakeLabel(this, "lblLineOdom", "Processing record line ....."), 6, 0);
    pnlLineOdom = MakePanel(this, "pnlLineOdom");
    grid->addWidget(pnlLineOdom, 6, 1);
    for (Panel3D* odometer : {pnlRecOdom, pnlLineOdom}) {
        odometer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        odometer->setMinimumWidth(TwipsToPixelsX(1200));
    }
    pnlProgress = MakePanel(this, "pnlProgress");
    pnlProgress->setFloodMode(true);
    grid->addWidget(pnlProgress, 7, 0, 1, 3);
    grid->addWidget(MakeLabel(this, "lblSorted", "Sorted records saved to:"), 8, 0);
    pnlSortedFileName = MakePanel(this, "pnlSortedFileName");
    grid->addWidget(pnlSortedFileName, 8, 1, 1, 2);
    grid->addWidget(MakeLabel(this, "lblUnaltered", "Input file unaltered:"), 9, 0);
    pnlUnalteredFileName = MakePanel(this, "pnlUnalteredFileName");
    grid->addWidget(pnlUnalteredFileName, 9, 1, 1, 2);
    cmdBegin = MakeButton(this, "cmdBegin", "Begin");
    cmdCancel = MakeButton(this, "cmdCancel", "Cancel");
    cmdHelp = MakeButton(this, "cmdHelp", "Help");
    cmdCancel2 = MakeButton(this, "cmdCancel2", "Cancel");
    cmdOkay = MakeButton(this, "cmdOkay", "Okay");
    grid->addWidget(cmdBegin, 10, 0);
    grid->addWidget(cmdCancel, 10, 1);
    grid->addWidget(cmdHelp, 10, 2);
    grid->addWidget(cmdCancel2, 11, 2);
    grid->addWidget(cmdOkay, 11, 2);
    connect(cmdBegin, &QPushButton::clicked, this, &FrmSort::cmdBegin_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmSort::cmdCancel_Click);
    connect(cmdOkay, &QPushButton::clicked, this, &FrmSort::cmdCancel_Click);
    connect(cmdCancel2, &QPushButton::clicked, this, &FrmSort::cmdCancel2_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmSort::cmdHelp_Click);
    ResetSortForm();
}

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

void FrmSort::cmdBegin_Click() {
    if (txtSortFieldTag->text().isEmpty()) {
        Prompt().Message("The sorting gsTag has been left blank.  This provides no field on which to sort.",
                         "Sorting gsTag Error", MsgIcon::Exclamation);
        txtSortFieldTag->setFocus();
        return;
    }
    try {
        TrapRunErrors([this] { SortRecords(*this); },
                      [this] {
                          Rs().giCancel = 0;
                          CloseSortWindow(*this);
                      });
    } catch (const RunTimeError& e) {
        PendingSortError() = e;
    }
}

void FrmSort::cmdCancel_Click() {
    ResetSortForm();
    txtSortFieldTag->setFocus();
    hide();
    EnableMainWindow(true);
}

void FrmSort::cmdCancel2_Click() {
    Rs().giCancel = 1;
    ClearStatusPanels();
}

void FrmSort::cmdHelp_Click() {
    ShowHelpTopic(HelpTopicOf(this));
}

void FrmSort::CloseAsButton() {
    for (QPushButton* b : {cmdOkay, cmdCancel2, cmdCancel}) {
        if (b->isVisible() && b->isEnabled()) {
            b->click();
            return;
        }
    }
}

void FrmSort::showEvent(QShowEvent* event) {
    ToolWindow::showEvent(event);
    txtSortFieldTag->setFocus();
}

FrmSort& SortWindow() {
    if (!gSort)
        gSort = new FrmSort;
    return *gSort;
}

FrmSort* SortWindowIfLoaded() {
    return gSort;
}

void StartSort() {
    RunState& rs = Rs();
    FrmSort& window = SortWindow();
    TrapRunErrors(
        [&] {
            RecordFileChoiceSteps steps;
            steps.toolLine = "Sorting requires that you specify";
            steps.beforeDialog = [&window] {
                ClearStatusPanels();
                window.ResetSortForm();
            };
            if (ChooseRecordFile(steps) == RecordFileChosen::Abandoned)
                return;
            PositionForm(&window);
            PendingSortError().reset();
            window.exec();
            if (std::optional<RunTimeError> error = std::exchange(PendingSortError(), std::nullopt))
                throw *error;
        },
        [&] {
            rs.giCancel = 0;
            window.ResetSortForm();
            EnableMainWindow(true);
        });
}

} // namespace qb
