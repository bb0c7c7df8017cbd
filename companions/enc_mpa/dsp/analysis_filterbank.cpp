// SPDX-License-Identifier: MIT
#include "analysis_filterbank.h"

#include <cmath>
#include <cstring>

namespace qb::dsp {
namespace {

constexpr int kBands = kSubbands;
constexpr double kPi = 3.14159265358979323846;

struct Window
{
    float c[kWindowTaps];
    Window()
    {
        for (int i = 0; i < kWindowTaps; ++i)
            c[i] = static_cast<float>(kAnalysisWindowUnits[i] * kAnalysisWindowUnit);
    }
};

// The matrix folded to 32 columns. M[k][i] = cos((2k + 1)(i - 16) pi / 64) depends on i only
// through m = i - 16, is even in m and changes sign from m to 64 - m, and vanishes at m = 32;
// so S[k] = sum over m = 0..31 of cos((2k + 1) m pi / 64) a[m], with a[m] the Y[i] folded onto m
// (see process). Output 31 - k has the same factors as output k with the sign of the odd m
// turned, so the even and the odd m are summed apart for k = 0..15 only:
// S[k] = even[k] + odd[k], S[31 - k] = even[k] - odd[k]. Stored m-major, so the inner loop runs
// over the 16 outputs.
struct Matrix
{
    float m[kBands][kBands / 2];
    Matrix()
    {
        for (int j = 0; j < kBands; ++j) {
            for (int k = 0; k < kBands / 2; ++k)
                m[j][k] = static_cast<float>(std::cos((2 * k + 1) * j * kPi / 64.0));
        }
    }
};

const Matrix& matrix()
{
    static const Matrix table;
    return table;
}

} // namespace

const float* analysisWindow()
{
    static const Window window;
    return window.c;
}

AnalysisFilterbank::AnalysisFilterbank() : window_(analysisWindow())
{
    std::memset(x_, 0, sizeof x_);
    matrix();
}

void AnalysisFilterbank::process(const float* in, int stride, float out[kSubbands])
{
    // X[i] for i = 31 down to 0 takes the next sample: the newest ends up at X[0].
    pos_ = (pos_ - kBands + kWindowTaps) % kWindowTaps;
    for (int i = 0; i < kBands; ++i) {
        const float v = in[(kBands - 1 - i) * stride];
        x_[pos_ + i] = v;
        x_[pos_ + i + kWindowTaps] = v;
    }
    // Z[i] = C[i] X[i], Y[i] = sum over j of Z[i + 64 j] (the inner loop over i, 64 sums at once).
    const float* x = x_ + pos_;
    float y[2 * kBands];
    for (int i = 0; i < 2 * kBands; ++i)
        y[i] = window_[i] * x[i];
    for (int j = 1; j < 8; ++j) {
        const float* w = window_ + 64 * j;
        const float* xs = x + 64 * j;
        for (int i = 0; i < 2 * kBands; ++i)
            y[i] += w[i] * xs[i];
    }
    // Fold Y onto m = i - 16: i = 0..15 onto 16 - i, i = 16..47 onto i - 16, i = 49..63 with a
    // minus sign onto 80 - i; i = 48 (m = 32) drops out.
    float a[kBands];
    a[0] = y[16];
    for (int m = 1; m <= 16; ++m)
        a[m] = y[16 + m] + y[16 - m];
    for (int m = 17; m < kBands; ++m)
        a[m] = y[16 + m] - y[80 - m];
    const Matrix& mat = matrix();
    constexpr int kHalf = kBands / 2;
    float even[kHalf], odd[kHalf];
    for (int k = 0; k < kHalf; ++k) {
        even[k] = mat.m[0][k] * a[0];
        odd[k] = mat.m[1][k] * a[1];
    }
    for (int m = 2; m < kBands; m += 2) {
        const float* rowEven = mat.m[m];
        const float* rowOdd = mat.m[m + 1];
        const float ae = a[m], ao = a[m + 1];
        for (int k = 0; k < kHalf; ++k) {
            even[k] += rowEven[k] * ae;
            odd[k] += rowOdd[k] * ao;
        }
    }
    for (int k = 0; k < kHalf; ++k) {
        out[k] = even[k] + odd[k];
        out[kBands - 1 - k] = even[k] - odd[k];
    }
}

} // namespace qb::dsp
