// SPDX-License-Identifier: MIT
// Whether there may be a desktop to show a window on, asked before a program loads a toolkit
// for a dialog that nobody could see.
#pragma once

namespace qb::platform {

// POSIX systems: an X11 or Wayland display is named (DISPLAY, WAYLAND_DISPLAY) or a Qt platform
// is asked for (QT_QPA_PLATFORM); whether that display answers is for the dialog to find out.
// Windows: the process's window station is the visible one (not a service's, whose windows
// nobody sees).
bool desktopMayBeThere();

} // namespace qb::platform
