#pragma once
// Ranking by weighted terms: the window frmRank (modal while open) and its two commands: 1800 opens it for a
// record file, 1801 (sent by Begin) weighs, orders and writes the ranked records and the rank table.
#include "content/RecordOrderWindow.h"

#include <array>

class QLineEdit;

namespace qb {

class Panel3D;

class FrmRank : public RecordOrderWindow {
    Q_OBJECT
public:
    FrmRank();

    std::array<QLineEdit*, 6> txtRankTerm{};
    std::array<QLineEdit*, 6> txtRankWt{};
    Panel3D* pnlUnalteredFileName;
    Panel3D* pnlRankedFileName;
    Panel3D* pnlRankTableFileName;

    // The window and the ranking state back to idle (the window stays as it is shown or hidden).
    void ResetRankForm();
    // The running state: only the interrupt button is live.
    void BeginRankProgress();
    // The entry state: the window and the ranking state back to idle, the focus in the first term.
    void ResetForRun() override;

public slots:
    void cmdBegin_Click();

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
