#include "filters/FilterCommands.h"

#include "shell/Dispatcher.h"

namespace qb {

void InstallFilterCommands() {}

} // namespace qb
