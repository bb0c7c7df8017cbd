// SPDX-License-Identifier: MIT
// Numbers in the C locale, whatever locale the process runs in, so that a file reads the same
// everywhere and a decimal comma never splits a list of numbers.
#pragma once

#include <cstddef>

namespace qb::platform {

// strtod in the C locale.
double parseDoubleC(const char* text);

// snprintf of one double with format (one conversion, such as "%.10f") in the C locale: the
// length of the whole text, or -1.
int formatDoubleC(char* out, std::size_t room, const char* format, double value);

} // namespace qb::platform
