/*
 * Query by form: nine term boxes in three nests (first, AND, NOT) of three OR'd terms each.
 * StartQueryByForm resets the form, has the user choose a record file, indexed and mapped for the
 * run, then shows the form with the main window disabled. Every edit rebuilds the implied
 * statement in pnlISS. Submit insists on a first term, asks for a new .QRY name and runs
 * kCmdRunQuery through DoCommand. RunQuery locks the form, searches the mapped records with
 * RunQuerySearch and refreshes the odometers at each yield. At the end Cancel2 gives way to Okay,
 * and Okay or Cancel resets and hides the form and re-enables the main window.
 */
#include "content/FrmQBF.h"

#include "content/QueryEngine.h"
#include "content/RecordFileChoice.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "records/MappedRecordLines.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "widgets/CommonDialog.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"
#include "widgets/YieldingProgress.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace qb {

namespace {

WindowSlot<FrmQBF> gQuery;

// Index is nest * 3 + position; index 4 is nest 1, position 1, named "txt22".
const char* const kBoxNames[9] = {"txt11", "txt12", "txt13", "txt21", "txt22",
                                  "txt23", "txt31", "txt32", "txt33"};
const char* const kBoxHints[9] = {
    "The first search term of the first nest.", "The second search term of the first nest.",
    "The third search term of the first nest.", "The first search term of the AND nest.",
    "The second search term of the AND nest.",  "The third search term of the AND nest.",
    "The first search term of the NOT nest.",   "The second search term of the NOT nest.",
    "The third search term of the NOT nest.",
};

// Reads the nine boxes in index order as bytes for the query builder.
QueryBoxes BoxTexts(const FrmQBF& window) {
    QueryBoxes boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = TypedBytes(window.txt[i]->text());
    return boxes;
}

// Clears the record file, its index and the query file name; used by ResetForRun and at the end of
// a finished query.
void ClearQuery() {
    RunState& rs = Rs();
    rs.gsProFile.clear();
    rs.gsNdxFile.clear();
    QueryFileName().clear();
}

} // namespace

// One name kept across calls, set by Submit and read by RunQuery.
std::string& QueryFileName() {
    static std::string name;
    return name;
}

