// SPDX-License-Identifier: MIT
#include "display_probe.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "dynlib.h"
#include "native_window.h"
#include "xcb_library.h"

namespace {

// The connection that found the X server, held until the toolkit has made its own: an X server
// whose last client leaves resets itself (Xvfb, a bare X server), and would turn the toolkit's
// connection away while it does.
xcb_connection_t* heldConnection = nullptr;

// True when an X server answers on DISPLAY; with a window, when it also knows that window.
bool x11Answers(uint32_t window)
{
    const XcbLibrary& x = xcbLibrary();
    const char* display = std::getenv("DISPLAY");
    if (!x.canConnect() || !display || !*display)
        return false;
    // xcb_connect always gives a connection object, an erroneous one when nobody answers. An X
    // server that its last client just left turns connections away while it resets itself, so
    // a refusal is tried again a few times, briefly.
    xcb_connection_t* connection = nullptr;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (connection)
            x.disconnect(connection);
        connection = x.connect(nullptr, nullptr);
        if (!connection || x.hasError(connection) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    if (!connection)
        return false;
    bool ok = x.hasError(connection) == 0;
    if (ok && window != 0) {
        NativeWindowRect rect;
        ok = nativeWindowRect(connection, window, &rect);
    }
    if (!ok) {
        x.disconnect(connection);
        return false;
    }
    releaseDisplayProbe();
    heldConnection = connection;
    return true;
}

// True when a Wayland compositor accepts a connection (WAYLAND_DISPLAY, else "wayland-0" in
// XDG_RUNTIME_DIR).
bool waylandAnswers()
{
    // A socket the compositor handed over can be connected once only, and that once belongs to
    // the toolkit: trust it.
    if (std::getenv("WAYLAND_SOCKET"))
        return true;
    using Connect = void* (*)(const char*);
    using Disconnect = void (*)(void*);
    // Bound once and kept, like the toolkit's own platform plugins keep theirs.
    static const qb::dynlib::Library wayland = qb::dynlib::open("libwayland-client.so.0");
    static const auto connect = qb::dynlib::symbol<Connect>(wayland, "wl_display_connect");
    static const auto disconnect = qb::dynlib::symbol<Disconnect>(wayland, "wl_display_disconnect");
    if (!connect || !disconnect)
        return false;
    void* display = connect(nullptr);
    if (!display)
        return false;
    disconnect(display);
    return true;
}

// The platform plugins the module knows how to probe, with their file names. Any other (eglfs,
// linuxfb, vnc, ...) may end the process when it cannot start, so it is not taken.
struct KnownPlatform
{
    const char* key;
    const char* file;
    enum Server { None, X11, Wayland } server;
};

const KnownPlatform kKnownPlatforms[] = {
    {"xcb", "libqxcb.so", KnownPlatform::X11},
    {"wayland", "libqwayland-generic.so", KnownPlatform::Wayland},
    {"wayland-egl", "libqwayland-egl.so", KnownPlatform::Wayland},
    {"offscreen", "libqoffscreen.so", KnownPlatform::None},
    {"minimal", "libqminimal.so", KnownPlatform::None},
};

const KnownPlatform* knownPlatform(const QByteArray& key)
{
    for (const KnownPlatform& p : kKnownPlatforms)
        if (key == p.key)
            return &p;
    return nullptr;
}

// True when the plugin's file is in one of the folders the toolkit searches for platforms.
bool pluginInstalled(const KnownPlatform& platform)
{
    QStringList folders;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        folders << own;
    for (const QString& path :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders << path + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + '/' + QLatin1String(platform.file)))
            return true;
    return false;
}

bool canStart(const KnownPlatform& platform, uint32_t x11Window)
{
    if (!pluginInstalled(platform))
        return false;
    switch (platform.server) {
    case KnownPlatform::X11:
        return x11Answers(x11Window);
    case KnownPlatform::Wayland:
        return waylandAnswers();
    case KnownPlatform::None:
        break;
    }
    return true;
}

// The entries the toolkit tries, in its order. Without QT_QPA_PLATFORM, Debian's Qt 6 starts
// with its build default, xcb, and puts wayland before it when WAYLAND_DISPLAY is set (even
// empty) or XDG_SESSION_TYPE is "wayland".
QList<QByteArray> platformOrder()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty())
        return chosen.split(';');
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        return {"wayland", "xcb"};
    return {"xcb"};
}

} // namespace

std::string startablePlatform(uint32_t x11Parent)
{
    releaseDisplayProbe();
    const KnownPlatform* xcb = knownPlatform("xcb");
    for (const QByteArray& entry : platformOrder()) {
        // "name:argument=value:..." hands arguments to the plugin.
        const qsizetype colon = entry.indexOf(':');
        const QByteArray key = (colon < 0 ? entry : entry.left(colon)).trimmed();
        const KnownPlatform* platform = knownPlatform(key);
        if (!platform)
            continue;
        if (platform->server == KnownPlatform::Wayland && x11Parent != 0 &&
            canStart(*xcb, x11Parent))
            return xcb->key;
        if (canStart(*platform, 0))
            return entry.toStdString();
    }
    releaseDisplayProbe();
    return {};
}

void releaseDisplayProbe()
{
    if (heldConnection)
        xcbLibrary().disconnect(heldConnection);
    heldConnection = nullptr;
}
