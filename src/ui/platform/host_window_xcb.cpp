// SPDX-License-Identifier: MIT
// The host window on X11: a window id that the X server knows. The window manager keeps the
// host's window from input while a modal window transient for it is open, so nothing more is
// done for that here.
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include "host_window.h"
#include "native_window.h"

namespace {

class X11HostWindow : public HostWindow
{
public:
    X11HostWindow(QWindow* window, const NativeWindowRect& rect) : window_(window), rect_(rect) {}

    QWindow* window() const override { return window_.get(); }
    void rect(int* left, int* top, int* right, int* bottom) const override
    {
        *left = rect_.left;
        *top = rect_.top;
        *right = rect_.right;
        *bottom = rect_.bottom;
    }
    void holdDialog(QWindow*) override {}

private:
    std::unique_ptr<QWindow> window_;
    NativeWindowRect rect_;
};

} // namespace

std::unique_ptr<HostWindow> attachHostWindow(uintptr_t handle)
{
    if (handle == 0 || handle > UINT32_MAX ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    NativeWindowRect rect;
    if (!x11 || !nativeWindowRect(x11->connection(), uint32_t(handle), &rect))
        return {};
    return std::make_unique<X11HostWindow>(QWindow::fromWinId(WId(handle)), rect);
}