FrmQBF::FrmQBF() : ProgressWindow(Qt::Dialog, {.interruptible = true, .okayWhenIdle = false}) {
    setObjectName("frmQBF");
    setWindowTitle("Query by Form");
    UseDesignFont(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakePanel(this, "Panel3D8", Panel3D::Bevel::None, "Choose key words:"), 0, 0, 1, 5);
    const char* const orNames[6] = {"Panel3D2", "Panel3D3", "Panel3D4", "Panel3D5", "Panel3D6", "Panel3D7"};
    // Nest n puts its boxes in grid row 2 + 2n at columns 0, 2 and 4, with "OR" panels in columns
    // 1 and 3 named orNames[n * 2 + pos]; the AND and NOT labels sit in rows 3 and 5.
    for (int nest = 0; nest < 3; ++nest) {
        const int row = 1 + nest * 2;
        if (nest == 1)
            grid->addWidget(MakeLabel(this, "Label1", "AND"), row - 1 + 1, 0);
        if (nest == 2)
            grid->addWidget(MakeLabel(this, "Label2", "NOT"), row - 1 + 1, 0);
        for (int pos = 0; pos < 3; ++pos) {
            const std::size_t i = static_cast<std::size_t>(nest * 3 + pos);
            auto* box = new QLineEdit(this);
            box->setObjectName(kBoxNames[i]);
            box->setMouseTracking(true);
            box->installEventFilter(this);
            connect(box, &QLineEdit::textChanged, this, [this] { ShowStatement(); });
            txt[i] = box;
            grid->addWidget(box, row + 1, pos * 2);
            if (pos < 2)
                grid->addWidget(MakePanel(this, orNames[nest * 2 + pos], Panel3D::Bevel::None, "OR"), row + 1,
                                pos * 2 + 1);
        }
    }
    grid->addWidget(MakePanel(this, "Panel3D9", Panel3D::Bevel::None, "Implied search statement:"), 8, 0, 1,
                    5);
    pnlISS = MakePanel(this, "pnlISS");
    grid->addWidget(pnlISS, 9, 0, 1, 5);
    grid->addWidget(MakePanel(this, "Panel3D16", Panel3D::Bevel::None, "Queried file:"), 10, 0);
    pnlQueriedFile = MakePathPanel(this, "pnlQueriedFile");
    grid->addWidget(pnlQueriedFile, 10, 1, 1, 4);
    grid->addWidget(MakePanel(this, "Panel3D17", Panel3D::Bevel::None, "Query file:"), 11, 0);
    pnlQueryFile = MakePathPanel(this, "pnlQueryFile");
    grid->addWidget(pnlQueryFile, 11, 1, 1, 4);
    grid->addWidget(MakePanel(this, "Panel3D10", Panel3D::Bevel::None, "Searching"), 12, 0, 1, 2);
    grid->addWidget(MakePanel(this, "Panel3D11", Panel3D::Bevel::None, "Hits"), 12, 3, 1, 2);
    grid->addWidget(MakePanel(this, "Panel3D12", Panel3D::Bevel::None, "Record number ..."), 13, 0);
    pnlSearchingRecord = MakePanel(this, "pnlSearchingRecord");
    grid->addWidget(pnlSearchingRecord, 13, 1);
    grid->addWidget(MakePanel(this, "Panel3D13", Panel3D::Bevel::None, "Record line .........."), 14, 0);
    pnlSearchingLine = MakePanel(this, "pnlSearchingLine");
    grid->addWidget(pnlSearchingLine, 14, 1);
    grid->addWidget(MakePanel(this, "Panel3D14", Panel3D::Bevel::None, "Records hit ........."), 13, 3);
    pnlHitRecord = MakePanel(this, "pnlHitRecord");
    grid->addWidget(pnlHitRecord, 13, 4);
    grid->addWidget(MakePanel(this, "Panel3D15", Panel3D::Bevel::None, "Writing hit line ....."), 14, 3);
    pnlHitLine = MakePanel(this, "pnlHitLine");
    grid->addWidget(pnlHitLine, 14, 4);
    for (Panel3D* odometer : {pnlSearchingRecord, pnlSearchingLine, pnlHitRecord, pnlHitLine}) {
        odometer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        odometer->setMinimumWidth(TwipsToPixelsX(1200));
    }
    pnlProgress = MakePanel(this, "pnlProgress");
    pnlProgress->setFloodMode(true);
    grid->addWidget(pnlProgress, 15, 0, 1, 5);

    // Buttons track the mouse and go through eventFilter so they can show status hints.
    auto button = [this](const char* name, const char* caption) {
        QPushButton* b = MakeButton(this, name, caption);
        b->setMouseTracking(true);
        b->installEventFilter(this);
        return b;
    };
    cmdSubmit = button("cmdSubmit", "Submit");
    cmdCancel = button("cmdCancel", "Cancel");
    cmdHelp = button("cmdHelp", "Help");
    cmdCancel2 = button("cmdCancel2", "Cancel");
    cmdOkay = button("cmdOkay", "Okay");
    connect(cmdSubmit, &QPushButton::clicked, this, &FrmQBF::cmdSubmit_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmQBF::cmdCancel_Click);
    // cmdCancel2 interrupts a running search through the base class, while cmdCancel abandons the
    // form before a run.
    connect(cmdCancel2, &QPushButton::clicked, this, [this] { ProgressWindow::cmdCancel_Click(); });
    connect(cmdOkay, &QPushButton::clicked, this, [this] { cmdOkay_Click(); });
    SetInterruptButton(cmdCancel2);
    SetEntryCancelButton(cmdCancel);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmQBF::cmdHelp_Click);
    grid->addWidget(cmdSubmit, 16, 0);
    grid->addWidget(cmdCancel, 16, 1);
    grid->addWidget(cmdHelp, 16, 2);
    // cmdCancel2 and cmdOkay share one cell; only one is shown at a time.
    grid->addWidget(cmdCancel2, 16, 4);
    grid->addWidget(cmdOkay, 16, 4);
    setMouseTracking(true);
    ResetQueryForm();
}

