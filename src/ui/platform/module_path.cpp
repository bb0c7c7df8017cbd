// SPDX-License-Identifier: MIT
#include "module_path.h"

#include <QFileInfo>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>

QString moduleDirectory()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&moduleDirectory), &module))
        return {};
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(module, path, DWORD(std::size(path)));
    if (length == 0 || length >= std::size(path))
        return {};
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
}

#else
#include <dlfcn.h>

namespace {

QString folderOfThisObject()
{
    Dl_info info{};
    // Any function of this module names the object it was loaded from.
    if (dladdr(reinterpret_cast<void*>(&moduleDirectory), &info) == 0 || !info.dli_fname ||
        !*info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// Taken while the object is being loaded: the loader keeps a relative load name as it was given,
// and only the working folder of that moment makes it absolute.
const QString loadedFolder = folderOfThisObject();

} // namespace

QString moduleDirectory()
{
    return loadedFolder;
}
#endif
