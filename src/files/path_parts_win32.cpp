// SPDX-License-Identifier: MIT
// fileNameStart (file_read.h) on Windows: "/" and "\" both separate folders, and a drive's ":"
// ends its part ("C:name" is name in the drive's current folder). The bytes of a UTF-8 name
// never look like these characters.
#include "file_read.h"

namespace qb::files {

std::size_t fileNameStart(const char* path)
{
    std::size_t start = 0;
    for (std::size_t i = 0; path && path[i]; ++i) {
        if (path[i] == '/' || path[i] == '\\' || (i == 1 && path[i] == ':'))
            start = i + 1;
    }
    return start;
}

} // namespace qb::files
