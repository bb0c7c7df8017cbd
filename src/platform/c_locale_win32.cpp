// SPDX-License-Identifier: MIT
// c_locale.h on Windows: a C locale object of the C runtime, used through _strtod_l and
// _snprintf_l (whose output, unlike snprintf's, is not cut with a terminating zero when it is
// too long: the length is measured first).
#include "c_locale.h"

#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace qb::platform {

namespace {

_locale_t cLocale()
{
    static const _locale_t c = _create_locale(LC_ALL, "C");
    return c;
}

} // namespace

double parseDoubleC(const char* text)
{
    const _locale_t c = cLocale();
    return c ? _strtod_l(text, nullptr, c) : std::strtod(text, nullptr);
}

int formatDoubleC(char* out, std::size_t room, const char* format, double value)
{
    const _locale_t c = cLocale();
    if (!c)
        return std::snprintf(out, room, format, value);
    const int length = _scprintf_l(format, c, value);
    if (length < 0 || !out || room == 0)
        return length;
    if (static_cast<std::size_t>(length) < room)
        return _snprintf_l(out, room, format, c, value);
    // Too long for out: cut as snprintf would.
    char* whole = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (!whole)
        return -1;
    _snprintf_l(whole, static_cast<std::size_t>(length) + 1, format, c, value);
    for (std::size_t i = 0; i + 1 < room; ++i)
        out[i] = whole[i];
    out[room - 1] = '\0';
    std::free(whole);
    return length;
}

} // namespace qb::platform
