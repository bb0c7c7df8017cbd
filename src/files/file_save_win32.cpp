// SPDX-License-Identifier: MIT
// file_save.h on Windows: the target's folder is an open handle (shared for reading and writing
// but not for deletion, so it cannot be renamed or removed under a save), names are UTF-16 at
// the system edge (path_win32.h), a file's identity is its volume serial number and file index,
// "read-only" is its attribute (or a write that its ACL refuses), and the lock is LockFileEx on
// the lock file. A new file takes the folder's inherited ACL, as every file created there does.
#include "file_save.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "path_win32.h"
#include "qb_result.h"

namespace qb::files {

namespace {

HANDLE folderOf(const SaveTarget& target)
{
    return reinterpret_cast<HANDLE>(target.folder);
}

// The long path of name in the target's folder.
std::wstring pathIn(HANDLE folder, const char* name)
{
    std::wstring path = win32::pathOfHandle(folder);
    if (path.empty())
        return path;
    if (path.back() != L'\\')
        path += L'\\';
    return path + win32::widen(name);
}

// The facts of the file or folder open as handle.
bool factsOfHandle(HANDLE handle, FileFacts* facts)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return false;
    facts->device = info.dwVolumeSerialNumber;
    facts->inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts->mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    facts->owner = 0;
    facts->group = 0;
    facts->regular = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) ||
                             GetFileType(handle) != FILE_TYPE_DISK
                         ? 0
                         : 1;
    return true;
}

// Opens a file or folder only to ask about it (no access to its data), links followed.
HANDLE openForFacts(const std::wstring& path)
{
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The milliseconds between tries of a lock or a rename that another holder keeps.
constexpr int kRetryPauseMilliseconds = 20;

// Whether the lock file open as handle names this process as its holder.
bool heldByThisProcess(HANDLE handle)
{
    char text[32] = "";
    OVERLAPPED at = {};
    DWORD got = 0;
    if (!ReadFile(handle, text, sizeof text - 1, &got, &at) || got == 0)
        return false;
    text[got] = '\0';
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && (*end == '\n' || *end == '\0') && pid == currentProcessId();
}

void markHolder(HANDLE handle)
{
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", currentProcessId());
    LARGE_INTEGER start = {};
    DWORD written = 0;
    // An unmarked lock still excludes other processes; only this process's own nested save
    // would then wait for it.
    if (SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) && SetEndOfFile(handle))
        WriteFile(handle, text, static_cast<DWORD>(length), &written, nullptr);
}

// Whether the file open as handle is on its way out (another holder removed it).
bool deletePending(HANDLE handle)
{
    FILE_STANDARD_INFO info;
    return GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) &&
           info.DeletePending;
}

} // namespace

int32_t openSaveTarget(const char* path, SaveTarget* target)
{
    target->folder = -1;
    target->name[0] = '\0';
    target->exists = 0;
    std::memset(&target->facts, 0, sizeof target->facts);
    if (!path || !path[0])
        return kResultFailed;
    const std::size_t given = std::strlen(path);
    if (path[given - 1] == '/' || path[given - 1] == '\\')
        return kResultFailed;
    const std::wstring full = win32::longPath(path);
    const std::size_t slash = full.rfind(L'\\');
    if (full.empty() || slash == std::wstring::npos || win32::holdsReservedName(full))
        return kResultFailed;
    const std::wstring name = full.substr(slash + 1);
    const std::string utf8 = win32::narrow(name.c_str(), name.size());
    if (utf8.empty() || utf8.size() >= kNameRoom || utf8 == "." || utf8 == "..")
        return kResultFailed;
    std::wstring folderPath = full.substr(0, slash);
    // "\\?\C:" names the drive, not its root folder.
    if (folderPath.size() == 6 && folderPath[5] == L':')
        folderPath += L'\\';
    const HANDLE folder =
        CreateFileW(folderPath.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return kResultFailed;
    std::memcpy(target->name, utf8.c_str(), utf8.size() + 1);
    const HANDLE file = openForFacts(full);
    if (file != INVALID_HANDLE_VALUE) {
        const bool known = factsOfHandle(file, &target->facts);
        CloseHandle(file);
        if (!known) {
            CloseHandle(folder);
            return kResultFailed;
        }
        target->exists = 1;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        CloseHandle(folder);
        return kResultFailed;
    }
    target->folder = reinterpret_cast<intptr_t>(folder);
    return kResultOk;
}

void closeSaveTarget(SaveTarget* target)
{
    if (target->folder != -1)
        CloseHandle(folderOf(*target));
    target->folder = -1;
}

int32_t checkWritable(const SaveTarget& target)
{
    if (!target.exists)
        return kResultOk;
    if ((target.facts.mode & 0222) == 0)
        return kResultNotWritable;
    // The ACL decides too: open the file for writing its data, without changing it.
    const std::wstring path = pathIn(folderOf(target), target.name);
    const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_ACCESS_DENIED ? kResultNotWritable : kResultOk;
    CloseHandle(file);
    return kResultOk;
}

int32_t inheritFileFacts(intptr_t handle, const SaveTarget& target)
{
    if (!target.exists)
        return kResultOk;
    // The attributes users set on a file (hidden, not indexed, archive) stay; read-only never
    // reaches here (checkWritable).
    const std::wstring path = pathIn(folderOf(target), target.name);
    const DWORD old = GetFileAttributesW(path.c_str());
    if (old == INVALID_FILE_ATTRIBUTES)
        return kResultFailed;
    const DWORD kept = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept == 0)
        return kResultOk;
    FILE_BASIC_INFO info;
    if (!GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(handle), FileBasicInfo, &info,
                                      sizeof info))
        return kResultFailed;
    info.FileAttributes = (info.FileAttributes & ~FILE_ATTRIBUTE_NORMAL) | kept;
    return SetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), FileBasicInfo, &info,
                                      sizeof info)
               ? kResultOk
               : kResultFailed;
}

