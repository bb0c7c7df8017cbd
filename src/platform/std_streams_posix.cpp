// SPDX-License-Identifier: MIT
// std_streams.h on POSIX systems: flockfile and getc_unlocked, /dev/null through dup2, write(2)
// on descriptor 1.
#include "std_streams.h"

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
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
    // Text already buffered goes to the real standard error before the descriptor is switched.
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    // The way back is saved before the switch: if no copy can be made, saved_ is -1, descriptor 2
    // is left alone and the destructor does nothing.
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
    // Flushed before the descriptor is restored, so that text buffered during the quiet time still
    // ends in the null device.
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

bool writeStandardOutput(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    // A write may take only part: of 10 bytes with 4 written, the next turn starts at byte 4 with
    // 6 left.
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool standardOutputReaderGone(int error)
{
    // EPIPE is seen only where SIGPIPE does not end the process first.
    return error == EPIPE;
}

void holdClosedStandardStreams()
{
    // Ascending order matters, since open returns the lowest free number: with 0 open and 1 closed
    // it returns 1 itself, which then simply stays open.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

void useUtf8Console()
{
    // A terminal here shows the bytes it is given in its own encoding.
}

bool enableTerminalEscapes(std::FILE* /*stream*/)
{
    return true;
}

} // namespace qb::platform
