// SPDX-License-Identifier: MIT
#include "library_loader.h"

#include <cwchar>
#include <new>

#include "dynlib.h"

// Keeps one loaded library in a heap record, from open through resolve to release. Opening builds
// the file name, loads it and fills the record only on success, so a failed open leaves it reset.
// The new record's fields start out indeterminate, which is why it is reset before it is handed
// out.
LibraryLoader* libraryLoaderCreate()
{
    auto* loader = new (std::nothrow) LibraryLoader;
    if (loader)
        libraryLoaderReset(loader);
    return loader;
}

void libraryLoaderDestroy(LibraryLoader* loader)
{
    if (!loader)
        return;
    libraryLoaderReset(loader);
    delete loader;
}

// Forgets the handle without freeing it, so a held library must go through libraryLoaderClose
// first.
void libraryLoaderReset(LibraryLoader* loader)
{
    loader->handle = nullptr;
    loader->owned = 0;
    loader->fileName[0] = L'\0';
}

int32_t libraryLoaderOpen(LibraryLoader* loader, const wchar_t* baseName, const wchar_t* extension)
{
    if (!loader)
        return qb::ResultFailed;
    libraryLoaderReset(loader);
    if (!baseName)
        return qb::ResultFailed;
    wchar_t name[LibraryLoaderNameSize];
    int written = std::swprintf(name, LibraryLoaderNameSize, L"%ls.%ls", baseName,
                                extension ? extension : platformLibraryExtension());
    // With the extension "so", a base name of 2044 characters just fits (2047 and the zero); 2045
    // fails.
    if (written < 0 || written >= LibraryLoaderNameSize)
        return qb::ResultFailed; // a name that does not fit is never loaded under a cut name
    void* handle = platformLoadLibrary(name);
    if (!handle)
        return qb::ResultFailed;
    loader->handle = handle;
    loader->owned = 1;
    std::wcscpy(loader->fileName, name);
    return qb::ResultOk;
}

void* libraryLoaderResolve(const LibraryLoader* loader, const char* symbol)
{
    if (!loader || !loader->handle || !symbol)
        return nullptr;
    return platformResolveSymbol(loader->handle, symbol);
}

void libraryLoaderClose(LibraryLoader* loader)
{
    if (!loader)
        return;
    if (loader->owned && loader->handle)
        platformFreeLibrary(loader->handle);
    // Clearing both fields makes a second close do nothing.
    loader->handle = nullptr;
    loader->owned = 0;
}

int libraryLoaderOpenFirst(LibraryLoader* loader, const wchar_t* const* candidates)
{
    // List order is preference: the first name that loads ends the search. A failed open leaves
    // the loader reset for the next name.
    for (int i = 0; candidates[i]; ++i) {
        if (libraryLoaderOpen(loader, candidates[i], nullptr) == qb::ResultOk)
            return i;
    }
    return -1;
}

void libraryLoaderRelease(LibraryLoader** loader)
{
    if (!loader || !*loader)
        return;
    // Must come before the destroy, whose reset would lose the handle still to be freed.
    libraryLoaderClose(*loader);
    libraryLoaderDestroy(*loader);
    *loader = nullptr;
}
