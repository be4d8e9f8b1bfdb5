/*
 * Runs the diction list command and drives its progress window. BuildDictionList asks for a text
 * file through the shared open dialog, derives the list's name and refuses an input the list would
 * replace. It loads the optional omit list from the application folder, then runs BuildDictionFile
 * inside a RunFrame that shows this window and feeds it counts. Each run starts from ResetForRun
 * (Cancel shown, panels empty), receives ShowProgress while it goes, and ends in ShowResult, which
 * swaps Cancel for Okay. Okay clears giCancel, resets the window and gives the main window back.
 */
#include "content/FrmDiction.h"

#include "content/DictionList.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/Routines.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/CommonDialog.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <QDir>
#include <QGridLayout>
#include <QPushButton>

namespace qb {

// Caption and pattern pairs separated by "|"; BuildDictionList sets filterIndex 1, which selects
// the first pair, All Files.
const QString kDictionFileList =
    "All Files|*.*|.LOG Files|*.log|.CAP Files|*.cap|.REF Files|*.ref|.PRO Files|*.pro|.FSC Files|*.fsc|.KEP "
    "Files|*.kep|.ORD Files|*.ord|.QRY Files|*.qry|.RNK Files|*.rnk|.TBL Files|*.tbl|.SRT Files|*.srt|.FMT "
    "Files|*.fmt|.BRK Files|*.brk";

namespace {

WindowSlot<FrmDiction> gDiction;

} // namespace

FrmDiction::FrmDiction() : ProgressWindow(Qt::Dialog, {.interruptible = true, .okayWhenIdle = false}) {
    setObjectName("frmDiction");
    setWindowTitle("Generating Diction List");
    UseDesignFont(this);
    auto* grid = new QGridLayout(this);
    Panel3D2 = MakePanel(this, "Panel3D2", Panel3D::Bevel::None, "Processing Line:");
    pnlLineOdom = MakePanel(this, "pnlLineOdom");
    Panel3D3 = MakePanel(this, "Panel3D3", Panel3D::Bevel::None, "Unique Words:");
    pnlWords = MakePanel(this, "pnlWords");
    pnlProgress = MakePanel(this, "pnlProgress");
    // Flood mode makes this panel the progress bar that setFloodPercent fills.
    pnlProgress->setFloodMode(true);
    Panel3D4 = MakePanel(this, "Panel3D4", Panel3D::Bevel::None, "Diction Table Written To:");
    pnlDicFile = MakePathPanel(this, "pnlDicFile");
    // The two count panels keep at least 1500 twips of width and right-align their digits.
    for (Panel3D* odometer : {pnlLineOdom, pnlWords}) {
        odometer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        odometer->setMinimumWidth(TwipsToPixelsX(1500));
    }
    pnlDicFile->setMinimumWidth(TwipsToPixelsX(3600));
    cmdCancel = MakeButton(this, "cmdCancel", "Cancel");
    cmdOkay = MakeButton(this, "cmdOkay", "Okay");
    SetInterruptButton(cmdCancel);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdOkay, &QPushButton::clicked, this, [this] { cmdOkay_Click(); });

    grid->addWidget(Panel3D2, 0, 0);
    grid->addWidget(pnlLineOdom, 0, 1, Qt::AlignLeft);
    grid->addWidget(Panel3D3, 1, 0);
    grid->addWidget(pnlWords, 1, 1, Qt::AlignLeft);
    grid->addWidget(pnlProgress, 2, 0, 1, 2);
    grid->addWidget(Panel3D4, 3, 0);
    grid->addWidget(pnlDicFile, 3, 1);
    // Cancel and Okay share one cell; ResetForRun and ShowResult keep only one of them visible.
    grid->addWidget(cmdCancel, 4, 1, Qt::AlignRight);
    grid->addWidget(cmdOkay, 4, 1, Qt::AlignRight);
    resize(TwipsToPixelsX(5400), TwipsToPixelsY(2600));
    // The window is built in the same state every run begins with.
    ResetForRun();
}

