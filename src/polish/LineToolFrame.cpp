#include "polish/LineToolFrame.h"

#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "polish/FrmRenumber.h"
#include "shell/RunState.h"
#include "shell/Services.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>
#include <new>

namespace qb {

const QString kLineToolListA = "All Files (*.*)|*.*|.PRO Files|*.PRO|.ORD Files|*.ORD|.BRK Files|*.BRK|"
                               ".FMT Files|*.FMT|.QRY Files|*.QRY";
const QString kLineToolListB = "All Files (*.*)|*.*|.PRO Files|*.PRO|.ORD Files|*.ORD|.RNK Files|*.RNK|"
                               ".SRT Files|*.SRT|.BRK Files|*.BRK|.FMT Files|*.FMT|.QRY Files|*.QRY";
const QString kLineToolListC =
    "All Files (*.*)|*.*|.REF Files|*.REF|.LOG Files|*.LOG|.CAP Files|*.CAP|.PRO Files|*.PRO";
const QString kLineToolListD = "All Files (*.*)|*.*";

namespace {

// The file name the line tools' common dialog holds between questions: the open dialog offers it again.
QString gDialogFileName;

void SetMainPanel(MainFace::Panel panel, const QString& text) {
    if (Main())
        Main()->SetPanelText(panel, text);
}

std::int32_t Narrow(std::int64_t n) {
    if (n > INT32_MAX)
        RaiseError(kErrOverflow);
    return static_cast<std::int32_t>(n);
}

// Odometers and bar of frmRenumber, repainted at the run's yields only; with a run given, also the
// output that run is writing.
class RenumberFormProgress : public YieldingProgress {
public:
    RenumberFormProgress(FrmRenumber& form, std::int64_t lineCount, const LineRun* showOutputOf)
        : YieldingProgress(&Rs().giCancel), form_(form), lineCount_(lineCount), run_(showOutputOf) {}

protected:
    void Repaint() override {
        // A count that fell short of the lines read (or failed) only affects the bar.
        const int percent =
            lineCount_ > 0 ? static_cast<int>(std::min<std::int64_t>(100, lines() * 100 / lineCount_)) : 0;
        form_.pnlLineOdom->setCaption(Panel3D::OdometerText(lines()));
        form_.pnlRecOdom->setCaption(Panel3D::OdometerText(records()));
        form_.pnlProgress->setFloodPercent(percent);
        form_.pnlLineOdom->repaint();
        form_.pnlRecOdom->repaint();
        form_.pnlProgress->repaint();
        Rs().glRecCount = Narrow(records());
        if (run_ && Rs().gsOutFile != run_->OutputPath()) {
            Rs().gsOutFile = run_->OutputPath();
            form_.pnlFileName->setCaption(FromPath(Rs().gsOutFile));
            form_.pnlFileName->repaint();
        }
    }

private:
    FrmRenumber& form_;
    std::int64_t lineCount_;
    const LineRun* run_;
};

void YieldOnce() {
    QCoreApplication::processEvents();
}

// Open step: false when the choice was refused and the open step must start again.
bool ChooseInput(const LineToolSetup& setup) {
    RunState& rs = Rs();
    FileDialogRequest request;
    request.title = "Open";
    request.filter = setup.openFilter;
    request.filterIndex = 1;
    request.fileName = gDialogFileName;
    const FileChoice choice = Prompt().OpenFile(request);
    gDialogFileName = choice.path;
    const std::string path = ToPath(choice.path);
    rs.glExist = Exist(path);
    if (rs.glExist == 0) {
        gDialogFileName.clear();
        Prompt().Message("File not found.", "File Open Error", MsgIcon::Exclamation);
        return false;
    }
    rs.gsInFile = path;
    YieldOnce();
    { LineReader probe(path, 2); } // a file that cannot be read is a run-time error, not a refusal
    if (FileSize(path) <= 0) {
        Prompt().Message(FromPath(path) + setup.pathBreak + "is a zero-length file.", "Zero-Length File",
                         MsgIcon::Exclamation);
        rs.gsInFile.clear();
        gDialogFileName.clear();
        return false;
    }
    if (setup.refuseInput) {
        if (const auto refusal = setup.refuseInput(path)) {
            Prompt().Message(refusal->text, refusal->title, MsgIcon::Exclamation);
            gDialogFileName.clear();
            return false;
        }
    }
    return true;
}

void RefuseOwnInput() {
    gDialogFileName.clear();
    Prompt().Message("Output file must not be the\r\nsame as the input file.", "Save File Error",
                     MsgIcon::Exclamation);
}

// Save step, or the derived name: false when refused (the open step starts again).
bool ChooseOutput(const LineToolSetup& setup) {
    RunState& rs = Rs();
    if (setup.saveFilter.isEmpty()) {
        rs.gsOutFile = setup.deriveOutput ? setup.deriveOutput(rs.gsInFile) : std::string();
        gDialogFileName.clear();
        if (SameFile(rs.gsOutFile, rs.gsInFile)) {
            RefuseOwnInput();
            return false;
        }
        return true;
    }
    gDialogFileName.clear();
    FileDialogRequest request;
    request.title = "Save As";
    request.filter = setup.saveFilter;
    request.filterIndex = 1;
    // The frame refuses an existing file itself; the dialog's own question would come first.
    request.overwritePrompt = false;
    const FileChoice choice = Prompt().SaveFile(request);
    gDialogFileName = choice.path;
    const std::string path = ToPath(choice.path);
    if (path == rs.gsInFile || SameFile(path, rs.gsInFile)) {
        RefuseOwnInput();
        return false;
    }
    rs.glExist = Exist(path);
    if (rs.glExist == -1) {
        Prompt().Message(FromPath(path) + setup.pathBreak + "already exits and would be overwritten.",
                         "File Save Error", MsgIcon::Exclamation);
        gDialogFileName.clear();
        return false;
    }
    rs.gsOutFile = path;
    YieldOnce();
    return true;
}

// Ends an abandoned run: files closed, this run's outputs deleted, window reset and hidden, the main
// window given back. An output of an earlier run is never touched. Raises a failed deletion's error.
void CancelLineTool(const LineToolSetup& setup, LineRun* run) {
    Rs().giCancel = 0;
    std::optional<RunTimeError> failed;
    if (run) {
        run->CloseQuietly();
        try {
            run->DeleteCreatedOutputs();
        } catch (const RunTimeError& e) {
            failed = e;
        }
    }
    if (setup.onCancel)
        setup.onCancel();
    ResetFrmRenumber();
    FrmRenumber& form = RenumberForm();
    form.setPhase(FrmRenumber::Phase::Idle);
    form.hide();
    GiveMainWindowBack();
    if (failed)
        throw *failed;
}

void ShowFinished(FrmRenumber& form) {
    const RunState& rs = Rs();
    SetMainPanel(MainFace::Panel::FinishTime, TimeOfDayText());
    ShowElapsedTime();
    form.pnlFileName->setCaption(FromPath(rs.gsOutFile));
    form.pnlUnalteredFileName->setCaption(FromPath(rs.gsInFile));
    form.cmdCancel->hide();
    form.cmdOkay->show();
    form.setPhase(FrmRenumber::Phase::Finished);
}

} // namespace

bool LineToolActive() {
    const FrmRenumber* form = LoadedRenumberForm();
    return form && form->phase() != FrmRenumber::Phase::Idle;
}

void GiveMainWindowBack() {
    EnableMainWindow(true);
}

void RunLineTool(const LineToolSetup& setup) {
    RunState& rs = Rs();
    std::unique_ptr<LineRun> run;
    try {
        try {
            for (;;) {
                if (setup.resetCountBeforeOpen)
                    rs.glRecCount = 0;
                if (setup.disableMainBeforeOpen)
                    EnableMainWindow(false);
                if (ChooseInput(setup) && ChooseOutput(setup))
                    break;
            }
            if (setup.beforeRun && !setup.beforeRun()) {
                GiveMainWindowBack();
                return;
            }

            // Window step.
            FrmRenumber& form = RenumberForm();
            form.setWindowTitle(setup.title);
            form.pnlRenumFile->setCaption(setup.outputLabel);
            PositionForm(&form);
            form.setPhase(FrmRenumber::Phase::Running);
            rs.giCancel = 0;
            form.show();
            EnableMainWindow(false);
            form.repaint();

            // File-opening step.
            run = std::make_unique<LineRun>(rs.gsInFile, rs.gsOutFile);
            run->Open();
            rs.giInNum = run->InputNumber();
            rs.glOutNum = run->OutputNumber();
            rs.glRecCount = 0;
            rs.glLineCount = LineCount(rs.gsInFile);
            ClearStatusPanels();
            SetMainPanel(MainFace::Panel::FileSize, QString::number(FileSize(rs.gsInFile)));
            SetMainPanel(MainFace::Panel::FileLines, QString::number(rs.glLineCount));
            SetMainPanel(MainFace::Panel::StartTime, TimeOfDayText());
            if (setup.showPathsWhileRunning)
                form.pnlUnalteredFileName->setCaption(FromPath(rs.gsInFile));

            const std::unique_ptr<LineRule> rule = setup.makeRule();
            RenumberFormProgress progress(form, rs.glLineCount,
                                          setup.showPathsWhileRunning ? run.get() : nullptr);
            switch (run->Run(*rule, progress)) {
            case LineRun::Outcome::Finished:
                // Cancel pressed during the last repaint: the user saw the run still under way.
                if (rs.giCancel == 1) {
                    CancelLineTool(setup, run.get());
                    return;
                }
                rs.glRecCount = Narrow(run->Records());
                if (setup.showPathsWhileRunning)
                    rs.gsOutFile = run->OutputPath();
                ShowFinished(form);
                if (setup.forgetInputAtEnd)
                    rs.gsInFile.clear();
                return;
            case LineRun::Outcome::FormatRefused:
                Prompt().Message(FromBytes(run->Refusal()), "File Format Error", MsgIcon::Critical);
                CancelLineTool(setup, run.get());
                return;
            case LineRun::Outcome::Cancelled:
                CancelLineTool(setup, run.get());
                return;
            }
        } catch (const std::bad_alloc&) {
            throw RunTimeError(kErrOutOfMemory);
        }
    } catch (const RunTimeError& e) {
        rs.RecordError(e.number(), e.description());
        try {
            CancelLineTool(setup, run.get());
        } catch (const RunTimeError&) {
            // The error that ended the run is the one to report.
        }
        throw;
    }
}

} // namespace qb
