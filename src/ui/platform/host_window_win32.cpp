// SPDX-License-Identifier: MIT
// The host window on Windows: an HWND of the host's. The toolkit makes a window owned only by
// windows of its own, so the dialog's window is made owned by the host's (it then stays above
// it and goes with it) as it is shown. Windows leaves an owner window enabled while a window it
// owns is shown, so the host's window is disabled here while the dialog is modal, and enabled
// again just before the dialog hides (an owner that is still disabled when its owned window
// goes would leave the activation to some other program's window); the window that had the
// keyboard focus on the host's side gets it back.
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include "host_window.h"

namespace {

class Win32HostWindow : public HostWindow, public QObject, public QAbstractNativeEventFilter
{
public:
    Win32HostWindow(HWND handle, QWindow* window, const RECT& rect)
        : handle_(handle), window_(window), rect_(rect)
    {
    }
    ~Win32HostWindow() override
    {
        if (filtering_)
            QCoreApplication::instance()->removeNativeEventFilter(this);
        giveBack();
    }
    Win32HostWindow(const Win32HostWindow&) = delete;
    Win32HostWindow& operator=(const Win32HostWindow&) = delete;

    QWindow* window() const override { return window_.get(); }
    void rect(int* left, int* top, int* right, int* bottom) const override
    {
        *left = rect_.left;
        *top = rect_.top;
        *right = rect_.right;
        *bottom = rect_.bottom;
    }
    void holdDialog(QWindow* dialog) override
    {
        dialog_ = dialog;
        dialog->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }

    // The dialog's show (before its native window appears) and hide (after it has gone).
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == dialog_) {
            if (event->type() == QEvent::Show && dialog_->modality() != Qt::NonModal)
                takeAway();
            else if (event->type() == QEvent::Hide)
                giveBack();
        }
        return false;
    }

    // The dialog's native window about to show: owned by the host's window from now on (the
    // toolkit has set its own idea of the owner by then). About to hide: the host's window is
    // enabled first, so that Windows gives the activation back to it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        // (Asking winId() of a window whose native window is being made would make another.)
        if (!dialog_ || !dialog_->handle() || eventType != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        const HWND dialog = reinterpret_cast<HWND>(dialog_->winId());
        if (msg->hwnd != dialog)
            return false;
        const UINT flags = msg->message == WM_WINDOWPOSCHANGING
                               ? reinterpret_cast<const WINDOWPOS*>(msg->lParam)->flags
                               : 0;
        const bool showing =
            (msg->message == WM_SHOWWINDOW && msg->wParam != FALSE) || (flags & SWP_SHOWWINDOW);
        const bool hiding =
            (msg->message == WM_SHOWWINDOW && msg->wParam == FALSE) || (flags & SWP_HIDEWINDOW);
        if (showing && GetWindow(dialog, GW_OWNER) != handle_)
            SetWindowLongPtrW(dialog, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(handle_));
        if (hiding)
            giveBack();
        return false;
    }

private:
    void takeAway()
    {
        if (disabled_)
            return;
        focus_ = GetFocus();
        EnableWindow(handle_, FALSE);
        disabled_ = true;
    }
    void giveBack()
    {
        if (!disabled_)
            return;
        disabled_ = false;
        EnableWindow(handle_, TRUE);
        if (!IsWindow(handle_))
            return;
        SetActiveWindow(handle_);
        if (focus_ && IsWindow(focus_) && (focus_ == handle_ || IsChild(handle_, focus_)))
            SetFocus(focus_);
        focus_ = nullptr;
    }

    HWND handle_;
    std::unique_ptr<QWindow> window_;
    RECT rect_;
    QPointer<QWindow> dialog_;
    HWND focus_ = nullptr;
    bool disabled_ = false;
    bool filtering_ = false;
};

} // namespace

std::unique_ptr<HostWindow> attachHostWindow(uintptr_t handle)
{
    const HWND hwnd = reinterpret_cast<HWND>(handle);
    if (!hwnd || QGuiApplication::platformName() != QLatin1String("windows") || !IsWindow(hwnd))
        return {};
    RECT rect;
    if (!GetWindowRect(hwnd, &rect))
        return {};
    return std::make_unique<Win32HostWindow>(hwnd, QWindow::fromWinId(WId(handle)), rect);
}
