// SPDX-License-Identifier: MIT
// A library planted where no library should be taken from (the working folder): loading it
// appends its file name to the marker file that QB_PLANTED_MARKER names. It exports nothing
// else, so a host that takes it falls back as for a library without functions.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void leaveMarker()
{
    const char* marker = std::getenv("QB_PLANTED_MARKER");
    if (!marker || !*marker)
        return;
    Dl_info self{};
    const char* name = dladdr(reinterpret_cast<void*>(&leaveMarker), &self) && self.dli_fname
                           ? self.dli_fname
                           : "?";
    if (FILE* f = std::fopen(marker, "a")) {
        std::fprintf(f, "%s\n", name);
        std::fclose(f);
    }
}

} // namespace
