// SPDX-License-Identifier: MIT
// The length of an MPEG audio frame, the one place it is computed: samples per frame, slots,
// and the padding slot (ISO/IEC 11172-3 2.4.3.1 and 2.4.2.3 padding_bit; ISO/IEC 13818-3
// 2.4.3.1), and the full check of a header that gives a frame length.
#pragma once

#include <cstdint>

#include "mpa_bitrates.h"
#include "mpa_header_fields.h"

namespace qb::mpa {

// Samples per channel in a frame: 384 in Layer I, 1152 in Layer II and in MPEG-1 Layer III, 576
// in Layer III at the lower sampling frequencies.
constexpr int32_t samplesPerFrame(int32_t layer, int32_t id)
{
    if (layer == 1)
        return 384;
    return layer == 3 && id == kIdLowerSamplingFrequencies ? 576 : 1152;
}

// Bytes of a slot, the unit of the frame length and of padding: 4 in Layer I, 1 otherwise.
constexpr int32_t slotBytes(int32_t layer)
{
    return layer == 1 ? 4 : 1;
}

// Bytes of a frame, its header included, with padding slot or not: whole slots of
// samplesPerFrame / 8 * bitrate / frequency bytes. 0 when kbps or hz is not positive.
constexpr int32_t frameBytes(int32_t layer, int32_t id, int32_t kbps, int32_t hz, bool padded)
{
    if (kbps <= 0 || hz <= 0)
        return 0;
    const int64_t slotRate = int64_t{samplesPerFrame(layer, id)} / 8 / slotBytes(layer);
    const int64_t slotCount = slotRate * kbps * 1000 / hz + (padded ? 1 : 0);
    return static_cast<int32_t>(slotCount * slotBytes(layer));
}

// The frames of a stream at a bitrate and frequency: the length without the padding slot, and
// the bytes of the padding slot when some frames need one to keep the average rate exact (0 when
// every frame has the same length).
struct FrameSize
{
    int32_t bytes;
    int32_t paddingBytes;
};

constexpr FrameSize frameSize(int32_t layer, int32_t kbps, int32_t hz)
{
    const int32_t id = idOfFrequency(hz);
    const int64_t slotRate = int64_t{samplesPerFrame(layer, id)} / 8 / slotBytes(layer);
    const bool uneven = hz > 0 && slotRate * kbps * 1000 % hz != 0;
    return {frameBytes(layer, id, kbps, hz, false), uneven ? slotBytes(layer) : 0};
}

// The full decode of a header's length: bytes of the frame that the header starts, 0 for a
// header that does not give one (no syncword, the reserved layer, sampling frequency or emphasis
// codes, the forbidden bit rate, and free format, whose length the header does not say).
constexpr int32_t frameBytesOf(uint32_t h)
{
    const int32_t layer = layerFromCode(layerCodeOf(h));
    const int32_t index = bitrateIndexOf(h);
    const int32_t code = samplingFrequencyCodeOf(h);
    if (syncwordOf(h) != kSyncword || layer == 0 || index == kBitrateIndexFree ||
        index == kBitrateIndexForbidden || code == kSamplingFrequencyReserved ||
        emphasisOf(h) == kEmphasisReserved)
        return 0;
    const int32_t id = idOf(h);
    return frameBytes(layer, id, bitrateKbpsOfHeader(id, layer, index),
                      kSamplingFrequencyHz[id][code], paddingBitOf(h) != 0);
}

static_assert(frameSize(2, 224, 44100).bytes == 731 && frameSize(2, 224, 44100).paddingBytes == 1);
static_assert(frameSize(2, 384, 48000).bytes == 1152 && frameSize(2, 384, 48000).paddingBytes == 0);
static_assert(frameSize(1, 384, 48000).bytes == 384);
static_assert(frameSize(2, 160, 24000).bytes == 960);
static_assert(frameSize(1, 32, 44100).bytes == 32 && frameSize(1, 32, 44100).paddingBytes == 4);
static_assert(frameBytes(3, kIdLowerSamplingFrequencies, 64, 22050, false) == 208);

} // namespace qb::mpa
