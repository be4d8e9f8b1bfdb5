// quillbrook-bench: runs one tool headless for timing and acceptance. Not part of the program users start.
//   quillbrook-bench run [--gui] TOOL ARGS...
#include "BenchTools.h"

#include "platform/RunTimeError.h"
#include "shell/Commands.h"
#include "shell/FrmMain.h"
#include "shell/Services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>

namespace qbbench {

namespace {
std::vector<BenchTool>& Tools() {
    static std::vector<BenchTool> tools;
    return tools;
}
} // namespace

BenchToolRegistration::BenchToolRegistration(BenchTool tool) {
    Tools().push_back(std::move(tool));
}
const std::vector<BenchTool>& BenchToolList() {
    return Tools();
}

} // namespace qbbench

namespace {
int Usage() {
    std::fprintf(stderr, "usage: quillbrook-bench run [--gui] TOOL ARGS...\ntools:\n");
    for (const auto& t : qbbench::BenchToolList())
        std::fprintf(stderr, "  %s %s%s\n", t.name.c_str(), t.usage.c_str(), t.gui ? "  (also --gui)" : "");
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "run") != 0)
        return Usage();
    int at = 2;
    const bool gui = std::strcmp(argv[at], "--gui") == 0;
    if (gui)
        ++at;
    if (at >= argc)
        return Usage();
    const std::string name = argv[at++];
    std::vector<std::string> args(argv + at, argv + argc);

    if (gui && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    qb::InstallCommandTable();
    if (gui) {
        // The user starts a tool from a main window that is already up: show it before the clock starts,
        // without start-up's settings or folder change.
        qb::MainWindow().show();
        qb::MainWindowHandedBack();
        QCoreApplication::processEvents();
    }

    for (const auto& tool : qbbench::BenchToolList()) {
        if (tool.name != name)
            continue;
        if (gui && !tool.gui) {
            std::fprintf(stderr, "%s has no --gui run\n", name.c_str());
            return 2;
        }
        try {
            QElapsedTimer clock;
            clock.start();
            qbbench::RunResult r = gui ? tool.gui(args) : tool.engine(args);
            const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            std::printf("%s lines=%lld records=%lld bytes=%lld seconds=%.3f\n", name.c_str(), r.lines,
                        r.records, r.bytes, seconds);
            return r.zeroRecords ? 3 : 0;
        } catch (const qb::RunTimeError& e) {
            std::fprintf(stderr, "Error number %d: %s\n", e.number(), e.description().c_str());
            return 1;
        }
    }
    return Usage();
}
