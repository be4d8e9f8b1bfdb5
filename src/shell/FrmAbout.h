#pragma once
// The about box, with a launcher for the system information.
#include "widgets/ControlArray.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace qb {

// The application title, as the about box, the DOS message and the main window show it.
inline constexpr const char* kAppTitle = "Quillbrook v3.0 Beta";

class FrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit FrmAbout(QWidget* parent = nullptr);
    QLabel* picIcon;
    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblDescription;
    ControlArray<QFrame*, 2> Line1;
    QLabel* lblDisclaimer;
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;

    void cmdOK_Click() { accept(); }
    void cmdSysInfo_Click();
};

// What System Info shows: the system's name, kernel, architecture and Qt version; empty when none is known.
QString SystemInformationText();

} // namespace qb
