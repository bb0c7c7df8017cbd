// SPDX-License-Identifier: MIT
// Runs the localization set-up twice in a process whose user language comes from its
// environment, with the library folders given as arguments (then the probe's own folder), and
// prints one JSON line per run: what got translated, where from, and what got bound.
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>
#include <cstdio>

#include "dynlib.h"
#include "localization.h"
#include "user_language.h"

namespace {

// Which of the folders' localization libraries this process has loaded.
QJsonArray loadedLibraries(const QStringList& folders)
{
    QJsonArray loaded;
    for (const QString& folder : folders) {
        const QString file = QDir(folder).filePath(
            QString::fromStdString(qb::dynlib::libraryFileName("gui_mpa_localize")));
        if (qb::dynlib::isLoaded(file.toUtf8().toStdString()))
            loaded.append(file);
    }
    return loaded;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList folders = app.arguments().mid(1);
    QCoreApplication::setLibraryPaths(folders);

    for (int run = 1; run <= 2; ++run) {
        QJsonObject out;
        out["run"] = run;
        out["language"] = int(userPrimaryLanguage());
        setupLocalization();
        out["translatorMade"] = localizationTranslator() != nullptr;
        out["translatorEmpty"] = localizationTranslator() && localizationTranslator()->isEmpty();
        out["preset"] = QCoreApplication::translate("IMPAEncoderDlg", "&Preset:");
        out["toolkitCancel"] = QCoreApplication::translate("QPlatformTheme", "Cancel");
        out["folder"] = localizationFolder();
        out["library"] = localizationLibraryFile();
        out["frameSize"] = QString::fromUtf8(localizeMessageFormat("Frame size %d bytes"));
        out["layer"] =
            QString::fromUtf8(localizeMessageFormat("Layer %d is not supported; use Layer 1 or 2"));
        out["loaded"] = loadedLibraries(folders);
        releaseLocalizationLibrary();
        out["libraryAfterRelease"] = localizationLibraryFile();
        // The conversion stays bound (and its library loaded) after the handle is forgotten.
        out["frameSizeAfterRelease"] =
            QString::fromUtf8(localizeMessageFormat("Frame size %d bytes"));
        std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    }
    return 0;
}