void FrmQBF::ResetQueryForm() {
    cmdSubmit->setEnabled(true);
    cmdCancel->setEnabled(true);
    cmdHelp->setEnabled(true);
    cmdCancel2->show();
    cmdCancel2->setEnabled(false);
    cmdOkay->hide();
    for (QLineEdit* box : txt)
        box->setEnabled(true);
    // Boxes are cleared with their signals blocked so ShowStatement does not run once per box;
    // pnlISS is emptied once below.
    for (QLineEdit* box : txt) {
        const QSignalBlocker quiet(box);
        box->clear();
    }
    pnlISS->setCaption("");
    CMDialog1().fileName.clear();
    for (Panel3D* panel :
         {pnlSearchingRecord, pnlHitRecord, pnlSearchingLine, pnlQueryFile, pnlQueriedFile, pnlHitLine})
        panel->setCaption("");
    pnlProgress->setFloodPercent(0);
    txt[0]->setFocus();
    hide();
    DropChosenRecords();
}

// During a search only cmdCancel2 stays enabled; yielding lets the disabled state paint before the
// search starts.
void FrmQBF::BeginQueryProgress() {
    cmdSubmit->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdHelp->setEnabled(false);
    cmdCancel2->setEnabled(true);
    for (QLineEdit* box : txt)
        box->setEnabled(false);
    YieldToEventLoop();
}

// The record count is not shown here; the odometers are filled by RunQuery's yield callback.
void FrmQBF::ShowProgress(std::int64_t lines, std::int64_t, std::int64_t lineCount) {
    pnlProgress->setFloodPercent(ProgressPercent(lines, lineCount));
}

void FrmQBF::ResetForRun() {
    ClearQuery();
    ResetQueryForm();
}

void FrmQBF::ShowStatement() {
    pnlISS->setCaption(TypedText(BuildQueryStatement(BoxTexts(*this)).text));
    pnlISS->repaint();
}

