// SPDX-License-Identifier: MIT
// The part of the user's language that every system takes the same way: the locale's environment.
#include "user_language.h"

#include <cstdlib>
#include <initializer_list>

namespace qb::platform {

std::string environmentLanguageCode()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            const std::string locale = value;
            return locale.substr(0, locale.find_first_of("_.@"));
        }
    }
    return {};
}

} // namespace qb::platform
