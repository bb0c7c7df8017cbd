// SPDX-License-Identifier: MIT
// The host's native window during a dialog run under an application object of the module's
// own: the toolkit window that stands for it (the dialog's transient parent), its rectangle on
// the screen, and what keeps the user from working in it while the dialog is modal. One source
// file per windowing system: X11 (the window id of another client or of a non-toolkit host)
// and Windows (an HWND).
#pragma once

#include <cstdint>
#include <memory>

class QWindow;

class HostWindow
{
public:
    virtual ~HostWindow() = default;

    // The host's window as a foreign toolkit window.
    virtual QWindow* window() const = 0;
    // Its screen rectangle in device pixels: left, top, and right and bottom as the system
    // gives them (X11: left + width; Windows: GetWindowRect's exclusive edges).
    virtual void rect(int* left, int* top, int* right, int* bottom) const = 0;
    // Takes the dialog's window `dialog` (transient for window()) over the host's window: where
    // the system's window manager does not do it for a modal transient window itself, makes it
    // owned by the host's window, keeps the host's window from input while the dialog is shown
    // modally, and gives it back with the keyboard focus when the dialog hides.
    virtual void holdDialog(QWindow* dialog) = 0;
};

// The host window behind `handle` on the platform the application object runs on; null for 0,
// for a window the system does not know, and on a platform without windows of other programs
// to attach to (Wayland, offscreen).
std::unique_ptr<HostWindow> attachHostWindow(uintptr_t handle);
