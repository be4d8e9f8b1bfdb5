#pragma once
// The working-directory dialog: the directory start-up makes current.
#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace qb {

class FrmSettings : public QDialog {
    Q_OBJECT
public:
    explicit FrmSettings(QWidget* parent = nullptr);
    QLineEdit* txtWorkingDir;
    QRadioButton* optLastDir;
    QRadioButton* optUserOverride;
};

FrmSettings& SettingsDialog();

} // namespace qb
