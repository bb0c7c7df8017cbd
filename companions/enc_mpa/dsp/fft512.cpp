// SPDX-License-Identifier: MIT
#include "fft512.h"

#include <cmath>

namespace qb::dsp {
namespace {

constexpr int kHalf = kFftSize / 2; // the complex transform's length

struct FftTables
{
    // Stage s (butterflies of span 2^s, s = 1..8) reads its 2^(s-1) factors e^(-2 pi i j / 2^s)
    // from twiddle[2^(s-1) - 1 ...]: 255 factors in all.
    float twRe[kHalf];
    float twIm[kHalf];
    // The split into the real input's spectrum: e^(-2 pi i k / 512), k = 0..255.
    float splitRe[kHalf];
    float splitIm[kHalf];
    unsigned short reversed[kHalf];
    FftTables()
    {
        const double pi = 3.14159265358979323846;
        for (int half = 1; half < kHalf; half <<= 1) {
            for (int j = 0; j < half; ++j) {
                twRe[half - 1 + j] = static_cast<float>(std::cos(pi * j / half));
                twIm[half - 1 + j] = static_cast<float>(-std::sin(pi * j / half));
            }
        }
        for (int k = 0; k < kHalf; ++k) {
            splitRe[k] = static_cast<float>(std::cos(2.0 * pi * k / kFftSize));
            splitIm[k] = static_cast<float>(-std::sin(2.0 * pi * k / kFftSize));
        }
        for (int i = 0; i < kHalf; ++i) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                r |= ((i >> b) & 1) << (7 - b);
            reversed[i] = static_cast<unsigned short>(r);
        }
    }
};

const FftTables& tables()
{
    static const FftTables t;
    return t;
}

} // namespace

void realFft512(const float* x, float* re, float* im)
{
    const FftTables& t = tables();
    // z[n] = x[2n] + i x[2n + 1], stored in bit-reversed order.
    float zr[kHalf], zi[kHalf];
    for (int n = 0; n < kHalf; ++n) {
        const int r = t.reversed[n];
        zr[r] = x[2 * n];
        zi[r] = x[2 * n + 1];
    }
    // The first two stages need no multiplication (factors 1 and -i).
    for (int a = 0; a < kHalf; a += 4) {
        const float r0 = zr[a] + zr[a + 1], i0 = zi[a] + zi[a + 1];
        const float r1 = zr[a] - zr[a + 1], i1 = zi[a] - zi[a + 1];
        const float r2 = zr[a + 2] + zr[a + 3], i2 = zi[a + 2] + zi[a + 3];
        const float r3 = zr[a + 2] - zr[a + 3], i3 = zi[a + 2] - zi[a + 3];
        zr[a] = r0 + r2;
        zi[a] = i0 + i2;
        zr[a + 2] = r0 - r2;
        zi[a + 2] = i0 - i2;
        // (r3 + i i3) * -i = i3 - i r3
        zr[a + 1] = r1 + i3;
        zi[a + 1] = i1 - r3;
        zr[a + 3] = r1 - i3;
        zi[a + 3] = i1 + r3;
    }
    for (int half = 4; half < kHalf; half <<= 1) {
        const float* wr = t.twRe + half - 1;
        const float* wi = t.twIm + half - 1;
        for (int start = 0; start < kHalf; start += 2 * half) {
            float* ar = zr + start;
            float* ai = zi + start;
            float* br = ar + half;
            float* bi = ai + half;
            for (int j = 0; j < half; ++j) {
                const float tr = br[j] * wr[j] - bi[j] * wi[j];
                const float ti = br[j] * wi[j] + bi[j] * wr[j];
                br[j] = ar[j] - tr;
                bi[j] = ai[j] - ti;
                ar[j] += tr;
                ai[j] += ti;
            }
        }
    }
    // X[k] = E[k] + e^(-2 pi i k / 512) O[k], with E[k] = (Z[k] + conj Z[256 - k]) / 2 and
    // O[k] = (Z[k] - conj Z[256 - k]) / 2i, the transforms of the even and the odd samples.
    re[0] = zr[0] + zi[0];
    im[0] = 0.0f;
    for (int k = 1; k < kHalf; ++k) {
        const int m = kHalf - k;
        const float er = 0.5f * (zr[k] + zr[m]), ei = 0.5f * (zi[k] - zi[m]);
        const float orr = 0.5f * (zi[k] + zi[m]), oi = -0.5f * (zr[k] - zr[m]);
        re[k] = er + t.splitRe[k] * orr - t.splitIm[k] * oi;
        im[k] = ei + t.splitRe[k] * oi + t.splitIm[k] * orr;
    }
}

} // namespace qb::dsp
