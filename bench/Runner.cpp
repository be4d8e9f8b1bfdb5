// quillbrook-bench: runs one tool headless for timing and acceptance. Not part of the program users start.
//   quillbrook-bench run [--gui] TOOL ARGS...
// Exit status: 0 done; 3 zero records or zero hits (the run's outputs gone); 4 refused as the tool's windows
// refuse (the message's title and text on stderr, nothing written); 1 run-time error; 2 usage.
#include "BenchTools.h"

#include "platform/EndSignals.h"
#include "platform/Files.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>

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
    const std::vector<std::string> args(argv + at, argv + argc);
    qb::TreatFileSizeLimitAsFullDisk();

    if (gui && !qbbench::HaveGuiSession()) {
        std::fprintf(stderr, "this runner has no --gui (built without the windows)\n");
        return 2;
    }
    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = qbbench::StartGuiSession(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    qb::EndRunsOnSignals();
    bool known = false;
    for (const auto& tool : qbbench::BenchToolList())
        known = known || tool.name == name;
    if (!known)
        return Usage();
    return qbbench::RunTool(name, gui, args);
}
