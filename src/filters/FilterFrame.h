#pragma once
// The filter run frame: the entry procedure of every host of the host table. It asks for the capture,
// runs the host's engine with frmFilter as the progress window, and ends with the result paths and OK,
// with the zero-records message, or (Cancel, error) with this run's outputs thrown away. The outputs take
// their names only when the run kept records, so an earlier result of those names survives the rest.
#include "filters/FilterEngine.h"

#include <functional>
#include <string>

namespace qb {

struct FilterHostInfo;
class RunFrame;
class RunTimeError;

// What one filter's run does in its window, for the steps of RunFilter around it.
struct FilterRun {
    // The engine with the frame's sink and outputs; options carry the frame's afterOpen (the panels).
    std::function<FilterResult(Progress& progress, const FilterOptions& options, PendingOutputs& outputs)>
        engine;
    std::function<void()> afterOpen;   // besides the panels
    std::function<void()> zeroRecords; // the message of a run that kept no record
    std::function<void()> finished;    // the window's result, once the frame shows the run finished
};
// Runs a filter whose window frame shows, from the opening of its files to its end: the result with the
// outputs in place, the zero-records message, or (Cancel, error) the window reset and hidden, the outputs
// thrown away in both. Raises a run-time error again after cleaning up.
void RunFilter(RunFrame& frame, const FilterRun& run);

void RunFilterFrame(const FilterHostInfo& host);
// Command 1, after the marker dialog: the ad hoc filter with the markers chosen, or nothing when the
// dialog was cancelled.
void FilterAdHoc();

// The steps of a filter run that the filters with windows of their own share.
// The open dialog until a capture is accepted; sets gsInFile, gsBaseName, gsProFile and gsNdxFile, then
// shows the run's window with the main window disabled. On an error (the dialog's Cancel too) giAbort is 1,
// the error is shown unless it is the cancel, and the main window is given back.
void GetFilterInputFile(RunFrame& frame);
// The open-dialog loop of the filters' input choices: asks again after a capture that does not exist or
// that refusal refuses (its text is shown), and returns the chosen path. A cancelled dialog raises 32755.
std::string ChooseCaptureFile(const std::function<std::string(const std::string& capture)>& refusal);
// Shows the three paths in frmFilter with its OK button (the run frame has committed the outputs).
void FinishFilter();
// Says that no record was recognised. The run's outputs are the run frame's to throw away: files of the
// names in the run state are earlier results and stay.
void ShowZeroRecords();
// Deletes gsNdxFile when it exists; a failed deletion is recorded and raised. (A filter's new index
// replaces an old one when the run commits: the frame no longer deletes it first.)
void DeleteIndexFile();

} // namespace qb
