// SPDX-License-Identifier: MIT
// desktop.h on POSIX systems: the display is named in the environment.
#include "desktop.h"

#include <cstdlib>
#include <initializer_list>

namespace qb::platform {

bool desktopMayBeThere()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace qb::platform
