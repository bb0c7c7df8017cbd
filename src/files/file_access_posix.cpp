// SPDX-License-Identifier: MIT
// mayAccess (file_read.h) on POSIX systems: access(2), which asks with the real user and group.
#include "file_read.h"

#include <unistd.h>

namespace qb::files {

int32_t mayAccess(const char* path, int32_t access)
{
    if (!path || !path[0])
        return 0;
    const int mode = ((access & kMayRead) ? R_OK : 0) | ((access & kMayWrite) ? W_OK : 0);
    return ::access(path, mode == 0 ? F_OK : mode) == 0 ? 1 : 0;
}

} // namespace qb::files
