// SPDX-License-Identifier: MIT
// The polyphase analysis filterbank of ISO/IEC 11172-3 (2.4.3.2 and Annex C.1.3): 32 new
// samples in, one sample of each of the 32 subbands out, through a 512-tap window and the
// matrix M[k][i] = cos((2k + 1)(i - 16) pi / 64).
//
// The window is the 512-tap prototype low-pass of a 32-band cosine-modulated filterbank,
// computed here from its definition rather than typed from the standard's table (Table C.1):
// a linear-phase low-pass symmetric about tap 256 (tap 0 is zero, like the standard's C[0]),
// a Kaiser-windowed ideal low-pass whose cut-off near pi/64 is chosen so that the filterbank is
// power complementary (neighbouring bands cancel each other's aliasing; Lin and Vaidyanathan's
// Kaiser design of pseudo-QMF banks), with C[i] = p[i] * (-1)^floor(i / 64) as the standard
// folds the modulation. A decoder's synthesis bank with the standard's window D[i] = 32 C[i]
// then reconstructs the input to well below the quantisation noise of every allocation but the
// finest (measured in the encoder's tests through independent decoders).
#ifndef QB_MPA_DSP_ANALYSIS_FILTERBANK_H
#define QB_MPA_DSP_ANALYSIS_FILTERBANK_H

#include "mpa_tables.h"

namespace qb_dsp {

inline constexpr int kWindowTaps = 512;

// The analysis window C[0..511], computed once (thread-safe) on first use.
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

} // namespace qb_dsp

#endif // QB_MPA_DSP_ANALYSIS_FILTERBANK_H
