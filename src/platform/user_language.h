// SPDX-License-Identifier: MIT
// The language the user reads, for the texts a command-line program prints.
#pragma once

#include <string>

namespace qb::platform {

// The user's language as its code, the part of the locale name before "_", "." or "@" ("de" of
// "de_DE.UTF-8", "ja", "C"); empty when nothing says. Taken from the first of LC_ALL,
// LC_MESSAGES and LANG that is set, on every system (a POSIX shell on Windows sets them too);
// on Windows, when none is set, from the user's default language (GetUserDefaultLangID) as its
// ISO 639-1 code.
std::string userLanguageCode();

// The code from the first of LC_ALL, LC_MESSAGES and LANG that is set; empty when none is.
std::string environmentLanguageCode();

} // namespace qb::platform
