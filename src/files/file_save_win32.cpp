// SPDX-License-Identifier: MIT
// file_save.h on Windows: the target's folder is an open handle (shared for reading and writing
// but not for deletion, so it cannot be renamed or removed under a save), names are UTF-16 at
// the system edge (path_win32.h), a file's identity is its volume serial number and file index,
// "read-only" is its attribute (or a write that its ACL refuses), and the lock is LockFileEx on
// the lock file. The target is the file that symbolic links and junctions lead to, as the
// system names it once opened (GetFinalPathNameByHandleW); a link to no file is followed by its
// reparse data. A new file takes the folder's inherited ACL, as every file created there does;
// a replacement also gets the old file's own ACL entries, its owner where the system allows it
// and the attributes users set.
#include "file_save.h"

#include <aclapi.h>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <winioctl.h>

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

constexpr int kMaxLinkHops = 40;

// The reparse data of a symbolic link (the system's REPARSE_DATA_BUFFER for that tag).
struct SymbolicLinkData
{
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    DWORD flags;
    wchar_t path[1];
};

constexpr DWORD kSymbolicLinkRelative = 1; // SYMLINK_FLAG_RELATIVE

enum class Link { None, Followed, Unfollowable };

// What stands at path, which does not open as a file: nothing (a new file is made there), a
// symbolic link to a file that is not there (next: where the link leads), or a link that cannot
// be followed (a junction to no folder, another kind of reparse point).
Link linkAt(const std::wstring& path, std::wstring* next)
{
    const HANDLE link = CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (link == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? Link::None : Link::Unfollowable;
    std::vector<unsigned char> room(MAXIMUM_REPARSE_DATA_BUFFER_SIZE, 0);
    DWORD got = 0;
    const bool read = DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, room.data(),
                                      static_cast<DWORD>(room.size()), &got, nullptr) != 0;
    CloseHandle(link);
    const auto* data = reinterpret_cast<const SymbolicLinkData*>(room.data());
    const std::size_t header = offsetof(SymbolicLinkData, path);
    if (!read || got < header || data->tag != IO_REPARSE_TAG_SYMLINK ||
        header + data->substituteOffset + data->substituteLength > got ||
        data->substituteLength == 0)
        return Link::Unfollowable;
    const std::wstring substitute(data->path + data->substituteOffset / sizeof(wchar_t),
                                  data->substituteLength / sizeof(wchar_t));
    if (data->flags & kSymbolicLinkRelative) {
        // Relative to the folder that holds the link, as the system has it (past junctions).
        const std::wstring folderPath = win32::folderOfPath(path);
        const HANDLE folder =
            folderPath.empty()
                ? INVALID_HANDLE_VALUE
                : CreateFileW(folderPath.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder == INVALID_HANDLE_VALUE)
            return Link::Unfollowable;
        std::wstring base = win32::pathOfHandle(folder);
        CloseHandle(folder);
        if (base.empty())
            return Link::Unfollowable;
        if (base.back() != L'\\')
            base += L'\\';
        *next = win32::withoutDotParts(base + substitute);
        return Link::Followed;
    }
    // An absolute link names the system's object path: "\??\C:\..." or "\??\UNC\...".
    if (substitute.rfind(L"\\??\\", 0) != 0)
        return Link::Unfollowable;
    *next = win32::withoutDotParts(L"\\\\?\\" + substitute.substr(4));
    return Link::Followed;
}

// The file that path leads to through symbolic links and junctions: its long path as the system
// names it, and whether it is there (its facts then). A path at which nothing stands, or a link
// to a file that is not there, gives the path where the new file is made.
bool resolveTarget(const std::wstring& path, std::wstring* real, bool* exists, FileFacts* facts)
{
    std::wstring current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        const HANDLE file = openForFacts(current);
        if (file != INVALID_HANDLE_VALUE) {
            *real = win32::pathOfHandle(file);
            const bool known = !real->empty() && factsOfHandle(file, facts);
            CloseHandle(file);
            *exists = true;
            return known;
        }
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return false;
        std::wstring next;
        switch (linkAt(current, &next)) {
        case Link::None:
            *real = current;
            *exists = false;
            return true;
        case Link::Followed:
            current = next;
            break;
        case Link::Unfollowable:
            return false;
        }
    }
    return false;
}

