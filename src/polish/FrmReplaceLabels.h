#pragma once
// frmReplaceLabels: the modal dialog in which Replace record labels learns its mode and texts before the
// tool asks for its files.
#include "polish/ReplaceLabels.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qb {

class Panel3D;

class FrmReplaceLabels : public QDialog {
    Q_OBJECT
public:
    FrmReplaceLabels();

    Panel3D* pnlBackground;
    QGroupBox* Frame3D1;
    QRadioButton* optSingle;
    QRadioButton* optDouble;
    QRadioButton* optSurround;
    Panel3D* SSPanel2;
    Panel3D* pnlSingleReplacement;
    QLineEdit* txtSingleReplacement;
    Panel3D* pnlBeginningMarker;
    QLineEdit* txtBeginningMarker;
    Panel3D* pnlEndingMarker;
    QLineEdit* txtEndingMarker;
    QPushButton* cmdReplace;
    QPushButton* cmdHelp;
    QPushButton* cmdCancel;

    void optSingle_Click();
    void optDouble_Click();
    void optSurround_Click();
    void cmdReplace_Click();
    // Cancel, the close box and Esc: giCancel 1, the main window enabled, the dialog hidden.
    void cmdCancel_Click();
    void cmdHelp_Click();
    void reject() override { cmdCancel_Click(); }

    // ResetReplaceLabelsForm.
    void Reset();
    // The mode and texts as typed (UTF-8); only the chosen mode's texts are read.
    Replacement Choice() const;

protected:
    // Every showing starts from Single mode and empty boxes, the caret in the single text.
    void showEvent(QShowEvent* event) override;
    // Enter in the single text and in the ending marker acts as Replace; elsewhere it does nothing.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMarkers(bool markers);
};

// Loaded at its first use, then kept (hidden between runs).
FrmReplaceLabels& ReplaceLabelsForm();
FrmReplaceLabels* LoadedReplaceLabelsForm();
// Single mode selected, its text box shown and the marker boxes hidden, all three boxes emptied.
void ResetReplaceLabelsForm();
// The dispatcher's pre-step of command 2600: places the dialog over the pane and shows it modal; false
// (giCancel back to 0) when the user cancelled it, so that the tool does not run.
bool ShowReplaceLabelsDialog();

} // namespace qb
