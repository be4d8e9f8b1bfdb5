#include "polish/LineToolFrame.h"

#include "platform/LineReader.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "polish/FrmRenumber.h"
#include "run/MainFace.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "widgets/CommonDialog.h"
#include "widgets/FormParts.h"
#include "widgets/Prompts.h"
#include "widgets/YieldingProgress.h"

#include <climits>

namespace qb {

namespace {

// Open step: false when the choice was refused and the open step must start again.
bool ChooseInput(const LineToolSetup& setup) {
    RunState& rs = Rs();
    // The open dialog offers the name the shared dialog last held.
    CommonDialog& dialog = CMDialog1();
    dialog.filter = setup.openFilter;
    dialog.filterIndex = 1;
    const std::string path = ToPath(dialog.ShowOpen());
    rs.glExist = Exist(path);
    if (rs.glExist == 0) {
        dialog.fileName.clear();
        Prompt().Message(kFileNotFoundText, kFileNotFoundTitle, MsgIcon::Exclamation);
        return false;
    }
    rs.gsInFile = path;
    YieldToEventLoop();
    { LineReader probe(path, 2); } // a file that cannot be read is a run-time error, not a refusal
    if (FileSize(path) <= 0) {
        Prompt().Message(FromPath(path) + setup.pathBreak + kZeroLengthText, kZeroLengthTitle,
                         MsgIcon::Exclamation);
        rs.gsInFile.clear();
        dialog.fileName.clear();
        return false;
    }
    if (setup.refuseInput) {
        if (const auto refusal = setup.refuseInput(path)) {
            Prompt().Message(refusal->text, refusal->title, MsgIcon::Exclamation);
            dialog.fileName.clear();
            return false;
        }
    }
    return true;
}

void RefuseOwnInput() {
    CMDialog1().fileName.clear();
    Prompt().Message(kOwnInputText, kOwnInputTitle, MsgIcon::Exclamation);
}

// Save step, or the derived name: false when refused (the open step starts again).
bool ChooseOutput(const LineToolSetup& setup) {
    RunState& rs = Rs();
    if (setup.saveFilter.isEmpty()) {
        rs.gsOutFile = setup.deriveOutput ? setup.deriveOutput(rs.gsInFile) : std::string();
        CMDialog1().fileName.clear();
        if (SameFile(rs.gsOutFile, rs.gsInFile)) {
            RefuseOwnInput();
            return false;
        }
        return true;
    }
    CommonDialog& dialog = CMDialog1();
    dialog.fileName.clear();
    dialog.filter = setup.saveFilter;
    dialog.filterIndex = 1;
    // The frame refuses an existing file itself; the dialog's own question would come first.
    const std::string path = ToPath(dialog.ShowSave(false));
    if (path == rs.gsInFile || SameFile(path, rs.gsInFile)) {
        RefuseOwnInput();
        return false;
    }
    rs.glExist = Exist(path);
    // A FIFO or a device is refused as an existing file is: a FIFO would hold the run up until read.
    if (rs.glExist == -1 || IsNonRegularFile(path)) {
        Prompt().Message(FromPath(path) + setup.pathBreak + kOutputExistsText, kOutputExistsTitle,
                         MsgIcon::Exclamation);
        dialog.fileName.clear();
        return false;
    }
    rs.gsOutFile = path;
    YieldToEventLoop();
    return true;
}

// Ends an abandoned run: files closed, this run's outputs thrown away, window reset and hidden, the main
// window given back. An earlier file of an output's name is never touched. Raises a failed removal's
// error.
void CancelLineTool(const LineToolSetup& setup, RunFrame& frame, LineRun* run) {
    if (run)
        run->CloseQuietly();
    const int failed = frame.Abandon();
    if (setup.onCancel)
        setup.onCancel();
    if (failed)
        RaiseFromErrno(failed, kErrPathFileAccess);
}

void ShowFinished(RunFrame& frame, FrmRenumber& form) {
    const RunState& rs = Rs();
    frame.CommitOutputs(); // a name that cannot be taken fails the run before it shows finished
    frame.FinishPanels();
    form.pnlFileName->setCaption(ShownPath(rs.gsOutFile));
    form.pnlUnalteredFileName->setCaption(ShownPath(rs.gsInFile));
    form.cmdCancel->hide();
    form.cmdOkay->show();
    TakeFocusOn(form.cmdOkay);
    frame.ShowFinished();
}

} // namespace

void GiveMainWindowBack() {
    EnableMainWindow(true);
}

void RunLineTool(const LineToolSetup& setup) {
    RunState& rs = Rs();
    FrmRenumber& form = RenumberForm();
    RunFrame frame(form);
    std::unique_ptr<LineRun> run;
    frame.Guard(
        [&] {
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
            form.setWindowTitle(setup.title);
            form.pnlRenumFile->setCaption(setup.outputLabel);
            frame.ShowWindow();

            // File-opening step.
            run = std::make_unique<LineRun>(rs.gsInFile, rs.gsOutFile, frame.Outputs());
            run->Open();
            rs.glRecCount = 0;
            frame.StartPanels(rs.gsInFile, true);
            if (setup.showPathsWhileRunning)
                form.pnlUnalteredFileName->setCaption(ShownPath(rs.gsInFile));

            const std::unique_ptr<LineRule> rule = setup.makeRule();
            const LineRun* shown = setup.showPathsWhileRunning ? run.get() : nullptr;
            frame.AlsoAtYield([&rs, &form, &run, shown] {
                rs.glRecCount = Narrow<std::int32_t>(run->Records());
                // A rule that creates its outputs shows each one as it comes.
                if (shown && rs.gsOutFile != shown->OutputPath()) {
                    rs.gsOutFile = shown->OutputPath();
                    form.pnlFileName->setCaption(ShownPath(rs.gsOutFile));
                    form.pnlFileName->repaint();
                }
            });
            switch (run->Run(*rule, frame.Sink())) {
            case LineRun::Outcome::Finished:
                // Cancel pressed during the last repaint: the user saw the run still under way.
                if (frame.Interrupted()) {
                    CancelLineTool(setup, frame, run.get());
                    return;
                }
                rs.glRecCount = Narrow<std::int32_t>(run->Records());
                if (!run->NoticeText().empty())
                    Prompt().Message(TypedText(run->NoticeText()), TypedText(run->NoticeTitle()),
                                     MsgIcon::Exclamation);
                if (setup.showPathsWhileRunning)
                    rs.gsOutFile = run->OutputPath();
                ShowFinished(frame, form);
                if (setup.forgetInputAtEnd)
                    rs.gsInFile.clear();
                return;
            case LineRun::Outcome::FormatRefused:
                Prompt().Message(TypedText(run->Refusal()), "File Format Error", MsgIcon::Critical);
                CancelLineTool(setup, frame, run.get());
                return;
            case LineRun::Outcome::Cancelled:
                CancelLineTool(setup, frame, run.get());
                return;
            }
        },
        [&] { CancelLineTool(setup, frame, run.get()); });
}

} // namespace qb
