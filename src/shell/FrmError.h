#pragma once
// The error-recovery window: how a command's failure is shown to the user.
#include <QDialog>

class QLabel;
class QPushButton;

namespace qb {

class Panel3D;

class FrmError : public QDialog {
    Q_OBJECT
public:
    explicit FrmError(QWidget* parent = nullptr);
    QLabel* lbl1;
    QLabel* lbl2;
    Panel3D* pnlErrorMsg;
    QPushButton* cmdOkay;
    QPushButton* cmdDummy;

    // The message panel as high as its wrapped lines need, the window grown by as much (within the screen),
    // and back to the design's height for a message of two lines.
    void FitMessage();
    // OK, the close box and Esc: clear the text, give the main window back, hide.
    void cmdOkay_Click();
    void reject() override { cmdOkay_Click(); }
};

// Loaded at its first use, then kept (hidden) until shut-down.
FrmError& ErrorWindow();
// Fills the window with the error text and shows it modal; returns when OK has hidden it.
void ShowErrorWindow(const QString& text);

} // namespace qb
