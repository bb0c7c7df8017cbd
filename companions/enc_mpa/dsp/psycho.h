// SPDX-License-Identifier: MIT
// Psychoacoustic models for the bit allocation: from 512 samples around a frame and the frame's
// scale factors, the signal-to-mask ratio (SMR) of each of the 32 subbands in dB.
//
// Model 1 follows ISO/IEC 11172-3 Annex D, psychoacoustic model 1: a Hann-windowed 512-point
// FFT normalised to 96 dB for full scale; the sound pressure level of each subband (the larger of
// its strongest spectral line and its scale factor's level minus 10 dB); tonal maskers (local
// maxima standing 7 dB above their neighbours at +-2, +-3 or +-6 lines by frequency, the three
// lines around each summed) and one non-tonal masker per critical band (the rest of the band's
// power, at the line nearest the band's geometric mean); maskers below the threshold in quiet
// dropped, and of two tonal maskers closer than 0.5 Bark the weaker; individual masking
// thresholds with the standard's masking indices (av_tm = -1.525 - 0.275 z - 4.5,
// av_nm = -1.525 - 0.175 z - 0.5) and spreading function vf(dz, X) over -3..8 Bark; the global
// threshold as the power sum of all of them and the threshold in quiet, at every line up to
// line 48, every second up to 96 and every fourth above (the standard's subsampling); the
// subband's minimum of it; SMR = level - minimum. Instead of the standard's printed tables, the
// Bark scale (Zwicker: 13 atan(0.76 f/kHz) + 3.5 atan((f / 7.5 kHz)^2)), the critical bands
// (one per Bark) and the threshold in quiet (Terhardt: 3.64 f^-0.8 - 6.5 e^(-0.6 (f - 3.3)^2)
// + 0.001 f^4, f in kHz, lowered by 12 dB at 96 kbit/s per channel and more, as the standard's
// tables are) are computed from their definitions for each sampling frequency.
//
// Model 2 is a simpler, documented variant of the standard's model 2 on the same spectrum: per
// critical band the energy and a tonality from the spectral flatness (alpha = SFM / -60 dB,
// at most 1); the energies spread with model 2's spreading function
// (15.81 + 7.5 (dz + 0.474) - 17.5 sqrt(1 + (dz + 0.474)^2) dB); the threshold lies below the
// spread energy by alpha (14.5 + z) + (1 - alpha) 5.5 dB, never below the threshold in quiet;
// SMR = the subband's energy over its smallest threshold times its width. It needs no history
// (no unpredictability measure), so it is deterministic frame by frame like model 1.
#ifndef QB_MPA_DSP_PSYCHO_H
#define QB_MPA_DSP_PSYCHO_H

#include "fft512.h"
#include "mpa_tables.h"

namespace qb::dsp {

class PsychoModel
{
public:
    // model 1 or 2; kbpsPerChannel selects the threshold in quiet's offset.
    PsychoModel(int model, int frequency, int kbpsPerChannel);

    // samples: 512 input samples in time order, centred on the frame's subband samples;
    // scalePeak: per subband the largest scale factor value of the frame. Writes SMR in dB.
    void smr(const float* samples, const float scalePeak[kSubbands], float out[kSubbands]);

private:
    static constexpr int kLines = kFftSize / 2; // lines 0..255 (line 256 unused)
    static constexpr int kMaxBands = 27;
    static constexpr int kMaxGrid = 128;

    void spectrum(const float* samples);
    void model1(const float scalePeak[kSubbands], float out[kSubbands]);
    void model2(float out[kSubbands]);

    int model_;
    float window_[kFftSize];
    float re_[kLines];
    float im_[kLines];
    float power_[kLines]; // linear, 10^(dB / 10)
    float db_[kLines];
    float bark_[kLines];
    float quietDb_[kLines];
    int bandOf_[kLines];
    int bandStart_[kMaxBands + 1];
    int bandCentre_[kMaxBands]; // the line of the band's non-tonal masker
    int bands_ = 0;
    int grid_[kMaxGrid];
    int gridCount_ = 0;
    // Model 1's maskers of the current frame.
    int maskerLine_[kLines];
    float maskerDb_[kLines];
    bool maskerTonal_[kLines];
    int maskers_ = 0;
};

} // namespace qb::dsp

#endif // QB_MPA_DSP_PSYCHO_H
