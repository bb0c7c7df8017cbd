// SPDX-License-Identifier: MIT
// desktop.h on Windows: every interactive session has a desktop; a service runs in a window
// station of its own that is not visible.
#include "desktop.h"

#include <windows.h>

namespace qb::platform {

bool desktopMayBeThere()
{
    const HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags = {};
    DWORD needed = 0;
    if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed))
        return true; // the system cannot tell: let the dialog find out
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

} // namespace qb::platform
