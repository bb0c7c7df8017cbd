// SPDX-License-Identifier: MIT
// sound_file.h on POSIX systems: the descriptor of qb::files, which libsndfile closes with the
// file.
#include "sound_file.h"

#include <cerrno>

#include "file_read.h"

SNDFILE* openSoundFile(const std::string& path, SF_INFO* info, int* systemError)
{
    *systemError = 0;
    const int fd = qb::files::openReadDescriptor(path.c_str());
    if (fd < 0) {
        *systemError = errno;
        return nullptr;
    }
    return sf_open_fd(fd, SFM_READ, info, 1);
}
