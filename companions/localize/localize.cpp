// SPDX-License-Identifier: MIT
// The localization library: localizeSetLanguage picks German (7) or Japanese (17);
// localizeConvertStr answers an encoder message format with its text in that language (UTF-8),
// or null for a format it does not know or while no language is picked.
#include <cstdint>
#include <cstring>

#include "gui_mpa_localize.h"
#include "message_texts.h"
#include "qb_export.h"

namespace {

int32_t language = 0;

} // namespace

QB_EXPORT int32_t localizeSetLanguage(int32_t primary)
{
    language = (primary == MPA_LANGUAGE_GERMAN || primary == MPA_LANGUAGE_JAPANESE) ? primary : 0;
    return language != 0 ? 1 : 0;
}

QB_EXPORT const char* localizeConvertStr(const char* format)
{
    if (!format || language == 0)
        return nullptr;
    for (const qb::localize::MessageText& row : qb::localize::kMessageTexts) {
        if (std::strcmp(format, qb::enc::kMessageFormats[row.id]) != 0)
            continue;
        return language == MPA_LANGUAGE_GERMAN ? row.german : row.japanese;
    }
    return nullptr;
}
