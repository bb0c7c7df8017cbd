// SPDX-License-Identifier: MIT
#include "settings_fields.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

const SettingsField settingsFields[11] = {
    {"audio_type", offsetof(MPASettings, audio_type)},
    {"audio_frequency", offsetof(MPASettings, audio_frequency)},
    {"audio_mode", offsetof(MPASettings, audio_mode)},
    {"audio_layer", offsetof(MPASettings, audio_layer)},
    {"psych_model", offsetof(MPASettings, psych_model)},
    {"audio_bitrate", offsetof(MPASettings, audio_bitrate)},
    {"emphasis", offsetof(MPASettings, emphasis)},
    {"extension", offsetof(MPASettings, extension)},
    {"error_protection", offsetof(MPASettings, error_protection)},
    {"copyright", offsetof(MPASettings, copyright)},
    {"original", offsetof(MPASettings, original)},
};

int32_t& fieldOf(MPASettings& settings, const SettingsField& field)
{
    return *reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(&settings) + field.offset);
}

const SettingsField* findField(const std::string& key)
{
    for (const SettingsField& f : settingsFields) {
        if (strcasecmp(f.key, key.c_str()) == 0)
            return &f;
    }
    return nullptr;
}

bool parseInteger(const std::string& text, int32_t& value)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    int base = 10;
    const char* digits = begin;
    bool negative = false;
    if (*digits == '-' || *digits == '+') {
        negative = *digits == '-';
        ++digits;
    }
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits += 2;
    }
    if (!*digits)
        return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(digits, &end, base);
    if (errno || *end || end == digits || *digits == '-' || *digits == '+' || *digits == ' ')
        return false;
    if (negative)
        parsed = -parsed;
    if (parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}
