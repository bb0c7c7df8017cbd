// SPDX-License-Identifier: MIT
#include "dynlib.h"

#include <string>

#if defined(_WIN32)
#include <windows.h>

// Wraps the system's library calls in four functions, with one set for Windows and one for other
// systems chosen at compile time. The load returns an opaque handle that the resolve and free
// functions take back. Here the error mode is changed for the calling thread alone and put back
// after the load, so the host's other threads keep theirs.
void* platformLoadLibrary(const wchar_t* fileName)
{
    // A missing library must never pop up a system error box in the host.
    DWORD previous = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
    HMODULE module = LoadLibraryW(fileName);
    SetThreadErrorMode(previous, nullptr);
    return reinterpret_cast<void*>(module);
}

void* platformResolveSymbol(void* handle, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void platformFreeLibrary(void* handle)
{
    FreeLibrary(static_cast<HMODULE>(handle));
}

const wchar_t* platformLibraryExtension()
{
    return L"dll";
}

#else
#include <dlfcn.h>

namespace {

// wchar_t is UTF-32 on Linux.
std::string toUtf8(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text) {
        auto c = static_cast<char32_t>(*text);
        // The cast to unsigned turns a negative wchar_t into a value above 0x10FFFF, so this test
        // catches it too; surrogates have no UTF-8 form.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

void* platformLoadLibrary(const wchar_t* fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    // RTLD_NOW makes a library with unresolved functions fail here and not at a later call;
    // RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    return dlopen(toUtf8(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* platformResolveSymbol(void* handle, const char* name)
{
    // With glibc a null handle is RTLD_DEFAULT, and dlsym would search the whole process for the
    // name.
    if (!handle || !name)
        return nullptr;
    return dlsym(handle, name);
}

void platformFreeLibrary(void* handle)
{
    if (handle)
        dlclose(handle);
}

const wchar_t* platformLibraryExtension()
{
    return L"so";
}
#endif
