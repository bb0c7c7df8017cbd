// SPDX-License-Identifier: MIT
// Which toolkit platform an application object made now would start on, found out before the
// toolkit tries: a platform that cannot start (no X server behind DISPLAY, no Wayland compositor,
// an unknown plugin) ends the whole process inside the toolkit's start-up, so the module asks
// the display servers itself, through client libraries bound at run time.
#pragma once

#include <cstdint>
#include <string>

// The platform entry ("xcb", "wayland", "offscreen", with any ":arguments" kept) that the toolkit
// would take in the order it takes them itself (QT_QPA_PLATFORM with its "a;b" fallbacks, else
// Wayland first in a Wayland session and then X11), the first that can start; empty when none
// can. With a non-zero X11 window `x11Parent` that the X server behind DISPLAY knows, X11 is
// taken in place of a Wayland entry, so that the dialog can be transient for that window.
std::string startablePlatform(uint32_t x11Parent);

// The X connection that startablePlatform() keeps open after finding an X server, so that the
// server cannot reset before the toolkit connects; to be called once the application exists.
void releaseDisplayProbe();
