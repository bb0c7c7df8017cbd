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

extern const SettingsField kSettingsFields[MPA_SETTINGS_KEY_COUNT];

int32_t& fieldOf(MPASettings& settings, const SettingsField& field);
const SettingsField* findField(const std::string& key);
// A whole decimal or 0x-hexadecimal 32-bit integer; false for anything else.
bool parseInteger(const std::string& text, int32_t& value);

// What a code means, for show and import: "joint stereo", "192 kbit/s", "50/15 us"; empty when
// the code has no name or is out of range. settings gives the layer and frequency for the bit
// rate.
std::string meaningOf(const MPASettings& settings, const SettingsField& field);
// The name of a channel mode code 0..3 ("stereo", "joint stereo", "dual channel", "mono").
const char* modeName(int32_t mode);
// kbit/s of the record's bit rate index for its layer (Layer III too) and frequency; 0 when none.
int32_t bitrateKbpsOf(const MPASettings& settings);
// The MPEG version of a sampling frequency: "1", "2" (the lower frequencies).
const char* mpegVersionOf(int32_t hz);

// A value of set in units instead of a code, applied to settings: audio_bitrate=192k (the index
// for the settings' layer and frequency), audio_mode=stereo|joint|dual|mono,
// audio_frequency=48k|44.1k|48000, emphasis=none|50/15|j17. Returns false with error set (one
// line) for a word it does not take; true with handled=false when the text is no unit at all
// (a plain code).
bool applyUnitValue(MPASettings& settings, const SettingsField& field, const std::string& text,
                    bool& handled, std::string& error);
