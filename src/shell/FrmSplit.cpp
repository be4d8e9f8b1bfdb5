/*
 * Collects two output names and then splits the file shown in the viewer into them, as command
 * 2901. A name is typed, or picked in the Save As dialog that a double click in its box opens; the
 * picked path is kept in chosen_ so SplitName can tell it from a typed one. The Split button only
 * dispatches the command, and SplitViewedFile then reads both boxes into gsSplitFile1 and
 * gsSplitFile2, writes the two files while drawing the progress bar, and reloads the viewer. The
 * buttons mark the phase: Split and Cancel usable while names are entered, all disabled during the
 * split, and Okay in Cancel's place afterwards, which is the state closeEvent reads.
 */
#include "shell/FrmSplit.h"

#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "run/CommandCodes.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "run/RunState.h"
#include "run/Services.h"
#include "run/WindowSlot.h"
#include "shell/FrmFileView.h"
#include "shell/ViewerFiles.h"
#include "widgets/CommonDialog.h"
#include "widgets/FileDisplay.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qb {

namespace {

WindowSlot<FrmSplit> gSplit;
// The two names taken from the boxes when the split starts.
std::string gsSplitFile1, gsSplitFile2;

// Description and pattern pairs separated by bars, the first pair listing every file.
const char* kSaveFilter =
    "All Files (*.*)|*.*|.COV Files|*.cov|.PRO Files|*.PRO|.KEP Files|*.kep|.ORD Files|*.ord|"
    ".QRY Files|*.QRY|.RNK Files|*.rnk|.SRT Files|*.srt|.REN Files|*.ren|.BRK Files|*.brk|"
    ".FMT Files|*.fmt|";

// Does nothing when FileViewWindowIfLoaded gives null, so it never brings up a viewer of its own.
void EnableViewer() {
    if (FrmFileView* view = FileViewWindowIfLoaded())
        view->setEnabled(true);
}

} // namespace

FrmSplit::FrmSplit() : QWidget(nullptr, Qt::Dialog) {
    setObjectName("frmSplit");
    setWindowTitle("Split File");
    // HelpTopicOf reads this property, so help from anywhere in the dialog opens the viewer's
    // topic.
    setProperty(kHelpTopicProperty, kHelpFileViewer);
    // Finished, it waits for its Okay in front of the viewer, which then hands the keyboard on to it.
    setProperty(kHoldsItsOwner, true);
    UseDesignFont(this);
    // Made in the order Tab goes through them: the first box, the second, then the buttons.
    txtSplitFile1 = new QLineEdit(this);
    txtSplitFile1->setObjectName("txtSplitFile1");
    txtSplitFile2 = new QLineEdit(this);
    txtSplitFile2->setObjectName("txtSplitFile2");
    Panel3D4 = new Panel3D(this, Panel3D::Bevel::None);
    Panel3D4->setObjectName("Panel3D4");
    Panel3D4->setCaption("Second file");
    Panel3D3 = new Panel3D(this, Panel3D::Bevel::None);
    Panel3D3->setObjectName("Panel3D3");
    Panel3D3->setCaption("First file");
    pnlProgress = new Panel3D(this);
    pnlProgress->setObjectName("pnlProgress");
    pnlProgress->setFloodMode(true);
    cmdSplit = MakeButton(this, "cmdSplit", "Split");
    cmdOkay = MakeButton(this, "cmdOkay", "Okay");
    cmdCancel = MakeButton(this, "cmdCancel", "Cancel");
    cmdHelp = MakeButton(this, "cmdHelp", "Help");
    Label1 = new QLabel("For Save As dialog, double click in text boxes.", this);
    Label1->setObjectName("Label1");

    // Positions are in twips. Okay and Cancel share one spot, which works because ResetSplitForm
    // shows only Cancel and a finished split swaps the two.
    PlaceTwips(Panel3D3, 120, 120, 1200, 315);
    PlaceTwips(txtSplitFile1, 1400, 120, 4200, 315);
    PlaceTwips(Panel3D4, 120, 540, 1200, 315);
    PlaceTwips(txtSplitFile2, 1400, 540, 4200, 315);
    PlaceTwips(Label1, 1400, 930, 4200, 285);
    PlaceTwips(pnlProgress, 120, 1320, 5480, 315);
    PlaceTwips(cmdSplit, 120, 1800, 1200, 420);
    PlaceTwips(cmdOkay, 1540, 1800, 1200, 420);
    PlaceTwips(cmdCancel, 1540, 1800, 1200, 420);
    PlaceTwips(cmdHelp, 2960, 1800, 1200, 420);
    SetClientTwips(this, 5720, 2400);

    // Both boxes pass their events through eventFilter, which turns a double click into the Save
    // As dialog.
    for (QLineEdit* box : {txtSplitFile1, txtSplitFile2})
        box->installEventFilter(this);
    connect(cmdSplit, &QPushButton::clicked, this, &FrmSplit::cmdSplit_Click);
    connect(cmdOkay, &QPushButton::clicked, this, &FrmSplit::cmdOkay_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmSplit::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmSplit::cmdHelp_Click);
    // Begin runs ResetSplitForm again on every show; this call sets the state before the first
    // one.
    ResetSplitForm();
    CenterForm(this); // Form_Load
}

