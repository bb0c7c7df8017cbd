// SPDX-License-Identifier: MIT
// A stand-in localization library with known answers: one translation that keeps the
// arguments, one that does not, and the language it was set to (exported for the tests).
#include <cstdint>
#include <cstring>

#include "qb_export.h"

namespace {
int32_t chosen = 0;
}

QB_EXPORT int32_t localizeSetLanguage(int32_t language)
{
    chosen = language;
    return 1;
}

QB_EXPORT const char* localizeConvertStr(const char* format)
{
    if (chosen == 0 || !format)
        return nullptr;
    if (!std::strcmp(format, "Layer %d is not supported; use Layer 1 or 2"))
        return chosen == 7 ? "stand-in Layer %d" : "stand-in layer %d (17)";
    if (!std::strcmp(format, "Frame size %d bytes"))
        return "stand-in %s frame"; // a text argument where the format passes a number
    return nullptr;
}
