// SPDX-License-Identifier: MIT
#include "native_window.h"

#include <cstdlib>
#include <xcb/xcb.h>

#include "xcb_library.h"

bool nativeWindowRect(void* connection, uint32_t window, NativeWindowRect* rect)
{
    if (!connection || window == 0 || !rect)
        return false;
    const XcbLibrary& x = xcbLibrary();
    if (!x.canMeasure())
        return false;
    auto* c = static_cast<xcb_connection_t*>(connection);

    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = x.getGeometryReply(c, x.getGeometry(c, window), &error);
    std::free(error);
    if (!geometry)
        return false;
    const xcb_window_t root = geometry->root;
    const int width = geometry->width;
    const int height = geometry->height;
    std::free(geometry);

    // The geometry's position is relative to the parent (a window manager's frame, say); the
    // origin of the window's inside, translated to the root window, is its place on the screen.
    error = nullptr;
    xcb_translate_coordinates_reply_t* origin =
        x.translateCoordinatesReply(c, x.translateCoordinates(c, window, root, 0, 0), &error);
    std::free(error);
    if (!origin)
        return false;
    rect->left = origin->dst_x;
    rect->top = origin->dst_y;
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    std::free(origin);
    return true;
}
