#pragma once
// frmFltAdHoc: the modal dialog in which the user chooses the ad hoc filter's record markers, shown by
// DoCommand before the filter runs.
#include "filters/AdHocFilter.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace qb {

class Panel3D;

class FrmFltAdHoc : public QDialog {
    Q_OBJECT
public:
    FrmFltAdHoc();

    // The markers and the mode as the dialog holds them.
    AdHocMarkers Markers() const;

    void optBMandEM_Click();
    void optBMOnly_Click();
    void cmdOkay_Click();
    void cmdCancel_Click();

    Panel3D* pnlBackground;
    Panel3D* SSPanel1;
    Panel3D* Panel3D4;
    QComboBox* cboBM;
    Panel3D* pnlEM;
    QComboBox* cboEM;
    QRadioButton* optBMandEM;
    QRadioButton* optBMOnly;
    QPushButton* cmdOkay;
    QPushButton* cmdCancel;

    // The marker boxes' width: room for the widest marker they offer or hold, at least the design's.
    int MarkerBoxWidth() const;

protected:
    // Each showing starts afresh: empty texts, begin-only mode, the lists filled anew.
    void showEvent(QShowEvent* event) override;
    // The close box and Esc cancel.
    void reject() override;

private:
    void FitMarkerBoxes();
};

// The one-character markers the lists offer: the printable ASCII characters that are neither a letter,
// a digit nor a blank (the characters that survive the cleaning of capture lines).
QStringList AdHocMarkerCharacters();

// The dialog, loaded by its first use; LoadedAdHocDialog is null before it.
FrmFltAdHoc& frmFltAdHoc();
FrmFltAdHoc* LoadedAdHocDialog();

// DoCommand's step before the ad hoc filter: the dialog over the main window's pane, modal.
bool ShowAdHocMarkerDialog();

} // namespace qb
