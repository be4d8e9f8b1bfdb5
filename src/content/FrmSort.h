#pragma once
// Sorting on a tagged field: the window frmSort (modal while open) and the command that opens it for a record
// file (1900). Begin runs the sort inside the window.
#include "shell/ProgressWindow.h"

class QLineEdit;
class QPushButton;

namespace qb {

class Panel3D;

class FrmSort : public ProgressWindow {
    Q_OBJECT
public:
    FrmSort();

    QLineEdit* txtSortFieldTag;
    QPushButton* cmdBegin;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
    QPushButton* cmdCancel2;
    QPushButton* cmdOkay;
    Panel3D* pnlOperation;
    Panel3D* pnlRecOdom;
    Panel3D* pnlLineOdom;
    Panel3D* pnlProgress;
    Panel3D* pnlSortedFileName;
    Panel3D* pnlUnalteredFileName;

    // The window and the sort state back to idle (the window stays as it is shown or hidden).
    void ResetSortForm();
    // The running state: only the interrupt button is live, until the writing starts.
    void BeginSortProgress();
    // The odometers: the record (or output position) and its line.
    void ShowCounts(std::int64_t record, std::int64_t recordLine);

    // The bar over the record file's lines.
    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override;
    // An abandoned run: the window and the sort state back to idle.
    void ResetForRun() override;
    // The finished run's Okay: as the entry form's Cancel.
    void cmdOkay_Click() override;

public slots:
    void cmdBegin_Click();
    // The entry form's Cancel: the window emptied and closed (cmdCancel2 is the run's interrupt).
    void cmdCancel_Click();
    void cmdHelp_Click();

protected:
    void showEvent(QShowEvent* event) override;
};

FrmSort& SortWindow();
FrmSort* SortWindowIfLoaded();

// Command 1900: the record file choice, its index built for a picked record file, the window shown modal. A
// run-time error of the sort run ends the window and is raised from here, so the dispatcher reports it.
void StartSort();

} // namespace qb
