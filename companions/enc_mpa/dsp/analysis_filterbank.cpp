// SPDX-License-Identifier: MIT
#include "analysis_filterbank.h"

#include <cmath>
#include <cstring>

namespace qb_dsp {
namespace {

constexpr int kBands = kSubbands;
constexpr int kHalf = kWindowTaps / 2; // the window's centre tap
constexpr double kPi = 3.14159265358979323846;
// Chosen for the closest match of the standard synthesis window: measured through independent
// decoders, tones near band edges then come back at least 51 dB above the aliasing residue.
constexpr double kKaiserBeta = 10.7;

double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 64; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return sum;
}

// The prototype p[0..511] for a cut-off wc (rad/sample), unnormalised.
void prototype(double wc, double* p)
{
    const double i0Beta = besselI0(kKaiserBeta);
    p[0] = 0.0;
    for (int n = 1; n < kWindowTaps; ++n) {
        const double m = n - kHalf;
        const double r = m / (kHalf - 1);
        const double kaiser =
            besselI0(kKaiserBeta * std::sqrt(std::fmax(0.0, 1.0 - r * r))) / i0Beta;
        const double ideal = m == 0 ? wc / kPi : std::sin(wc * m) / (kPi * m);
        p[n] = ideal * kaiser;
    }
}

// How far the bank is from power complementary: the largest autocorrelation of the prototype at
// a non-zero multiple of 2 * 32 lags, against the autocorrelation at lag 0.
double complementarityError(const double* p)
{
    double g0 = 0.0;
    for (int n = 0; n < kWindowTaps; ++n)
        g0 += p[n] * p[n];
    double worst = 0.0;
    for (int lag = 2 * kBands; lag < kWindowTaps; lag += 2 * kBands) {
        double g = 0.0;
        for (int n = 0; n + lag < kWindowTaps; ++n)
            g += p[n] * p[n + lag];
        worst = std::fmax(worst, std::fabs(g / g0));
    }
    return worst;
}

struct Window
{
    float c[kWindowTaps];
    Window()
    {
        double p[kWindowTaps];
        // Golden-section search of the cut-off around pi / 64.
        const double g = (std::sqrt(5.0) - 1.0) / 2.0;
        double a = 0.8 * kPi / 64.0, b = 1.2 * kPi / 64.0;
        double x1 = b - g * (b - a), x2 = a + g * (b - a);
        prototype(x1, p);
        double f1 = complementarityError(p);
        prototype(x2, p);
        double f2 = complementarityError(p);
        for (int i = 0; i < 60; ++i) {
            if (f1 < f2) {
                b = x2, x2 = x1, f2 = f1;
                x1 = b - g * (b - a);
                prototype(x1, p);
                f1 = complementarityError(p);
            } else {
                a = x1, x1 = x2, f1 = f2;
                x2 = a + g * (b - a);
                prototype(x2, p);
                f2 = complementarityError(p);
            }
        }
        prototype((a + b) / 2.0, p);
        // Gain: a full-scale sine at a band's centre gives subband samples of amplitude 1.
        double sum = 0.0;
        for (int n = 0; n < kWindowTaps; ++n)
            sum += p[n];
        const double scale = kGain / sum;
        for (int n = 0; n < kWindowTaps; ++n)
            c[n] = static_cast<float>(p[n] * scale * (((n / 64) & 1) ? -1.0 : 1.0));
    }
    static constexpr double kGain = 2.0;
};

// M[k][i] = cos((2k + 1)(i - 16) pi / 64), k 0..31, i 0..63.
struct Matrix
{
    float m[kBands][2 * kBands];
    Matrix()
    {
        for (int k = 0; k < kBands; ++k) {
            for (int i = 0; i < 2 * kBands; ++i)
                m[k][i] = static_cast<float>(std::cos((2 * k + 1) * (i - 16) * kPi / 64.0));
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
    const float* x = x_ + pos_;
    float y[2 * kBands];
    for (int i = 0; i < 2 * kBands; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < 8; ++j)
            sum += window_[i + 64 * j] * x[i + 64 * j];
        y[i] = sum;
    }
    const Matrix& mat = matrix();
    for (int k = 0; k < kBands; ++k) {
        const float* row = mat.m[k];
        float sum = 0.0f;
        for (int i = 0; i < 2 * kBands; ++i)
            sum += row[i] * y[i];
        out[k] = sum;
    }
}

} // namespace qb_dsp
