// SPDX-License-Identifier: MIT
// Windows: the user's default language identifier, whose low 8 bits are the primary language.
#include <windows.h>

#include "user_language.h"

uint8_t userPrimaryLanguage()
{
    return uint8_t(GetUserDefaultLangID() & 0xFF);
}
