#pragma once
// The headless runner's tools. Each layer adds its tools in a source file of its own here
// (FilterBench.cpp, ContentBench.cpp, PolishBench.cpp) with a static BenchToolRegistration.
#include <functional>
#include <string>
#include <vector>

namespace qbbench {

// What a tool run reports: one line "TOOL lines=N records=N bytes=N seconds=S".
struct RunResult {
    long long lines = 0;
    long long records = 0;
    long long bytes = 0;
    bool zeroRecords = false; // exit 3
};

struct BenchTool {
    std::string name;
    std::string usage; // arguments after the tool name, e.g. "INPUT" or "INPUT OUTPUT"
    // The engine alone, in the current directory, naming and writing outputs as the program does.
    std::function<RunResult(const std::vector<std::string>& args)> engine;
    // The same through DoCommand with the real windows and scripted prompts (optional).
    std::function<RunResult(const std::vector<std::string>& args)> gui;
};

struct BenchToolRegistration {
    explicit BenchToolRegistration(BenchTool tool);
};

const std::vector<BenchTool>& BenchToolList();

} // namespace qbbench
