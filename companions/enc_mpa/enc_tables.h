// SPDX-License-Identifier: MIT
// The encoder's names for the facts of the MPEG-1/2 Layer I/II frame header, all taken from the
// frame vocabulary (mpa_header_fields.h, mpa_bitrates.h, mpa_frame.h), and the one fact of its
// own: the Layer II bitrate/mode table.
#ifndef QB_ENC_TABLES_H
#define QB_ENC_TABLES_H

#include <cstdint>

#include "mpa_bitrates.h"
#include "mpa_frame.h"
#include "mpa_header_fields.h"

namespace qb::enc {

// Channel modes as coded in the header and in MPASettings::audio_mode.
enum : int32_t {
    ModeStereo = qb::mpa::kModeStereo,
    ModeJointStereo = qb::mpa::kModeJointStereo,
    ModeDualChannel = qb::mpa::kModeDualChannel,
    ModeMono = qb::mpa::kModeSingleChannel
};

// Emphasis codes; 2 is reserved by ISO/IEC 11172-3 and never written.
enum : int32_t {
    EmphasisNone = qb::mpa::kEmphasisNone,
    Emphasis5015 = qb::mpa::kEmphasis5015,
    EmphasisReserved = qb::mpa::kEmphasisReserved,
    EmphasisCcittJ17 = qb::mpa::kEmphasisCcittJ17
};

inline constexpr int32_t kFirstBitrateIndex = qb::mpa::kFirstBitrateIndex;
inline constexpr int32_t kLastBitrateIndex = qb::mpa::kLastBitrateIndex;

// The six sampling frequencies: ISO/IEC 11172-3 (ID bit 1) and the lower sampling frequencies
// of ISO/IEC 13818-3 (ID bit 0).
using qb::mpa::isMpeg1Frequency;
using qb::mpa::isValidFrequency;
constexpr bool isLsfFrequency(int32_t hz)
{
    return qb::mpa::isLowerSamplingFrequency(hz);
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

// Frame size in bytes without the padding slot, and the size of the padding slot when frames of
// this bitrate and frequency need one.
using qb::mpa::FrameSize;
using qb::mpa::frameSize;

} // namespace qb::enc

#endif // QB_ENC_TABLES_H
