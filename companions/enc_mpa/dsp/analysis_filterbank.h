// SPDX-License-Identifier: MIT
// The polyphase analysis filterbank of ISO/IEC 11172-3 (2.4.3.2 and Annex C.1.3): 32 new
// samples in, one sample of each of the 32 subbands out, through the standard's 512-tap window
// C[i] (Table 3-C.1, in analysis_window.cpp) and the matrix M[k][i] = cos((2k + 1)(i - 16) pi /
// 64). With the standard's synthesis (window D[i] = 32 C[i]) the pair reconstructs the input,
// delayed by 481 samples, to about 90 dB: the table is the prototype the decoders were built
// against.
#ifndef QB_MPA_DSP_ANALYSIS_FILTERBANK_H
#define QB_MPA_DSP_ANALYSIS_FILTERBANK_H

#include "analysis_window.h"
#include "mpa_tables.h"

namespace qb::dsp {

inline constexpr int kWindowTaps = kAnalysisWindowTaps;

// The analysis window C[0..511] as floats, made once (thread-safe) on first use.
const float* analysisWindow();

// One channel's filterbank state. No allocation after construction.
class AnalysisFilterbank
{
public:
    AnalysisFilterbank();

    // Takes 32 samples in time order (in[0] first) and writes the 32 subband samples.
    void process(const float* in, int stride, float out[kSubbands]);

private:
    float x_[2 * kWindowTaps]; // the last 512 samples, twice over, so a window reads straight
    int pos_ = 0;              // where the newest 32 samples start (x_[pos_] is the newest)
    const float* window_;
};

} // namespace qb::dsp

#endif // QB_MPA_DSP_ANALYSIS_FILTERBANK_H