// Walks the focus chain at most 100 steps for the next widget of this window that is enabled,
// visible and takes Tab focus; returns nullptr when the walk comes back to from or finds none.
QWidget* FrmQBF::NextFocus(QWidget* from, bool forward) const {
    QWidget* w = from;
    for (int steps = 0; steps < 100; ++steps) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == from)
            return nullptr;
        if (w->window() == this && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

// Moving to any box other than the first while the first is empty shows the message (from
// FirstTermGiven), returns focus to the first box and reports true so the caller consumes the
// event. A null target is never refused.
bool FrmQBF::RefusesFocusMove(QWidget* target) {
    const bool laterBox =
        target && target != txt[0] && std::find(txt.begin(), txt.end(), target) != txt.end();
    if (!laterBox || FirstTermGiven())
        return false;
    cmdSubmit->setEnabled(true);
    cmdCancel->setEnabled(true);
    setEnabled(true);
    txt[0]->setFocus();
    return true;
}

bool FrmQBF::FirstTermGiven() {
    if (!txt[0]->text().isEmpty())
        return true;
    Prompt().Message("The first term of the first\r\nnest cannot be blank.", "Key Word Error",
                     MsgIcon::Exclamation);
    return false;
}

void FrmQBF::cmdSubmit_Click() {
    if (!FirstTermGiven()) {
        txt[0]->setFocus();
        return;
    }
    RunState& rs = Rs();
    // The record file and its index named whole: the save dialog makes the chosen file's folder current.
    for (std::string* name : {&rs.gsInFile, &rs.gsBaseName, &rs.gsProFile, &rs.gsNdxFile})
        *name = WholePath(*name);
    try {
        CommonDialog& dialog = CMDialog1();
        // Loops until a usable new name is chosen; a refused name clears the dialog's name and
        // asks again.
        for (;;) {
            dialog.fileName.clear();
            dialog.filter = ".QRY Files|*.QRY|All Files|*.*";
            const std::string chosen = ToPath(dialog.ShowSave(false)); // an existing file is refused below
            // The record file being queried may not be the query file.
            if (chosen == rs.gsProFile) {
                dialog.fileName.clear();
                Prompt().Message(kOwnInputText, kOwnInputTitle, MsgIcon::Exclamation);
                continue;
            }
            // Exist gives -1 for a file that already exists, and such a name is refused.
            rs.glExist = Exist(chosen);
            if (rs.glExist == -1) {
                Prompt().Message(FromPath(chosen) + "\r\nalready exits and would be overwritten.",
                                 "File Save Error", MsgIcon::Exclamation);
                dialog.fileName.clear();
                continue;
            }
            QueryFileName() = chosen;
            YieldToEventLoop();
            // The search runs as its own command; the form is left as it is.
            DoCommand(kCmdRunQuery);
            return;
        }
    } catch (const RunTimeError& e) {
        // The save dialog's Cancel goes back to the form with every term as typed; an error while asking
        // abandons the query without a message.
        if (RecordError(e)) {
            txt[0]->setFocus();
            return;
        }
        // Any other error abandons the query: the form is reset and hidden and the main window
        // enabled.
        ResetQueryForm();
        EnableMainWindow(true);
    }
}

void FrmQBF::cmdCancel_Click() {
    ClearStatusPanels();
    txt[0]->setFocus();
    ResetQueryForm();
    EnableMainWindow(true);
}

// The form is reset before the base class's Okay handling, then the main window is enabled.
void FrmQBF::cmdOkay_Click() {
    ResetQueryForm();
    ProgressWindow::cmdOkay_Click();
    EnableMainWindow(true);
}

void FrmQBF::cmdHelp_Click() {
    ShowHelpTopic(HelpTopicOf(this));
}

void FrmQBF::mouseMoveEvent(QMouseEvent* event) {
    SetStatusHint(this, ""); // the pointer over the window's background
    ProgressWindow::mouseMoveEvent(event);
}

void FrmQBF::showEvent(QShowEvent* event) {
    ProgressWindow::showEvent(event);
    SetStatusHint(this, "Enter the key words, observing the OR, AND and NOT operators.");
}

// Tab and Backtab from any watched widget are checked against the box they would reach. Return or
// Enter in a box is always consumed; in a box that is not first in its nest (index not a multiple
// of 3, e.g. txt12 at 1) it also shows the navigation error, while txt21 at 3 swallows it
// silently.
bool FrmQBF::eventFilter(QObject* watched, QEvent* event) {
    const auto at = std::find(txt.begin(), txt.end(), watched);
    const bool isBox = at != txt.end();
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (RefusesFocusMove(NextFocus(static_cast<QWidget*>(watched), key->key() == Qt::Key_Tab)))
                return true;
        } else if (isBox && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            const std::size_t i = static_cast<std::size_t>(at - txt.begin());
            if (i % 3 != 0)
                ShowFieldNavigationError();
            return true;
        }
        break;
    }
    // Clicking into a later box while the first is empty is refused the same way as tabbing.
    case QEvent::MouseButtonPress:
        if (isBox && RefusesFocusMove(*at))
            return true;
        break;
    case QEvent::MouseMove:
        if (isBox)
            SetStatusHint(this, kBoxHints[at - txt.begin()]);
        else if (watched == cmdSubmit)
            SetStatusHint(this, "Submit the query and have 'hit' records written to a new file.");
        else if (watched == cmdCancel)
            SetStatusHint(this, "Abandon this query.");
        else if (watched == cmdCancel2)
            SetStatusHint(this, "Interrupt and abandon this query.");
        break;
    default:
        break;
    }
    return ProgressWindow::eventFilter(watched, event);
}

FrmQBF& QueryWindow() {
    return gQuery.Get();
}

FrmQBF* QueryWindowIfLoaded() {
    return gQuery.IfLoaded();
}

