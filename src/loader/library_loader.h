// SPDX-License-Identifier: MIT
// LibraryLoader: loads one companion library by base name, resolves its symbols and unloads it.
// A heap record with integer results; the library it holds is a qb::dynlib::Library, so that no
// path can leave it loaded, and LibraryLoaderPtr closes and destroys it in one place.
//
// Where a companion comes from: each candidate by its absolute path in the module's folder first
// (the folder of the loaded object that holds the loader, or the one given), and only when none of
// them loads from there, each by name through the search path (dynlib.h), which never looks in
// the working folder.
#pragma once

#include <cstdint>
#include <memory>

#include "dynlib.h"
#include "qb_result.h"

constexpr int kLibraryLoaderNameSize = 2048; // 2047 wide characters and a zero

struct LibraryLoader
{
    qb::dynlib::Library handle;               // the loaded library, or empty
    int32_t owned;                            // 1 when this loader loaded the library
    wchar_t fileName[kLibraryLoaderNameSize]; // base name "." extension; empty when none loaded
};

// Allocates a reset loader (nullptr only when memory runs out).
LibraryLoader* libraryLoaderCreate();
// Frees the record; a library still held is unloaded with it.
void libraryLoaderDestroy(LibraryLoader* loader);
void libraryLoaderReset(LibraryLoader* loader);
// Loads baseName "." extension (the system's default extension when extension is null) from
// folder (a folder in UTF-8) when given, else by name through the search path. Returns
// qb::kResultOk when loaded, else qb::kResultFailed (the loader stays reset).
int32_t libraryLoaderOpen(LibraryLoader* loader, const wchar_t* baseName, const wchar_t* extension,
                          const char* folder = nullptr);
// Address of an exported symbol, or nullptr.
void* libraryLoaderResolve(const LibraryLoader* loader, const char* symbol);
// Unloads an owned library and resets the handle.
void libraryLoaderClose(LibraryLoader* loader);

// Opens the first candidate of a null-terminated list of base names that loads, with the default
// extension: every candidate in folder first (null: the folder of the object that holds this
// code, which is the module's or the dialog library's), then every candidate by name through the
// search path. Returns its index, or -1 when none loads.
int libraryLoaderOpenFirst(LibraryLoader* loader, const wchar_t* const* candidates,
                           const char* folder = nullptr);
// Closes and destroys *loader and sets it to nullptr; nothing for nullptr.
void libraryLoaderRelease(LibraryLoader** loader);

struct LibraryLoaderRelease
{
    void operator()(LibraryLoader* loader) const { libraryLoaderRelease(&loader); }
};
// A loader that is closed and destroyed when its owner goes.
using LibraryLoaderPtr = std::unique_ptr<LibraryLoader, LibraryLoaderRelease>;

// The folder that companion libraries are taken from first when no folder is given: the folder of
// the loaded object that holds this code, taken while it was being loaded.
const std::string& libraryLoaderOwnFolder();
