#include "content/ContentCommands.h"

#include "shell/Dispatcher.h"

namespace qb {

void InstallContentCommands() {}

} // namespace qb
