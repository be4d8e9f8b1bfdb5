#pragma once
// The main window: menus, tool bars, outlook bar, status bar. Its position and size are kept in twips.
#include <QMainWindow>

namespace qb {

class FrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit FrmMain(QWidget* parent = nullptr);

    // Geometry in twips, as the settings store keeps it (32-bit: a second monitor lies beyond 32767).
    struct TwipsRect {
        qint64 left, top, width, height;
    };
    TwipsRect GeometryTwips() const;
    void SetGeometryTwips(const TwipsRect& r);
    // 0 normal, 1 minimised, 2 maximised.
    int WindowStateCode() const;
    void SetWindowStateCode(int code);

protected:
    void closeEvent(QCloseEvent* event) override;
};

FrmMain& MainWindow();
bool MainWindowExists();

} // namespace qb
