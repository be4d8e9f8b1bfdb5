#pragma once
// Ranking by weighted terms: the modal window frmRank and its two commands: 1800 opens it for a record file,
// 1801 (sent by Begin) weighs, orders and writes the ranked records and the rank table.
#include "content/ContentRunFrame.h"

#include <array>

class QLineEdit;
class QPushButton;

namespace qb {

class Panel3D;

class FrmRank : public ToolWindow {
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

public slots:
    void cmdBegin_Click();
    void cmdCancel_Click(); // also Okay's
    void cmdCancel2_Click();
    void cmdHelp_Click();

protected:
    void CloseAsButton() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

FrmRank& RankWindow();
FrmRank* RankWindowIfLoaded();

// Command 1800: the record file choice, its index built for a picked record file, the window shown modal.
void StartRank();
// Command 1801: the weighing, the rank order, the .RNK and the .TBL.
void RankRecords();

} // namespace qb
