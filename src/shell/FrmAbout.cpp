/*
 * Builds the about dialog: fixed version numbers, a description and a notice go into word-wrapped
 * labels, and every control is placed in twips on a client area of fixed size before the dialog is
 * centred. OK accepts the dialog. System Info collects what QSysInfo reports into CR LF separated
 * lines and shows them in a message box, or shows an unavailable notice when nothing is known.
 */
#include "shell/FrmAbout.h"

#include "run/Services.h"
#include "run/ToolFaces.h"
#include "widgets/FormParts.h"
#include "widgets/Prompts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>

namespace qb {

namespace {
// The program's version block.
constexpr int kVersionMajor = 2, kVersionMinor = 40, kVersionRevision = 9;
const char* const kFileDescription =
    "Database search post-processor for searches of BRS.., DataStar, Dialog, "
    "DJN/R //TEXT, NLM, Orbit, Ovid and STN.";
const char* const kLegalNotice = "Copyright (C) 2026";
const char* const kCompany = "Quillbrook Software";

// Every label wraps and is anchored top left, so a longer text grows downward inside its placed
// box.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}
} // namespace

// Each line is added only when its value is non-empty. The Qt line comes last and only when one of
// the other three exists, so an otherwise empty result stays empty and cmdSysInfo_Click shows its
// unavailable message.
QString SystemInformationText() {
    QStringList lines;
    if (!QSysInfo::prettyProductName().isEmpty())
        lines << "System: " + QSysInfo::prettyProductName();
    if (!QSysInfo::kernelType().isEmpty())
        lines << "Kernel: " + QSysInfo::kernelType() + " " + QSysInfo::kernelVersion();
    if (!QSysInfo::currentCpuArchitecture().isEmpty())
        lines << "Architecture: " + QSysInfo::currentCpuArchitecture();
    if (lines.isEmpty())
        return {};
    lines << "Qt: " + QString::fromLatin1(qVersion());
    return lines.join("\r\n");
}

FrmAbout::FrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle(QString("About ") + kAppTitle);
    setWindowFlags(kDialogFrame);
    SetClientTwips(this, 5760, 3690);
    UseDesignFont(this);

    picIcon = new QLabel(this);
    picIcon->setObjectName("picIcon");
    picIcon->setPixmap(ProgramIcon().pixmap(32, 32));
    PlaceTwips(picIcon, 240, 240, 540, 540);

    lblTitle = NewLabel(this, "lblTitle", kAppTitle);
    QFont big = lblTitle->font();
    // Half as large again as the design font, e.g. 8 points becomes 12, and bold.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblTitle->setFont(big);
    PlaceTwips(lblTitle, 1290, 240, 3885, 480);
    lblVersion =
        NewLabel(this, "lblVersion",
                 QString("Version %1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision));
    PlaceTwips(lblVersion, 1290, 780, 3885, 225);
    lblDescription = NewLabel(this, "lblDescription", kFileDescription);
    PlaceTwips(lblDescription, 1290, 1125, 3885, 1170);

    // An etched rule: a grey line with a white one under it.
    for (int i = 0; i < 2; ++i) {
        Line1[i] = new QFrame(this);
        Line1[i]->setObjectName(QString("Line1(%1)").arg(i));
        Line1[i]->setFrameShape(QFrame::HLine);
        Line1[i]->setFrameShadow(QFrame::Plain);
        QPalette pal = Line1[i]->palette();
        pal.setColor(QPalette::WindowText, i == 0 ? QColor(128, 128, 128) : QColor(255, 255, 255));
        Line1[i]->setPalette(pal);
        PlaceTwips(Line1[i], 90, 2430 + i * 15, 5580, 15);
    }

    lblDisclaimer = NewLabel(this, "lblDisclaimer", QString(kLegalNotice) + " " + kCompany);
    PlaceTwips(lblDisclaimer, 240, 2625, 3870, 825);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    // The default button, so Enter closes the box through cmdOK_Click.
    cmdOK->setDefault(true);
    PlaceTwips(cmdOK, 4185, 2625, 1320, 345);
    cmdSysInfo = new QPushButton("&System Info...", this);
    cmdSysInfo->setObjectName("cmdSysInfo");
    PlaceTwips(cmdSysInfo, 4185, 3075, 1320, 345);
    connect(cmdOK, &QPushButton::clicked, this, &FrmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &FrmAbout::cmdSysInfo_Click);

    // Centred last, once SetClientTwips and the controls have fixed its size.
    CenterForm(this);
}

void FrmAbout::cmdSysInfo_Click() {
    const QString info = SystemInformationText();
    if (info.isEmpty())
        Prompt().Message("System Information Is Unavailable At This Time", kAppTitle, MsgIcon::None);
    else
        Prompt().Message(info, "System Information", MsgIcon::Information);
}

} // namespace qb
