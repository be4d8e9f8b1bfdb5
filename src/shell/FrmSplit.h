#pragma once
// The split dialog frmSplit: two names, typed or chosen in the Save As dialog, and the split (2901).
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qb {

class Panel3D;

class FrmSplit : public QWidget {
    Q_OBJECT
public:
    FrmSplit();

    QLineEdit* txtSplitFile2;
    QLineEdit* txtSplitFile1;
    Panel3D* Panel3D4;
    Panel3D* Panel3D3;
    Panel3D* pnlProgress;
    QPushButton* cmdOkay;
    QPushButton* cmdSplit;
    QPushButton* cmdHelp;
    QPushButton* cmdCancel;
    QLabel* Label1;

    void ResetSplitForm();
    // A split begins: the dialog as a fresh one, the first box taking the keys (as it is shown, and when the
    // viewer's Split is pressed again while a finished split waits for its Okay).
    void Begin();
    void cmdSplit_Click();
    void cmdOkay_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    // Double click in a name box: the Save As dialog (box 1 or 2).
    void txtSplitFile_DblClick(int box);

    // The path chosen in the Save As dialog for a box (a typed name must be a bare file name).
    const QString& ChosenPath(int box) const { return chosen_[static_cast<std::size_t>(box - 1)]; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QString, 2> chosen_;
};

FrmSplit& SplitWindow();
FrmSplit* SplitWindowIfLoaded();

// Command 2901.
void SplitViewedFile();

} // namespace qb
