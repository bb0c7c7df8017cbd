// SPDX-License-Identifier: MIT
#include "settings_fields.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// The public header's keys, in its order.
#define QB_SETTINGS_FIELD(field) {#field, offsetof(MPASettings, field)},
const SettingsField settingsFields[MPA_SETTINGS_KEY_COUNT] = {MPA_SETTINGS_KEYS(QB_SETTINGS_FIELD)};
#undef QB_SETTINGS_FIELD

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
