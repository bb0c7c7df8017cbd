// SPDX-License-Identifier: MIT
#include "native_window.h"

#if defined(__linux__) || defined(__unix__)
#include <cstdlib>
#include <dlfcn.h>
#include <xcb/xcb.h>

namespace {

// The few libxcb functions used here, resolved from the library that the toolkit's X11 platform
// already has loaded (or loaded here on first use; never unloaded).
struct Xcb
{
    decltype(&xcb_get_geometry) getGeometry = nullptr;
    decltype(&xcb_get_geometry_reply) getGeometryReply = nullptr;
    decltype(&xcb_translate_coordinates) translateCoordinates = nullptr;
    decltype(&xcb_translate_coordinates_reply) translateCoordinatesReply = nullptr;

    bool complete() const
    {
        return getGeometry && getGeometryReply && translateCoordinates && translateCoordinatesReply;
    }
};

const Xcb& xcb()
{
    static const Xcb functions = [] {
        Xcb f;
        void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return f;
        f.getGeometry =
            reinterpret_cast<decltype(f.getGeometry)>(dlsym(library, "xcb_get_geometry"));
        f.getGeometryReply = reinterpret_cast<decltype(f.getGeometryReply)>(
            dlsym(library, "xcb_get_geometry_reply"));
        f.translateCoordinates = reinterpret_cast<decltype(f.translateCoordinates)>(
            dlsym(library, "xcb_translate_coordinates"));
        f.translateCoordinatesReply = reinterpret_cast<decltype(f.translateCoordinatesReply)>(
            dlsym(library, "xcb_translate_coordinates_reply"));
        return f;
    }();
    return functions;
}

} // namespace

bool nativeWindowRect(void* connection, uint32_t window, NativeWindowRect* rect)
{
    if (!connection || window == 0 || !rect)
        return false;
    const Xcb& x = xcb();
    if (!x.complete())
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

#else

bool nativeWindowRect(void*, uint32_t, NativeWindowRect*)
{
    return false;
}
#endif
