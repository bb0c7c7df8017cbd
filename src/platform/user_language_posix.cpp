// SPDX-License-Identifier: MIT
// user_language.h on POSIX systems: the locale's environment alone.
#include "user_language.h"

namespace qb::platform {

std::string userLanguageCode()
{
    return environmentLanguageCode();
}

} // namespace qb::platform
