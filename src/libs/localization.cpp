// SPDX-License-Identifier: MIT
#include "libs/localization.h"

// Leaves messages untranslated: setup and release do nothing, formats return unchanged.
void setupLocalization() {}

void releaseLocalizationLibrary() {}

const char* localizeMessageFormat(const char* format)
{
    return format;
}
