#pragma once
// frmKeepFile: the modal dialog in which Keep asks for the keep file's name.
#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qb {

class FrmKeepFile : public QDialog {
    Q_OBJECT
public:
    FrmKeepFile();

    QLineEdit* txtKeepFile;
    QPushButton* cmdOkay;
    QPushButton* cmdCancel;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;

    // Shows the dialog modal, centred, offering the last name typed. Okay takes only a name that a keep file
    // may have and that is none of ownFiles (the record file being sifted and its own files). giCancel is 1
    // afterwards when the user cancelled.
    void Ask(const std::vector<std::string>& ownFiles);

public slots:
    void cmdOkay_Click();
    void cmdCancel_Click();

protected:
    // The close box cancels too, and the box comes back empty next time.
    void closeEvent(QCloseEvent* event) override;
    // Esc.
    void reject() override;
    // Characters typed into txtKeepFile that no file name may hold are dropped with a message.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txtKeepFile_Change(const QString& text);

    std::vector<std::string> ownFiles_;
};

struct KeepNameCheck;
// The message for a keep-file name that CheckKeepFileName refused.
void ShowKeepNameFault(const KeepNameCheck& check, const QString& name);

// Loaded by its first use.
FrmKeepFile& KeepFileDialog();

} // namespace qb
