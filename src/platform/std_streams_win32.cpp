// SPDX-License-Identifier: MIT
// std_streams.h on Windows: the C runtime's _lock_file and _getc_nolock, the NUL device through
// _dup2.
#include "std_streams.h"

#include <fcntl.h>
#include <io.h>

namespace qb::platform {

namespace {

constexpr int StandardErrorFd = 2;

} // namespace

StreamLock::StreamLock(std::FILE* file) : file_(file)
{
    _lock_file(file_);
}

StreamLock::~StreamLock()
{
    _unlock_file(file_);
}

int getCharUnlocked(std::FILE* file)
{
    return _getc_nolock(file);
}

QuietStandardError::QuietStandardError()
{
    std::fflush(stderr);
    const int null = _open("NUL", _O_WRONLY | _O_NOINHERIT);
    if (null < 0)
        return;
    saved_ = _dup(StandardErrorFd);
    if (saved_ >= 0 && _dup2(null, StandardErrorFd) < 0) {
        _close(saved_);
        saved_ = -1;
    }
    _close(null);
}

QuietStandardError::~QuietStandardError()
{
    if (saved_ < 0)
        return;
    std::fflush(stderr);
    _dup2(saved_, StandardErrorFd);
    _close(saved_);
}

} // namespace qb::platform
