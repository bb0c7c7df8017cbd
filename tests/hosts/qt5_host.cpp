// SPDX-License-Identifier: MIT
// A Qt 5 application as a host of the module, whose dialog is built with Qt 6: a window with a
// line edit and a button "Configure...". The button opens the dialog; each result is printed as
// "result N", Return in the line edit prints "entry TEXT".
//
//   qt5_host <qb_config_mpa.so> <settings.cfg> [--host-app]
//
// Without --host-app the window's winId() is passed as the native parent, and the module makes
// a Qt 6 application object of its own for the call. With --host-app the Qt 5 application
// object is passed with HostApplicationFlag, which the module must refuse: it is no Qt 6 one.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

#include "qb_config_mpa.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const bool hostApp = argc > 3 && std::strcmp(argv[3], "--host-app") == 0;
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto getApi = module
                      ? reinterpret_cast<MPAConfigGetAPIExtFn>(dlsym(module, "MPAConfigGetAPIExt"))
                      : nullptr;
    if (!getApi) {
        std::fprintf(stderr, "qt5_host: cannot load %s\n", argv[1]);
        return 3;
    }
    auto dialog = reinterpret_cast<MPAConfigDialogFn>(getApi(MPA_ENTRY_DIALOG));
    auto load = reinterpret_cast<MPAConfigLoadFn>(getApi(MPA_ENTRY_LOAD));
    static MPASettings settings;
    if (!dialog || !load || load(&settings, argv[2]) != MPA_RESULT_OK) {
        std::fprintf(stderr, "qt5_host: cannot read %s\n", argv[2]);
        return 4;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("qt5-host"));
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* configure = new QPushButton(QStringLiteral("Configure..."), &window);
    layout->addWidget(edit);
    layout->addWidget(configure);
    QObject::connect(configure, &QPushButton::clicked, &window, [&] {
        uint32_t flags = BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag;
        void* host = reinterpret_cast<void*>(uintptr_t(window.winId()));
        if (hostApp) {
            flags |= HostApplicationFlag;
            host = &app;
        }
        std::printf("result %d\n", int(dialog(&settings, flags, host)));
        std::fflush(stdout);
    });
    QObject::connect(edit, &QLineEdit::returnPressed, &window, [edit] {
        std::printf("entry %s\n", edit->text().toUtf8().constData());
        std::fflush(stdout);
    });
    window.setGeometry(120, 90, 701, 451);
    window.show();
    configure->setFocus();
    std::printf("window %lu\n", static_cast<unsigned long>(window.winId()));
    std::fflush(stdout);
    const int code = app.exec();
    dlclose(module);
    return code;
}
