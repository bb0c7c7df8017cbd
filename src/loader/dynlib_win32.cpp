// SPDX-License-Identifier: MIT
// Dynamic libraries on Windows: the one file that calls LoadLibraryExW and its kin. Names are
// UTF-8 inside and UTF-16 at the system's edge. A library named with a folder is loaded from
// that file alone, and the libraries it imports are looked for beside it and in the system's
// folders (LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS). A bare name is
// looked for in the folder of the object that holds this code (the module's), then the
// program's folder, then System32: never in the working folder or along PATH. No load ever
// shows the system's error box for a missing library (SetThreadErrorMode).
#include <windows.h>

#include <string>

#include "dynlib.h"

namespace {

// UTF-8 as UTF-16; a name that is not valid UTF-8 is read in the ANSI code page.
std::wstring widen(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    UINT page = CP_UTF8;
    DWORD flags = MB_ERR_INVALID_CHARS;
    int wide = MultiByteToWideChar(page, flags, text.data(), length, nullptr, 0);
    if (wide <= 0) {
        page = CP_ACP;
        flags = 0;
        wide = MultiByteToWideChar(page, flags, text.data(), length, nullptr, 0);
    }
    if (wide <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(page, flags, text.data(), length, &out[0], wide);
    return out;
}

std::string narrow(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &out[0], bytes, nullptr, nullptr);
    return out;
}

// The file name of a loaded object (module or program), without the "\\?\" of a long path.
std::wstring moduleFileName(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
    if (path.rfind(L"\\\\?\\", 0) == 0 && path.rfind(L"\\\\?\\UNC\\", 0) != 0)
        path.erase(0, 4);
    return path;
}

std::wstring folderOfFile(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Loads one file, with no error box and with its imports looked for beside it and in the
// system's folders only.
HMODULE loadFile(const std::wstring& path)
{
    DWORD previous = 0;
    const BOOL quiet =
        SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
    HMODULE module = LoadLibraryExW(
        path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // Systems without the search flags refuse them as a parameter; the altered search path
    // starts from the library's own folder as well.
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD error = GetLastError();
    if (quiet)
        SetThreadErrorMode(previous, nullptr);
    SetLastError(error);
    return module;
}

// An absolute path for a name with a folder in it.
std::wstring absolutePath(const std::wstring& name)
{
    const DWORD room = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (room == 0)
        return name;
    std::wstring full(room, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), room, &full[0], nullptr);
    if (length == 0 || length >= room)
        return name;
    full.resize(length);
    return full;
}

// A bare name from the module's folder, the program's folder, then System32.
HMODULE loadByName(const std::wstring& name)
{
    std::wstring folders[3];
    HMODULE self = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&platformLoadLibraryUtf8), &self))
        folders[0] = folderOfFile(moduleFileName(self));
    folders[1] = folderOfFile(moduleFileName(nullptr));
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        folders[2].assign(system, length);
    SetLastError(ERROR_MOD_NOT_FOUND);
    for (const std::wstring& folder : folders) {
        if (folder.empty())
            continue;
        const std::wstring path = folder + L"\\" + name;
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        if (HMODULE module = loadFile(path))
            return module;
    }
    return nullptr;
}

std::string systemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
    if (text)
        LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : narrow(message);
}

} // namespace

void* platformLoadLibraryUtf8(const char* fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    const std::wstring name = widen(fileName);
    if (name.empty())
        return nullptr;
    if (name.find_first_of(L"\\/") == std::wstring::npos)
        return reinterpret_cast<void*>(loadByName(name));
    return reinterpret_cast<void*>(loadFile(absolutePath(name)));
}

void* platformLoadLibrary(const wchar_t* fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    return platformLoadLibraryUtf8(narrow(fileName).c_str());
}

void* platformResolveSymbol(void* handle, const char* name)
{
    if (!handle || !name)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void platformFreeLibrary(void* handle)
{
    if (handle)
        FreeLibrary(static_cast<HMODULE>(handle));
}

const wchar_t* platformLibraryExtension()
{
    return L"dll";
}

namespace qb::dynlib {

Library open(const std::string& utf8Name, std::string* error)
{
    Library library(platformLoadLibraryUtf8(utf8Name.c_str()));
    if (!library && error) {
        const DWORD why = GetLastError();
        *error = why == ERROR_MOD_NOT_FOUND && utf8Name.find_first_of("\\/") == std::string::npos
                     ? utf8Name + ": not found beside the module, the program or in System32"
                     : utf8Name + ": " + systemMessage(why);
    }
    return library;
}

bool isLoaded(const std::string& path)
{
    HMODULE module = nullptr;
    const std::wstring wide = absolutePath(widen(path));
    return !wide.empty() &&
           GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, wide.c_str(),
                              &module) &&
           module;
}

std::string folderOf(const void* address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return {};
    std::wstring folder = folderOfFile(moduleFileName(module));
    // "C:" alone names the drive's working folder; its root is "C:\".
    if (folder.size() == 2 && folder[1] == L':')
        folder += L'\\';
    return narrow(folder);
}

std::string utf8FromWide(const wchar_t* text)
{
    return text ? narrow(text) : std::string();
}

std::string libraryFileName(const std::string& baseName)
{
    return baseName + ".dll";
}

} // namespace qb::dynlib
