// SPDX-License-Identifier: MIT
#include "user_language.h"

#include <QStringList>

uint8_t primaryLanguageOf(QLocale::Language language)
{
    switch (language) {
    case QLocale::German:
        return kPrimaryLanguageGerman;
    case QLocale::English:
        return kPrimaryLanguageEnglish;
    case QLocale::French:
        return kPrimaryLanguageFrench;
    case QLocale::Japanese:
        return kPrimaryLanguageJapanese;
    default:
        return kPrimaryLanguageNeutral;
    }
}

uint8_t userPrimaryLanguage()
{
    const QLocale system = QLocale::system();
    // The interface languages follow the messages locale, which is what a user's language for
    // texts means; the plain system locale follows the numeric one.
    const QStringList languages = system.uiLanguages();
    if (!languages.isEmpty())
        return primaryLanguageOf(QLocale(languages.first()).language());
    return primaryLanguageOf(system.language());
}
