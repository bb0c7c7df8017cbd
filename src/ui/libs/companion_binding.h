// SPDX-License-Identifier: MIT
// Binding of the companion libraries for one dialog run: the encoder library (qb_enc_mpa, else
// qb_mpgaout) with its two functions, or the local replacements when it or either function is
// missing; and the stream-information library (qb_mfimport, else qb_mpegin), held loaded for the
// dialog's lifetime. Module-wide state without locks: one dialog at a time.
#pragma once

#include <cstdint>

#include "companion_names.h"
#include "qb_enc_mpa.h"

struct LibraryLoader;

// Releases what an earlier run left, then binds afresh; what is missing is replaced locally.
void bindCompanionLibraries();
// Closes and destroys both loaders (encoder first) and forgets them.
void releaseCompanionLibraries();

// The bound functions; the local replacements while nothing is bound.
MPAAudioDefaultsFn boundAudioDefaults();
MPAAudioChkSettingsFn boundAudioChkSettings();
// The loaders of the current run (nullptr when none); for inspection by tests.
const LibraryLoader* boundEncoderLoader();
const LibraryLoader* boundStreamInfoLoader();

// Used when the encoder library is missing: the defaults are an all-zero parameter block, and
// every check passes without a message.
int32_t localAudioDefaults(MPASettings* settings, int32_t preset);
int32_t localAudioChkSettings(MPAGetResourceFn getResource, const MPASettings* settings,
                              int32_t preset, int32_t frequency, int32_t reserved,
                              void* reservedPtr);
