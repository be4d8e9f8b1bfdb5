#pragma once
// The main window: menus, four tool bars (one shown at a time), the outlook bar with the tool-bar selector,
// the Dialog filtering options and the processing-time panels, the pane the tools place their windows
// over, and the status bar with the hint line, the key-state lights and the clock.
#include "run/Services.h"
#include "widgets/ControlArray.h"

#include <QMainWindow>
#include <array>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QRadioButton;
class QTimer;
class QToolButton;

namespace qb {

class ClickPanel;
class KeyStateMonitor;
class Panel3D;
class ToolBarButton;

// The outlook bar's rule: panel k open, the others stacked as caption strips (twips).
struct OutlookPlace {
    qint64 top, height;
    bool operator==(const OutlookPlace&) const = default;
};
inline constexpr int kOutlookPanels = 3;
std::array<OutlookPlace, kOutlookPanels> OutlookRule(qint64 outlookHeight, qint64 captionHeight,
                                                     int openPanel);

// Form_Resize's rule (twips): the pane's width and the key-state panel's left edge.
struct ResizePlace {
    qint64 paneWidth, keyStateLeft;
    bool operator==(const ResizePlace&) const = default;
};
ResizePlace ResizeRule(qint64 windowWidth, qint64 outlookWidth, qint64 keyStateWidth, qint64 statusMsgWidth);

class FrmMain : public QMainWindow, public MainFace {
    Q_OBJECT
public:
    explicit FrmMain(QWidget* parent = nullptr);
    ~FrmMain() override;

    // Geometry in twips, as the settings store keeps it (32-bit: a second monitor lies beyond 32767).
    struct TwipsRect {
        qint64 left, top, width, height;
    };
    TwipsRect GeometryTwips() const;
    void SetGeometryTwips(const TwipsRect& r);
    // The place just set is kept wholly on the screen, frame counted (KeepOnScreen). The window manager gives
    // the frame only once the window is shown: then the rule is applied again, with that frame.
    void BringOntoScreen();
    // 0 normal, 1 minimised, 2 maximised.
    int WindowStateCode() const;
    void SetWindowStateCode(int code);

    // MainFace
    QWidget* Widget() override { return this; }
    QString PanelText(Panel p) const override;
    void SetPanelText(Panel p, const QString& text) override;
    qint64 PaneLeftTwips() const override;
    qint64 ToolBarStripHeightTwips() const override;
    void ShowError(const QString& text) override;

    // Menu handlers, by the item's index; an index without an action does nothing.
    void mnuFile_Click(int index);
    void mnuFilter_Click(int index);
    void mnuFilterDialog_Click(int index);
    void mnuContent_Click(int index);
    void mnuPolish_Click(int index);
    void mnuPolishLabel_Click(int index);
    void mnuPolishBreaks_Click(int index);
    void mnuSettings_Click(int index);
    void mnuHelp_Click(int index);
    // Tool-bar handlers: each calls the menu handler of its item.
    void cmdTB_Filt_Click(int index);
    void cmdTB_Content_Click(int index);
    void cmdTB_Polish_Click(int index);
    void cmdTB_Util_Click(int index);

    void ribTB_Click(int index);
    void pnlOLCap_Click(int index);
    int CurrentOutlookPanel() const { return currentPanel_; }
    void KeyStat1_Change(int index);
    void Timer1_Timer();
    void Form_Resize();

    // Controls, by their names (also their object names; arrays as "name(index)").
    Panel3D* pnlTB_Background;
    ControlArray<Panel3D*, 4> pnlTB;
    std::vector<ToolBarButton*> cmdTB_Filt, cmdTB_Content, cmdTB_Polish, cmdTB_Util;
    Panel3D* pnlOutlook;
    ControlArray<Panel3D*, kOutlookPanels> pnlOL;
    ControlArray<ClickPanel*, kOutlookPanels> pnlOLCap;
    ControlArray<QToolButton*, 4> ribTB;
    ControlArray<QRadioButton*, 5> optDial;
    Panel3D *pnlFinishTime, *pnlStartTime, *pnlElapsed, *pnlFileSize, *pnlFileLines;
    Panel3D* pnlPane;
    Panel3D *pnlStatus, *pnlStatusMsg, *pnlKeyState, *pnlTime;
    ControlArray<Panel3D*, 4> pnlKeyStatus;
    QTimer* Timer1;
    KeyStateMonitor* KeyStat1;

    QMenu *mnuFileMain, *mnuFilterMain, *mnuContentMain, *mnuPolishMain, *mnuSettingsMain, *mnuHelpMain;
    std::vector<QAction*> mnuFile, mnuFilter, mnuFilterDialog, mnuContent, mnuPolish, mnuPolishLabel,
        mnuPolishBreaks, mnuSettings, mnuHelp;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // While a tool window holds the (disabled) main window: brings that window forward and returns true.
    bool BringHolderForward();
    void BuildMenus();
    void BuildToolBars();
    void BuildOutlook();
    void BuildStatusBar();
    void LayOut();
    void ToolButtonEnter(ToolBarButton* button);
    void ToolButtonExit(ToolBarButton* button);
    void ShowHelpOfActiveWindow();
    // A menu of this window (the menu bar's menus and their submenus).
    bool IsOurMenu(const QObject* object) const;
    Panel3D* PanelOf(Panel p) const;
    // Notes the window's place while it is in the normal state (pixels, the frame's top left and the size).
    void NoteNormalPlace();
    // The second pass of BringOntoScreen, once the window shows in the normal state with its frame.
    void BringOntoScreenOnceFramed();

    QWidget* central_;
    int currentPanel_ = 0;
    QRect normalPlace_; // where a restore puts the window back
    bool bringOntoScreenOnceFramed_ = false;
    QSize frameWhenBrought_; // the frame's size beyond the window's, as BringOntoScreen found it
    QSize sizeWhenBrought_;
};

FrmMain& MainWindow();
bool MainWindowExists();

} // namespace qb