int32_t fileFacts(const char* path, FileFacts* facts)
{
    if (!path || !path[0])
        return kResultFailed;
    const std::wstring wide = win32::longPath(path);
    if (wide.empty() || win32::holdsReservedName(wide))
        return kResultFailed;
    const HANDLE file = openForFacts(wide);
    if (file == INVALID_HANDLE_VALUE)
        return kResultFailed;
    const bool known = factsOfHandle(file, facts);
    CloseHandle(file);
    return known ? kResultOk : kResultFailed;
}

int32_t standardInputFacts(FileFacts* facts)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    return input && input != INVALID_HANDLE_VALUE && factsOfHandle(input, facts) ? kResultOk
                                                                                 : kResultFailed;
}

int32_t lockSaveTarget(const SaveTarget& target, int32_t scope, SaveLock* lock)
{
    lock->fd = -1;
    lock->folder = -1;
    lock->owned = 0;
    if (target.folder == -1)
        return kResultFailed;
    std::snprintf(lock->name, sizeof lock->name, ".%.*s.lock", static_cast<int>(kStemRoom),
                  target.name);
    const std::wstring path = pathIn(folderOf(target), lock->name);
    if (path.empty())
        return kResultFailed;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMilliseconds);
    for (;;) {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // A lock file that its holder is removing refuses to open until it is gone.
        const DWORD openError = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (file == INVALID_HANDLE_VALUE && openError != ERROR_ACCESS_DENIED)
            return kResultFailed;
        if (file != INVALID_HANDLE_VALUE) {
            OVERLAPPED at = {};
            if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                           &at)) {
                if (!deletePending(file)) {
                    markHolder(file);
                    lock->fd = reinterpret_cast<intptr_t>(file);
                    lock->owned = 1;
                    return kResultOk;
                }
                CloseHandle(file);
                continue;
            }
            const DWORD error = GetLastError();
            if (error == ERROR_LOCK_VIOLATION && scope == kLockOrThisProcess &&
                heldByThisProcess(file)) {
                CloseHandle(file);
                return kResultOk;
            }
            CloseHandle(file);
            if (error != ERROR_LOCK_VIOLATION)
                return kResultFailed;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return kResultLocked;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMilliseconds));
    }
}

void unlockSaveTarget(SaveLock* lock)
{
    if (lock->fd != -1 && lock->owned) {
        // Marked for removal while still held, so that whoever opened it meanwhile sees it go
        // and opens the next one.
        FILE_DISPOSITION_INFO remove = {TRUE};
        SetFileInformationByHandle(reinterpret_cast<HANDLE>(lock->fd), FileDispositionInfo, &remove,
                                   sizeof remove);
    }
    if (lock->fd != -1)
        CloseHandle(reinterpret_cast<HANDLE>(lock->fd));
    lock->fd = -1;
    lock->folder = -1;
    lock->owned = 0;
}

long currentProcessId()
{
    return static_cast<long>(GetCurrentProcessId());
}

} // namespace qb::files
