// SPDX-License-Identifier: MIT
// The fuzz targets' scratch folder: made once per process in /dev/shm (or /tmp) and removed at
// exit; it is empty between inputs, since each input's files are removed after it ran. Kept in
// a plain array, which outlives every exit handler.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#ifdef _WIN32
#include <filesystem>
#include <process.h>
#endif
#include <unistd.h>

namespace fuzz_scratch {

inline char folder[512];

inline void removeFolder()
{
    if (folder[0] != '\0')
        ::rmdir(folder);
}

// The folder, named qb_fuzz_<target>_XXXXXX.
inline std::string dir(const char* target)
{
    if (folder[0] == '\0') {
#ifdef _WIN32
        // No mkdtemp: the first free name of the process id and a counter in the temporary
        // folder.
        const std::string base = std::filesystem::temp_directory_path().string();
        for (int i = 0;; ++i) {
            std::snprintf(folder, sizeof folder, "%s\\qb_fuzz_%s_%d_%d", base.c_str(), target,
                          _getpid(), i);
            std::error_code error;
            if (std::filesystem::create_directory(folder, error))
                break;
            if (i == 1000)
                std::abort();
        }
#else
        std::snprintf(folder, sizeof folder, "/dev/shm/qb_fuzz_%s_XXXXXX", target);
        if (mkdtemp(folder) == nullptr) {
            std::snprintf(folder, sizeof folder, "/tmp/qb_fuzz_%s_XXXXXX", target);
            if (mkdtemp(folder) == nullptr)
                std::abort();
        }
#endif
        std::atexit(removeFolder);
    }
    return folder;
}

} // namespace fuzz_scratch
