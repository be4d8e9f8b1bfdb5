/*
 * Builds the font-options dialog: three check boxes that narrow the font choice and two radio
 * buttons that decide whether the choice is saved, all placed in twips on two panels.
 * FontOptionsWindow keeps a single instance and centres it only when it is first loaded.
 * RunFontOptions shows it modally and, once exec returns, reads its state through Choice. Each
 * showing resets the boxes, so Choice reports only what was picked during that showing. Okay and
 * Cancel both just hide the dialog, which ends exec; Cancel also sets giCancel to 1.
 */
#include "shell/FrmOptionsFonts.h"

#include "run/RunState.h"
#include "run/WindowSlot.h"
#include "shell/FrmMain.h"
#include "widgets/FormParts.h"
#include "widgets/Panel3D.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace qb {

FrmOptionsFonts& FontOptionsWindow() {
    static WindowSlot<FrmOptionsFonts> window;
    // Centring happens only on first load, so later calls leave the window wherever it was last
    // placed.
    if (!window.IfLoaded())
        CenterForm(&window.Get());
    return window.Get();
}

FontOptionsChoice RunFontOptions() {
    FrmOptionsFonts& window = FontOptionsWindow();
    // Blocks until the dialog hides; hiding a modal QDialog ends its exec loop.
    window.exec();
    // Read after exec returns and before the next showEvent clears the controls.
    return window.Choice();
}

FrmOptionsFonts::FrmOptionsFonts(QWidget* parent) : QDialog(parent) {
    setObjectName("frmOptionsFonts");
    setWindowTitle("Font Options");
    setWindowFlags(kDialogFrame);
    SetClientTwips(this, 4545, 2685);
    UseDesignFont(this);

    pnlFonts = new Panel3D(this);
    pnlFonts->setObjectName("pnlFonts");
    PlaceTwips(pnlFonts, 150, 180, 2040, 1275);
    const char* fontCaptions[3] = {"Screen Fonts Only", "Fixed Fonts Only", "ANSI Only"};
    const char* fontTips[3] = {" Allow choice among screen fonts only, not among printer fonts. ",
                               " Allow choice among fixed width fonts only, not among proportional fonts. ",
                               " Allow choice among fonts with alphanumeric characters only, not among fonts "
                               "that have only symbols."};
    const qint64 fontTops[3] = {165, 480, 810};
    for (int i = 0; i < 3; ++i) {
        chkFonts[i] = new QCheckBox(fontCaptions[i], pnlFonts);
        chkFonts[i]->setObjectName(QString("chkFonts(%1)").arg(i));
        chkFonts[i]->setToolTip(fontTips[i]);
        PlaceTwips(chkFonts[i], 195, fontTops[i], 1800, 285);
    }

    pnlSave = new Panel3D(this);
    pnlSave->setObjectName("pnlSave");
    PlaceTwips(pnlSave, 2340, 180, 2040, 1275);
    const char* saveCaptions[2] = {"Save Setting", "Session Only"};
    const char* saveTips[2] = {
        " Make your choice the default at startup. ",
        " Make your choice for this session only, not saving it as the default at startup. "};
    const qint64 saveTops[2] = {300, 660};
    for (int i = 0; i < 2; ++i) {
        optSave[i] = new QRadioButton(saveCaptions[i], pnlSave);
        optSave[i]->setObjectName(QString("optSave(%1)").arg(i));
        optSave[i]->setToolTip(saveTips[i]);
        PlaceTwips(optSave[i], 195, saveTops[i], 1800, 285);
    }
    // The same default is set again on every showing by showEvent.
    optSave[1]->setChecked(true);

    cmdOkay = new QPushButton("Okay", this);
    cmdOkay->setObjectName("cmdOkay");
    cmdOkay->setDefault(true);
    // The two buttons stand apart and clear of the window's edge.
    PlaceTwips(cmdOkay, 2730, 1620, 750, 855);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    PlaceTwips(cmdCancel, 3570, 1620, 750, 855);
    connect(cmdOkay, &QPushButton::clicked, this, &FrmOptionsFonts::cmdOkay_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmOptionsFonts::cmdCancel_Click);
    FitCaptionsAcross(this);
}

void FrmOptionsFonts::showEvent(QShowEvent* event) {
    for (QCheckBox* box : chkFonts)
        box->setChecked(false);
    // Both radio buttons share pnlSave as parent, so they are auto-exclusive: checking index 1
    // unchecks "Save Setting".
    optSave[1]->setChecked(true);
    QDialog::showEvent(event);
}

void FrmOptionsFonts::cmdOkay_Click() {
    hide();
}

void FrmOptionsFonts::cmdCancel_Click() {
    // Only Cancel, the close box and Esc (through reject) write giCancel; Okay leaves it as it
    // was.
    Rs().giCancel = 1;
    hide();
}

FontOptionsChoice FrmOptionsFonts::Choice() const {
    FontOptionsChoice c;
    c.screenFontsOnly = chkFonts[0]->isChecked();
    c.fixedFontsOnly = chkFonts[1]->isChecked();
    c.ansiOnly = chkFonts[2]->isChecked();
    // False means "Session Only", since exactly one of the two exclusive buttons stays checked.
    c.saveSetting = optSave[0]->isChecked();
    return c;
}

} // namespace qb
