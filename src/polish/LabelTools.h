#pragma once
// The Label Changes tools of the Polish menu.

namespace qb {

// Command 2400: asks for a record file and an output name and writes a copy whose record labels are
// numbered 1, 2, 3 ... in file order.
void RenumberRecordLabels();

} // namespace qb
