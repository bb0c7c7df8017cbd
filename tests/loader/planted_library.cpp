// SPDX-License-Identifier: MIT
// A library planted where no library should be taken from (the working folder): loading it
// appends its file name to the marker file that QB_PLANTED_MARKER names. It exports nothing
// else, so a host that takes it falls back as for a library without functions.
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>

namespace {

// The file name this library was loaded from.
const char* ownName()
{
#ifdef _WIN32
    static char name[MAX_PATH];
    HMODULE self = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&ownName), &self) &&
        GetModuleFileNameA(self, name, sizeof name) > 0)
        return name;
    return "?";
#else
    Dl_info self{};
    return dladdr(reinterpret_cast<void*>(&ownName), &self) && self.dli_fname ? self.dli_fname
                                                                              : "?";
#endif
}

// Runs when the library is loaded (on Windows inside DllMain, where writing a file is allowed).
__attribute__((constructor)) void leaveMarker()
{
    const char* marker = std::getenv("QB_PLANTED_MARKER");
    if (!marker || !*marker)
        return;
    if (FILE* f = std::fopen(marker, "a")) {
        std::fprintf(f, "%s\n", ownName());
        std::fclose(f);
    }
}

} // namespace
