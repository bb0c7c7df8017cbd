// SPDX-License-Identifier: MIT
#include "xcb_library.h"

#include "dynlib.h"

// Binds libxcb's functions by name once, on the first call, and gives callers that same table, to
// be checked with canConnect or canMeasure before use.
const XcbLibrary& xcbLibrary()
{
    static const XcbLibrary functions = [] {
        XcbLibrary f;
        // Static so that the handle outlives this lambda: the pointers bound below are good only
        // while the library stays loaded.
        static const qb::dynlib::Library library = qb::dynlib::open("libxcb.so.1");
        // The table of nulls is kept too, so a failed load is not retried.
        if (!library)
            return f;
        using qb::dynlib::symbol;
        f.connect = symbol<decltype(f.connect)>(library, "xcb_connect");
        f.hasError = symbol<decltype(f.hasError)>(library, "xcb_connection_has_error");
        f.disconnect = symbol<decltype(f.disconnect)>(library, "xcb_disconnect");
        f.getGeometry = symbol<decltype(f.getGeometry)>(library, "xcb_get_geometry");
        f.getGeometryReply =
            symbol<decltype(f.getGeometryReply)>(library, "xcb_get_geometry_reply");
        f.translateCoordinates =
            symbol<decltype(f.translateCoordinates)>(library, "xcb_translate_coordinates");
        f.translateCoordinatesReply = symbol<decltype(f.translateCoordinatesReply)>(
            library, "xcb_translate_coordinates_reply");
        return f;
    }();
    return functions;
}
