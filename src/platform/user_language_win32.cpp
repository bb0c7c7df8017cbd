// SPDX-License-Identifier: MIT
// user_language.h on Windows: the locale's environment where a shell set it, else the user's
// default language as the system names it (LOCALE_SISO639LANGNAME).
#include "user_language.h"

#include <windows.h>

namespace qb::platform {

std::string userLanguageCode()
{
    std::string fromEnvironment = environmentLanguageCode();
    if (!fromEnvironment.empty())
        return fromEnvironment;
    wchar_t code[16] = {};
    const LCID locale = MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT);
    const int length = GetLocaleInfoW(locale, LOCALE_SISO639LANGNAME, code, 16);
    std::string ascii;
    for (int i = 0; i + 1 < length && code[i] < 0x80; ++i)
        ascii += static_cast<char>(code[i]);
    return ascii;
}

} // namespace qb::platform
