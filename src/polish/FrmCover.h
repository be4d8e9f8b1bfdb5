#pragma once
// frmCover: the header or cover page dialog. Its fields and options form a template kept in the settings
// store ("Header/Cover"), read at every opening and written by the save-settings button; Save hands the
// run to the library or the firm writer, which run on the run frame with the dialog as their progress
// window.
#include "polish/CoverPage.h"
#include "run/ProgressWindow.h"

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qb {

class Panel3D;

class FrmCover : public ProgressWindow {
    Q_OBJECT
public:
    FrmCover();

    Panel3D* Panel3D1;
    QRadioButton* optRequester;
    QRadioButton* optClient;
    QLineEdit* txtTo;
    Panel3D* Panel3D2;
    QRadioButton* optLibrary;
    QRadioButton* optSearcher;
    QRadioButton* optFirm;
    QLineEdit* txtFrom_1;
    QLineEdit* txtFrom_2;
    QLineEdit* txtFrom_3;
    QLineEdit* txtSubject;
    QLineEdit* txtDate;
    QLineEdit* txtJobNo;
    QPlainTextEdit* txtDatabase;
    QPlainTextEdit* txtMemo;
    Panel3D* pnl3DSaveOptions;
    QRadioButton* optPrefix;
    QRadioButton* optPrefixWithBreak;
    QRadioButton* optSepFile;
    QPushButton* cmdSave;
    QPushButton* cmdSaveIni;
    QPushButton* cmdOkay;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
    Panel3D* pnlProgress;

    // The dialog's fields and options as the writers and the store see them (typed line breaks as CR LF).
    CoverFields Fields() const;
    void SetFields(const CoverFields& fields);

    void cmdSave_Click();
    void cmdSaveIni_Click();
    // Okay after a run, and the entry form's Cancel: the dialog reset and hidden, the main window back.
    void cmdOkay_Click() override;
    void cmdCancel_Click();
    void cmdHelp_Click();

    // The progress bar of a prefix run, over the record file's lines.
    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override;
    // A failed run: the dialog back in its editing state.
    void ResetForRun() override;

    // Editing state: texts emptied, Save, Cancel, Help and save-settings shown, Okay and the bar hidden.
    void ResetCoverForm();
    // Back to the editing state with every field as the user left it (a file dialog was cancelled).
    void ReturnToEditing();
    // Running state: only the text boxes and options stay; Finished: Okay alone.
    void ShowRunning();
    void ShowFinished();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Save, Cancel, Help and the save-settings button; Okay hidden.
    void ShowEditingButtons();

    QButtonGroup* toGroup_;
    QButtonGroup* fromGroup_;
    QButtonGroup* saveGroup_;
};

FrmCover& CoverWindow(); // loaded by its first use

void LoadCoverSettings();     // command 3230
void SaveCoverSettings();     // command 3220
void WriteCoverFromLibrary(); // command 3200
void WriteCoverFromFirm();    // command 3210

// The filter list of the writers' open and save dialogs.
extern const QString kCoverFileList;

} // namespace qb
