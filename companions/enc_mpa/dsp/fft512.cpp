// SPDX-License-Identifier: MIT
#include "fft512.h"

#include <cmath>
#include <utility>

namespace qb::dsp {
namespace {

struct FftTables
{
    float cosine[kFftSize / 2];
    float sine[kFftSize / 2];
    unsigned short reversed[kFftSize];
    FftTables()
    {
        const double pi = 3.14159265358979323846;
        for (int k = 0; k < kFftSize / 2; ++k) {
            cosine[k] = static_cast<float>(std::cos(2.0 * pi * k / kFftSize));
            sine[k] = static_cast<float>(-std::sin(2.0 * pi * k / kFftSize));
        }
        for (int i = 0; i < kFftSize; ++i) {
            int r = 0;
            for (int b = 0; b < 9; ++b)
                r |= ((i >> b) & 1) << (8 - b);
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

void fft512(float* re, float* im)
{
    const FftTables& t = tables();
    for (int i = 0; i < kFftSize; ++i) {
        const int r = t.reversed[i];
        if (r > i) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    for (int len = 2; len <= kFftSize; len <<= 1) {
        const int half = len / 2;
        const int step = kFftSize / len;
        for (int start = 0; start < kFftSize; start += len) {
            for (int j = 0; j < half; ++j) {
                const float wr = t.cosine[j * step], wi = t.sine[j * step];
                const int a = start + j, b = a + half;
                const float tr = re[b] * wr - im[b] * wi;
                const float ti = re[b] * wi + im[b] * wr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

} // namespace qb::dsp