void StartQueryByForm() {
    RunState& rs = Rs();
    FrmQBF& window = QueryWindow();
    window.ResetQueryForm();
    RunFrame::Guard(
        [&] {
            RecordFileChoiceSteps steps;
            steps.toolLine = "The search requires that you specify";
            // Fills the queried-file panel from gsProFile at the point ChooseRecordFile calls this
            // hook.
            steps.beforeBuild = [&window] { window.pnlQueriedFile->setCaption(ShownPath(Rs().gsProFile)); };
            steps.countRecords = false;
            // The mapping made during the choice is the one RunQuery later takes through
            // RecordsForRun.
            steps.mapForRun = true;
            // When the choice is abandoned the form stays hidden, as ResetQueryForm left it.
            if (ChooseRecordFile(steps) == RecordFileChosen::Abandoned)
                return;
            window.pnlQueriedFile->setCaption(ShownPath(rs.gsProFile));
            PositionForm(&window);
            window.show();
            EnableMainWindow(false);
        },
        [&] {
            rs.giCancel = 0;
            window.ResetQueryForm();
            EnableMainWindow(true);
        });
}

void RunQuery() {
    RunState& rs = Rs();
    FrmQBF& window = QueryWindow();
    // AsShown places the run over the form where it already stands.
    RunFrame frame(window, {.placement = RunFrame::Options::Placement::AsShown});
    frame.Guard(
        [&] {
            frame.ShowWindow();
            window.BeginQueryProgress();
            const QueryBoxes boxes = BoxTexts(window);
            window.pnlQueryFile->setCaption(ShownPath(QueryFileName()));
            window.pnlQueryFile->repaint();
            // Mapped once (by the choice, when it indexed the file): its lines counted for the panels, then
            // searched.
            const std::unique_ptr<const MappedRecordLines> mapped = RecordsForRun(rs.gsProFile);
            const MappedRecordLines& records = *mapped;
            frame.StartPanelsWithLines(rs.gsProFile, records.LineCount());
            QueryCounts counts;
            // RunQuerySearch fills counts through its pointer, and this callback copies them to
            // the odometers at each yield; the hit panels stay blank until the first hit.
            frame.AlsoAtYield([&] {
                window.pnlSearchingRecord->setCaption(Panel3D::OdometerText(counts.record));
                window.pnlSearchingLine->setCaption(Panel3D::OdometerText(counts.recordLine));
                if (counts.hits > 0) {
                    window.pnlHitRecord->setCaption(Panel3D::OdometerText(counts.hits));
                    window.pnlHitLine->setCaption(Panel3D::OdometerText(counts.hitLine));
                }
                window.repaint();
            });
            const QueryResult result = RunQuerySearch(rs.gsNdxFile, rs.gsProFile, QueryFileName(), boxes,
                                                      frame.Sink(), frame.Outputs(), &counts, &records);
            // An interrupt pressed during the last repaint: the user saw the run still under way.
            if (result.cancelled || frame.Interrupted()) {
                frame.Abandon();
                return;
            }
            frame.FinishPanels();
            window.pnlProgress->setFloodPercent(100);
            // Without a hit the query file is not kept; the window still waits for Okay.
            if (result.hits == 0) {
                // Discard returns a nonzero errno value on failure, which is raised as a path or
                // file access error.
                if (const int failed = frame.Outputs().Discard())
                    RaiseFromErrno(failed, kErrPathFileAccess);
                Prompt().Message(
                    "The search found no records satisfying\r\nyour search request.\r\n\r\n" +
                        FromPath(QueryFileName()) +
                        ",\r\nthe selected records file, is a zero-length\r\nfile and will be deleted.",
                    "Zero Hits", MsgIcon::Exclamation);
            }
            // Names cleared so the next query starts from a fresh file choice, while the form
            // waits for Okay.
            ClearQuery();
            window.cmdCancel2->hide();
            window.cmdOkay->show();
            TakeFocusOn(window.cmdOkay);
            frame.ShowFinished();
        },
        [&] { frame.Abandon(); });
}

} // namespace qb
