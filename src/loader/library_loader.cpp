// SPDX-License-Identifier: MIT
#include "library_loader.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <string>

namespace {

// Taken while the object that holds this code is being loaded: a relative load name counts from
// the working folder of that moment.
const std::string kOwnFolder =
    qb::dynlib::folderOf(reinterpret_cast<const void*>(&libraryLoaderReset));

} // namespace

LibraryLoader* libraryLoaderCreate()
{
    auto* loader = new (std::nothrow) LibraryLoader;
    if (loader)
        libraryLoaderReset(loader);
    return loader;
}

void libraryLoaderDestroy(LibraryLoader* loader)
{
    delete loader;
}

void libraryLoaderReset(LibraryLoader* loader)
{
    loader->handle.reset();
    loader->owned = 0;
    loader->fileName[0] = L'\0';
}

int32_t libraryLoaderOpen(LibraryLoader* loader, const wchar_t* baseName, const wchar_t* extension,
                          const char* folder)
{
    if (!loader)
        return qb::kResultFailed;
    libraryLoaderReset(loader);
    if (!baseName)
        return qb::kResultFailed;
    wchar_t name[kLibraryLoaderNameSize];
    int written = std::swprintf(name, kLibraryLoaderNameSize, L"%ls.%ls", baseName,
                                extension ? extension : platformLibraryExtension());
    if (written < 0 || written >= kLibraryLoaderNameSize)
        return qb::kResultFailed; // a name that does not fit is never loaded under a cut name
    // A base name with a folder in it would leave the folder that the name is meant to be in.
    if (std::wcschr(name, L'/'))
        return qb::kResultFailed;
    void* handle = nullptr;
    if (folder) {
        if (!*folder)
            return qb::kResultFailed;
        handle = platformLoadLibraryUtf8(
            (std::string(folder) + "/" + qb::dynlib::utf8FromWide(name)).c_str());
    } else {
        handle = platformLoadLibrary(name);
    }
    if (!handle)
        return qb::kResultFailed;
    loader->handle.reset(handle);
    loader->owned = 1;
    std::wcscpy(loader->fileName, name);
    return qb::kResultOk;
}

void* libraryLoaderResolve(const LibraryLoader* loader, const char* symbol)
{
    if (!loader || !loader->handle || !symbol)
        return nullptr;
    return platformResolveSymbol(loader->handle.get(), symbol);
}

void libraryLoaderClose(LibraryLoader* loader)
{
    if (!loader)
        return;
    loader->handle.reset();
    loader->owned = 0;
}

int libraryLoaderOpenFirst(LibraryLoader* loader, const wchar_t* const* candidates,
                           const char* folder)
{
    const std::string beside = folder ? std::string(folder) : kOwnFolder;
    if (!beside.empty()) {
        for (int i = 0; candidates[i]; ++i) {
            if (libraryLoaderOpen(loader, candidates[i], nullptr, beside.c_str()) == qb::kResultOk)
                return i;
        }
    }
    for (int i = 0; candidates[i]; ++i) {
        if (libraryLoaderOpen(loader, candidates[i], nullptr) == qb::kResultOk)
            return i;
    }
    return -1;
}

void libraryLoaderRelease(LibraryLoader** loader)
{
    if (!loader || !*loader)
        return;
    libraryLoaderClose(*loader);
    libraryLoaderDestroy(*loader);
    *loader = nullptr;
}

const std::string& libraryLoaderOwnFolder()
{
    return kOwnFolder;
}
