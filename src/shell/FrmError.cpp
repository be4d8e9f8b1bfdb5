#include "shell/FrmError.h"

#include "run/Placement.h"
#include "run/Services.h"
#include "run/WindowSlot.h"
#include "shell/FrmMain.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace qb {

namespace {
// The design's heights (twips): the window's inside, and the message panel's for a message of two lines.
constexpr qint64 kClientHeight = 2250;
constexpr qint64 kMessageHeight = 735;
} // namespace

FrmError& ErrorWindow() {
    static WindowSlot<FrmError> window;
    if (!window.IfLoaded())
        CenterForm(&window.Get());
    return window.Get();
}

void ShowErrorWindow(const QString& text) {
    FrmError& window = ErrorWindow();
    window.pnlErrorMsg->setCaption(text);
    window.FitMessage();
    window.exec();
}

FrmError::FrmError(QWidget* parent) : QDialog(parent) {
    setObjectName("frmError");
    setWindowTitle("Quillbrook Error Recovery");
    setWindowFlags(kDialogFrame);
    SetClientTwips(this, 5670, kClientHeight);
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
    pnlErrorMsg->setWordWrap(true);
    pnlErrorMsg->setAutoFillBackground(true); // covers cmdDummy
    PlaceTwips(pnlErrorMsg, 255, 1230, 4410, kMessageHeight);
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

void FrmError::FitMessage() {
    const int designPanel = TwipsToPixelsY(kMessageHeight);
    const int designWindow = TwipsToPixelsY(kClientHeight);
    int panel = std::max(designPanel, pnlErrorMsg->heightForWidth(pnlErrorMsg->width()));
    // However long the message, the window stays within the screen, its title bar counted (the window
    // manager's, once it has framed the window; a usual one's height before).
    if (const QScreen* s = screen()) {
        const int titleBar = isVisible() || frameGeometry() != geometry()
                                 ? frameGeometry().height() - height()
                                 : TwipsToPixelsY(450);
        panel = std::min(panel, std::max(designPanel, s->availableGeometry().height() - titleBar -
                                                          (designWindow - designPanel)));
    }
    if (panel == pnlErrorMsg->height())
        return;
    pnlErrorMsg->resize(pnlErrorMsg->width(), panel);
    setFixedSize(width(), designWindow + panel - designPanel);
    CenterForm(this);
}

void FrmError::cmdOkay_Click() {
    pnlErrorMsg->setCaption("");
    EnableMainWindow(true);
    hide();
    // Ends exec() without calling reject() again.
    done(QDialog::Accepted);
}

} // namespace qb