void freeSecurity(void* descriptor)
{
    LocalFree(descriptor);
}
using SecurityHold = std::unique_ptr<void, decltype(&freeSecurity)>;

// Gives made the owner and group of the old file where this process may (the owner only with
// the restore privilege, or when it is the saver anyway); the group alone when the owner cannot
// be given. Neither failing fails the save: the file then is the saver's, as a new one would be.
void keepOwner(HANDLE made, PSID owner, PSID group)
{
    PSID nowOwner = nullptr;
    PSID nowGroup = nullptr;
    PSECURITY_DESCRIPTOR now = nullptr;
    if (GetSecurityInfo(made, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, &nowOwner,
                        &nowGroup, nullptr, nullptr, &now) != ERROR_SUCCESS)
        return;
    const SecurityHold hold(now, freeSecurity);
    const bool sameOwner = !owner || (nowOwner && EqualSid(owner, nowOwner));
    const bool sameGroup = !group || (nowGroup && EqualSid(group, nowGroup));
    if (!sameOwner &&
        SetSecurityInfo(made, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | (group ? GROUP_SECURITY_INFORMATION : 0),
                        owner, group, nullptr, nullptr) == ERROR_SUCCESS)
        return;
    if (!sameGroup)
        SetSecurityInfo(made, SE_FILE_OBJECT, GROUP_SECURITY_INFORMATION, nullptr, group, nullptr,
                        nullptr);
}

// The ACEs of acl that pass keep, appended to aces.
template <typename Keep> void collectAces(PACL acl, Keep keep, std::vector<ACE_HEADER*>* aces)
{
    for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (GetAce(acl, i, &ace) && keep(static_cast<ACE_HEADER*>(ace)))
            aces->push_back(static_cast<ACE_HEADER*>(ace));
    }
}

