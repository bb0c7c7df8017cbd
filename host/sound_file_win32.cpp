// SPDX-License-Identifier: MIT
// sound_file.h on Windows: sf_wchar_open with the long UTF-16 path. (A C runtime descriptor
// would not do: libsndfile reads through the system handle behind it and closes that handle
// itself, leaving the runtime's descriptor to a handle that is gone.)
#include "sound_file.h"

#include <cerrno>

#include "path_win32.h"

SNDFILE* openSoundFile(const std::string& path, SF_INFO* info, int* systemError)
{
    *systemError = 0;
    const std::wstring wide = qb::files::win32::longPath(path.c_str());
    if (wide.empty() || qb::files::win32::holdsReservedName(wide)) {
        *systemError = ENOENT;
        return nullptr;
    }
    return sf_wchar_open(wide.c_str(), SFM_READ, info);
}
