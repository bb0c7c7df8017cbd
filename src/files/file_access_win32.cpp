// SPDX-License-Identifier: MIT
// mayAccess (file_read.h) on Windows: the file or folder opened with the rights asked for, so
// that its ACL and the read-only attribute decide as they would for the real open. For a folder
// FILE_READ_DATA is listing it and FILE_WRITE_DATA making files in it; backup semantics let the
// folder open at all.
#include "file_read.h"

#include <string>

#include "path_win32.h"

namespace qb::files {

int32_t mayAccess(const char* path, int32_t access)
{
    const std::wstring wide = path && path[0] ? win32::longPath(path) : std::wstring();
    if (wide.empty() || win32::holdsReservedName(wide))
        return 0;
    DWORD rights = FILE_READ_ATTRIBUTES;
    if (access & kMayRead)
        rights |= FILE_READ_DATA;
    if (access & kMayWrite)
        rights |= FILE_WRITE_DATA;
    const HANDLE handle =
        CreateFileW(wide.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        // Another program holding it without sharing says nothing about the permission.
        return GetLastError() == ERROR_SHARING_VIOLATION ? 1 : 0;
    CloseHandle(handle);
    return 1;
}

} // namespace qb::files
