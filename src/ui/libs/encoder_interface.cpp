// SPDX-License-Identifier: MIT
#include "encoder_interface.h"

#include "companion_binding.h"

int32_t encoderAudioDefaults(MPASettings* settings, int32_t preset)
{
    // The function is looked up on each call, so a rebinding takes effect at once.
    return boundAudioDefaults()(settings, preset);
}

int32_t encoderCheckSettings(MPAGetResourceFn getResource, const MPASettings* settings)
{
    // settings is dereferenced here, so it must not be null even when the local replacement is
    // bound.
    return boundAudioChkSettings()(getResource, settings, settings->audio_type,
                                   settings->audio_frequency, 0, nullptr);
}
