#pragma once
#include <string_view>
#include <vector>

namespace qb {

// The menu command of each row of the host table (FilterHosts), by the host's runner name, in menu order:
// a host without its row here is never installed (the host table's test pairs the rows). Tests may add a
// made-up host's command before the command table is filled.
struct FilterHostCommand {
    const char* tool;
    int command;
};
std::vector<FilterHostCommand>& FilterHostCommands();
// The command of the host with this runner name; 0 when it has none.
int FilterHostCommandOf(std::string_view tool);

// Puts this layer's command codes, with their pre-steps and targets, into the dispatcher's table.
void InstallFilterCommands();

} // namespace qb
