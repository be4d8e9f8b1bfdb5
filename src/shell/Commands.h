#pragma once

namespace qb {

// Fills the dispatcher's command table with every code's pre-step and target.
void InstallCommandTable();

} // namespace qb
