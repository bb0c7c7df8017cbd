// SPDX-License-Identifier: MIT
// Fifty MPAConfigDialog calls in a row in one process, each closed by this program as soon as it
// is shown: the first half with an application object of the module's own (no
// HostApplicationFlag), the second half under this program's application object. Run by
// leak_check.py under LeakSanitizer or valgrind, which decides whether anything that belongs to
// the module leaked. Exits 0 when every call answered "rejected".
//
// The module stays loaded until the process ends, so that a leak report can name its frames.

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "module.h"
#include "qb_config_mpa.h"

namespace {

// Closes the modal dialog once it is up; polled from the event loop of whichever application
// object runs it.
void closeWhenShown()
{
    QTimer::singleShot(1, qApp, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
                return;
            }
        }
        closeWhenShown();
    });
}

void armOwnApplication()
{
    // Each application object the module makes gets its own closer.
    closeWhenShown();
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : nullptr;
    const int calls = argc > 2 ? std::atoi(argv[2]) : 50;
    if (path == nullptr) {
        std::fprintf(stderr, "usage: dialog_leaks MODULE [CALLS]\n");
        return 2;
    }
    // The module stays loaded until the process ends.
    static Module module;
    std::string error;
    if (!openModule(path, module, error)) {
        std::fprintf(stderr, "dialog_leaks: %s\n", error.c_str());
        return 1;
    }
    const MPAConfigDialogFn dialog = module.dialog;
    static MPASettings settings;
    settings.audio_frequency = 48000;
    settings.audio_layer = 2;
    settings.psych_model = 1;
    settings.audio_bitrate = 11;
    settings.original = 1;
    const uint32_t flags = BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag;

    qAddPreRoutine(armOwnApplication);
    int failures = 0;
    const int own = calls / 2;
    for (int i = 0; i < own; ++i)
        if (dialog(&settings, flags, nullptr) != MPA_DIALOG_REJECTED)
            ++failures;
    {
        int appArgc = 1;
        char name[] = "dialog_leaks";
        char* appArgv[] = {name, nullptr};
        QApplication app(appArgc, appArgv);
        for (int i = own; i < calls; ++i) {
            closeWhenShown();
            if (dialog(&settings, flags | HostApplicationFlag, &app) != MPA_DIALOG_REJECTED)
                ++failures;
        }
    }
    std::printf("%d dialog calls, %d did not answer rejected\n", calls, failures);
    return failures == 0 ? 0 : 1;
}
