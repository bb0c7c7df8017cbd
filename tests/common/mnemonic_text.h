// SPDX-License-Identifier: MIT
// A control's text as the user reads it: a mnemonic's ampersand dropped, "&&" read as "&".
#pragma once

#include <QString>

inline QString withoutMnemonic(const QString& text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && ++i == text.size())
            break;
        plain.append(text.at(i));
    }
    return plain;
}
