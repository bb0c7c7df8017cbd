// SPDX-License-Identifier: MIT
// The user's language as a primary language number, the low 8 bits of a Windows language
// identifier: 7 German, 17 Japanese.
#pragma once

#include <cstdint>

#include <QLocale>

inline constexpr uint8_t kPrimaryLanguageNeutral = 0x00;
inline constexpr uint8_t kPrimaryLanguageGerman = 0x07;
inline constexpr uint8_t kPrimaryLanguageEnglish = 0x09;
inline constexpr uint8_t kPrimaryLanguageFrench = 0x0C;
inline constexpr uint8_t kPrimaryLanguageJapanese = 0x11;

// The primary language number of a toolkit language; neutral (0) for one without a number here.
uint8_t primaryLanguageOf(QLocale::Language language);

// The primary language number of the user's interface language. Linux: as the toolkit sees the
// system locale, the first of LANGUAGE, else LC_ALL, LC_MESSAGES, LANG, read once by the
// toolkit when the process first asks for it. Windows: the low 8 bits of the user's default
// language identifier (GetUserDefaultLangID).
uint8_t userPrimaryLanguage();
