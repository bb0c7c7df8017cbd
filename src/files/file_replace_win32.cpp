// SPDX-License-Identifier: MIT
// replaceFile (file_save.h) on Windows.
//
// rename() cannot replace a file here, so the replace works by handle: the temporary file is
// created beside the target with a fresh name, marked for deletion at once (a process killed
// while writing it leaves nothing behind), written through a binary stream on a second handle,
// flushed to the disk (FlushFileBuffers), unmarked, and renamed over the target with
// SetFileInformationByHandle(FileRenameInfo), which replaces it in one step. A virus scanner or
// an indexer that holds the target open for a moment makes that rename fail with a sharing
// error; it is retried for a while before the save gives up. On any failure the temporary file
// is marked for deletion again and goes with its handle.
//
// The mark cannot stay up to the rename: a file marked for deletion cannot be renamed (and
// where it can, it would still be deleted under its new name). So a process killed right after
// creating the file or right between unmarking and renaming leaves its temporary file behind;
// each pending file first removes the target's temporary files whose process is gone and that
// no one holds open.
#include "file_save.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <thread>
#include <vector>

#include "path_win32.h"
#include "qb_result.h"

namespace qb::files {

namespace {

// How long a rename over the target is retried while another program holds the target.
constexpr int kRenameRetryMilliseconds = 2000;
constexpr int kRenamePauseMilliseconds = 25;

bool markForDeletion(HANDLE file, bool remove)
{
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Writes the content through a stream on a duplicate of the handle (closing the stream closes
// the duplicate only), then flushes the file to the disk.
bool writeContent(HANDLE file, ContentWriter write, void* context)
{
    HANDLE copy = nullptr;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, file, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return false;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        CloseHandle(copy);
        return false;
    }
    std::FILE* out = _fdopen(fd, "wb");
    if (!out) {
        _close(fd);
        return false;
    }
    bool ok = write(out, context);
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    return ok && FlushFileBuffers(file) != 0;
}

// Renames the open file to path, replacing what is there; retried while another program holds
// the target.
bool renameOver(HANDLE file, const std::wstring& path)
{
    const std::size_t bytes = sizeof(FILE_RENAME_INFO) + path.size() * sizeof(wchar_t);
    std::vector<unsigned char> room(bytes, 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(room.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    path.copy(rename->FileName, path.size());
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kRenameRetryMilliseconds);
    for (;;) {
        if (SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(bytes)))
            return true;
        if (!win32::isTransientSharingError(GetLastError()) ||
            std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRenamePauseMilliseconds));
    }
}

// Sets errno from the system's last error, for the callers' messages.
void takeLastError()
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        errno = ENOMEM;
        break;
    default:
        errno = EIO;
        break;
    }
}

