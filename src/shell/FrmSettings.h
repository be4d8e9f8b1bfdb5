#pragma once
// The working-directory dialog: the directory start-up makes current.
#include <QDialog>
#include <QTreeView>

class QFileSystemModel;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qb {

class Panel3D;

// A directory list: browses the folders; its path is the folder picked last.
class DirListBox : public QTreeView {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);
    QString path() const { return path_; }
    void setPath(const QString& path);

signals:
    void Change();

private:
    QFileSystemModel* model_;
    QString path_;
};

class FrmSettings : public QDialog {
    Q_OBJECT
public:
    explicit FrmSettings(QWidget* parent = nullptr);
    QGroupBox* Frame3D1;
    QLineEdit* txtWorkingDir;
    DirListBox* dir1;
    Panel3D* Panel3D3;
    QRadioButton* optLastDir;
    QRadioButton* optUserOverride;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    // The directory in txtWorkingDir, trimmed of blanks: a folder named as the program shows names (its bytes
    // that are not UTF-8 as Windows-1252 characters) is the folder so named.
    QString ChosenDirectory() const;
    // Stores the three "Working Directory" keys (a typed directory that does not exist is refused),
    // then gives the main window back.
    void cmdSave_Click();
    // Cancel, the close box and Esc: nothing is stored.
    void cmdCancel_Click();
    void reject() override { cmdCancel_Click(); }

protected:
    // Each showing starts from the current directory.
    void showEvent(QShowEvent* event) override;

private:
    // A path in txtWorkingDir as the program shows names.
    void ShowDirectory(const QString& path);
};

// Loaded hidden at start-up and kept.
FrmSettings& SettingsDialog();

} // namespace qb
