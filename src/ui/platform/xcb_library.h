// SPDX-License-Identifier: MIT
// libxcb, bound at run time so that the module needs no X libraries where nothing runs on X: the
// one binding of the functions that the display probe and the native window use. The library is
// loaded on first use and kept until the dialog library is unloaded.
#pragma once

#include <xcb/xcb.h>

struct XcbLibrary
{
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    decltype(&xcb_get_geometry) getGeometry = nullptr;
    decltype(&xcb_get_geometry_reply) getGeometryReply = nullptr;
    decltype(&xcb_translate_coordinates) translateCoordinates = nullptr;
    decltype(&xcb_translate_coordinates_reply) translateCoordinatesReply = nullptr;

    // Whether the connection functions are there.
    bool canConnect() const { return connect && hasError && disconnect; }
    // Whether the window geometry functions are there.
    bool canMeasure() const
    {
        return getGeometry && getGeometryReply && translateCoordinates && translateCoordinatesReply;
    }
};

// The bound functions; each is null when libxcb or that function is missing.
const XcbLibrary& xcbLibrary();
