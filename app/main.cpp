// Quillbrook: the program the user starts.
#include "shell/Commands.h"
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillbrook");
    QApplication::setQuitOnLastWindowClosed(false);
    qb::InstallCommandTable();
    qb::StartProgram();
    return QApplication::exec();
}
