#pragma once
// The font options shown before the file viewer's and the sifter's font dialogs.
#include "run/Services.h"
#include "widgets/ControlArray.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace qb {

class Panel3D;

class FrmOptionsFonts : public QDialog {
    Q_OBJECT
public:
    explicit FrmOptionsFonts(QWidget* parent = nullptr);
    Panel3D* pnlFonts;
    ControlArray<QCheckBox*, 3> chkFonts;
    Panel3D* pnlSave;
    ControlArray<QRadioButton*, 2> optSave;
    QPushButton* cmdOkay;
    QPushButton* cmdCancel;

    void cmdOkay_Click();
    // Cancel, the close box and Esc.
    void cmdCancel_Click();
    void reject() override { cmdCancel_Click(); }

    FontOptionsChoice Choice() const;

protected:
    // Every showing starts from cleared boxes and "Session Only".
    void showEvent(QShowEvent* event) override;
};

// Loaded at its first use, then kept.
FrmOptionsFonts& FontOptionsWindow();
// Shows it modal and returns what the user chose (giCancel is 1 when cancelled).
FontOptionsChoice RunFontOptions();

} // namespace qb