// Whether the process with this id has ended (or never was).
bool processGone(long pid)
{
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                       static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Removes the temporary files of the target named name in folder (its long path with a trailing
// backslash) that a killed process left: those whose process is gone and that open for
// deletion with no sharing at all, so that no one, a writer or a reader, has them open.
void removeStaleTemporaries(const std::wstring& folder, const char* name)
{
    // Only the entries that start as its temporary names do (".<name>."), so that a save into a
    // large folder, or each file of a batch, does not read the whole folder.
    char prefix[kTemporaryPrefixRoom];
    temporaryNamePrefix(name, prefix);
    WIN32_FIND_DATAW found;
    const HANDLE search =
        FindFirstFileExW((folder + win32::widen(prefix) + L"*").c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::string entry = win32::narrow(found.cFileName, std::wcslen(found.cFileName));
        long pid = 0;
        if (!isTemporaryNameOf(entry.c_str(), name, &pid) || pid == currentProcessId() ||
            !processGone(pid))
            continue;
        const HANDLE stale = CreateFileW((folder + found.cFileName).c_str(), DELETE, 0, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (stale == INVALID_HANDLE_VALUE)
            continue;
        markForDeletion(stale, true);
        CloseHandle(stale);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring folderPathOf(const SaveTarget& target)
{
    std::wstring folder = win32::pathOfHandle(reinterpret_cast<HANDLE>(target.folder));
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    return folder;
}

} // namespace

const char* textLineEnd()
{
    return "\r\n";
}

int32_t beginPendingFile(SaveTarget* target, int32_t removeOnSignals, PendingFile* pending)
{
    // Nothing to do for removeOnSignals: the temporary file is marked for deletion until the
    // commit, so a process that ends in any way leaves nothing behind.
    (void)removeOnSignals;
    pending->target = *target;
    target->folder = -1;
    pending->handle = -1;
    pending->temporaryName[0] = '\0';
    const std::wstring folder = folderPathOf(pending->target);
    if (!folder.empty())
        removeStaleTemporaries(folder, pending->target.name);
    // The replacement of an encrypted file is encrypted from its first byte.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (!folder.empty() && pending->target.exists) {
        const DWORD old = GetFileAttributesW((folder + win32::widen(pending->target.name)).c_str());
        if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_ENCRYPTED))
            attributes = FILE_ATTRIBUTE_ENCRYPTED;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; !folder.empty() && attempt < 100 && file == INVALID_HANDLE_VALUE;
         ++attempt) {
        if (temporaryName(pending->target.name, pending->temporaryName,
                          sizeof pending->temporaryName) != kResultOk)
            break;
        const std::wstring path = folder + win32::widen(pending->temporaryName);
        // The creator gets what it asks for on a new file: the access to give it the old
        // file's ACL and owner (inheritFileFacts) comes with the handle.
        file = CreateFileW(path.c_str(),
                           GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC | WRITE_OWNER,
                           FILE_SHARE_READ, nullptr, CREATE_NEW, attributes, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        takeLastError();
        closeSaveTarget(&pending->target);
        pending->temporaryName[0] = '\0';
        return kResultFailed;
    }
    pending->handle = reinterpret_cast<intptr_t>(file);
    if (!markForDeletion(file, true)) {
        takeLastError();
        const int error = errno;
        abandonPendingFile(pending);
        errno = error;
        return kResultFailed;
    }
    if (inheritFileFacts(pending->handle, pending->target) != kResultOk) {
        abandonPendingFile(pending);
        return kPendingFactsNotKept;
    }
    return kResultOk;
}

int32_t writePendingFile(PendingFile* pending, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(pending->handle), bytes, piece, &written,
                       nullptr) ||
            written == 0) {
            takeLastError();
            return kResultFailed;
        }
        bytes += written;
        size -= written;
    }
    return kResultOk;
}

int32_t commitPendingFile(PendingFile* pending)
{
    if (pending->handle == -1)
        return kResultFailed;
    const HANDLE file = reinterpret_cast<HANDLE>(pending->handle);
    const std::wstring folder = folderPathOf(pending->target);
    const bool renamed = !folder.empty() && FlushFileBuffers(file) &&
                         markForDeletion(file, false) &&
                         renameOver(file, folder + win32::widen(pending->target.name));
    if (!renamed) {
        takeLastError();
        const int error = errno;
        abandonPendingFile(pending);
        errno = error;
        return kResultFailed;
    }
    CloseHandle(file);
    pending->handle = -1;
    pending->temporaryName[0] = '\0';
    closeSaveTarget(&pending->target);
    return kResultOk;
}

void abandonPendingFile(PendingFile* pending)
{
    if (pending->handle != -1) {
        const HANDLE file = reinterpret_cast<HANDLE>(pending->handle);
        markForDeletion(file, true);
        CloseHandle(file);
    }
    pending->handle = -1;
    pending->temporaryName[0] = '\0';
    closeSaveTarget(&pending->target);
}

int32_t replaceFile(const char* path, ContentWriter write, void* context)
{
    if (!path || !path[0] || !write)
        return kResultFailed;
    SaveTarget target;
    if (openSaveTarget(path, &target) != kResultOk)
        return kResultFailed;
    // A folder, a device or a pipe is never replaced, nor a file that may not be written.
    if (target.exists && !target.facts.regular) {
        closeSaveTarget(&target);
        return kResultFailed;
    }
    if (checkWritable(target) != kResultOk) {
        closeSaveTarget(&target);
        return kResultNotWritable;
    }
    PendingFile pending;
    if (beginPendingFile(&target, 0, &pending) != kResultOk)
        return kResultFailed;
    if (!writeContent(reinterpret_cast<HANDLE>(pending.handle), write, context)) {
        abandonPendingFile(&pending);
        return kResultFailed;
    }
    return commitPendingFile(&pending);
}

} // namespace qb::files
