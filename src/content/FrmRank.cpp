/*
 * Builds the ranking window and runs the ranking as a record-order run. The constructor lays out a
 * term box and a weight box per row, the run rows and three file-name rows, then resets everything
 * to idle. The event filter refuses typed characters that the ranking rules reject, with one rule
 * for term boxes and another for weight boxes. cmdBegin_Click checks the first pair and sends the
 * rank command, which RankRecords handles by giving RunRecordOrder four steps: begin, weigh,
 * order, and write the .RNK and .TBL. The run state's file names are shared with the rest of the
 * program, and ResetRankForm clears them.
 */
#include "content/FrmRank.h"

#include "content/RankEngine.h"
#include "platform/Paths.h"
#include "platform/RunTimeError.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace qb {

namespace {

WindowSlot<FrmRank> gRank;

// The boxes are read once at the start of the read step, and the same copy later goes into the
// rank table, so the weighing and the table always show the same terms and weights.
RankBoxes BoxTexts(const FrmRank& window) {
    RankBoxes boxes;
    for (std::size_t t = 0; t < kRankTerms; ++t) {
        boxes.terms[t] = TypedBytes(window.txtRankTerm[t]->text());
        boxes.weights[t] = TypedBytes(window.txtRankWt[t]->text());
    }
    return boxes;
}

// The character a key press would type, or 0 for keys that type nothing: arrows, Tab and Delete are the
// box's own editing keys, Esc is the form's (it leaves the form, as Cancel does), and a shortcut (Ctrl+C) is
// no character either.
char TypedCharacter(const QKeyEvent& key) {
    // Return and Enter count as character 13, so the rank rules can refuse them; eventFilter
    // answers a refused 13 with the field navigation error instead of the rule's message.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return 13;
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Delete ||
        key.key() == Qt::Key_Escape || (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return 0;
    // Backspace counts as character 8, so the rules decide whether it may erase in a box.
    if (key.key() == Qt::Key_Backspace)
        return 8;
    const QString text = key.text();
    // Only a single character up to 255 is filtered. A key typing 'é' (233) is checked by the
    // rules; one typing '€' (8364) returns 0 and reaches the box unchecked.
    if (text.size() != 1 || text.at(0).unicode() > 255)
        return 0;
    return static_cast<char>(text.at(0).unicode());
}

} // namespace

// Row 0 holds the heading, row 1 the column captions, and box rows start at 2, so the truncation
// note on row 8 sits below six pairs. Every box gets this window as its event filter, so typed
// keys are checked before the box sees them.
FrmRank::FrmRank() {
    setObjectName("frmRank");
    setWindowTitle("Rank");
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeLabel(this, "Label6", "Enter Terms and Weights"), 0, 0, 1, 3);
    grid->addWidget(MakeLabel(this, "Label4", "Terms"), 1, 0);
    grid->addWidget(MakeLabel(this, "Label5", "Weights"), 1, 1);
    grid->addWidget(MakeLabel(this, "Label1", "Low to High 1  to  9"), 1, 2);
    for (std::size_t t = 0; t < kRankTerms; ++t) {
        const std::string n = std::to_string(t + 1);
        txtRankTerm[t] = new QLineEdit(this);
        txtRankTerm[t]->setObjectName(QString::fromStdString("txtRankTerm" + n));
        txtRankWt[t] = new QLineEdit(this);
        txtRankWt[t]->setObjectName(QString::fromStdString("txtRankWt" + n));
        for (QLineEdit* box : {txtRankTerm[t], txtRankWt[t]})
            box->installEventFilter(this);
        grid->addWidget(txtRankTerm[t], static_cast<int>(t) + 2, 0);
        grid->addWidget(txtRankWt[t], static_cast<int>(t) + 2, 1);
        // The Tab chain runs term 1, weight 1, term 2, weight 2, and so on; each row's weight box
        // leads to the next row's term box.
        if (t > 0)
            setTabOrder(txtRankWt[t - 1], txtRankTerm[t]);
        setTabOrder(txtRankTerm[t], txtRankWt[t]);
    }
    grid->addWidget(MakeLabel(this, "Label3", "*"), 8, 0, Qt::AlignRight);
    grid->addWidget(MakeLabel(this, "Label2", "right truncates"), 8, 1);
    const int row = AddRunRows(grid, 9, "Processing record  ...........", "Processing record line  .....");
    pnlUnalteredFileName =
        AddFileNameRow(grid, row, "lblUnaltered", "Input file unaltered:", "pnlUnalteredFileName");
    pnlRankedFileName =
        AddFileNameRow(grid, row + 1, "lblRanked", "Ranked records saved to:", "pnlRankedFileName");
    pnlRankTableFileName =
        AddFileNameRow(grid, row + 2, "lblRankTable", "Rank table saved to:", "pnlRankTableFileName");
    // The panel tracks the mouse without a button held, so eventFilter can clear the status hint
    // whenever the pointer crosses it.
    auto* SSPanel1 = MakePanel(this, "SSPanel1", Panel3D::Bevel::None);
    SSPanel1->setMouseTracking(true);
    SSPanel1->installEventFilter(this);
    grid->addWidget(SSPanel1, 16, 0, 1, 3);
    AddButtons(grid, 17, 1);
    connect(cmdBegin, &QPushButton::clicked, this, &FrmRank::cmdBegin_Click);
    FinishControls();
    // Resetting in the constructor also clears the shared run-state file names the moment the
    // window is first loaded.
    ResetRankForm();
}

