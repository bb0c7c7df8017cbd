// SPDX-License-Identifier: MIT
#include "localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <string>

#include "dynlib.h"
#include "format_arguments.h"
#include "module_path.h"
#include "user_language.h"

namespace {

// Created on the first run, destroyed when the module is unloaded (which also takes it out of an
// application object that is still alive).
std::unique_ptr<QTranslator> translator;
// The toolkit's own texts (file dialogs, question boxes) in the same language, when the system
// has them; installed beside ours, with the same lifetime.
std::unique_ptr<QTranslator> toolkitTranslator;
// The localization library of the current run; deleting the object does not unload the file.
QLibrary* localizationLibrary = nullptr;
// Stays bound after the run, until a later run binds again.
MPALocalizeConvertStrFn convertStr = nullptr;
QString foundFolder;

// Qt's translation of its own dialogs ("qtbase_de", "qtbase_ja") from the system's folder, else
// from the folders our own translations are searched in.
void installToolkitTranslation(int primaryLanguage)
{
    const char* code = primaryLanguage == MPA_LANGUAGE_GERMAN     ? "de"
                       : primaryLanguage == MPA_LANGUAGE_JAPANESE ? "ja"
                                                                  : nullptr;
    if (!code)
        return;
    if (!toolkitTranslator)
        toolkitTranslator = std::make_unique<QTranslator>();
    QCoreApplication::removeTranslator(toolkitTranslator.get());
    const QString name = QStringLiteral("qtbase_") + QLatin1String(code);
    bool loaded = toolkitTranslator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // A module shipped with its own Qt (the Windows archive) carries them beside itself.
    for (const QString& folder : translationSearchFolders()) {
        if (loaded)
            break;
        loaded = toolkitTranslator->load(name, folder);
    }
    if (loaded)
        QCoreApplication::installTranslator(toolkitTranslator.get());
}

} // namespace

QString translationBaseName(int primaryLanguage)
{
    switch (primaryLanguage) {
    case MPA_LANGUAGE_GERMAN:
        return QStringLiteral("gui_mpa_de");
    case MPA_LANGUAGE_JAPANESE:
        return QStringLiteral("gui_mpa_jp");
    default:
        return {};
    }
}

QStringList translationSearchFolders()
{
    QStringList folders = QCoreApplication::libraryPaths();
    const QString own = moduleDirectory();
    if (!own.isEmpty()) {
        bool listed = false;
        for (const QString& folder : folders)
            listed = listed || QDir(folder) == QDir(own);
        if (!listed)
            folders.append(own);
    }
    return folders;
}

void setupLocalization()
{
    if (!translator)
        translator = std::make_unique<QTranslator>();
    foundFolder.clear();

    const uint8_t language = userPrimaryLanguage();
    const QString baseName = translationBaseName(language);
    if (baseName.isEmpty())
        return;

    for (const QString& folder : translationSearchFolders()) {
        if (!translator->load(baseName, folder))
            continue;
        // Installing anew after a run under the same application must not list it twice.
        QCoreApplication::removeTranslator(translator.get());
        QCoreApplication::installTranslator(translator.get());
        installToolkitTranslation(language);
        delete localizationLibrary;
        localizationLibrary = new QLibrary(QDir(folder).filePath(
            QString::fromStdString(qb::dynlib::libraryFileName("gui_mpa_localize"))));
        foundFolder = folder;
        break;
    }

    if (localizationLibrary) {
        convertStr = reinterpret_cast<MPALocalizeConvertStrFn>(
            localizationLibrary->resolve("localizeConvertStr"));
        auto setLanguage = reinterpret_cast<MPALocalizeSetLanguageFn>(
            localizationLibrary->resolve("localizeSetLanguage"));
        if (setLanguage)
            setLanguage(int32_t(language));
    }
}

void releaseLocalizationLibrary()
{
    delete localizationLibrary;
    localizationLibrary = nullptr;
}

bool sameFormatArguments(const char* original, const char* translated)
{
    return qb::abi::sameFormatArguments(original, translated);
}

const char* localizeMessageFormat(const char* format)
{
    if (!format || !convertStr)
        return format;
    const char* converted = convertStr(format);
    // The translation is formatted with the original's arguments: one that takes others would
    // read the wrong ones, so it is not used.
    if (!converted || !sameFormatArguments(format, converted))
        return format;
    return converted;
}

const QTranslator* localizationTranslator()
{
    return translator.get();
}

QString localizationLibraryFile()
{
    return localizationLibrary ? localizationLibrary->fileName() : QString();
}

QString localizationFolder()
{
    return foundFolder;
}

MPALocalizeConvertStrFn boundConvertStr()
{
    return convertStr;
}
