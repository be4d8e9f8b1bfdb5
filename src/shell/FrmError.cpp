#include "shell/FrmError.h"

#include "run/Services.h"
#include "run/WindowSlot.h"
#include "shell/FrmMain.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace qb {

FrmError& ErrorWindow() {
    static WindowSlot<FrmError> window;
    if (!window.IfLoaded())
        CenterForm(&window.Get());
    return window.Get();
}

void ShowErrorWindow(const QString& text) {
    FrmError& window = ErrorWindow();
    window.pnlErrorMsg->setCaption(text);
    window.exec();
}

FrmError::FrmError(QWidget* parent) : QDialog(parent) {
    setObjectName("frmError");
    setWindowTitle("Quillbrook Error Recovery");
    setWindowFlags(kDialogFrame);
    SetClientTwips(this, 5670, 2250);
    UseDesignFont(this);

    lbl1 = new QLabel("Quillbrook has detected a serious error and will attempt to recover from the error to "
                      "let you continue working.",
                      this);
    lbl1->setObjectName("lbl1");
    lbl1->setWordWrap(true);
    PlaceTwips(lbl1, 255, 300, 5190, 435);
    lbl2 = new QLabel("The error detected is:", this);
    lbl2->setObjectName("lbl2");
    PlaceTwips(lbl2, 250, 960, 1605, 225);
    FitCaptionWidth(lbl2);
    pnlErrorMsg = new Panel3D(this);
    pnlErrorMsg->setObjectName("pnlErrorMsg");
    pnlErrorMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pnlErrorMsg->setAutoFillBackground(true); // covers cmdDummy
    PlaceTwips(pnlErrorMsg, 255, 1230, 4410, 735);
    cmdOkay = MakeButton(this, "cmdOkay", "OK");
    cmdOkay->setDefault(true);
    PlaceTwips(cmdOkay, 4890, 1230, 570, 735);
    // No caption, no action, and never seen: it lies under the message panel, and so takes no focus.
    cmdDummy = MakeButton(this, "cmdDummy", "");
    PlaceTwips(cmdDummy, 4410, 1710, 195, 165);
    cmdDummy->lower();
    cmdDummy->setFocusPolicy(Qt::NoFocus);
    connect(cmdOkay, &QPushButton::clicked, this, &FrmError::cmdOkay_Click);
    cmdOkay->setFocus();
}

void FrmError::cmdOkay_Click() {
    pnlErrorMsg->setCaption("");
    EnableMainWindow(true);
    hide();
    // Ends exec() without calling reject() again.
    done(QDialog::Accepted);
}

} // namespace qb