// Clearing gsProFile, gsNdxFile, gsInFile and gsBaseName means a later run has to go through a new
// record file choice before it has names to work on.
void FrmRank::ResetRankForm() {
    for (std::size_t t = 0; t < kRankTerms; ++t) {
        for (QLineEdit* box : {txtRankTerm[t], txtRankWt[t]}) {
            box->setEnabled(true);
            box->clear();
        }
    }
    cmdBegin->setEnabled(true);
    cmdHelp->setEnabled(true);
    cmdCancel->setEnabled(true);
    cmdOkay->hide();
    cmdCancel2->show();
    cmdCancel2->setEnabled(false);
    for (Panel3D* panel : {pnlOperation, pnlLineOdom, pnlRecOdom, pnlUnalteredFileName, pnlRankedFileName,
                           pnlRankTableFileName})
        panel->setCaption("");
    pnlProgress->setFloodPercent(0);
    RunState& rs = Rs();
    for (std::string* name : {&rs.gsProFile, &rs.gsNdxFile, &rs.gsInFile, &rs.gsBaseName})
        name->clear();
}

void FrmRank::BeginRankProgress() {
    for (std::size_t t = 0; t < kRankTerms; ++t) {
        txtRankTerm[t]->setEnabled(false);
        txtRankWt[t]->setEnabled(false);
    }
    cmdBegin->setEnabled(false);
    cmdHelp->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdCancel2->setEnabled(true);
}

void FrmRank::ResetForRun() {
    ResetRankForm();
    txtRankTerm[0]->setFocus();
}

void FrmRank::cmdBegin_Click() {
    // Only the first term and weight are checked. A refusal carries a title and a text; after its
    // message the focus returns to the first term and no command is sent.
    if (const auto refusal =
            RankBeginRefusal(TypedBytes(txtRankTerm[0]->text()), TypedBytes(txtRankWt[0]->text()))) {
        Prompt().Message(TypedText(refusal->text), TypedText(refusal->title), MsgIcon::Exclamation);
        txtRankTerm[0]->setFocus();
        return;
    }
    // The dispatcher hands this command to RankRecords.
    DoCommand(kCmdRankRecords);
}

void FrmRank::showEvent(QShowEvent* event) {
    RecordOrderWindow::showEvent(event);
    // During a run the boxes are disabled, so showing the window then leaves the focus where it
    // is.
    if (txtRankTerm[0]->isEnabled())
        txtRankTerm[0]->setFocus();
}

