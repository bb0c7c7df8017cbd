// SPDX-License-Identifier: MIT
#include "path_win32.h"

#include <cwctype>

namespace qb::files::win32 {

// Converts names between UTF-8 and UTF-16 and works on long paths, those starting with "\\?\".
// longPath builds one from text by way of widen, and pathOfHandle gets one from an open handle;
// holdsReservedName, rootLength, folderOfPath and withoutDotParts take such a path apart as plain
// text, splitting at backslashes without asking the system. The functions share no state, and a
// conversion or system lookup that fails comes back as an empty string.
std::wstring widen(const char* text)
{
    if (!text || !text[0])
        return std::wstring();
    const int length = static_cast<int>(std::char_traits<char>::length(text));
    UINT page = CP_UTF8;
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 yield 0, which brings on the ANSI fallback;
    // without it the bad bytes would be replaced silently.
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
    // Comes before the prefix test, so "//?/C:/x" is taken as a long path too.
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
    // The sizing call counts the terminator and a successful fill does not, so length >= room
    // means the path grew between the calls.
    if (length == 0 || length >= room)
        return std::wstring();
    full.resize(length);
    // "\\server\share\x" loses its two leading backslashes and becomes "\\?\UNC\server\share\x".
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Compares the upper-cased stem: "con .txt" comes down to "CON" and is reserved, while ".con" has
// an empty stem and is not.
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
    // Exactly four characters: "COM1" matches, "COM0" and "COM10" do not.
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

namespace {

// Asks once for the size and once for the text. An empty result sends pathOfHandle on to its next
// form of name.
std::wstring finalPathOf(HANDLE handle, DWORD flags)
{
    const DWORD room = GetFinalPathNameByHandleW(handle, nullptr, 0, flags);
    if (room == 0)
        return std::wstring();
    std::wstring path(room, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, &path[0], room, flags);
    if (length == 0 || length >= room)
        return std::wstring();
    path.resize(length);
    return path;
}

} // namespace

std::wstring pathOfHandle(HANDLE handle)
{
    // A volume mounted in a folder only has no drive letter: its GUID name opens it as well.
    // Some network file systems cannot normalize a name; the name as opened still is the file's.
    std::wstring path = finalPathOf(handle, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (path.empty())
        path = finalPathOf(handle, FILE_NAME_NORMALIZED | VOLUME_NAME_GUID);
    if (path.empty())
        path = finalPathOf(handle, FILE_NAME_OPENED | VOLUME_NAME_DOS);
    // The system's answer is a long path; a form without the prefix is made one.
    if (!path.empty() && path.rfind(L"\\\\?\\", 0) != 0) {
        if (path.rfind(L"\\\\", 0) == 0)
            path = L"\\\\?\\UNC\\" + path.substr(2);
        else
            path = L"\\\\?\\" + path;
    }
    return path;
}

// In "\\?\C:\a" the one search from 4 stops at 6; in "\\?\UNC\server\share\x" three searches stop
// at 7, 14 and 20. A path that ends within its root counts whole.
std::size_t rootLength(const std::wstring& path)
{
    const std::size_t prefix = path.rfind(L"\\\\?\\", 0) == 0 ? 4 : 0;
    // "UNC\server\share" is three parts, a drive or a volume one.
    const int parts = path.compare(prefix, 4, L"UNC\\") == 0 ? 3 : 1;
    std::size_t end = prefix;
    for (int part = 0; part < parts && end != std::wstring::npos; ++part)
        end = path.find(L'\\', part == 0 ? end : end + 1);
    return end == std::wstring::npos ? path.size() : end;
}

std::wstring folderOfPath(const std::wstring& path)
{
    const std::size_t root = rootLength(path);
    const std::size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos || slash < root || slash + 1 >= path.size())
        return std::wstring();
    // "\\?\C:\a\b" gives "\\?\C:\a"; in "\\?\C:\a" the last slash is the one after the root and
    // stays, giving "\\?\C:\".
    return path.substr(0, slash > root ? slash : root + 1);
}

std::wstring withoutDotParts(const std::wstring& path)
{
    const std::size_t root = rootLength(path);
    std::wstring out = path.substr(0, root);
    std::size_t start = root;
    while (start < path.size()) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        const std::wstring part = path.substr(start, end - start);
        if (part == L"..") {
            const std::size_t slash = out.rfind(L'\\');
            // In "\\?\C:\a\..\..\b" the first ".." removes "\a"; the second finds the slash at 3,
            // before root 6, and changes nothing, so the result is "\\?\C:\b".
            if (slash != std::wstring::npos && slash >= root)
                out.resize(slash);
        } else if (!part.empty() && part != L".") {
            out += L'\\';
            out += part;
        }
        start = end + 1;
    }
    // With no part left, the added backslash makes the result name the root folder.
    return out.size() == root ? out + L'\\' : out;
}

// ERROR_ACCESS_DENIED also reports lasting refusals such as missing rights, so retries need a
// limit.
bool isTransientSharingError(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED;
}

} // namespace qb::files::win32
