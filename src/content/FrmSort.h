#pragma once
// Sorting on a tagged field: the modal window frmSort and the command that opens it for a record file (1900).
// Begin runs the sort inside the window.
#include "content/ContentRunFrame.h"

class QLineEdit;
class QPushButton;

namespace qb {

class Panel3D;

class FrmSort : public ToolWindow {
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

public slots:
    void cmdBegin_Click();
    void cmdCancel_Click(); // also Okay's
    void cmdCancel2_Click();
    void cmdHelp_Click();

protected:
    void CloseAsButton() override;
    void showEvent(QShowEvent* event) override;
};

FrmSort& SortWindow();
FrmSort* SortWindowIfLoaded();

// Command 1900: the record file choice, its index built for a picked record file, the window shown modal. A
// run-time error of the sort run ends the window and is raised from here, so the dispatcher reports it.
void StartSort();

} // namespace qb
