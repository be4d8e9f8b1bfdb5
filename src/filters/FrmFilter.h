#pragma once
// frmFilter: the progress window every filter of the filter run frame shows while it runs, and which
// shows the result paths with an OK button when a run has succeeded.
#include <QWidget>
#include <cstdint>

class QPushButton;

namespace qb {

class Panel3D;

class FrmFilter : public QWidget {
    Q_OBJECT
public:
    FrmFilter();

    // ResetFilterForm: odometers and paths "", progress 0, Cancel shown and enabled, OK hidden.
    void ResetFields();
    // ResetProgressWindows' row: odometers "", OK hidden and disabled, progress 0.
    void ResetForActivation();
    // FinishFilter's step: the paths shown, Cancel hidden, OK shown with the focus.
    void ShowFinished(const QString& in, const QString& pro, const QString& ndx);
    // The odometers and the bar, repainted at once.
    void ShowProgress(std::int64_t lines, std::int64_t records, int percent);
    // While a run is under way the close box and Esc act as Cancel.
    void SetRunning(bool running) { running_ = running; }
    bool Running() const { return running_; }

    void cmdCancel_Click();
    void cmdOkay_Click();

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
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool running_ = false;
};

// The one frmFilter, loaded (hidden) at its first use.
FrmFilter& frmFilter();
// Plugs frmFilter into the shared run services (GetFilterInputFile, FinishFilter, ResetFilterForm,
// ResetProgressWindows).
void InstallFilterFormHooks();

// Floods percent of the bar for lines read of lineCount: the share rounded to a whole percent, kept
// within 0-100 (a count of 0 or one smaller than the lines read gives 100 rather than a division by
// zero or an overflowing bar).
int FilterFloodPercent(std::int64_t lines, std::int64_t lineCount);

} // namespace qb
