// SPDX-License-Identifier: MIT
// The user language of a test run. CTest starts the same test once per language with LANG set
// (and LANGUAGE, LC_ALL, LC_MESSAGES empty) and names the language it meant in QB_TEST_LANGUAGE
// ("en", "de" or "ja"); the run takes the language the way the module does, from the
// environment through setupLocalization(), with the build's lib/ folder (where the translations
// and the localization library are) among the application's library folders.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include "localization.h"
#include "user_language.h"

struct LanguageRun
{
    QString code; // "en", "de" or "ja"

    // "" for English, else "-de" or "-ja": the suffix of the run's file names.
    QString suffix() const { return code == QLatin1String("en") ? QString() : "-" + code; }
    bool translated() const { return code != QLatin1String("en"); }

    // Sets the module's localization up for this run; false with a reason when the environment
    // does not give the language meant, or its translation is not found.
    bool setUp(QString* why)
    {
        code = qEnvironmentVariable("QB_TEST_LANGUAGE", QStringLiteral("en"));
        const uint8_t language = userPrimaryLanguage();
        const bool german = language == kPrimaryLanguageGerman;
        const bool japanese = language == kPrimaryLanguageJapanese;
        const bool matches = code == QLatin1String("de")   ? german
                             : code == QLatin1String("ja") ? japanese
                                                           : !german && !japanese;
        if (!matches) {
            *why = QStringLiteral("QB_TEST_LANGUAGE=%1 but the environment gives language %2")
                       .arg(code)
                       .arg(language);
            return false;
        }
        QCoreApplication::addLibraryPath(qEnvironmentVariable("QB_BUILD_DIR") +
                                         QStringLiteral("/lib"));
        setupLocalization();
        if (translated() && localizationFolder().isEmpty()) {
            *why = QStringLiteral("no translation for %1 in the library folders").arg(code);
            return false;
        }
        return true;
    }
};
