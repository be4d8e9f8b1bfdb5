#include "BenchTools.h"

#include "platform/EndSignals.h"
#include "platform/Paths.h"
#include "platform/RunTimeError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <filesystem>
#include <string>

namespace qbbench {

namespace {

std::vector<ToolSource>& Sources(BenchToolRegistration::Side side) {
    static std::vector<ToolSource> engine, windows;
    return side == BenchToolRegistration::Side::Engine ? engine : windows;
}

GuiSession& Session() {
    static GuiSession start;
    return start;
}

// A --gui run's dialogs give every chosen file whole, and its windows name it so, as some refusals do in
// either run (an index that does not fit its record file); the runner's messages name the files as the
// command line does (relative to the folder the run started in), the same in both runs.
std::string AsNamedOnTheCommandLine(std::string text, const std::string& startFolder) {
    for (std::size_t at = text.find(startFolder); at != std::string::npos; at = text.find(startFolder, at))
        text.erase(at, startFolder.size());
    return text;
}

// A refusal's title and text on stderr, one line break for each CR LF or lone CR as a message box shows
// them; the exit status of a refusal.
int SayRefused(const std::string& title, const std::string& shown) {
    std::string text;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '\r')
            text.push_back(shown[i]);
        else if (i + 1 == shown.size() || shown[i + 1] != '\n')
            text.push_back('\n');
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return 4;
}

} // namespace

BenchToolRegistration::BenchToolRegistration(BenchTool tool) {
    Sources(Side::Engine).push_back([tool](std::vector<BenchTool>& tools) { tools.push_back(tool); });
}

BenchToolRegistration::BenchToolRegistration(Side side, ToolSource source) {
    Sources(side).push_back(std::move(source));
}

std::vector<BenchTool> BenchToolList() {
    std::vector<BenchTool> tools;
    for (const auto& source : Sources(BenchToolRegistration::Side::Engine))
        source(tools);
    for (const auto& source : Sources(BenchToolRegistration::Side::Windows))
        source(tools);
    return tools;
}

GuiSessionRegistration::GuiSessionRegistration(GuiSession start) {
    Session() = std::move(start);
}

bool HaveGuiSession() {
    return static_cast<bool>(Session());
}

std::unique_ptr<QCoreApplication> StartGuiSession(int& argc, char** argv) {
    return Session()(argc, argv);
}

int RunTool(const std::string& name, bool gui, const std::vector<std::string>& args) {
    const std::string startFolder = std::filesystem::current_path().string() + "/";
    auto named = [&](const std::string& text) { return AsNamedOnTheCommandLine(text, startFolder); };
    for (const BenchTool& tool : BenchToolList()) {
        if (tool.name != name)
            continue;
        if (gui && !tool.gui) {
            std::fprintf(stderr, "%s has no --gui run\n", name.c_str());
            return 2;
        }
        try {
            QElapsedTimer clock;
            clock.start();
            const RunResult r = gui ? tool.gui(args) : tool.engine(args);
            qb::EndIfSignalled(); // a signal after the run's last yield still ends the program as it asks
            const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            std::printf("%s lines=%lld records=%lld bytes=%lld seconds=%.3f\n", name.c_str(), r.lines,
                        r.records, r.bytes, seconds);
            std::fflush(stdout);
            return r.zeroRecords ? 3 : 0;
        } catch (const BadUsage&) {
            std::fprintf(stderr, "usage: quillbrook-bench run %s%s %s\n", gui ? "--gui " : "", name.c_str(),
                         tool.usage.c_str());
            return 2;
        } catch (const Refused& r) {
            return SayRefused(r.title, named(r.text));
        } catch (const qb::RunTimeError& e) {
            // An error that stands for a refusal (a record file found too large as it is opened or written)
            // ends the run as the windows end it: with that message.
            if (const qb::Refusal* refusal = e.refusal())
                return SayRefused(qb::TypedBytes(refusal->title), named(qb::TypedBytes(refusal->text)));
            std::fprintf(stderr, "Error number %d: %s\n", e.number(), named(e.description()).c_str());
            return 1;
        }
    }
    std::fprintf(stderr, "no tool named %s\n", name.c_str());
    return 2;
}

} // namespace qbbench
