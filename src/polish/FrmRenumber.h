#pragma once
// frmRenumber: the progress window every polish line tool shares (odometers, progress bar, the output and
// input paths, Cancel while a run is under way, Okay when it has finished).
#include "run/ProgressWindow.h"
#include "widgets/Panel3D.h"

#include <QPushButton>

namespace qb {

class FrmRenumber : public ProgressWindow {
    Q_OBJECT
public:
    FrmRenumber();

    Panel3D* pnlBackground;
    Panel3D* SSPanel1;
    Panel3D* SSPanel2;
    Panel3D* pnlRenumRecsProc;
    Panel3D* pnlRecOdom;
    Panel3D* pnl3DREnumLinesProc;
    Panel3D* pnlLineOdom;
    Panel3D* pnlProgress;
    Panel3D* pnlRenumFile;
    Panel3D* pnlFileName;
    Panel3D* pnlRenumFileUnaltered;
    Panel3D* pnlUnalteredFileName;
    QPushButton* cmdCancel;
    QPushButton* cmdOkay;

    // Okay: the window is unloaded and the main window given back.
    void cmdOkay_Click() override;
    // Odometers and bar (the share of the input's lines read, cut off to a whole percent, at most 100).
    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override;
    // ResetRenumberForm's entry state.
    void ResetForRun() override;
    // The row of ResetProgressWindows. It leaves the window alone while a line tool runs or waits for
    // Okay, so that a finished run keeps showing its files.
    void ResetForActivation() override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The window, loaded (not shown) when it is not loaded yet.
FrmRenumber& RenumberForm();
// The window if it is loaded, else null.
FrmRenumber* LoadedRenumberForm();

// ResetRenumberForm: puts frmRenumber in its entry state without showing it (loading it if needed):
// odometers and paths empty, Okay hidden, Cancel shown, the Renumber caption and labels, progress 0.
// The Label Changes menu items call it before their code.
void ResetRenumberForm();

} // namespace qb
