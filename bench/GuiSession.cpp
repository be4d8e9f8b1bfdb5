// The runner's --gui session: an application with widgets (offscreen without a display), the command table,
// and the main window shown as the user has it before starting a tool.
#include "BenchTools.h"

#include "run/MainFace.h"
#include "shell/Commands.h"
#include "shell/FrmMain.h"
#include "widgets/YieldingProgress.h"

#include <QApplication>

namespace {

const qbbench::GuiSessionRegistration kSession([](int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = std::make_unique<QApplication>(argc, argv);
    qb::InstallCommandTable();
    // The user starts a tool from a main window that is already up: show it before the clock starts,
    // without start-up's settings or folder change.
    qb::MainWindow().show();
    qb::MainWindowHandedBack();
    qb::YieldToEventLoop();
    return app;
});

} // namespace
