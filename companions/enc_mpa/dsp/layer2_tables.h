// SPDX-License-Identifier: MIT
// Layer II bit allocation tables: ISO/IEC 11172-3 Tables 3-B.2a to 3-B.2d (MPEG-1) and
// ISO/IEC 13818-3 Table B.1 (lower sampling frequencies), with the quantiser classes of
// Table 3-B.4.
#ifndef QB_MPA_DSP_LAYER2_TABLES_H
#define QB_MPA_DSP_LAYER2_TABLES_H

#include <cstdint>

namespace qb_dsp {

// A quantiser class of Table 3-B.4: levels, and bits per sample or per group of three.
struct Layer2Quantiser
{
    int32_t levels;
    int8_t bits;  // per code word
    bool grouped; // one code word for three samples (3, 5 and 9 levels)
};

inline constexpr Layer2Quantiser kLayer2Quantisers[17] = {
    {3, 5, true},       {5, 7, true},      {7, 3, false},      {9, 10, true},
    {15, 4, false},     {31, 5, false},    {63, 6, false},     {127, 7, false},
    {255, 8, false},    {511, 9, false},   {1023, 10, false},  {2047, 11, false},
    {4095, 12, false},  {8191, 13, false}, {16383, 14, false}, {32767, 15, false},
    {65535, 16, false},
};

// One allocation table: subbands coded, and per subband the bits of its allocation field and
// the quantiser class of each allocation value (value 0: not coded).
struct Layer2AllocationTable
{
    int32_t subbands; // sblimit
    int8_t nbal[32];
    int8_t classOf[32][16]; // -1 for values not in the table
};

// The table a frame uses: MPEG-1 by sampling frequency and bitrate per channel (2.4.3.3.1),
// the lower sampling frequencies always Table B.1.
const Layer2AllocationTable& layer2AllocationTable(int32_t frequency, int32_t kbpsPerChannel);

} // namespace qb_dsp

#endif // QB_MPA_DSP_LAYER2_TABLES_H
