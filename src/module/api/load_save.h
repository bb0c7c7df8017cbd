// SPDX-License-Identifier: MIT
// Load and save entry points and the key mapping of the section "MPA Settings".
#pragma once

#include <cstdint>

#include "qb_config_mpa.h"

struct ConfigLine;

// The section that holds the eleven settings keys.
extern const char* const kMpaSettingsSection;

// Kinds of path, by the text after its last ".", compared without regard to case.
enum class PathKind { Refused, ConfigFile, MediaFile };
PathKind classifyPath(const char* path);

// Moves the eleven keys between the list and the record in the direction of mode ("load" or
// "save"); every key is tried. Returns qb::kResultOk when all eleven transfers succeeded, else
// qb::kResultFailed.
int32_t transferSettings(const char* mode, ConfigLine* lines, MPASettings* settings);

// MPA_RESULT_OK or MPA_RESULT_FAILED; see qb_config_mpa.h.
int32_t MPAConfigLoad(MPASettings* settings, const char* path);
int32_t MPAConfigSave(MPASettings* settings, const char* path);