bool FrmRank::eventFilter(QObject* watched, QEvent* event) {
    // The hint is cleared, and the event still goes on to the checks below and to the base filter.
    if (event->type() == QEvent::MouseMove && watched->objectName() == "SSPanel1")
        SetStatusHint(this, "");
    if (event->type() != QEvent::KeyPress)
        return RecordOrderWindow::eventFilter(watched, event);
    // Keys for other widgets, and keys that type nothing (0), fall through to the base filter
    // untouched.
    const bool term = std::find(txtRankTerm.begin(), txtRankTerm.end(), watched) != txtRankTerm.end();
    const bool weight = std::find(txtRankWt.begin(), txtRankWt.end(), watched) != txtRankWt.end();
    const char c = TypedCharacter(*static_cast<QKeyEvent*>(event));
    if ((!term && !weight) || c == 0)
        return RecordOrderWindow::eventFilter(watched, event);
    const std::optional<RankRefusal> refusal = term ? RankTermKeyRefusal(c) : RankWeightKeyRefusal(c);
    if (!refusal)
        return RecordOrderWindow::eventFilter(watched, event);
    // Returning true swallows the key, so the box never receives a refused character.
    if (c == 13)
        ShowFieldNavigationError();
    else
        Prompt().Message(TypedText(refusal->text), TypedText(refusal->title), MsgIcon::Exclamation);
    return true;
}

FrmRank& RankWindow() {
    return gRank.Get();
}

FrmRank* RankWindowIfLoaded() {
    return gRank.IfLoaded();
}

void StartRank() {
    RankWindow().ShowForRecordFile("Ranking requires that you specify");
}

// boxes, counts and entries outlive each step and are captured by reference. The read step fills
// entries, the order step sorts them, and the write step consumes them. A step that returns true
// reports a cancelled run.
void RankRecords() {
    RunState& rs = Rs();
    FrmRank& window = RankWindow();
    RankBoxes boxes;
    RankCounts counts;
    std::vector<RankEntry> entries;
    RunRecordOrder(
        window,
        {.begin =
             [&] {
                 window.SetOperation("Assigning Weight To Records");
                 window.BeginRankProgress();
             },
         .read =
             [&](RunFrame& frame, const MappedRecordLines& records) {
                 boxes = BoxTexts(window);
                 // At every yield, the odometers repaint from counts, which WeighRecords updates
                 // as it reads.
                 frame.AlsoAtYield([&] { window.ShowCounts(counts.record, counts.recordLine); });
                 bool cancelled = false;
                 entries = WeighRecords(rs.gsNdxFile, rs.gsProFile, boxes, frame.Sink(), cancelled, &counts,
                                        &records);
                 return cancelled;
             },
         .orderingOperation = "Sorting by Total Weight",
         .order = [&] { OrderRankEntries(entries); },
         .writingOperation = "Writing Ranked Records",
         .write =
             [&](RunFrame& frame, const MappedRecordLines& records) {
                 // Both outputs take their names from the base name: a base of DATA gives DATA.RNK
                 // for the records and DATA.TBL for the table.
                 rs.gsOutFile = rs.gsBaseName + ".RNK";
                 const std::string table = rs.gsBaseName + ".TBL";
                 const RankWritten written =
                     WriteRankedRecords(rs.gsNdxFile, rs.gsProFile, rs.gsOutFile, entries, frame.Sink(),
                                        frame.Outputs(), &counts, &records);
                 // Also an interrupt pressed during the writing's last repaint.
                 if (written.cancelled || frame.Interrupted())
                     return true;
                 // The line odometer is blanked for the table step.
                 window.SetOperation("Writing Rank Table");
                 window.pnlLineOdom->setCaption("");
                 WriteRankTable(table, RankTableText(rs.gsBaseName, RankTableDateTime(), boxes, entries),
                                frame.Outputs());
                 // The pair replaces an earlier pair together, or neither is replaced.
                 frame.CommitOutputs();
                 // The record odometer finishes at the number of ranked entries.
                 window.pnlRecOdom->setCaption(Panel3D::OdometerText(static_cast<long long>(entries.size())));
                 window.pnlUnalteredFileName->setCaption(ShownPath(rs.gsProFile));
                 window.pnlRankedFileName->setCaption(ShownPath(rs.gsOutFile));
                 window.pnlRankTableFileName->setCaption(ShownPath(table));
                 // Help was disabled by BeginRankProgress and comes back only on a finished run;
                 // false reports the run as not cancelled.
                 window.cmdHelp->setEnabled(true);
                 return false;
             }});
}

} // namespace qb
