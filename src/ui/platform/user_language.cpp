// SPDX-License-Identifier: MIT
#include "user_language.h"

// Maps by language alone, so Swiss and Austrian German both give 7; the Linux lookup passes its
// locale's language through here.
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
