// SPDX-License-Identifier: MIT
// std_streams.h on Windows: the C runtime's _lock_file and _getc_nolock, the NUL device through
// _dup2.
#include "std_streams.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace qb::platform {

namespace {

constexpr int kStandardErrorFd = 2;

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
    saved_ = _dup(kStandardErrorFd);
    if (saved_ >= 0 && _dup2(null, kStandardErrorFd) < 0) {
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
    _dup2(saved_, kStandardErrorFd);
    _close(saved_);
}

void useBinaryMode(std::FILE* stream)
{
    _setmode(_fileno(stream), _O_BINARY);
}

bool isTerminal(std::FILE* stream)
{
    return _isatty(_fileno(stream)) != 0;
}

} // namespace qb::platform
