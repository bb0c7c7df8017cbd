// SPDX-License-Identifier: MIT
// The 512-point FFT of a real signal for the psychoacoustic models: the even and odd samples as
// one 256-point complex sequence (radix 2, a twiddle table per stage, so every butterfly loop
// reads its factors in order), then split into the spectrum of the real input. Tables shared and
// built once on first use, no allocation per transform.
#ifndef QB_MPA_DSP_FFT512_H
#define QB_MPA_DSP_FFT512_H

namespace qb::dsp {

inline constexpr int kFftSize = 512;

// X[k] = sum over n of x[n] e^(-2 pi i k n / 512) for k = 0..255, into re[k] and im[k]
// (the lines above 256 are the mirror image of these for a real input).
void realFft512(const float* x, float* re, float* im);

} // namespace qb::dsp

#endif // QB_MPA_DSP_FFT512_H
