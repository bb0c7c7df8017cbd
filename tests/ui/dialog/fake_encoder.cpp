// SPDX-License-Identifier: MIT
#include "fake_encoder.h"
#include "qb_export.h"

#include <cstring>

namespace {
// Both encoder entry points answer from this one record and log their calls in it, and a test
// reaches it through the pointer fakeEncoderControl() returns. Answers set there hold for every
// later call until the test changes them.
FakeEncoderControl control{};
}

extern "C" {

QB_EXPORT FakeEncoderControl* fakeEncoderControl(void)
{
    return &control;
}

QB_EXPORT int32_t mpegOutAudioDefaults(MPASettings* settings, int32_t preset)
{
    ++control.defaultsCalls;
    control.lastDefaultsPreset = preset;
    auto* block = reinterpret_cast<uint8_t*>(settings);
    // The fill must come first: it covers the whole block, then the nine fields overwrite its
    // first 36 bytes.
    std::memset(block, control.defaultsFill, MPA_ENCODER_BLOCK_SIZE);
    std::memcpy(block, control.defaults, sizeof control.defaults);
    return 0;
}

QB_EXPORT int32_t mpegOutAudioChkSettings(MPAGetResourceFn getResource, const MPASettings* settings,
                                          int32_t preset, int32_t frequency, int32_t reserved,
                                          void* reservedPtr)
{
    ++control.checkCalls;
    control.lastCheckPreset = preset;
    control.lastCheckFrequency = frequency;
    control.lastCheckReserved = reserved;
    control.lastCheckReservedPtr = reservedPtr;
    control.lastCheckLayer = settings->audio_layer;
    // A messageCount of 10 still sends only the 8 entries the array holds.
    for (int i = 0; i < control.messageCount && i < FakeMaxMessages; ++i) {
        const FakeEncoderMessage& m = control.messages[i];
        auto handler = reinterpret_cast<MPAMessageFn>(getResource(m.handler));
        if (!handler)
            continue;
        // args must match the format's placeholders: "layer %d" needs FakeIntArg.
        switch (m.args) {
        case FakeIntArg:
            handler(m.format, m.intArg);
            break;
        case FakeTextArg:
            handler(m.format, m.textArg);
            break;
        case FakeIntAndTextArgs:
            handler(m.format, m.intArg, m.textArg);
            break;
        default:
            handler(m.format);
            break;
        }
    }
    // Independent of the messages sent; an error message can go with verdict 0.
    return control.verdict;
}

} // extern "C"
