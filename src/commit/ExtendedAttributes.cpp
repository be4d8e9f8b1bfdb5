#include "commit/ExtendedAttributes.h"

#include <cerrno>
#include <sys/xattr.h>

namespace qb {

bool HasExtendedAttributes(int fd) {
    // The size of the list of names: 0 for none.
    const ssize_t listed = ::flistxattr(fd, nullptr, 0);
    if (listed >= 0)
        return listed > 0;
    return errno != ENOTSUP && errno != ENOSYS;
}

} // namespace qb