// Returns the dialog to name entry: empty boxes, no chosen paths, shared names and input file
// cleared, bar at zero, Split, Help and Cancel usable, Okay hidden. closeEvent relies on Cancel
// being enabled here.
void FrmSplit::ResetSplitForm() {
    txtSplitFile1->clear();
    txtSplitFile2->clear();
    chosen_ = {};
    RunState& rs = Rs();
    gsSplitFile1.clear();
    gsSplitFile2.clear();
    rs.gsInFile.clear();
    pnlProgress->setFloodPercent(0);
    cmdSplit->setEnabled(true);
    cmdHelp->setEnabled(true);
    cmdCancel->show();
    cmdCancel->setEnabled(true);
    cmdOkay->hide();
}

void FrmSplit::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on every show, so a dialog hidden after an earlier split reopens empty.
    Begin(); // Form_Activate
}

void FrmSplit::Begin() {
    ResetSplitForm();
    txtSplitFile1->setFocus();
}

// Focus moves to the first empty box instead of running. The split itself is a dispatched command,
// not a direct call.
void FrmSplit::cmdSplit_Click() {
    if (txtSplitFile1->text().isEmpty())
        txtSplitFile1->setFocus();
    else if (txtSplitFile2->text().isEmpty())
        txtSplitFile2->setFocus();
    else
        DoCommand(kCmdSplitViewedFile);
}

void FrmSplit::cmdOkay_Click() {
    ResetSplitForm();
    // The viewer is the user's again, whichever split it held the dialog for.
    EnableViewer();
    hide();
}

void FrmSplit::cmdCancel_Click() {
    ResetSplitForm();
    // Unlike Okay, Cancel also sets the viewer's selected line to 0.
    if (FrmFileView* view = FileViewWindowIfLoaded())
        view->MhFileDisplay1->SetSelectedLine(0);
    EnableViewer();
    hide();
}

void FrmSplit::cmdHelp_Click() {
    ShowHelpTopic(kHelpFileViewer);
}

// Fills the box from Save As and records the path in chosen_, so SplitViewedFile takes it without
// the bare-name check. Focus then moves on in Tab order.
void FrmSplit::txtSplitFile_DblClick(int box) {
    QLineEdit* text = box == 1 ? txtSplitFile1 : txtSplitFile2;
    try {
        CommonDialog& dialog = CMDialog1();
        dialog.filter = kSaveFilter;
        // Clearing before and after keeps one box's choice from becoming the starting name for the
        // other.
        dialog.fileName.clear();
        const QString path = dialog.ShowSave(true);
        dialog.fileName.clear();
        text->setText(path);
        chosen_[static_cast<std::size_t>(box - 1)] = path;
        if (box == 1)
            txtSplitFile2->setFocus();
        else
            cmdSplit->setFocus();
    } catch (const RunTimeError& e) {
        // When ReportError returns true the dialog is left as by Cancel; otherwise only the form
        // is reset and stays open.
        if (ReportError(e, ErrorShown::Box)) {
            cmdCancel_Click();
            return;
        }
        ResetSplitForm();
    }
}

void FrmSplit::closeEvent(QCloseEvent* event) {
    // The close box is Cancel, or Okay once the split is done; nothing closes the dialog during a split.
    if (!cmdCancel->isEnabled() && !cmdOkay->isVisible()) {
        event->ignore();
        return;
    }
    if (cmdOkay->isVisible())
        cmdOkay_Click();
    else
        cmdCancel_Click();
    event->accept();
}

