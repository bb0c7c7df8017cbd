// SPDX-License-Identifier: MIT
// The eleven settings of a settings file, by key, in the order the module writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "qb_config_mpa.h"

struct SettingsField
{
    const char* key;
    std::size_t offset;
};

extern const SettingsField settingsFields[MPA_SETTINGS_KEY_COUNT];

int32_t& fieldOf(MPASettings& settings, const SettingsField& field);
const SettingsField* findField(const std::string& key);
// A whole decimal or 0x-hexadecimal 32-bit integer; false for anything else.
bool parseInteger(const std::string& text, int32_t& value);
