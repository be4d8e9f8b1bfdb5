#include "filters/FilterFrame.h"

#include "filters/FilterHosts.h"
#include "filters/FilterNames.h"
#include "filters/FrmFilter.h"
#include "filters/FrmFltAdHoc.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "run/Dispatcher.h"
#include "run/MainFace.h"
#include "run/RunFrame.h"
#include "run/RunState.h"
#include "run/SharedDialogs.h"
#include "widgets/CommonDialog.h"
#include "widgets/Prompts.h"
#include "widgets/Screen.h"

#include <cerrno>
#include <cstdio>

namespace qb {

namespace {

// Deletes a file only when it exists; a failed deletion is a run-time error.
void DeleteIfExists(const std::string& path) {
    Rs().glExist = Exist(path);
    if (Rs().glExist == -1 && std::remove(path.c_str()) != 0)
        RaiseFromErrno(errno, kErrPathFileAccess);
}

// At the end of every run, whatever its outcome, so that the next run starts from empty texts.
void ClearRunStrings() {
    RunState& rs = Rs();
    rs.gsInFile.clear();
    rs.gsProFile.clear();
    rs.gsNdxFile.clear();
    rs.gsWorkFile.clear();
    rs.gsBaseName.clear();
    rs.gsLine.clear();
    rs.gsPrevLine.clear();
}

// Cancel and errors: throws this run's outputs away and gives the main window back. Returns the errno of
// a removal that failed, or 0.
int CancelFilterRun(RunFrame& frame) {
    const int failed = frame.Abandon();
    ClearRunStrings();
    return failed;
}

} // namespace

void RunFilter(RunFrame& frame, const FilterRun& run) {
    RunState& rs = Rs();
    int cancelFailure = 0;
    frame.EndAtFinish();
    frame.Guard(
        [&] {
            FilterOptions options;
            options.afterOpen = [&] {
                frame.StartPanels(rs.gsInFile, true);
                if (run.afterOpen)
                    run.afterOpen();
            };
            const FilterResult result = run.engine(frame.Sink(), options, frame.Outputs());
            rs.glRecCount = Narrow<std::int32_t>(result.records);

            // A Cancel pressed during the last repaint still counts: the result is not shown yet.
            if (result.cancelled || frame.Interrupted()) {
                cancelFailure = CancelFilterRun(frame);
                return;
            }
            frame.FinishPanels();
            if (result.records == 0) {
                cancelFailure = frame.Outputs().Discard();
                run.zeroRecords();
                frame.Abandon();
                ClearRunStrings();
                return;
            }
            frame.ShowFinished(); // the outputs take their names here
            run.finished();
            ClearRunStrings();
            frame.ResultShown();
        },
        [&] { CancelFilterRun(frame); });
    // A temporary file that could not be removed is an error, not a quiet cancel.
    if (cancelFailure != 0)
        RaiseFromErrno(cancelFailure, kErrPathFileAccess);
}

void RunFilterFrame(const FilterHostInfo& host) {
    RunState& rs = Rs();
    FrmFilter& form = frmFilter();
    RunFrame frame(form);
    GetFilterInputFile(frame);
    if (rs.giAbort == 1) {
        rs.giAbort = 0;
        return;
    }
    if (host.openingCaption)
        form.setWindowTitle(host.openingCaption);
    const FilterPaths paths{rs.gsInFile, rs.gsProFile, rs.gsNdxFile,
                            host.strategyFile ? rs.gsBaseName + ".FSC" : std::string()};
    rs.gsWorkFile = paths.fsc;
    const std::string prevLine = host.prevFromCurrentLine ? rs.gsLine : rs.gsPrevLine;
    FilterRun run;
    run.engine = [&](Progress& progress, const FilterOptions& frameOptions, PendingOutputs& outputs) {
        FilterOptions options = frameOptions;
        options.prevLineAtStart = prevLine;
        return RunHostFilter(host, paths, progress, options, outputs);
    };
    run.afterOpen = [&] { form.setWindowTitle(host.caption); };
    run.zeroRecords = ShowZeroRecords;
    run.finished = FinishFilter;
    RunFilter(frame, run);
}

std::string ChooseCaptureFile(const std::function<std::string(const std::string& capture)>& refusal) {
    CommonDialog& dialog = CMDialog1();
    dialog.filter = "All Files (*.*)|*.*|.REF Files|*.REF|.LOG Files|*.LOG|.CAP Files|*.CAP|";
    dialog.filterIndex = 1;
    for (;;) {
        const std::string chosen = ToPath(dialog.ShowOpen());
        Rs().glExist = Exist(chosen);
        if (Rs().glExist == 0) {
            dialog.fileName.clear();
            Prompt().Message("File not found.", "File Open Error", MsgIcon::Exclamation);
            continue;
        }
        if (const std::string refused = refusal(chosen); !refused.empty()) {
            Prompt().Message(FromPath(refused), "Open File Error", MsgIcon::Exclamation);
            dialog.fileName.clear();
            continue;
        }
        return chosen;
    }
}

void FilterAdHoc() {
    const AdHocMarkers markers = frmFltAdHoc().Markers();
    // The marker dialog was cancelled: nothing is chosen, opened or deleted.
    if (Rs().giCancel == 1) {
        Rs().giCancel = 0;
        ClearRunStrings();
        ResetFilterForm();
        frmFilter().hide();
        EnableMainWindow(true);
        return;
    }
    RunFilterFrame(AdHocHostWith(markers));
}

void GetFilterInputFile(RunFrame& frame) {
    RunState& rs = Rs();
    try {
        // A processed record file, or a capture that one of its own outputs would overwrite, is refused.
        const std::string chosen = ChooseCaptureFile(FilterInputRefusal);
        const FilterOutputNames names = NameFilterOutputs(chosen);
        rs.gsInFile = chosen;
        rs.gsBaseName = names.baseName;
        rs.gsProFile = names.pro;
        rs.gsNdxFile = names.ndx;
        frame.ShowWindow();
    } catch (const RunTimeError& e) {
        rs.giAbort = 1;
        ReportError(e, ErrorShown::Box);
        EnableMainWindow(true);
    }
}

void DeleteIndexFile() {
    RecordingErrors([] { DeleteIfExists(Rs().gsNdxFile); });
}

void FinishFilter() {
    const RunState& rs = Rs();
    frmFilter().ShowFinished(" " + ShownPath(rs.gsInFile), " " + ShownPath(rs.gsProFile),
                             " " + ShownPath(rs.gsNdxFile));
}

void ShowZeroRecords() {
    Prompt().Message(
        "The filter has recognized no\r\nrecords.  This can be caused\r\nby mis-matching filters "
        "and\r\nsystems.",
        "Zero Records", MsgIcon::Exclamation);
}

} // namespace qb
