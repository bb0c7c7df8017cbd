// SPDX-License-Identifier: MIT
// Linux: the toolkit's view of the system locale.
#include <QStringList>

#include "user_language.h"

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
