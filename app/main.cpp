// Quillbrook: the program the user starts.
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "shell/Commands.h"
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    qb::TreatFileSizeLimitAsFullDisk();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillbrook");
    // Closing the last window does not end exec(); the run ends only when something quits the
    // application explicitly.
    QApplication::setQuitOnLastWindowClosed(false);
    qb::EndRunsOnSignals();
    qb::InstallCommandTable();
    qb::StartProgram();
    // Returns the status that was passed to exit() when the event loop stops.
    return QApplication::exec();
}
