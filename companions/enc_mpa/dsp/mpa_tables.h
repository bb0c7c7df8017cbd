// SPDX-License-Identifier: MIT
// Tables of ISO/IEC 11172-3 shared by the Layer I and Layer II coders: the scale factors and
// the signal-to-noise ratios of the Layer I quantisers. (The bitrates and frame sizes are in
// enc_tables.h.)
#ifndef QB_MPA_DSP_TABLES_H
#define QB_MPA_DSP_TABLES_H

#include <cstdint>

namespace qb::dsp {

inline constexpr int kSubbands = 32;
inline constexpr int kScaleFactors = 63; // index 63 is forbidden

// Table 3-B.1: scale factor i is 2^(1 - i/3), from 2.0 down to 2^-19.67 (full scale 1.0).
const float* scaleFactors();

// The index of the smallest scale factor not below peak (0 when peak exceeds 2.0).
int scaleFactorIndex(float peak);

// Layer I: an allocation a (1..14) codes each sample with a + 1 bits in 2^(a+1) - 1 levels
// (Table 3-B.2.a, the bit allocation of Layer I); allocation 15 is forbidden.
inline constexpr int kLayer1MaxAllocation = 14;

// Signal-to-noise ratio in dB of the Layer I quantiser of an allocation 0..14 (Annex C, Table
// C.5, the Layer I column: 2^n - 1 levels for n = 2..15 bits).
inline constexpr float kLayer1Snr[kLayer1MaxAllocation + 1] = {
    0.00f,  7.00f,  16.00f, 25.28f, 31.59f, 37.75f, 43.84f, 49.89f,
    55.93f, 61.96f, 67.98f, 74.01f, 80.03f, 86.05f, 92.01f,
};

} // namespace qb::dsp

#endif // QB_MPA_DSP_TABLES_H
