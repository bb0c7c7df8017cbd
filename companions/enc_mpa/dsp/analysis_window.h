// SPDX-License-Identifier: MIT
// The analysis window of the polyphase filterbank as the standard prints it.
#ifndef QB_MPA_DSP_ANALYSIS_WINDOW_H
#define QB_MPA_DSP_ANALYSIS_WINDOW_H

#include <cstdint>

namespace qb::dsp {

inline constexpr int kAnalysisWindowTaps = 512;
// One unit of the table: 2^-21.
inline constexpr double kAnalysisWindowUnit = 1.0 / 2097152.0;

// C[i] in units of 2^-21 (ISO/IEC 11172-3 Table 3-C.1).
extern const int32_t kAnalysisWindowUnits[kAnalysisWindowTaps];

} // namespace qb::dsp

#endif // QB_MPA_DSP_ANALYSIS_WINDOW_H
