#pragma once
// Sorting on a tagged field: the window frmSort (modal while open) and the command that opens it for a record
// file (1900). Begin runs the sort inside the window.
#include "content/RecordOrderWindow.h"

class QLineEdit;

namespace qb {

class Panel3D;

class FrmSort : public RecordOrderWindow {
    Q_OBJECT
public:
    FrmSort();

    QLineEdit* txtSortFieldTag;
    Panel3D* pnlSortedFileName;
    Panel3D* pnlUnalteredFileName;

    // The window and the sort state back to idle (the window stays as it is shown or hidden).
    void ResetSortForm();
    // The running state: only the interrupt button is live, until the writing starts.
    void BeginSortProgress();
    // The entry state: the window and the sort state back to idle, the focus in the tag box.
    void ResetForRun() override;

public slots:
    void cmdBegin_Click();

protected:
    void showEvent(QShowEvent* event) override;
};

FrmSort& SortWindow();
FrmSort* SortWindowIfLoaded();

// Command 1900: the record file choice, its index built for a picked record file, the window shown modal. A
// run-time error of the sort run ends the window and is raised from here, so the dispatcher reports it.
void StartSort();

} // namespace qb
