// SPDX-License-Identifier: MIT
// The edge between this tree's UTF-8 names and the UTF-16 names of the Windows API, shared by
// the Windows sources of qb::files and by the Windows sources of programs that hand a name to a
// library taking UTF-16 names (mpa-config's libsndfile opener); no other file includes it.
#pragma once

#include <cstddef>
#include <string>
#include <windows.h>

namespace qb::files::win32 {

// UTF-8 text as UTF-16; text that is not valid UTF-8 is read in the ANSI code page, so that a
// host passing ANSI names keeps working. Empty for nullptr.
std::wstring widen(const char* text);
// UTF-16 text as UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string narrow(const wchar_t* text, std::size_t length);

// The absolute long form of path: "\\?\C:\folder\name" or "\\?\UNC\server\share\name", with
// "/" turned into "\" and "." and ".." resolved, so that no length limit and no name
// translation of the Win32 layer applies. Empty when the path cannot be made absolute.
std::wstring longPath(const char* path);

// Whether a name (one part of a path) is one of the reserved device names, which the Win32
// layer takes for a device in any folder and with any extension: CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9, CONIN$, CONOUT$ (in any case, trailing spaces and dots ignored).
bool isReservedName(const wchar_t* name, std::size_t length);
// Whether any part of a long path is a reserved device name.
bool holdsReservedName(const std::wstring& path);

// The long path of an open file or folder, links and junctions resolved: "\\?\C:\...",
// "\\?\UNC\server\share\..." or, on a volume without a drive letter, "\\?\Volume{...}\...";
// empty when the system cannot tell.
std::wstring pathOfHandle(HANDLE handle);

// Length of the root of a long path: "\\?\C:", "\\?\UNC\server\share" or
// "\\?\Volume{...}", without the backslash after it.
std::size_t rootLength(const std::wstring& path);
// The folder part of a long path (a root with its backslash, which names the root folder),
// empty when the path has no part below its root.
std::wstring folderOfPath(const std::wstring& path);
// A long path with its "." parts dropped and each ".." taking away the part before it (never
// the root), as the system reads a relative link's target.
std::wstring withoutDotParts(const std::wstring& path);

// Whether an error is one that another program holding the file for a moment gives (a virus
// scanner, an indexer, a backup program): the call is worth retrying.
bool isTransientSharingError(DWORD error);

} // namespace qb::files::win32
