// SPDX-License-Identifier: MIT
// The two calls into the encoder library, with the arguments the protocol fixes. They go to the
// functions of the current binding (the local replacements when nothing is bound).
#pragma once

#include <cstdint>

#include "qb_enc_mpa.h"

// Fills the encoder parameter block of settings with the preset's defaults.
int32_t encoderAudioDefaults(MPASettings* settings, int32_t preset);
// Judges settings for its own audio_type and audio_frequency; 0 accepts.
int32_t encoderCheckSettings(MPAGetResourceFn getResource, const MPASettings* settings);
