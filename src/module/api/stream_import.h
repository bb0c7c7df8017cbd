// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "qb_config_mpa.h"

// Takes the audio parameters of the first MPEG audio stream of a media file into the eleven
// settings fields, through the stream-information library, which is loaded for this call alone.
// Returns 0 when the settings were taken, 1 otherwise (the record is then unchanged).
int32_t importStreamSettings(MPASettings* settings, const char* path);
