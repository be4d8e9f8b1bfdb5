#pragma once
// The file viewer frmFileView: shows any file read-only in place of the main window, with search, the
// record stepper, jump to line, copy, the display font and the split command; and its large-file notice.
#include <QMainWindow>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;

namespace qb {

class FileDisplay;
class Panel3D;
class ToolBarButton;

// The display's font in the settings section "File Viewer Fonts".
QFont LoadViewerFont();

// The resize rule in twips: the background follows the window, the display keeps its margins; a negative
// measure becomes 400.
struct ViewerLayoutTwips {
    qint64 backgroundHeight, displayWidth, displayHeight;
};
ViewerLayoutTwips ViewerResizeRule(qint64 windowWidth, qint64 windowHeight, qint64 backgroundTop,
                                   qint64 displayLeft, qint64 displayTop);

// A typed line number for Jump to Line: the number, or nothing when the answer is not a whole number
// (blanks around it and a sign are allowed; a number too large for any file gives INT64_MAX).
std::optional<std::int64_t> ParseLineNumber(const QString& answer);

inline constexpr int kHelpFileViewer = 137;

// The large-file notice frmBigLoad.
class FrmBigLoad : public QWidget {
    Q_OBJECT
public:
    FrmBigLoad();
    Panel3D* pnlOne;
    Panel3D* pnlTwo;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};
FrmBigLoad& BigLoadWindow();
FrmBigLoad* BigLoadWindowIfLoaded();

class FrmFileView : public QMainWindow {
    Q_OBJECT
public:
    FrmFileView();

    static constexpr int kToolButtons = 13;

    Panel3D* pnlBackGround;
    FileDisplay* MhFileDisplay1;
    QLabel* Label1;
    Panel3D* pnlFileName;
    QLabel* lblViewLineCaption;
    Panel3D* pnlViewLine;
    QLabel* lblLineOf;
    Panel3D* pnlLinesInFile;
    Panel3D* pnlTB_Background;
    std::array<ToolBarButton*, kToolButtons> cmdTB{};

    QMenu* mnuFile;
    QMenu* mnuEdit;
    QMenu* mnuSearch;
    QMenu* mnuOptions;
    QMenu* mnuHelp;
    // A menu item by the menu's name and its index ("mnuSearch", 3); null for a separator or a wrong index.
    QAction* MenuItem(const QString& menu, int index) const;

    void mnuFile_Click(int index);
    void mnuEdit_Click(int index);
    void mnuSearch_Click(int index);
    void mnuOptions_Click(int index);
    void mnuHelp_Click(int index);

    // Releases the display's file (file "" and then the code-0 character).
    void ReleaseFile();
    // Leaving the viewer: the file released, the main window back, the viewer hidden.
    void ExitViewer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The window previews keys before its controls; hover faces of the tool bar; the mouse gives the display
    // the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildPanels();
    void ApplyLayout();

    void MhFileDisplay1_LoadComplete();
    void MhFileDisplay1_SearchRequest();
    void MhFileDisplay1_SearchComplete();
    void MhFileDisplay1_TopIndexChange();
    void MhFileDisplay1_IndexWaitBegin();
    void MhFileDisplay1_IndexWaitProgress(int percent);
    void MhFileDisplay1_IndexWaitEnd();

    void FindTextInFile();
    void RepeatFindInFile();
    void StepToNextRecordLabel();
    void JumpToLine();
    void CopySelection();
    void ShowSplitDialog();
    void ChooseFont();
};

// Loaded by its first use (which applies the stored font); unloaded by its close box.
FrmFileView& FileViewWindow();
FrmFileView* FileViewWindowIfLoaded();

// Command 2900.
void ViewFile();
// What shut-down and 2900's pre-step call: the display lets go of its file, when the viewer is loaded.
void ReleaseViewerDisplay();

} // namespace qb
