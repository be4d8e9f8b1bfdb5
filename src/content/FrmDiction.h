#pragma once
// frmDiction: the diction list's progress window (line being read, distinct words so far, progress bar, and
// the list's name at the end), and the command that makes the list of any text file.
#include "run/ProgressWindow.h"

class QPushButton;

namespace qb {

class Panel3D;

class FrmDiction : public ProgressWindow {
    Q_OBJECT
public:
    FrmDiction();

    Panel3D* Panel3D2;
    Panel3D* pnlLineOdom;
    Panel3D* Panel3D3;
    Panel3D* pnlWords;
    Panel3D* pnlProgress;
    Panel3D* Panel3D4;
    Panel3D* pnlDicFile;
    QPushButton* cmdCancel;
    QPushButton* cmdOkay;

    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override;
    // ResetDictionForm: Cancel shown, Okay hidden, panels emptied, progress 0.
    void ResetForRun() override;
    void ShowResult(const QString& dicFile);
    void cmdOkay_Click() override;
};

FrmDiction& DictionWindow();

// The open dialog's file types.
extern const QString kDictionFileList;

// Command 2100: asks for any text file and writes its diction list (base name + ".DIC").
void BuildDictionList();

} // namespace qb