void FrmSplit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through close(), so closeEvent's refusal during a split applies to it as
        // well.
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        cmdHelp_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FrmSplit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Only the two boxes install this filter, so any watched object other than the first box
        // is the second. Returning true keeps the double click from the box.
        txtSplitFile_DblClick(watched == txtSplitFile1 ? 1 : 2);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

FrmSplit& SplitWindow() {
    return gSplit.Get();
}

FrmSplit* SplitWindowIfLoaded() {
    return gSplit.IfLoaded();
}

// ---- command 2901 ----

namespace {
// A name as the split takes it: without blanks around it; a typed one must be a bare file name.
std::string SplitName(const QLineEdit* box, const QString& chosen, std::string& refusal) {
    // Only the first refusal is kept: once refusal holds text, later names are not checked. A name
    // equal to the path chosen for that box skips TypedSplitNameRefusal, but editing it by a
    // single character makes it a typed name again.
    const QString text = box->text().trimmed();
    const std::string name = ToPath(text);
    if (refusal.empty() && text != chosen)
        refusal = TypedSplitNameRefusal(name);
    return name;
}
} // namespace

void SplitViewedFile() {
    FrmSplit& form = SplitWindow();
    RunState& rs = Rs();
    FrmFileView* view = FileViewWindowIfLoaded();
    // With no viewer, or no file in it, there is nothing to split and the command ends quietly.
    if (!view || !view->MhFileDisplay1->HasFile())
        return;
    FileDisplay* display = view->MhFileDisplay1;
    const QString shown = display->File();
    bool released = false;
    try {
        // Cancel disabled with Okay still hidden is the one state in which closeEvent refuses to
        // close, so the dialog stays up through the copy.
        form.cmdSplit->setEnabled(false);
        form.cmdHelp->setEnabled(false);
        form.cmdCancel->setEnabled(false);
        std::string refusal;
        gsSplitFile1 = SplitName(form.txtSplitFile1, form.ChosenPath(1), refusal);
        gsSplitFile2 = SplitName(form.txtSplitFile2, form.ChosenPath(2), refusal);
        rs.gsInFile = ToPath(shown);
        // The split point is the viewer's selected line, read before the viewer lets go of the
        // file.
        const std::int64_t s = display->SelectedLine();
        // The three paths are checked together only when neither name was refused on its own.
        if (refusal.empty())
            refusal = SplitNamesRefusal(rs.gsInFile, gsSplitFile1, gsSplitFile2);
        if (!refusal.empty()) {
            // Nothing is written; the names can be mended.
            Prompt().Message(FromPath(refusal), "Split File Error", MsgIcon::Exclamation);
            form.cmdSplit->setEnabled(true);
            form.cmdHelp->setEnabled(true);
            form.cmdCancel->setEnabled(true);
            return;
        }
        // The viewer lets go of the file before it is split. released tells the error path to give
        // the viewer its file back.
        view->ReleaseFile();
        released = true;
        // The total line count is the base for the progress percent.
        rs.glLineCount = LineCount(rs.gsInFile);
        int shownPercent = 0;
        // The callback gets the number of lines copied so far. The bar is repainted only when the
        // percent value changes, not on every line.
        SplitFileAtLine(rs.gsInFile, s, gsSplitFile1, gsSplitFile2, [&](std::int64_t lines) {
            const int percent = ProgressPercent(lines, rs.glLineCount);
            if (percent != shownPercent) { // no yield during the copy: the bar alone is redrawn
                shownPercent = percent;
                form.pnlProgress->setFloodPercent(percent);
                form.pnlProgress->repaint();
            }
        });
        // On success the selection is cleared, Okay waits in Cancel's place, and the viewer is
        // enabled before it reloads the file.
        display->SetSelStart(0);
        display->SetSelLength(0);
        display->SetSelectedLine(0);
        form.cmdOkay->show();
        form.cmdCancel->hide();
        TakeFocusOn(form.cmdOkay);
        form.cmdHelp->setEnabled(true);
        EnableViewer();
        display->SetFile(FromPath(rs.gsInFile));
    } catch (const RunTimeError& e) {
        RecordError(e);
        form.ResetSplitForm();
        EnableViewer();
        display->repaint();
        form.hide();
        // The original file is reloaded if it was released or the display shows another. An error
        // from that reload is swallowed, so the rethrown error is still the first one.
        if (released || display->File() != shown) {
            try {
                display->SetFile(shown);
            } catch (const RunTimeError&) {
                // The first error is the one reported.
            }
        }
        throw;
    }
}

} // namespace qb
