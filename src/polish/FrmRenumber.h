#pragma once
// frmRenumber: the progress window every polish line tool shares (odometers, progress bar, the output and
// input paths, Cancel while a run is under way, Okay when it has finished).
#include "platform/Panel3D.h"

#include <QPushButton>
#include <QWidget>

namespace qb {

class FrmRenumber : public QWidget {
    Q_OBJECT
public:
    // Idle: reset or hidden. Running: a line tool owns the window. Finished: waiting for Okay.
    enum class Phase { Idle, Running, Finished };

    FrmRenumber();

    Phase phase() const { return phase_; }
    void setPhase(Phase p) { phase_ = p; }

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

    void cmdCancel_Click();
    void cmdOkay_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Phase phase_ = Phase::Idle;
};

// The window, loaded (not shown) when it is not loaded yet.
FrmRenumber& RenumberForm();
// The window if it is loaded, else null.
FrmRenumber* LoadedRenumberForm();

// ResetRenumberForm: puts frmRenumber in its entry state without showing it (loading it if needed):
// odometers and paths empty, Okay hidden, Cancel shown, the Renumber caption and labels, progress 0.
// The shell's ResetRenumberForm (Services.h) runs it once InstallPolishCommands has installed it.
void ResetFrmRenumber();

// The row of ResetProgressWindows for frmRenumber (the main window's activation). It leaves the window
// alone while a line tool runs or waits for Okay, so that a finished run keeps showing its files.
void ResetFrmRenumberForActivation();

} // namespace qb
