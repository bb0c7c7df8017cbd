// SPDX-License-Identifier: MIT
// file_read.h on Windows: UTF-8 names become long UTF-16 paths (path_win32.h), files are opened
// with CreateFileW and read with ReadFile, sizes are 64-bit (GetFileSizeEx), reserved device
// names are refused before the system sees them.
#include "file_read.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <string>

#include "path_win32.h"

namespace qb::files {

namespace {

// ReadFile keeps the handle as an integer; INVALID_HANDLE_VALUE is -1 there, the same mark for
// "none" as on POSIX.
HANDLE handleOf(const ReadFile& file)
{
    return reinterpret_cast<HANDLE>(file.handle);
}

// The kind of what path names, from its attributes.
int32_t kindOfPath(const std::wstring& path)
{
    if (path.empty())
        return kFileMissing;
    if (win32::holdsReservedName(path))
        return kFileOther;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // ERROR_PATH_NOT_FOUND is a missing folder on the way. Other errors, such as denied
        // access, leave open that something is there, hence kFileUnreadable.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                       error == ERROR_INVALID_NAME
                   ? kFileMissing
                   : kFileUnreadable;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return kFileFolder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return kFileOther;
    return kFileRegular;
}

// Longest single ReadFile call: its count is 32 bits.
constexpr std::size_t kReadChunk = std::size_t(1) << 30;

} // namespace

int32_t fileKind(const char* path)
{
    return path && path[0] ? kindOfPath(win32::longPath(path)) : kFileMissing;
}

int32_t openReadFile(const char* path, ReadFile* file)
{
    file->handle = -1;
    file->size = 0;
    if (!path || !path[0])
        return kFileMissing;
    const std::wstring wide = win32::longPath(path);
    // The kind is settled by name first, so that a folder or a reserved name is answered without
    // any open.
    const int32_t kind = kindOfPath(wide);
    if (kind != kFileRegular)
        return kind;
    // Sharing everything lets other programs write, rename or delete the file while it is open, so
    // the size stored below may go out of date.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? kFileMissing : kFileUnreadable;
    LARGE_INTEGER size;
    // Attributes alone do not prove a disk file, so the opened handle is asked as well before its
    // size is taken.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return kFileOther;
    }
    if (!GetFileSizeEx(handle, &size) || size.QuadPart < 0) {
        CloseHandle(handle);
        return kFileUnreadable;
    }
    file->handle = reinterpret_cast<intptr_t>(handle);
    file->size = static_cast<uint64_t>(size.QuadPart);
    return kFileRegular;
}

int64_t readFile(const ReadFile& file, void* buffer, std::size_t room)
{
    DWORD got = 0;
    // A request of 3 GiB is cut to 1 GiB, so a full read may take several calls; the count
    // returned tells how far this one got.
    const DWORD wanted = static_cast<DWORD>(room < kReadChunk ? room : kReadChunk);
    if (!::ReadFile(handleOf(file), buffer, wanted, &got, nullptr))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return static_cast<int64_t>(got);
}

int64_t readFileAt(const ReadFile& file, uint64_t offset, void* buffer, std::size_t room)
{
    OVERLAPPED at = {};
    // The offset travels as two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(room < kReadChunk ? room : kReadChunk);
    // With an OVERLAPPED offset, a synchronous read starting at or past the end fails with
    // ERROR_HANDLE_EOF instead of succeeding with 0 bytes, so that error becomes 0. The call also
    // moves the handle's file position.
    if (!::ReadFile(handleOf(file), buffer, wanted, &got, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return static_cast<int64_t>(got);
}

void closeReadFile(ReadFile* file)
{
    if (file->handle != -1)
        CloseHandle(handleOf(*file));
    file->handle = -1;
}

int openReadDescriptor(const char* path)
{
    const std::wstring wide = path && path[0] ? win32::longPath(path) : std::wstring();
    if (wide.empty() || win32::holdsReservedName(wide)) {
        // No runtime call has failed at this point, so errno is set by hand to keep the promise
        // that -1 comes with a reason.
        errno = ENOENT;
        return -1;
    }
    // _O_BINARY stops the runtime from translating line ends and taking Ctrl-Z as the end;
    // _O_NOINHERIT keeps the descriptor out of child processes.
    return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

std::FILE* openStream(const char* path, const char* mode)
{
    if (!path || !path[0] || !mode)
        return nullptr;
    const std::wstring wide = win32::longPath(path);
    if (wide.empty() || win32::holdsReservedName(wide))
        return nullptr;
    // _wfopen takes both arguments as wide strings, so the mode is converted too.
    return _wfopen(wide.c_str(), win32::widen(mode).c_str());
}

} // namespace qb::files
