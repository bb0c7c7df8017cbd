// SPDX-License-Identifier: MIT
// The Layer I and Layer II bitrates of the MPEG audio frame header, the one table the module's
// dialog, the companion libraries and mpa-config share. Header-only, so that a companion library
// compiles the same table without linking anything of the module.
#pragma once

#include <cstdint>

namespace qb::mpa {

// bitrate_index 1 to 14; 0 (free format) and 15 (forbidden) have no bitrate here.
inline constexpr int32_t kFirstBitrateIndex = 1;
inline constexpr int32_t kLastBitrateIndex = 14;
inline constexpr int32_t kBitrateCount = 14;

// kbit/s by [lsf][layer - 1][bitrate_index - 1]: lsf 0 is ISO/IEC 11172-3 (Table 2.4.2.3,
// bitrate_index, ID '1'), lsf 1 the lower sampling frequencies of ISO/IEC 13818-3 (Table
// 2.4.2.3, ID '0').
inline constexpr int32_t kBitratesKbps[2][2][kBitrateCount] = {
    {
        {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 Layer I
        {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 Layer II
    },
    {
        {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}, // LSF Layer I
        {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // LSF Layer II
    },
};

// The lower sampling frequencies of ISO/IEC 13818-3.
constexpr bool isLowerSamplingFrequency(int32_t hz)
{
    return hz == 16000 || hz == 22050 || hz == 24000;
}

// The list of kBitrateCount rates a frequency and layer use: the lower-sampling-frequency lists
// at 16000, 22050 and 24000 Hz, the MPEG-1 lists at any other value; the Layer I list for
// layer 1, the Layer II list otherwise.
constexpr const int32_t* bitrateList(int32_t hz, bool layer1)
{
    return kBitratesKbps[isLowerSamplingFrequency(hz) ? 1 : 0][layer1 ? 0 : 1];
}

// kbit/s of a bitrate index in the list bitrateList() picks; 0 outside 1 to 14.
constexpr int32_t bitrateKbps(int32_t hz, bool layer1, int32_t index)
{
    if (index < kFirstBitrateIndex || index > kLastBitrateIndex)
        return 0;
    return bitrateList(hz, layer1)[index - kFirstBitrateIndex];
}

} // namespace qb::mpa
