#pragma once
// frmFilter: the progress window every filter of the filter run frame shows while it runs, and which
// shows the result paths with an OK button when a run has succeeded.
#include "run/ProgressWindow.h"

#include <cstdint>

class QPushButton;

namespace qb {

class Panel3D;

class FrmFilter : public ProgressWindow {
    Q_OBJECT
public:
    FrmFilter();

    // ResetFilterForm: odometers and paths "", progress 0, Cancel shown and enabled, OK hidden.
    void ResetFields();
    void ResetForRun() override { ResetFields(); }
    // ResetProgressWindows' row: odometers "", OK hidden and disabled, progress 0.
    void ResetForActivation() override;
    // FinishFilter's step: the paths shown, Cancel hidden, OK shown with the focus.
    void ShowFinished(const QString& in, const QString& pro, const QString& ndx);
    // The odometers and the bar (the share of the capture's lines read).
    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override;

    // OK (and the close box once no run is under way): the form reset and hidden, the main window back.
    void cmdOkay_Click() override;

    Panel3D* pnlInFile;
    Panel3D* pnlProFile;
    Panel3D* pnlIndexFile;
    Panel3D* pnlLineOdom;
    Panel3D* pnlRecOdom;
    Panel3D* pnlProgress;
    QPushButton* cmdCancel;
    QPushButton* cmdOkay;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The one frmFilter, loaded (hidden) at its first use and by the main window's activation.
FrmFilter& frmFilter();
// ResetFilterForm: frmFilter back in its entry state (the Filter menu items call it before their code).
void ResetFilterForm();

} // namespace qb
