#pragma once
// Ranking by weighted terms: the window frmRank (modal while open) and its two commands: 1800 opens it for a
// record file, 1801 (sent by Begin) weighs, orders and writes the ranked records and the rank table.
#include "shell/ProgressWindow.h"

#include <array>

class QLineEdit;
class QPushButton;

namespace qb {

class Panel3D;

class FrmRank : public ProgressWindow {
    Q_OBJECT
public:
    FrmRank();

    std::array<QLineEdit*, 6> txtRankTerm{};
    std::array<QLineEdit*, 6> txtRankWt{};
    QPushButton* cmdBegin;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
    QPushButton* cmdCancel2;
    QPushButton* cmdOkay;
    Panel3D* pnlOperation;
    Panel3D* pnlRecOdom;
    Panel3D* pnlLineOdom;
    Panel3D* pnlProgress;
    Panel3D* pnlUnalteredFileName;
    Panel3D* pnlRankedFileName;
    Panel3D* pnlRankTableFileName;

    // The window and the ranking state back to idle (the window stays as it is shown or hidden).
    void ResetRankForm();
    // The running state: only the interrupt button is live.
    void BeginRankProgress();
    // The odometers: the record (or rank position) and its line.
    void ShowCounts(std::int64_t record, std::int64_t recordLine);

    // The bar over the record file's lines.
    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override;
    // An abandoned run: the window and the ranking state back to idle.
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
    bool eventFilter(QObject* watched, QEvent* event) override;
};

FrmRank& RankWindow();
FrmRank* RankWindowIfLoaded();

// Command 1800: the record file choice, its index built for a picked record file, the window shown modal; it
// returns when the window is closed.
void StartRank();
// Command 1801: the weighing, the rank order, the .RNK and the .TBL.
void RankRecords();

} // namespace qb
