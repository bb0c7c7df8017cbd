// SPDX-License-Identifier: MIT
// Dynamic libraries: the one interface to the system's loader. dynlib_<system>.cpp is the only
// file that calls it (dlopen and its kin on Linux); everything else in the tree loads, resolves
// and unloads through here, and holds what it loaded in a qb::dynlib::Library.
//
// Where a library comes from: a name with a folder in it is loaded from that file alone. A bare
// file name is searched for by name in the system's search path (LD_LIBRARY_PATH, the run path
// of the object that holds this code, the system folders), folder by folder and by absolute path,
// skipping every entry that is empty or relative: those stand for the working folder, and a
// library is never taken from there. The system's cache of installed libraries is not read.
#pragma once

#include <memory>
#include <string>

// Loads the library; nullptr when it cannot be loaded. On Linux the wide name becomes UTF-8.
void* platformLoadLibrary(const wchar_t* fileName);
// The same for a UTF-8 name.
void* platformLoadLibraryUtf8(const char* fileName);
// The address of an exported symbol, or nullptr.
void* platformResolveSymbol(void* handle, const char* name);
// Unloads a library that platformLoadLibrary loaded; nothing for nullptr.
void platformFreeLibrary(void* handle);
// The default file extension of a library on this system, without the dot.
const wchar_t* platformLibraryExtension();

namespace qb::dynlib {

struct Unload
{
    void operator()(void* handle) const { platformFreeLibrary(handle); }
};

// A loaded library, unloaded when the last owner lets go of it.
using Library = std::unique_ptr<void, Unload>;

// Loads by path or by bare name (see above); empty when it cannot be loaded, and then error, when
// given, says why.
Library open(const std::string& utf8Name, std::string* error = nullptr);

// The exported function or object `name` of library as type T; nullptr when it is missing.
template <typename T> T symbol(const Library& library, const char* name)
{
    return reinterpret_cast<T>(platformResolveSymbol(library.get(), name));
}

// Whether the library at path is loaded in this process now (it stays as it is).
bool isLoaded(const std::string& path);

// The absolute folder, without a trailing separator, of the loaded object (shared library or
// program) that holds address; empty when the system cannot tell. An object loaded by a relative
// name counts from the working folder of the moment of this call: an object that needs its own
// folder asks while it is being loaded.
std::string folderOf(const void* address);

// A wide text as UTF-8 (a character that is no Unicode scalar value becomes U+FFFD).
std::string utf8FromWide(const wchar_t* text);

// The file name of a library on this system: base name, ".", the default extension.
std::string libraryFileName(const std::string& baseName);

} // namespace qb::dynlib
