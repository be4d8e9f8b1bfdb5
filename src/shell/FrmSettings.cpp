#include "shell/FrmSettings.h"

#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qb {

FrmSettings& SettingsDialog() {
    static QPointer<FrmSettings> dialog;
    if (!dialog)
        dialog = new FrmSettings;
    return *dialog;
}

FrmSettings::FrmSettings(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSettings");
    setWindowTitle("Settings");
    txtWorkingDir = new QLineEdit(this);
    txtWorkingDir->setObjectName("txtWorkingDir");
    optLastDir = new QRadioButton("Use Last Working Directory", this);
    optLastDir->setObjectName("optLastDir");
    optUserOverride = new QRadioButton("Override with User-specified Directory", this);
    optUserOverride->setObjectName("optUserOverride");
    optLastDir->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtWorkingDir);
    layout->addWidget(optLastDir);
    layout->addWidget(optUserOverride);
}

} // namespace qb
