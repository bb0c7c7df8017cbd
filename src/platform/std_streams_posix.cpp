// SPDX-License-Identifier: MIT
// std_streams.h on POSIX systems: flockfile and getc_unlocked, /dev/null through dup2.
#include "std_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace qb::platform {

StreamLock::StreamLock(std::FILE* file) : file_(file)
{
    flockfile(file_);
}

StreamLock::~StreamLock()
{
    funlockfile(file_);
}

int getCharUnlocked(std::FILE* file)
{
    return getc_unlocked(file);
}

QuietStandardError::QuietStandardError()
{
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0 && ::dup2(null, STDERR_FILENO) < 0) {
        ::close(saved_);
        saved_ = -1;
    }
    ::close(null);
}

QuietStandardError::~QuietStandardError()
{
    if (saved_ < 0)
        return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

void useBinaryMode(std::FILE* /*stream*/)
{
    // A POSIX stream carries bytes as they are.
}

bool isTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) == 1;
}

} // namespace qb::platform
