#include "polish/PolishCommands.h"

#include "shell/Dispatcher.h"

namespace qb {

void InstallPolishCommands() {}

} // namespace qb
