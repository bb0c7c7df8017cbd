// SPDX-License-Identifier: MIT
// Dynamic libraries by file name, in the system's default search order (no directory is added).
#pragma once

// Loads the library; nullptr when it cannot be loaded. On Linux the wide name becomes UTF-8 for
// dlopen, which searches LD_LIBRARY_PATH, the run path of the module, then the system folders.
void* platformLoadLibrary(const wchar_t* fileName);
// The address of an exported symbol, or nullptr.
void* platformResolveSymbol(void* handle, const char* name);
// Unloads a library that platformLoadLibrary loaded.
void platformFreeLibrary(void* handle);
// The default file extension of a library on this system, without the dot.
const wchar_t* platformLibraryExtension();
