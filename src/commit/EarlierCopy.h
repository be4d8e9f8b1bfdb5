#pragma once
// The copy of an appended file's earlier content into the temporary file that takes its place
// (commit/PendingFile.h).
#include <cstdint>

namespace qb {

// Copies bytes of from, from its offset fromAt on, into to at offset toAt, where to ends: in the kernel where
// the file system can, else through a buffer. A first call that copies nothing, and the errors of a file
// system that cannot copy in the kernel (EXDEV, EINVAL, ENOSYS, EOPNOTSUPP, EIO, EPERM), go on through the
// buffer; any other error raises. to must then end exactly after the copy, or 57 is raised.
void CopyEarlierContent(int from, int to, std::int64_t bytes, std::int64_t toAt = 0, std::int64_t fromAt = 0);

} // namespace qb
