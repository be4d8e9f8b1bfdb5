#pragma once
// Query by form: the window frmQBF with its nine term boxes in three nests, and the two commands that open it
// for a record file (1700) and run the query typed in it (1701).
#include "run/ProgressWindow.h"

#include <QString>
#include <array>
#include <string>

class QLineEdit;
class QPushButton;

namespace qb {

class Panel3D;

class FrmQBF : public ProgressWindow {
    Q_OBJECT
public:
    FrmQBF();

    // txt11, txt12, txt13, txt21, ... txt33 in box order.
    std::array<QLineEdit*, 9> txt{};
    Panel3D* pnlISS;
    Panel3D* pnlQueriedFile;
    Panel3D* pnlQueryFile;
    Panel3D* pnlSearchingRecord;
    Panel3D* pnlSearchingLine;
    Panel3D* pnlHitRecord;
    Panel3D* pnlHitLine;
    Panel3D* pnlProgress;
    QPushButton* cmdSubmit;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
    QPushButton* cmdCancel2;
    QPushButton* cmdOkay;

    // The window back to its idle state, hidden.
    void ResetQueryForm();
    // The running state: only the interrupt button is live.
    void BeginQueryProgress();

    // The bar over the record file's lines.
    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override;
    // An abandoned query: the query's names forgotten, the window emptied and hidden.
    void ResetForRun() override;
    // The finished query's Okay: the window emptied and hidden, the main window given back.
    void cmdOkay_Click() override;

public slots:
    void cmdSubmit_Click();
    // The entry form's Cancel (cmdCancel2 is the run's interrupt).
    void cmdCancel_Click();
    void cmdHelp_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowStatement();
    // The first-term rule: false (after its message) when txt11 holds no text.
    bool FirstTermGiven();
    // The first-term rule for the user moving into target (Tab, Shift+Tab, a click): true when refused, the
    // focus then back in txt11.
    bool RefusesFocusMove(QWidget* target);
    QWidget* NextFocus(QWidget* from, bool forward) const;
};

// Loaded by its first use.
FrmQBF& QueryWindow();
FrmQBF* QueryWindowIfLoaded();

// The query file chosen at Submit; read by RunQuery.
std::string& QueryFileName();

// Command 1700: the record file choice, its index built for a picked record file, the window shown with the
// main window disabled.
void StartQueryByForm();
// Command 1701 (sent by Submit): the search over every record, the hits written to the query file.
void RunQuery();

} // namespace qb
