#pragma once
// The headless runner's tools. Each layer adds its tools in source files of its own here: the engine
// runs (FilterBench.cpp, ContentBench.cpp, PolishBench.cpp, Qt Core only) and the runs through the
// windows (*BenchGui.cpp), each with a static BenchToolRegistration. Tools of a layer's table (the filter
// hosts) are read from the table whenever the list is asked for.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCoreApplication;

namespace qbbench {

// What a tool run reports: one line "TOOL lines=N records=N bytes=N seconds=S".
struct RunResult {
    long long lines = 0;
    long long records = 0;
    long long bytes = 0;
    bool zeroRecords = false; // exit 3
};

// A refusal that the tool's windows make with a message, nothing written: the runner prints the message's
// title and text on stderr and exits with 4.
struct Refused {
    std::string title;
    std::string text;
};

using ToolRun = std::function<RunResult(const std::vector<std::string>& args)>;

struct BenchTool {
    std::string name;
    std::string usage; // arguments after the tool name, e.g. "INPUT" or "INPUT OUTPUT"
    // The engine alone, in the current directory, naming and writing outputs as the program does.
    ToolRun engine;
    // The same through DoCommand with the real windows and scripted prompts (optional).
    ToolRun gui;
};

// Adds tools to the list: engine sources first, then window sources, which may fill in the gui run of
// a tool an engine source added.
using ToolSource = std::function<void(std::vector<BenchTool>& tools)>;

struct BenchToolRegistration {
    explicit BenchToolRegistration(BenchTool tool);
    enum class Side { Engine, Windows };
    BenchToolRegistration(Side side, ToolSource source);
};

std::vector<BenchTool> BenchToolList();

// What --gui needs before a tool runs (the application object with widgets, the command table, the main
// window shown); registered by the window side. Without it the runner has no --gui.
using GuiSession = std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)>;
struct GuiSessionRegistration {
    explicit GuiSessionRegistration(GuiSession start);
};
bool HaveGuiSession();
std::unique_ptr<QCoreApplication> StartGuiSession(int& argc, char** argv);

// Raises a refusal; tools raise it before they write anything, or after removing what they wrote.
[[noreturn]] inline void Refuse(std::string title, std::string text) {
    throw Refused{std::move(title), std::move(text)};
}

// Arguments the tool does not take: the runner prints the tool's usage and exits 2.
struct BadUsage {};
inline void NeedArgs(const std::vector<std::string>& args, std::size_t least, std::size_t most) {
    if (args.size() < least || args.size() > most)
        throw BadUsage{};
}

// Runs one tool, prints its summary line and returns the exit status: 0 done; 3 zero records or zero hits
// (the run's outputs gone); 4 refused as the windows refuse (the message's title and text on stderr,
// nothing written); 1 run-time error ("Error number N: description" on stderr); 2 usage.
int RunTool(const std::string& name, bool gui, const std::vector<std::string>& args);

} // namespace qbbench
