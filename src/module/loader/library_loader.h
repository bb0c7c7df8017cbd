// SPDX-License-Identifier: MIT
// LibraryLoader: loads one companion library by base name, resolves its symbols and unloads it.
// Plain procedural code: the loader is a heap record, every operation an integer result.
#pragma once

#include <cstdint>

#include "qb_result.h"

constexpr int LibraryLoaderNameSize = 2048; // 2047 wide characters and a zero

struct LibraryLoader
{
    void* handle;                            // the system's handle, or nullptr
    int32_t owned;                           // 1 when this loader loaded the library
    wchar_t fileName[LibraryLoaderNameSize]; // base name "." extension; empty when none loaded
};

// Allocates a reset loader (nullptr only when memory runs out).
LibraryLoader* libraryLoaderCreate();
// Resets without unloading: the release sequence is always close, then destroy.
void libraryLoaderDestroy(LibraryLoader* loader);
void libraryLoaderReset(LibraryLoader* loader);
// Loads baseName "." extension (the system's default extension when extension is null) in the
// system's default search order. Returns qb::ResultOk when loaded, else qb::ResultFailed (the
// loader stays reset).
int32_t libraryLoaderOpen(LibraryLoader* loader, const wchar_t* baseName, const wchar_t* extension);
// Address of an exported symbol, or nullptr.
void* libraryLoaderResolve(const LibraryLoader* loader, const char* symbol);
// Unloads an owned library and resets the handle.
void libraryLoaderClose(LibraryLoader* loader);

// Opens the first candidate of a null-terminated list of base names that loads, with the default
// extension; returns its index, or -1 when none loads.
int libraryLoaderOpenFirst(LibraryLoader* loader, const wchar_t* const* candidates);
// Closes and destroys *loader and sets it to nullptr; nothing for nullptr.
void libraryLoaderRelease(LibraryLoader** loader);
