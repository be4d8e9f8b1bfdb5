#pragma once

namespace qb {

// Puts this layer's command codes, with their pre-steps and targets, into the dispatcher's table.
void InstallContentCommands();

} // namespace qb
