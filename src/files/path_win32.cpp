// SPDX-License-Identifier: MIT
#include "path_win32.h"

#include <cwctype>

namespace qb::files::win32 {

std::wstring widen(const char* text)
{
    if (!text || !text[0])
        return std::wstring();
    const int length = static_cast<int>(std::char_traits<char>::length(text));
    UINT page = CP_UTF8;
    int wide = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
    if (wide <= 0) {
        page = CP_ACP;
        wide = MultiByteToWideChar(page, 0, text, length, nullptr, 0);
    }
    if (wide <= 0)
        return std::wstring();
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(page, page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, text, length, &out[0],
                        wide);
    return out;
}

std::string narrow(const wchar_t* text, std::size_t length)
{
    if (!text || length == 0)
        return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &out[0], bytes, nullptr,
                        nullptr);
    return out;
}

std::wstring longPath(const char* path)
{
    std::wstring wide = widen(path);
    if (wide.empty())
        return wide;
    for (wchar_t& c : wide) {
        if (c == L'/')
            c = L'\\';
    }
    if (wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    const DWORD room = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (room == 0)
        return std::wstring();
    std::wstring full(room, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), room, &full[0], nullptr);
    if (length == 0 || length >= room)
        return std::wstring();
    full.resize(length);
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool isReservedName(const wchar_t* name, std::size_t length)
{
    // The device name is what comes before the first dot, without trailing spaces.
    std::size_t stem = 0;
    while (stem < length && name[stem] != L'.')
        ++stem;
    while (stem > 0 && name[stem - 1] == L' ')
        --stem;
    std::wstring upper;
    for (std::size_t i = 0; i < stem; ++i)
        upper += static_cast<wchar_t>(std::towupper(name[i]));
    static const wchar_t* const plain[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* reserved : plain) {
        if (upper == reserved)
            return true;
    }
    return upper.size() == 4 && (upper.rfind(L"COM", 0) == 0 || upper.rfind(L"LPT", 0) == 0) &&
           upper[3] >= L'1' && upper[3] <= L'9';
}

bool holdsReservedName(const std::wstring& path)
{
    // Past the "\\?\" prefix, every part between backslashes.
    std::size_t start = path.rfind(L"\\\\?\\", 0) == 0 ? 4 : 0;
    while (start < path.size()) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        if (end > start && isReservedName(path.c_str() + start, end - start))
            return true;
        start = end + 1;
    }
    return false;
}

std::wstring pathOfHandle(HANDLE handle)
{
    const DWORD room = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
    if (room == 0)
        return std::wstring();
    std::wstring path(room, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, &path[0], room, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= room)
        return std::wstring();
    path.resize(length);
    return path;
}

bool isTransientSharingError(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED;
}

} // namespace qb::files::win32
