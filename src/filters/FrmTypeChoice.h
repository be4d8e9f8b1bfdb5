#pragma once
// The type-choice windows of the Dialog specified-types filters, frmPikTypes (one file) and frmSepTypes
// (separate files). Each is where the user chooses the types, and then the run's progress and result
// window. What they share lives in FrmTypeChoice: the count box and its check, the five type rows, Enter
// refused in every box, the run's odometers and bar, and the close box and Esc acting as whichever exit
// button is live.
#include "filters/DialogTypes.h"
#include "run/ProgressWindow.h"
#include "widgets/FormParts.h"

#include <QString>
#include <array>
#include <map>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace qb {

class FrmTypeChoice : public ProgressWindow {
    Q_OBJECT
public:
    // The type boxes' texts as bytes.
    TypeTexts Types() const;
    // The records kept of each type so far, in the type odometers (a type without one stays empty).
    void ShowTypeCounts(const DialogRules& rules);
    // The line and record odometers and the bar (the share of the capture's lines read).
    void ShowProgress(std::int64_t lines, std::int64_t records, std::int64_t lineCount) override;
    // The run begins: the window is running and its interrupt is the only live button.
    virtual void StartRun();
    // A run that succeeded: the paths, and the button that gives the main window back.
    virtual void ShowResult() = 0;
    // A run that kept no record of the chosen types.
    void ShowZeroRecords();

    QLineEdit* txtHowManyTypes = nullptr;
    std::array<QLineEdit*, kDialogTypeSlots> txtType{};
    std::array<Panel3D*, kDialogTypeSlots> pnlType{};     // the rows' labels
    std::array<Panel3D*, kDialogTypeSlots> pnlTypeOdom{}; // records kept of the row's type
    Panel3D* pnlProgress = nullptr;
    Panel3D* pnlLineOdom = nullptr;
    Panel3D* pnlRecOdom = nullptr;
    QPushButton* cmdBegin = nullptr;

protected:
    struct Texts {
        QString typeSequence;  // a type box gets the focus while the count box is empty
        QString typeFocusHint; // a type box gets the focus with the count box filled
        QString typeMoveHint;  // the mouse over a type box
    };
    FrmTypeChoice(const char* name, const QString& caption, Texts texts);

    // Builders of the layout, in twips within parent.
    Panel3D* AddPanel(QWidget* parent, const QString& name, Panel3D::Bevel bevel, TwipsBox twips,
                      const QString& caption = {});
    QLineEdit* AddBox(QWidget* parent, const QString& name, TwipsBox twips);
    QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, TwipsBox twips);
    // The widgets shown and hidden with row k (0-based) beyond its label, type box and odometer.
    virtual std::vector<QWidget*> RowExtras(std::size_t) const { return {}; }
    // The enabled exit button: the one the close box and Esc press.
    virtual QPushButton* LiveExitButton() const = 0;
    // A key pressed in one of this window's own boxes (not the count or type boxes); true drops it.
    virtual bool OwnBoxKey(QLineEdit*, QKeyEvent*) { return false; }
    // One of this window's own boxes gets the focus.
    virtual void OwnBoxFocus(QLineEdit*) {}

    // Rows 1 to n shown (row 1 always), the rest hidden with their texts kept.
    void ShowRows(int n);
    // The count check, run after every key release in the count box. Returns the count it leaves.
    int CountCheck();
    // Begin's common end: a refusal shown; a count refusal empties the count box as the count check does.
    // The focus goes to focusTo, or to the count box.
    void Refuse(const ChoiceRefusal& refusal, QWidget* focusTo = nullptr);
    // Moves the focus to the count box when it is empty and says why (text); true when it was empty.
    bool SequenceCheck(const QString& text);
    // The five type odometers, the line and record odometers empty, the bar at 0.
    void ClearCounts();
    // The hint shown when the mouse moves over w.
    void SetMoveHint(QObject* w, const QString& hint) { moveHints_[w] = hint; }

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TypeBoxKey(QLineEdit* box, QKeyEvent* event);
    bool IsTypeBox(QObject* o) const;

    Texts texts_;
    std::map<QObject*, QString> moveHints_;
};

class FrmPikTypes final : public FrmTypeChoice {
    Q_OBJECT
public:
    FrmPikTypes();

    // ResetPikTypesForm: the entry state (the window is neither hidden nor shown).
    void ResetFields();
    // ResetProgressWindows' row for this window.
    void ResetForActivation() override;

    void cmdBegin_Click();
    // Cancel (0) leaves the window before a run; Cancel (1) interrupts a run.
    void cmdCancel_Index_Click(int index);
    void cmdOkay_Click() override;

    void ResetForRun() override { ResetFields(); }
    void ShowResult() override;

    std::array<QPushButton*, 2> cmdCancel{}; // Cancel (0) before a run, Cancel (1) during one
    QPushButton* cmdOkay = nullptr;
    Panel3D* pnlInFile = nullptr;
    Panel3D* pnlProFile = nullptr;
    Panel3D* pnlIndexFile = nullptr;

protected:
    QPushButton* LiveExitButton() const override;
    void showEvent(QShowEvent* event) override;
};

class FrmSepTypes final : public FrmTypeChoice {
    Q_OBJECT
public:
    FrmSepTypes();

    // ResetSepTypesForm without its last step: the entry state, the window neither hidden nor shown.
    void ResetFields();
    // ResetSepTypesForm: the entry state, the window hidden, the main window given back.
    void ResetSepTypesForm();
    void ResetForRun() override { ResetFields(); }
    void ResetForActivation() override;

    // The rows Begin handed to the run: type and the name as typed (rows beyond the count take no part).
    const std::vector<TypeFileRow>& ChosenRows() const { return chosen_; }

    void cmdBegin_Click();
    // Cancel before a run; cmdCancel2 (the interrupt) is the progress window's cmdCancel_Click.
    void cmdCancelBefore_Click();
    void cmdOkay_Click() override;

    void StartRun() override;
    void ShowResult() override;

    std::array<QLineEdit*, kDialogTypeSlots> txtFile{};
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdCancel2 = nullptr;
    QPushButton* cmdOkay = nullptr;
    Panel3D* pnlUnalteredFileName = nullptr;

protected:
    std::vector<QWidget*> RowExtras(std::size_t k) const override;
    QPushButton* LiveExitButton() const override;
    bool OwnBoxKey(QLineEdit* box, QKeyEvent* event) override;
    void OwnBoxFocus(QLineEdit* box) override;

private:
    void FileBoxChanged(QLineEdit* box);

    std::vector<TypeFileRow> chosen_;
    bool appending_ = false; // Begin adds ".PRO": not the user's typing, so no length check
};

// The windows, loaded (hidden) at their first use.
FrmPikTypes& frmPikTypes();
FrmSepTypes& frmSepTypes();
// The windows if they are loaded, else null.
FrmPikTypes* LoadedPikTypes();
FrmSepTypes* LoadedSepTypes();

} // namespace qb
