#include "shell/FrmMain.h"

#include "platform/Prompts.h"
#include "platform/Screen.h"
#include "shell/CommandCodes.h"
#include "shell/Dispatcher.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>

namespace qb {

namespace {
QPointer<FrmMain> gMain;
} // namespace

FrmMain& MainWindow() {
    if (!gMain) {
        gMain = new FrmMain;
        gMain->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    return *gMain;
}

bool MainWindowExists() {
    return !gMain.isNull();
}

FrmMain::FrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    setWindowTitle("Quillbrook v3.0 Beta");
    SetDialogOwner(this);
}

FrmMain::TwipsRect FrmMain::GeometryTwips() const {
    const QRect g = isMaximized() || isMinimized() ? normalGeometry() : QRect(pos(), size());
    return {PixelsToTwipsX(g.x()), PixelsToTwipsY(g.y()), PixelsToTwipsX(g.width()),
            PixelsToTwipsY(g.height())};
}

void FrmMain::SetGeometryTwips(const TwipsRect& r) {
    move(TwipsToPixelsX(r.left), TwipsToPixelsY(r.top));
    resize(std::max(1, TwipsToPixelsX(r.width)), std::max(1, TwipsToPixelsY(r.height)));
}

int FrmMain::WindowStateCode() const {
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

void FrmMain::SetWindowStateCode(int code) {
    setWindowState(code == 2 ? Qt::WindowMaximized : code == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
}

void FrmMain::closeEvent(QCloseEvent* event) {
    // Closing the window by any route is the exit command; it shuts down once.
    if (!ShutDownRunning())
        DoCommand(kCmdExit);
    event->accept();
    QApplication::quit();
}

} // namespace qb
