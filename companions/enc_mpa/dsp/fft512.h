// SPDX-License-Identifier: MIT
// A 512-point complex FFT (radix 2, in place) for the psychoacoustic models; tables shared and
// built once on first use, no allocation per transform.
#ifndef QB_MPA_DSP_FFT512_H
#define QB_MPA_DSP_FFT512_H

namespace qb::dsp {

inline constexpr int kFftSize = 512;

// Transforms re/im in place: X[k] = sum x[n] e^(-2 pi i k n / 512).
void fft512(float* re, float* im);

} // namespace qb::dsp

#endif // QB_MPA_DSP_FFT512_H
