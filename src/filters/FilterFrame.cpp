#include "filters/FilterFrame.h"

#include "filters/FilterHosts.h"
#include "filters/FrmFilter.h"
#include "platform/Paths.h"
#include "platform/Routines.h"
#include "platform/RunTimeError.h"
#include "shell/RunState.h"
#include "shell/Services.h"

#include <cerrno>
#include <cstdio>
#include <new>

namespace qb {

namespace {

std::function<void(std::int64_t)>& YieldHook() {
    static std::function<void(std::int64_t)> hook;
    return hook;
}

// Repaints the odometers and the bar of frmFilter, and yields, about every 30 ms.
class FilterRepaint final : public YieldingProgress {
public:
    FilterRepaint(FrmFilter& form, const std::int32_t* cancel, const std::int64_t& lineCount)
        : YieldingProgress(cancel), form_(form), lineCount_(lineCount) {}

protected:
    void Repaint() override {
        form_.ShowProgress(lines(), records(), FilterFloodPercent(lines(), lineCount_));
        if (YieldHook())
            YieldHook()(lines());
    }

private:
    FrmFilter& form_;
    const std::int64_t& lineCount_;
};

// The engine reports every line. Reading the clock costs more than filtering a line, so the clock is
// looked at once every few hundred lines (a few microseconds of work); when the interval is 0 (tests)
// every line goes through, so that a cancel takes effect at an exact line.
class FilterProgressSink final : public Progress {
public:
    FilterProgressSink(FrmFilter& form, const std::int32_t* cancel, const std::int64_t& lineCount)
        : repaint_(form, cancel, lineCount), every_(YieldingProgress::DefaultIntervalMs() > 0 ? 256 : 1) {}
    bool Update(std::int64_t lines, std::int64_t records) override {
        if (--countdown_ > 0)
            return false;
        countdown_ = every_;
        return repaint_.Update(lines, records);
    }
    void Finish(std::int64_t lines, std::int64_t records) override { repaint_.Finish(lines, records); }

private:
    FilterRepaint repaint_;
    int every_;
    int countdown_ = 1;
};

void SetMainPanel(MainFace::Panel panel, const QString& text) {
    if (Main())
        Main()->SetPanelText(panel, text);
}

// At the end of every run, whatever its outcome, so that the next run starts from empty texts and
// numbers its output lines from 1.
void ClearRunStrings() {
    RunState& rs = Rs();
    rs.gsInFile.clear();
    rs.gsProFile.clear();
    rs.gsNdxFile.clear();
    rs.gsWorkFile.clear();
    rs.gsBaseName.clear();
    rs.gsLine.clear();
    rs.gsPrevLine.clear();
    rs.glOutLines = 0;
}

void HideFilterForm() {
    FrmFilter& form = frmFilter();
    form.SetRunning(false);
    EnableMainWindow(true);
    form.hide();
}

// Cancel and errors: deletes what this run created (and the sifter's bookmark of a .PRO it replaced),
// then gives the main window back. Returns the errno of a deletion that failed, or 0.
int CancelFilterRun(CreatedOutputs& created, const std::string& bookmark) {
    Rs().giCancel = 0;
    const bool proReplaced = created.Contains(Rs().gsProFile);
    int failed = created.DeleteAll();
    if (proReplaced && Exist(bookmark) == -1 && std::remove(bookmark.c_str()) != 0 && failed == 0)
        failed = errno;
    ClearRunStrings();
    ResetFilterForm();
    HideFilterForm();
    return failed;
}

} // namespace

void SetFilterYieldHook(std::function<void(std::int64_t lines)> hook) {
    YieldHook() = std::move(hook);
}

void RunFilterFrame(FilterHost host) {
    const FilterHostInfo& info = HostInfo(host);
    RunState& rs = Rs();
    GetFilterInputFile();
    if (rs.giAbort == 1) {
        rs.giAbort = 0;
        return;
    }
    rs.giCancel = 0;
    FrmFilter& form = frmFilter();
    form.SetRunning(true);
    CreatedOutputs created;
    const std::string bookmark = rs.gsBaseName + ".WRK";
    int cancelFailure = 0;
    try {
        FilterPaths paths{rs.gsInFile, rs.gsProFile, rs.gsNdxFile,
                          info.strategyFile ? rs.gsBaseName + ".FSC" : std::string()};
        rs.gsWorkFile = paths.fsc;
        std::int64_t lineCount = 0;
        FilterOptions options;
        options.prevLineAtStart = info.prevFromCurrentLine ? rs.gsLine : rs.gsPrevLine;
        options.deleteOldIndex = [](const std::string&) { DeleteIndexFile(); };
        options.afterOpen = [&] {
            ClearStatusPanels();
            SetMainPanel(MainFace::Panel::FileSize, QString::number(FileSize(rs.gsInFile)));
            SetMainPanel(MainFace::Panel::StartTime, TimeOfDayText());
            rs.glLineCount = LineCount(rs.gsInFile);
            lineCount = rs.glLineCount;
            SetMainPanel(MainFace::Panel::FileLines, QString::number(rs.glLineCount));
            form.setWindowTitle(info.caption);
        };
        FilterProgressSink sink(form, &rs.giCancel, lineCount);
        const FilterResult result = RunHostFilter(host, paths, sink, options, created);
        rs.glRecCount = static_cast<std::int32_t>(result.records);

        // A Cancel pressed during the last repaint still counts: OK is not shown yet.
        if (result.cancelled || rs.giCancel == 1) {
            cancelFailure = CancelFilterRun(created, bookmark);
        } else {
            SetMainPanel(MainFace::Panel::FinishTime, TimeOfDayText());
            ShowElapsedTime();
            if (result.records == 0) {
                ShowZeroRecords();
                created.DeleteAll(); // anything the service could not remove
                ResetFilterForm();
                ClearRunStrings();
                HideFilterForm();
                return;
            }
            form.SetRunning(false);
            FinishFilter();
            ClearRunStrings();
            return;
        }
    } catch (const RunTimeError& e) {
        rs.RecordError(e.number(), e.description());
        CancelFilterRun(created, bookmark);
        throw;
    } catch (const std::bad_alloc&) {
        rs.RecordError(kErrOutOfMemory, ErrorDescription(kErrOutOfMemory));
        CancelFilterRun(created, bookmark);
        throw RunTimeError(kErrOutOfMemory);
    }
    // A partial output that could not be deleted is an error, not a quiet cancel.
    if (cancelFailure != 0)
        RaiseFromErrno(cancelFailure, kErrPathFileAccess);
}

void FilterDialogAll() {
    RunFilterFrame(FilterHost::DialogAll);
}

void FilterOrbit() {
    RunFilterFrame(FilterHost::Orbit);
}

void FilterSTN() {
    RunFilterFrame(FilterHost::Stn);
}

} // namespace qb
