// SPDX-License-Identifier: MIT
#include "dialog_entry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "companion_binding.h"
#include "display_probe.h"
#include "host_window.h"
#include "localization.h"
#include "mpa_encoder_dlg.h"
#include "plugin_folder.h"

namespace {

// The application object of our own, with the module's name and the platform that was found
// able to start: the toolkit wants a program name, and keeps argc and argv for the object's whole
// life (it takes "-platform" out of them), so they live beside it and go after it.
class OwnApplication
{
public:
    explicit OwnApplication(const std::string& platform) : platform_(platform)
    {
        argv_[0] = programName_;
        argv_[1] = platformOption_;
        argv_[2] = platform_.data();
        app_.emplace(argc_, argv_);
    }
    QApplication* get() { return &*app_; }

private:
    char programName_[sizeof "qb_config_mpa"] = "qb_config_mpa";
    char platformOption_[sizeof "-platform"] = "-platform";
    std::string platform_;
    char* argv_[4] = {};
    int argc_ = 3;
    std::optional<QApplication> app_; // last, so that it is destroyed first
};

// The process's application object when it is a widget application usable from this thread.
QApplication* usableApplication()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->thread() != QThread::currentThread())
        return nullptr;
    return app;
}

// True when this call cannot have a dialog of its own: one of ours is open (a host's event source,
// a timer or a GTK callback, can call the entry again from inside the modal run, and a second
// dialog would release the first one's libraries), or the process's application object lives on
// another thread, where nothing can be shown from here. The open dialog is found among the
// application's windows, so no flag of our own has to follow it.
bool dialogRefusedHere()
{
    QCoreApplication* instance = QCoreApplication::instance();
    if (!instance)
        return false;
    if (instance->thread() != QThread::currentThread())
        return true;
    if (!usableApplication())
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](QWidget* window) { return qobject_cast<MPAEncoderDlg*>(window); });
}

// Makes the dialog modal over the host's window and centres it there: x = (left + right) / 2 -
// width / 2 and y likewise, with integer division.
void placeOverHostWindow(MPAEncoderDlg* dialog, HostWindow* host)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->winId(); // the native window now exists, so it can name its transient parent
    if (QWindow* window = dialog->windowHandle()) {
        window->setTransientParent(host->window());
        host->holdDialog(window);
    }

    int left = 0, top = 0, right = 0, bottom = 0;
    host->rect(&left, &top, &right, &bottom);
    // The system counts device pixels, the widgets device-independent ones.
    QScreen* screen = host->window()->screen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    if (ratio > 0 && ratio != 1.0) {
        left = qRound(left / ratio);
        top = qRound(top / ratio);
        right = qRound(right / ratio);
        bottom = qRound(bottom / ratio);
    }
    const QRect geometry = dialog->geometry();
    const int width = geometry.right() - geometry.left() + 1;
    const int height = geometry.bottom() - geometry.top() + 1;
    dialog->move((left + right) / 2 - width / 2, (top + bottom) / 2 - height / 2);
}

// Activates the dialog once the modal run has shown it.
void activateWhenShown(MPAEncoderDlg* dialog)
{
    QTimer::singleShot(0, dialog, [dialog] { dialog->activateWindow(); });
}

// Runs the dialog modally and destroys it; the dialog's result code.
int runDialog(QApplication* app, MPAEncoderDlg* dialog)
{
    // Made once per application object however many runs it serves (quit() is static, which
    // leaves the string form as the one that can refuse a second connection).
    QObject::connect(app, SIGNAL(lastWindowClosed()), app, SLOT(quit()), Qt::UniqueConnection);
    QPointer<MPAEncoderDlg> guard(dialog);
    const int result = dialog->exec();
    delete guard.data();
    return result;
}

// The host runs the toolkit: the dialog goes over the host's active window.
int runUnderHostApplication(QApplication* app, MPASettings* settings, uint32_t flags)
{
    setupLocalization();
    QWidget* parent = QApplication::activeWindow();
    auto* dialog = new MPAEncoderDlg(settings, flags, parent);
    if (!parent)
        activateWhenShown(dialog);
    return runDialog(app, dialog);
}

// The module runs the toolkit for this call, over the host's native window when one is given.
int runUnderOwnApplication(MPASettings* settings, uint32_t flags, uintptr_t nativeParent)
{
    // A process holds one application object. One that already exists (a host that forgot the
    // flag) serves the call instead of a second one; one that cannot show widgets here, cannot.
    // Ours starts only on a platform that was seen to be able to start: the toolkit ends the
    // process when it cannot.
    std::unique_ptr<OwnApplication> ownApp;
    QApplication* app = usableApplication();
    if (!app) {
        if (QCoreApplication::instance())
            return -1;
        addModulePluginFolder();
        const std::string platform =
            startablePlatform(nativeParent <= UINT32_MAX ? uint32_t(nativeParent) : 0);
        if (platform.empty())
            return -1;
        ownApp = std::make_unique<OwnApplication>(platform);
        releaseDisplayProbe();
        app = ownApp->get();
    }
    setupLocalization();

    std::unique_ptr<HostWindow> hostWindow = attachHostWindow(nativeParent);
    auto* dialog = new MPAEncoderDlg(settings, flags, nullptr);
    if (hostWindow)
        placeOverHostWindow(dialog, hostWindow.get());
    activateWhenShown(dialog);

    const int result = runDialog(app, dialog);
    hostWindow.reset();
    ownApp.reset();
    return result;
}

} // namespace

int32_t MPAConfigDialog(MPASettings* settings, uint32_t flags, void* host)
{
    if (!settings || dialogRefusedHere())
        return MPA_DIALOG_NOT_SHOWN;
    bindCompanionLibraries();

    int result = -1;
    if (flags & HostApplicationFlag) {
        // The host's application object must be the process's one, on this thread; anything
        // else is never dereferenced. Nothing is shown then, and nothing stays loaded either.
        QApplication* app = usableApplication();
        if (host && app && static_cast<void*>(app) == host)
            result = runUnderHostApplication(app, settings, flags);
    } else {
        result = runUnderOwnApplication(settings, flags, reinterpret_cast<uintptr_t>(host));
    }

    releaseLocalizationLibrary();
    releaseCompanionLibraries();
    if (result < 0)
        return MPA_DIALOG_NOT_SHOWN;
    return result == QDialog::Accepted ? MPA_DIALOG_ACCEPTED : MPA_DIALOG_REJECTED;
}
