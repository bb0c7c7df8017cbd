// SPDX-License-Identifier: MIT
// c_locale.h on POSIX systems: a C locale object made once, used through strtod_l and uselocale.
#include "c_locale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace qb::platform {

namespace {

locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

double parseDoubleC(const char* text)
{
    const locale_t c = cLocale();
    return c ? strtod_l(text, nullptr, c) : std::strtod(text, nullptr);
}

int formatDoubleC(char* out, std::size_t room, const char* format, double value)
{
    const locale_t c = cLocale();
    const locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    const int length = std::snprintf(out, room, format, value);
    if (c)
        uselocale(previous);
    return length;
}

} // namespace qb::platform
