#pragma once
// Extended attributes of a file (user.*, security.*, an ACL as system.posix_acl_access, ...), which a new
// file under the same name would not have.
namespace qb {

// True when the file open as fd has extended attributes, or when the system cannot tell (a new file under
// its name might then lose them); false where the file system has none.
bool HasExtendedAttributes(int fd);

} // namespace qb
