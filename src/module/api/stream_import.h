// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "qb_config_mpa.h"

// Takes the audio parameters of the first MPEG audio stream of a media file into the eleven
// settings fields, through the stream-information library, which is loaded for this call alone.
// Returns MPA_RESULT_OK when the settings were taken, MPA_RESULT_FAILED otherwise (the record
// is then unchanged).
int32_t importStreamSettings(MPASettings* settings, const char* path);
