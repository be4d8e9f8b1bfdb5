#pragma once
// Every request that starts a tool, or a step of one, arrives here as a command code.
#include <QString>
#include <functional>

namespace qb {

// Runs the command; never lets a run-time error escape.
void DoCommand(int code);

// Sets glRecCount to 0.
void ResetRecordCount();

// A command's pre-step (may return false to end the command at once) and its target.
struct CommandRow {
    std::function<bool()> preStep;
    std::function<void()> target;
};
void SetCommandRow(int code, CommandRow row);
void ClearCommandTable();

// How the dispatcher reports an error other than the cancel (the error-recovery window), and gives the
// main window back afterwards. The shell installs both; tests may replace them.
void SetErrorReporter(std::function<void(const QString& text)> reporter);
void SetMainWindowEnabler(std::function<void()> enable);

} // namespace qb
