// SPDX-License-Identifier: MIT
// fileNameStart (file_read.h) on POSIX systems: "/" is the one separator.
#include "file_read.h"

#include <cstring>

namespace qb::files {

std::size_t fileNameStart(const char* path)
{
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    return slash ? static_cast<std::size_t>(slash - path) + 1 : 0;
}

} // namespace qb::files