// lines drives the line odometer and records the unique-words odometer; the bar moves only when
// lineCount is above 0, otherwise it stays where it was. repaint paints at once rather than
// waiting for the event loop.
void FrmDiction::ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) {
    pnlLineOdom->setCaption(Panel3D::OdometerText(lines));
    pnlWords->setCaption(Panel3D::OdometerText(records));
    if (lineCount > 0)
        pnlProgress->setFloodPercent(ProgressPercent(lines, lineCount));
    for (Panel3D* panel : {pnlLineOdom, pnlWords, pnlProgress})
        panel->repaint();
}

void FrmDiction::ResetForRun() {
    cmdCancel->show();
    cmdOkay->hide();
    for (Panel3D* panel : {pnlDicFile, pnlLineOdom, pnlWords})
        panel->setCaption("");
    pnlProgress->setFloodPercent(0);
}

void FrmDiction::ShowResult(const QString& dicFile) {
    // The bar is filled whatever the last progress call showed, and the file name is shown after a
    // leading blank.
    pnlProgress->setFloodPercent(100);
    pnlDicFile->setCaption(" " + dicFile);
    cmdCancel->hide();
    cmdOkay->show();
    TakeFocusOn(cmdOkay);
}

// giCancel is cleared and the window reset before the base class's Okay handling, then the main
// window is enabled again.
void FrmDiction::cmdOkay_Click() {
    Rs().giCancel = 0;
    ResetForRun();
    ProgressWindow::cmdOkay_Click();
    EnableMainWindow(true);
}

FrmDiction& DictionWindow() {
    return gDiction.Get();
}

void BuildDictionList() {
    RunState& rs = Rs();
    CommonDialog& dialog = CMDialog1();
    dialog.filter = kDictionFileList;
    dialog.filterIndex = 1;
    rs.gsInFile = ToPath(dialog.ShowOpen());
    // A name with a point gives its base name; a name without one is used whole.
    rs.gsBaseName = FileNameHasPoint(rs.gsInFile) ? BaseNameOf(rs.gsInFile) : rs.gsInFile;
    rs.gsOutFile = DictionListName(rs.gsInFile);
    // An input named like its own list (X.DIC here) would be replaced by it.
    if (DictionListIsItsInput(rs.gsInFile, rs.gsOutFile)) {
        Prompt().Message(kOwnInputText, kOwnInputTitle, MsgIcon::Exclamation);
        return;
    }

    const std::string omitFile = ToPath(QDir(FromPath(rs.gsAppPath)).filePath(kOmitListName));
    std::vector<std::string> omit;
    // Exist returns 0 for a missing file; a missing omit list only warns, and the run goes on with
    // an empty omit list.
    if (Exist(omitFile) == 0)
        Prompt().Message("The optional omit list file, " + FromPath(omitFile) + ", does not exist.",
                         "No Omit List", MsgIcon::Exclamation);
    else
        omit = ReadOmitList(omitFile);

    FrmDiction& window = DictionWindow();
    window.ResetForRun();
    RunFrame frame(window);
    // When the body fails, Guard's second callback abandons the frame.
    frame.Guard(
        [&] {
            frame.ShowWindow();
            frame.StartPanels(rs.gsInFile, true);
            // BuildDictionFile reports ownInput itself as well, so the check before the run is not
            // the only one.
            const DictionRun run =
                BuildDictionFile(rs.gsInFile, rs.gsOutFile, omit, frame.Sink(), frame.Outputs());
            // A Cancel pressed after the last line comes too late: the list is written.
            if (run.cancelled || run.ownInput) {
                frame.Abandon();
                if (run.ownInput)
                    Prompt().Message(kOwnInputText, kOwnInputTitle, MsgIcon::Exclamation);
                return;
            }
            // Panels finished first, then the list's name shown, then the frame marked finished.
            frame.FinishPanels();
            window.ShowResult(ShownPath(rs.gsOutFile));
            frame.ShowFinished();
        },
        [&] { frame.Abandon(); });
}

} // namespace qb
