// SPDX-License-Identifier: MIT
// Facts of the MPEG-1/2 Layer I/II frame header that every target shares: sampling frequencies,
// bitrate lists, the Layer II bitrate/mode table and the frame size.
#ifndef QB_ENC_TABLES_H
#define QB_ENC_TABLES_H

#include <cstdint>

#include "mpa_bitrates.h"

namespace qb_enc {

// Channel modes as coded in the header and in MPASettings::audio_mode.
enum : int32_t { ModeStereo = 0, ModeJointStereo = 1, ModeDualChannel = 2, ModeMono = 3 };

// Emphasis codes; 2 is reserved by ISO/IEC 11172-3 and never written.
enum : int32_t { EmphasisNone = 0, Emphasis5015 = 1, EmphasisReserved = 2, EmphasisCcittJ17 = 3 };

inline constexpr int32_t kFirstBitrateIndex = qb::mpa::kFirstBitrateIndex;
inline constexpr int32_t kLastBitrateIndex = qb::mpa::kLastBitrateIndex;

// The six sampling frequencies: ISO/IEC 11172-3 (ID bit 1) and the lower sampling frequencies
// of ISO/IEC 13818-3 (ID bit 0).
constexpr bool isMpeg1Frequency(int32_t hz)
{
    return hz == 32000 || hz == 44100 || hz == 48000;
}
constexpr bool isLsfFrequency(int32_t hz)
{
    return qb::mpa::isLowerSamplingFrequency(hz);
}
constexpr bool isValidFrequency(int32_t hz)
{
    return isMpeg1Frequency(hz) || isLsfFrequency(hz);
}

// kbit/s of a bitrate index for a layer (1, 2) at a frequency (the table of mpa_bitrates.h); 0
// when one of them is invalid.
constexpr int32_t bitrateKbps(int32_t layer, int32_t index, int32_t hz)
{
    if ((layer != 1 && layer != 2) || !isValidFrequency(hz))
        return 0;
    return qb::mpa::bitrateKbps(hz, layer == 1, index);
}

// ISO/IEC 11172-3 2.4.2.3: the Layer II bitrate/mode pairs allowed at the MPEG-1 frequencies.
// Single channel up to 192 kbit/s; two channels (stereo, joint stereo, dual channel) neither
// 32, 48, 56 nor 80 kbit/s. The lower sampling frequencies have no such table.
constexpr bool monoBitrateTooHigh(int32_t kbps)
{
    return kbps > 192;
}
constexpr bool twoChannelBitrateTooLow(int32_t kbps)
{
    return kbps == 32 || kbps == 48 || kbps == 56 || kbps == 80;
}

// Frame size in bytes without the padding slot (Layer I: 384 samples in 4-byte slots;
// Layer II: 1152 samples in 1-byte slots, MPEG-1 and LSF alike), and the size of the padding
// slot when frames of this bitrate and frequency need one (0 when every frame is the same size).
struct FrameSize
{
    int32_t bytes;
    int32_t paddingBytes;
};

constexpr FrameSize frameSize(int32_t layer, int32_t kbps, int32_t hz)
{
    if (layer == 1) {
        const int64_t slotBytes = int64_t{12} * kbps * 1000;
        return {static_cast<int32_t>(slotBytes / hz * 4), slotBytes % hz != 0 ? 4 : 0};
    }
    const int64_t bytes = int64_t{144} * kbps * 1000;
    return {static_cast<int32_t>(bytes / hz), bytes % hz != 0 ? 1 : 0};
}

static_assert(frameSize(2, 224, 44100).bytes == 731 && frameSize(2, 224, 44100).paddingBytes == 1);
static_assert(frameSize(2, 384, 48000).bytes == 1152 && frameSize(2, 384, 48000).paddingBytes == 0);
static_assert(frameSize(1, 384, 48000).bytes == 384);
static_assert(frameSize(2, 160, 24000).bytes == 960);

} // namespace qb_enc

#endif // QB_ENC_TABLES_H
