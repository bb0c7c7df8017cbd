// SPDX-License-Identifier: MIT
// mpa-qt-host: shows how a Qt application hosts the configuration module. It loads
// qb_config_mpa.so with dlopen, asks MPAConfigGetAPIExt for the entry points and opens the
// dialog with HostApplicationFlag, passing its own QApplication.
//
//   mpa-qt-host [--module <qb_config_mpa.so>] [--open] [settings.cfg]
//
// With a settings file, the record is loaded from it first and saved back to it after OK.
// --open shows the dialog at once and quits with the dialog's result afterwards.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>

#include "qb_config_mpa.h"

namespace {

// Loads the module's entry points into one struct of function pointers, then edits a single
// settings record through them. main opens the module, fills the record from the settings file if
// one is given, and shows the dialog through one shared lambda. That lambda runs once with --open,
// or on each click in a small window whose labels are refreshed afterwards. The module stays
// loaded while the dialog can still be called.
struct Module
{
    void* handle = nullptr;
    // Load and save may stay null, so callers test them before use; openModule insists only on the
    // dialog.
    MPAConfigLoadFn load = nullptr;
    MPAConfigSaveFn save = nullptr;
    MPAConfigDialogFn dialog = nullptr;
};

bool openModule(const QString& path, Module* module, QString* error)
{
    // RTLD_NOW makes an unresolved function fail here instead of at its first call. The encoded
    // name is a temporary that lives until dlopen has returned.
    module->handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module->handle) {
        *error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    auto getApi =
        reinterpret_cast<MPAConfigGetAPIExtFn>(dlsym(module->handle, "MPAConfigGetAPIExt"));
    if (!getApi) {
        *error = QStringLiteral("%1 has no MPAConfigGetAPIExt").arg(path);
        return false;
    }
    // The casts are unchecked: each function type must match the entry code requested beside it.
    module->load = reinterpret_cast<MPAConfigLoadFn>(getApi(MPA_ENTRY_LOAD));
    module->save = reinterpret_cast<MPAConfigSaveFn>(getApi(MPA_ENTRY_SAVE));
    module->dialog = reinterpret_cast<MPAConfigDialogFn>(getApi(MPA_ENTRY_DIALOG));
    if (!module->dialog) {
        *error = QStringLiteral("%1 has no dialog entry").arg(path);
        return false;
    }
    return true;
}

QString describe(const MPASettings& s)
{
    // Each arg call fills the lowest-numbered marker left, so the chain must follow the order %1
    // to %9. With layer 2 and mode 1 the text starts "Layer 2, mode 1".
    return QStringLiteral("Layer %1, mode %2, bitrate index %3, psychoacoustic model %4, "
                          "emphasis %5\nCRC %6, private %7, copyright %8, original %9")
        .arg(s.audio_layer)
        .arg(s.audio_mode)
        .arg(s.audio_bitrate)
        .arg(s.psych_model)
        .arg(s.emphasis)
        .arg(s.error_protection)
        .arg(s.extension)
        .arg(s.copyright)
        .arg(s.original);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mpa-qt-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Example Qt host of the configuration module"));
    parser.addHelpOption();
    QCommandLineOption moduleOption(QStringLiteral("module"),
                                    QStringLiteral("The module to load (default: ../lib beside "
                                                   "this program)."),
                                    QStringLiteral("path"));
    QCommandLineOption openOption(QStringLiteral("open"),
                                  QStringLiteral("Open the dialog at once, then quit."));
    parser.addOption(moduleOption);
    parser.addOption(openOption);
    parser.addPositionalArgument(QStringLiteral("settings"),
                                 QStringLiteral("A settings file (.cfg or .ini) to edit."));
    // Exits the process itself for --help or an unknown option, so the code below sees only a
    // command line that parsed.
    parser.process(app);

    // A program in /opt/x/bin looks for /opt/x/bin/../lib/qb_config_mpa.so, whatever the working
    // directory.
    const QString modulePath = parser.isSet(moduleOption)
                                   ? parser.value(moduleOption)
                                   : QDir(QCoreApplication::applicationDirPath())
                                         .filePath(QStringLiteral("../lib/qb_config_mpa.so"));
    Module module;
    QString error;
    if (!openModule(modulePath, &module, &error)) {
        std::fprintf(stderr, "mpa-qt-host: %s\n", qPrintable(error));
        return 2;
    }

    // value(0) gives an empty string when no argument was passed; empty then means "no file" for
    // both loading and saving.
    const QString settingsFile = parser.positionalArguments().value(0);
    auto settings = std::make_unique<MPASettings>();
    std::memset(settings.get(), 0, sizeof(MPASettings));
    // A failed load is only reported; the host carries on with the record.
    if (!settingsFile.isEmpty() && module.load &&
        module.load(settings.get(), QFile::encodeName(settingsFile).constData()) != 0)
        std::fprintf(stderr, "mpa-qt-host: cannot read %s\n", qPrintable(settingsFile));

    const uint32_t flags =
        BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag | HostApplicationFlag;
    auto runDialog = [&]() -> int32_t {
        const int32_t result = module.dialog(settings.get(), flags, &app);
        // A failed save is reported but leaves the result as accepted, so --open still exits with
        // 0.
        if (result == MPA_DIALOG_ACCEPTED && !settingsFile.isEmpty() && module.save &&
            module.save(settings.get(), QFile::encodeName(settingsFile).constData()) != 0)
            std::fprintf(stderr, "mpa-qt-host: cannot write %s\n", qPrintable(settingsFile));
        return result;
    };

    if (parser.isSet(openOption)) {
        const int32_t result = runDialog();
        // The printed number keeps apart the results that the exit status folds into 1.
        std::printf("%d\n", int(result));
        return result == MPA_DIALOG_ACCEPTED ? 0 : 1;
    }

    // Declared after app, so it is destroyed before the QApplication, as Qt requires of widgets.
    QWidget window;
    window.setWindowTitle(QStringLiteral("MPEG audio host"));
    auto* layout = new QVBoxLayout(&window);
    auto* summary = new QLabel(describe(*settings), &window);
    auto* status = new QLabel(settingsFile.isEmpty() ? QStringLiteral("No settings file")
                                                     : QFileInfo(settingsFile).fileName(),
                              &window);
    auto* buttons = new QHBoxLayout;
    auto* configure = new QPushButton(QStringLiteral("Configure..."), &window);
    auto* quit = new QPushButton(QStringLiteral("Quit"), &window);
    buttons->addStretch();
    buttons->addWidget(configure);
    buttons->addWidget(quit);
    layout->addWidget(summary);
    layout->addWidget(status);
    layout->addLayout(buttons);

    // The captures by reference stay valid because main's locals outlive app.exec(), which
    // delivers the clicks.
    QObject::connect(configure, &QPushButton::clicked, &window, [&] {
        const int32_t result = runDialog();
        summary->setText(describe(*settings));
        // Any code other than accepted or rejected counts as the dialog not having been shown.
        status->setText(result == MPA_DIALOG_ACCEPTED   ? QStringLiteral("Accepted")
                        : result == MPA_DIALOG_REJECTED ? QStringLiteral("Cancelled")
                                                        : QStringLiteral("Not shown"));
    });
    QObject::connect(quit, &QPushButton::clicked, &app, &QCoreApplication::quit);
    window.show();
    return app.exec();
}
