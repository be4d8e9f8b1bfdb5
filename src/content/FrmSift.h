#pragma once
// The sifter window frmSift: the tool bar, the menus, the keys, the record box and its font, the panels.
#include <QFont>
#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;

namespace qb {

class Panel3D;
class ToolBarButton;

// The record box's font in the settings section "Sifter Fonts" (defaults: Courier New, 10, plain).
QFont LoadSifterFont();

// The resize rule in twips: pnlBackground and the record box follow the window; a negative result becomes
// 400.
struct SifterLayoutTwips {
    qint64 backgroundHeight, recordWidth, recordHeight;
};
SifterLayoutTwips SifterResizeRule(qint64 windowWidth, qint64 windowHeight, qint64 backgroundTop,
                                   qint64 recordLeft, qint64 recordTop);

// Help topics of the sifter's controls and menus.
enum SifterHelpTopic : int { kHelpSifter = 120, kHelpKeep = 121, kHelpOrder = 122, kHelpSifterMenu = 116 };

class FrmSift : public QMainWindow {
    Q_OBJECT
public:
    FrmSift();

    static constexpr int kToolButtons = 14;

    Panel3D* pnlTB_Background;
    std::array<ToolBarButton*, kToolButtons> cmdTB{};
    Panel3D* pnlBackground;
    QLabel* Label1;
    Panel3D* pnlProFileName;
    QLabel* lblRecNumCap;
    Panel3D* pnlRecToView;
    QLabel* lblRecOfRecs;
    Panel3D* pnlTotRecs;
    QLabel* Label3;
    Panel3D* pnlOrder;
    Panel3D* pnlViewMode;
    QLabel* lblCurKeepFlName;
    Panel3D* pnlCurrentKeepFile;
    QLabel* Label2;
    Panel3D* pnlKeptFileName;
    QPlainTextEdit* txtRecord;
    Panel3D* pnlPartialDisplay;
    Panel3D* pnlKeepList;
    Panel3D* pnlKeepListCaption;
    Panel3D* Panel3D2;
    QListWidget* lstKeepList;

    QMenu* mnuFile;
    QMenu* mnuEdit;
    QMenu* mnuNavigate;
    QMenu* mnuKeep;
    QMenu* mnuOrder;
    QMenu* mnuSearch;
    QMenu* mnuOptions;
    QMenu* mnuHelp;
    // A menu item by the menu's name and its index ("mnuKeep", 3); null for a separator or a wrong index.
    QAction* MenuItem(const QString& menu, int index) const;

    // Display of one record and of the file's numbers.
    void ShowFileInfo(const QString& proFile, long long numRecs);
    void ShowRecord(const QString& text, bool partial, const QString& keptTo, long long recToView,
                    long long order);
    void ShowRecToView(long long n);
    void ShowOrder(long long n);
    void ShowViewMode(const QString& mode); // ".PRO View" on white, ".ORD View" on light yellow
    void ShowCurrentKeepFile(const QString& name);
    void ShowKeptTo(const QString& keepFile); // the shown record's keep-file field
    bool KeepListShown() const;
    void ShowKeepList(bool shown);

    // Menu handlers by item index, as the tool bar and the keys call them.
    void mnuFile_Click(int index);
    void mnuEdit_Click(int index);
    void mnuNavigate_Click(int index);
    void mnuKeep_Click(int index);
    void mnuOrder_Click(int index);
    void mnuSearch_Click(int index);
    void mnuOptions_Click(int index);
    void mnuHelp_Click(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The window previews keys before its controls; hover faces of the tool bar; the mouse gives the record
    // box the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildPanels();
    void ApplyLayout();
    bool HandleKey(QKeyEvent* key);
    void CopyRecordSelection();
    void ChooseFont();
    void ShowHelpTopicOfFocus();
};

// Loaded by its first use (which reads the font and sets ".PRO View"); unloaded by its close box.
FrmSift& SifterWindow();
FrmSift* SifterWindowIfLoaded();

} // namespace qb
