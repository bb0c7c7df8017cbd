// SPDX-License-Identifier: MIT
// The codes of the MPEG audio frame header that stand for numbers: the bitrates of bitrate_index
// and the sampling frequencies of sampling_frequency, and the tests of which frequencies are
// MPEG-1 ones; the one table of each that the module's dialog, the companion libraries and
// mpa-config share. Header-only, so that a companion library compiles the same tables without
// linking anything of the module.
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

// Layer III, by [ID][bitrate_index] (0 for free format and the forbidden index): ID 0 ISO/IEC
// 13818-3, ID 1 ISO/IEC 11172-3 (Table 2.4.2.3). Read by the stream-information library and by
// mpa-config's import.
inline constexpr int32_t kLayer3BitratesKbps[2][16] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};

// Hz by [ID][sampling_frequency]; 0 marks the reserved code 3 (ISO/IEC 11172-3 2.4.2.3,
// sampling_frequency; ISO/IEC 13818-3 2.4.2.3).
inline constexpr int32_t kSamplingFrequencyHz[2][4] = {
    {22050, 24000, 16000, 0}, // ID 0
    {44100, 48000, 32000, 0}, // ID 1
};

// The sampling frequencies of ISO/IEC 11172-3 (ID 1).
constexpr bool isMpeg1Frequency(int32_t hz)
{
    return hz == kSamplingFrequencyHz[1][0] || hz == kSamplingFrequencyHz[1][1] ||
           hz == kSamplingFrequencyHz[1][2];
}

// The lower sampling frequencies of ISO/IEC 13818-3 (ID 0).
constexpr bool isLowerSamplingFrequency(int32_t hz)
{
    return hz == kSamplingFrequencyHz[0][0] || hz == kSamplingFrequencyHz[0][1] ||
           hz == kSamplingFrequencyHz[0][2];
}

constexpr bool isValidFrequency(int32_t hz)
{
    return isMpeg1Frequency(hz) || isLowerSamplingFrequency(hz);
}

// The ID bit of a valid frequency: 1 for the MPEG-1 ones, 0 for the lower ones.
constexpr int32_t idOfFrequency(int32_t hz)
{
    return isLowerSamplingFrequency(hz) ? 0 : 1;
}

// The sampling_frequency code of a valid frequency; the reserved code 3 for any other.
constexpr int32_t samplingFrequencyCode(int32_t hz)
{
    for (int32_t id = 0; id < 2; ++id)
        for (int32_t code = 0; code < 3; ++code)
            if (kSamplingFrequencyHz[id][code] == hz)
                return code;
    return 3;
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

// kbit/s of a header's ID, layer (1 to 3) and bitrate_index; 0 for free format, the forbidden
// index and anything out of range.
constexpr int32_t bitrateKbpsOfHeader(int32_t id, int32_t layer, int32_t index)
{
    if ((id != 0 && id != 1) || index < 0 || index > 15)
        return 0;
    if (layer == 3)
        return kLayer3BitratesKbps[id][index];
    if ((layer != 1 && layer != 2) || index < kFirstBitrateIndex || index > kLastBitrateIndex)
        return 0;
    return kBitratesKbps[id == 0 ? 1 : 0][layer - 1][index - kFirstBitrateIndex];
}

static_assert(samplingFrequencyCode(48000) == 1 && samplingFrequencyCode(22050) == 0);
static_assert(bitrateKbpsOfHeader(1, 2, 11) == 224 && bitrateKbpsOfHeader(0, 2, 11) == 112);

} // namespace qb::mpa
