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
#include "file_save.h"

#include <chrono>
#include <cstdio>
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
constexpr int RenameRetryMilliseconds = 2000;
constexpr int RenamePauseMilliseconds = 25;

bool markForDeletion(HANDLE file, bool remove)
{
    FILE_DISPOSITION_INFO disposition = {remove ? TRUE : FALSE};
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
        std::chrono::steady_clock::now() + std::chrono::milliseconds(RenameRetryMilliseconds);
    for (;;) {
        if (SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(bytes)))
            return true;
        if (!win32::isTransientSharingError(GetLastError()) ||
            std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(RenamePauseMilliseconds));
    }
}

} // namespace

const char* textLineEnd()
{
    return "\r\n";
}

int32_t replaceFile(const char* path, ContentWriter write, void* context)
{
    if (!path || !path[0] || !write)
        return ResultFailed;
    SaveTarget target;
    if (openSaveTarget(path, &target) != ResultOk)
        return ResultFailed;
    int32_t result = ResultFailed;
    std::wstring folder = win32::pathOfHandle(reinterpret_cast<HANDLE>(target.folder));
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    // A folder, a device or a pipe is never replaced, nor a file that may not be written.
    if (folder.empty() || (target.exists && !target.facts.regular)) {
        result = ResultFailed;
    } else if (checkWritable(target) != ResultOk) {
        result = ResultNotWritable;
    } else {
        HANDLE file = INVALID_HANDLE_VALUE;
        for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
            char tempName[NameRoom];
            if (temporaryName(target.name, tempName, sizeof tempName) != ResultOk)
                break;
            const std::wstring tempPath = folder + win32::widen(tempName);
            file = CreateFileW(tempPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        if (file != INVALID_HANDLE_VALUE) {
            const std::wstring targetPath = folder + win32::widen(target.name);
            const bool written =
                markForDeletion(file, true) &&
                inheritFileFacts(reinterpret_cast<intptr_t>(file), target) == ResultOk &&
                writeContent(file, write, context) && markForDeletion(file, false) &&
                renameOver(file, targetPath);
            if (!written)
                markForDeletion(file, true);
            CloseHandle(file);
            result = written ? ResultOk : ResultFailed;
        }
    }
    closeSaveTarget(&target);
    return result;
}

} // namespace qb::files
