// SPDX-License-Identifier: MIT
// std_streams.h on Windows: the C runtime's _lock_file and _getc_nolock, the NUL device through
// _dup2, _write on descriptor 1, the console's output code page and mode.
#include "std_streams.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

namespace qb::platform {

namespace {

constexpr int kStandardOutputFd = 1;
constexpr int kStandardErrorFd = 2;

// Longest single _write: its count is an unsigned int, its answer an int.
constexpr std::size_t kWriteChunk = std::size_t(1) << 30;

// The console's output code page before useUtf8Console, given back at exit.
UINT previousOutputCodePage = 0;

extern "C" void restoreOutputCodePage()
{
    // What is still buffered is shown in UTF-8 first.
    std::fflush(stdout);
    std::fflush(stderr);
    if (previousOutputCodePage != 0)
        SetConsoleOutputCP(previousOutputCodePage);
}

// The console behind stream, or nullptr when it is no console.
HANDLE consoleOf(std::FILE* stream)
{
    const int fd = _fileno(stream);
    if (fd < 0 || !_isatty(fd))
        return nullptr;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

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

bool writeStandardOutput(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const unsigned piece = static_cast<unsigned>(size < kWriteChunk ? size : kWriteChunk);
        const int n = _write(kStandardOutputFd, bytes, piece);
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
    if (error == EPIPE)
        return true;
    // A pipe refuses a write for no other reason than its reader's end being closed.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(kStandardOutputFd));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE;
}

void holdClosedStandardStreams()
{
    // The C runtime marks descriptors 0 to 2 open at start, on a null handle when the program
    // was given none: a file opened later never gets one of them, and a write to one fails.
}

void useUtf8Console()
{
    if (!consoleOf(stdout) && !consoleOf(stderr))
        return;
    const UINT previous = GetConsoleOutputCP();
    if (previous == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8))
        return;
    if (previousOutputCodePage == 0) {
        previousOutputCodePage = previous;
        std::atexit(restoreOutputCodePage);
    }
}

bool enableTerminalEscapes(std::FILE* stream)
{
    const HANDLE console = consoleOf(stream);
    DWORD mode = 0;
    if (!console || !GetConsoleMode(console, &mode))
        return false;
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)
        return true;
    return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

} // namespace qb::platform
