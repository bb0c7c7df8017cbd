// SPDX-License-Identifier: MIT
// A native host window on X11: its rectangle on the screen, asked of the X server.
#pragma once

#include <cstdint>

struct NativeWindowRect
{
    int left = 0;
    int top = 0;
    int right = 0;  // left + width
    int bottom = 0; // top + height
};

// The screen rectangle of the X11 window `window`, asked over the xcb connection `connection`
// (an xcb_connection_t*, e.g. the toolkit's own). False when the window does not exist, the
// connection is null or the X client library cannot be reached; rect is then untouched.
// libxcb is bound at run time, so that the module needs no X libraries where nothing runs on X.
bool nativeWindowRect(void* connection, uint32_t window, NativeWindowRect* rect);