// Gives made the old file's own DACL entries: a protected DACL whole and protected; an inheriting
// one as its explicit entries before the entries made inherits from the folder (the same folder
// as the old file's), still inheriting. A DACL of inherited entries only is what made has already.
bool keepDacl(HANDLE made, PACL dacl, bool isProtected)
{
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    if (!dacl) // no DACL at all: everyone may do anything, as before
        return SetSecurityInfo(made, SE_FILE_OBJECT, what, nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
    std::vector<ACE_HEADER*> aces;
    collectAces(
        dacl,
        [&](const ACE_HEADER* ace) { return isProtected || !(ace->AceFlags & INHERITED_ACE); },
        &aces);
    if (!isProtected && aces.empty())
        return true;
    PACL madeDacl = nullptr;
    PSECURITY_DESCRIPTOR madeSecurity = nullptr;
    if (!isProtected &&
        GetSecurityInfo(made, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        &madeDacl, nullptr, &madeSecurity) != ERROR_SUCCESS)
        return false;
    const SecurityHold hold(madeSecurity, freeSecurity);
    if (!isProtected)
        collectAces(
            madeDacl, [](const ACE_HEADER* ace) { return (ace->AceFlags & INHERITED_ACE) != 0; },
            &aces);
    std::size_t size = sizeof(ACL);
    for (const ACE_HEADER* ace : aces)
        size += ace->AceSize;
    if (size > 0xFFFF)
        return false;
    // The revision the entries need: the higher of the two lists'.
    DWORD revision = dacl->AclRevision;
    if (madeDacl && madeDacl->AclRevision > revision)
        revision = madeDacl->AclRevision;
    std::vector<DWORD> room((size + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    auto* acl = reinterpret_cast<PACL>(room.data());
    if (!InitializeAcl(acl, static_cast<DWORD>(size), revision))
        return false;
    for (ACE_HEADER* ace : aces) {
        if (!AddAce(acl, revision, MAXDWORD, ace, ace->AceSize))
            return false;
    }
    return SetSecurityInfo(made, SE_FILE_OBJECT, what, nullptr, nullptr, acl, nullptr) ==
           ERROR_SUCCESS;
}

// The old file's owner, group and own DACL entries on made. Reading them or giving made the
// DACL failing fails the save (the new file would lose or widen who may use it); a volume that
// keeps no ACLs (FAT) has none to give.
bool keepSecurity(HANDLE old, HANDLE made)
{
    DWORD volumeFlags = 0;
    if (GetVolumeInformationByHandleW(old, nullptr, 0, nullptr, nullptr, &volumeFlags, nullptr,
                                      0) &&
        !(volumeFlags & FILE_PERSISTENT_ACLS))
        return true;
    PSID owner = nullptr;
    PSID group = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (GetSecurityInfo(old, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                            DACL_SECURITY_INFORMATION,
                        &owner, &group, &dacl, nullptr, &security) != ERROR_SUCCESS)
        return false;
    const SecurityHold hold(security, freeSecurity);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(security, &control, &revision))
        return false;
    keepOwner(made, owner, group);
    return keepDacl(made, dacl, (control & SE_DACL_PROTECTED) != 0);
}

// The attributes users set on a file (hidden, system, not indexed) stay, and archive is set as
// on every changed file; read-only never reaches here (checkWritable). An encrypted file's
// replacement must be encrypted too (it is made so, beginPendingFile).
bool keepAttributes(HANDLE old, HANDLE made)
{
    FILE_BASIC_INFO before;
    FILE_BASIC_INFO info;
    if (!GetFileInformationByHandleEx(old, FileBasicInfo, &before, sizeof before) ||
        !GetFileInformationByHandleEx(made, FileBasicInfo, &info, sizeof info))
        return false;
    if ((before.FileAttributes & FILE_ATTRIBUTE_ENCRYPTED) &&
        !(info.FileAttributes & FILE_ATTRIBUTE_ENCRYPTED))
        return false;
    const DWORD kept =
        before.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if ((info.FileAttributes & kept) == kept)
        return true;
    info.FileAttributes = (info.FileAttributes & ~FILE_ATTRIBUTE_NORMAL) | kept;
    return SetFileInformationByHandle(made, FileBasicInfo, &info, sizeof info) != 0;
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
    if (full.empty() || win32::holdsReservedName(full))
        return kResultFailed;
    std::wstring real;
    bool exists = false;
    if (!resolveTarget(full, &real, &exists, &target->facts))
        return kResultFailed;
    const std::wstring folderPath = win32::folderOfPath(real);
    if (folderPath.empty())
        return kResultFailed;
    const std::wstring name = real.substr(real.rfind(L'\\') + 1);
    const std::string utf8 = win32::narrow(name.c_str(), name.size());
    if (utf8.empty() || utf8.size() >= kNameRoom || utf8 == "." || utf8 == "..")
        return kResultFailed;
    const HANDLE folder =
        CreateFileW(folderPath.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return kResultFailed;
    std::memcpy(target->name, utf8.c_str(), utf8.size() + 1);
    target->exists = exists ? 1 : 0;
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
    const HANDLE made = reinterpret_cast<HANDLE>(handle);
    const std::wstring path = pathIn(folderOf(target), target.name);
    const HANDLE old = path.empty()
                           ? INVALID_HANDLE_VALUE
                           : CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (old == INVALID_HANDLE_VALUE)
        return kResultFailed;
    const bool kept = keepSecurity(old, made) && keepAttributes(old, made);
    CloseHandle(old);
    return kept ? kResultOk : kResultFailed;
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
    std::snprintf(lock->name, sizeof lock->name, ".%.*s.lock", stemLength(target.name),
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
