#pragma once
// The filter run frame: the entry procedure of every host of the host table. It asks for the capture,
// runs the host's engine with frmFilter as the progress window, and ends with the result paths and OK,
// with the zero-records message, or (Cancel, error) with this run's outputs deleted.
namespace qb {

struct FilterHostInfo;
class RunFrame;

void RunFilterFrame(const FilterHostInfo& host);
// Command 1, after the marker dialog: the ad hoc filter with the markers chosen, or nothing when the
// dialog was cancelled.
void FilterAdHoc();

// The steps of a filter run that the filters with windows of their own share.
// The open dialog until a capture is accepted; sets gsInFile, gsBaseName, gsProFile and gsNdxFile, then
// shows the run's window with the main window disabled. On an error (the dialog's Cancel too) giAbort is 1,
// the error is shown unless it is the cancel, and the main window is given back.
void GetFilterInputFile(RunFrame& frame);
// Closes the run's numbered files and shows the three paths in frmFilter with its OK button; a failed
// close is shown in the services' error box instead.
void FinishFilter();
// Closes the run's numbered files, deletes the outputs named in the run state and says that no record was
// recognised.
void ShowZeroRecords();
// Deletes gsNdxFile when it exists; a failed deletion is recorded and raised.
void DeleteIndexFile();

} // namespace qb
