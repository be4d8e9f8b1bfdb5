#pragma once
#include <string_view>
#include <vector>

namespace qb {

// The menu command of each row of the line tools' table (LineTools), by the tool's runner name: a tool
// without its row here is never installed (the line tools' table test pairs the rows). Tests may add a
// made-up tool's command before the command table is filled.
struct LineToolCommand {
    const char* tool;
    int command;
};
std::vector<LineToolCommand>& LineToolCommands();
// The command of the line tool with this runner name; 0 when it has none.
int LineToolCommandOf(std::string_view tool);

// Puts this layer's command codes, with their pre-steps and targets, into the dispatcher's table.
void InstallPolishCommands();

} // namespace qb
