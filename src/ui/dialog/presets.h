// SPDX-License-Identifier: MIT
// The presets: the encoder library's target formats by name and number (PresetList shows them),
// and the normalisation of stream-type codes that are no preset number.
#pragma once

#include <cstdint>

struct PresetDefinition
{
    const char* name; // untranslated; translated in the context "MPAEncoderDlg"
    int32_t number;   // the encoder library's stream type
};

// The twenty presets in the order of their definition (the list shows them sorted by name).
extern const PresetDefinition kPresetDefinitions[];
extern const int kPresetDefinitionCount;

// Stream-type codes that are no preset number, and the preset each stands for.
struct StreamTypeMapping
{
    int32_t streamType;
    int32_t preset;
};
extern const StreamTypeMapping kStreamTypeMappings[];
extern const int kStreamTypeMappingCount;

// Maps a stream-type code that is no preset number (from a host or a settings file) to a
// preset; codes the table does not list give 2 ("MPEG-2"). Some results (16, 17, 20, 21, 22,
// 26) are no preset numbers themselves: a caller normalises at most once per call.
int32_t normalizeStreamType(int32_t streamType);
