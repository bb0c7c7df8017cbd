// SPDX-License-Identifier: MIT
// The fuzz targets' scratch folder: made once per process in /dev/shm (or /tmp) and removed at
// exit; it is empty between inputs, since each input's files are removed after it ran. Kept in
// a plain array, which outlives every exit handler.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz_scratch {

inline char folder[64];

inline void removeFolder()
{
    if (folder[0] != '\0')
        ::rmdir(folder);
}

// The folder, named qb_fuzz_<target>_XXXXXX.
inline std::string dir(const char* target)
{
    if (folder[0] == '\0') {
        std::snprintf(folder, sizeof folder, "/dev/shm/qb_fuzz_%s_XXXXXX", target);
        if (mkdtemp(folder) == nullptr) {
            std::snprintf(folder, sizeof folder, "/tmp/qb_fuzz_%s_XXXXXX", target);
            if (mkdtemp(folder) == nullptr)
                std::abort();
        }
        std::atexit(removeFolder);
    }
    return folder;
}

} // namespace fuzz_scratch
