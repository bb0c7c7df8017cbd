// SPDX-License-Identifier: MIT
// The file extensions the module takes: settings files, and the media files whose audio
// parameters it imports through the stream-information library. One list for the module's load,
// the dialog's file dialogs and drops, and the stream-information library, which must know every
// media extension named here. Without the dot, lower case; paths are compared without regard to
// case.
#pragma once

#include <cstddef>

namespace qb::files {

inline constexpr const char* kConfigExtensions[] = {"cfg", "ini"};
inline constexpr const char* kMediaExtensions[] = {"m2p",  "m2t", "m4p", "mp2", "mp4", "mpa",
                                                   "mpeg", "mpg", "mxf", "trp", "ts",  "ifo"};
inline constexpr std::size_t kConfigExtensionCount = std::size(kConfigExtensions);
inline constexpr std::size_t kMediaExtensionCount = std::size(kMediaExtensions);

// Extension i of the settings extensions followed by the media extensions.
constexpr const char* loadableExtension(std::size_t i)
{
    return i < kConfigExtensionCount ? kConfigExtensions[i]
                                     : kMediaExtensions[i - kConfigExtensionCount];
}

// Whether the "*.ext" patterns of a file-dialog filter name exactly the settings extensions and
// then the media extensions, in this order; for a static_assert beside a translatable filter.
constexpr bool filterNamesLoadableExtensions(const char* filter)
{
    std::size_t next = 0;
    for (const char* p = filter; *p; ++p) {
        if (p[0] != '*' || p[1] != '.')
            continue;
        if (next == kConfigExtensionCount + kMediaExtensionCount)
            return false;
        const char* want = loadableExtension(next++);
        const char* got = p + 2;
        std::size_t i = 0;
        for (; want[i]; ++i) {
            if (got[i] != want[i])
                return false;
        }
        if (got[i] != ' ' && got[i] != ')')
            return false;
    }
    return next == kConfigExtensionCount + kMediaExtensionCount;
}

} // namespace qb::files
