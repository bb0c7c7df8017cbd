// SPDX-License-Identifier: MIT
#include "psycho.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qb::dsp {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kFloorDb = -200.0f;

float barkOf(double hz)
{
    return static_cast<float>(13.0 * std::atan(0.00076 * hz) +
                              3.5 * std::atan((hz / 7500.0) * (hz / 7500.0)));
}

float quietDbOf(double hz, int kbpsPerChannel)
{
    const double f = std::max(hz, 20.0) / 1000.0;
    double db = 3.64 * std::pow(f, -0.8) - 6.5 * std::exp(-0.6 * (f - 3.3) * (f - 3.3)) +
                0.001 * f * f * f * f;
    if (kbpsPerChannel >= 96)
        db -= 12.0;
    return static_cast<float>(std::min(db, 160.0));
}

// 2^x for the model's levels (x within +-126): 2^round(x) from the exponent bits times 2^f,
// |f| <= 1/2, from its series to the sixth power (relative error below 2e-7, far under the
// model's resolution), without a library call.
inline float exp2Fast(float x)
{
    x = x < -126.0f ? -126.0f : x;
    x = x > 126.0f ? 126.0f : x;
    const int32_t r = static_cast<int32_t>(x + 126.5f) - 126; // nearest: x + 126.5 > 0
    const float f = x - static_cast<float>(r);
    constexpr float c1 = 0.69314718f, c2 = 0.24022651f, c3 = 0.05550411f, c4 = 0.00961813f,
                    c5 = 0.00133336f, c6 = 0.00015404f; // ln(2)^n / n!
    const float p = 1.0f + f * (c1 + f * (c2 + f * (c3 + f * (c4 + f * (c5 + f * c6)))));
    const uint32_t bits = static_cast<uint32_t>(r + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

constexpr float kDbToLog2 = 0.33219281f; // log2(10) / 10

inline float toPower(float db)
{
    return exp2Fast(db * kDbToLog2); // 10^(db / 10)
}

// log2 of a positive normal float: the exponent bits plus log2 of the mantissa m in
// [sqrt(1/2), sqrt(2)), from the series of 2 atanh((m - 1) / (m + 1)) / ln 2 to the ninth power
// (error below 1e-6, far under the model's resolution), without a library call.
inline float log2Fast(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int32_t e = static_cast<int32_t>(bits >> 23) - 127;
    bits = (bits & 0x007FFFFFu) | 0x3F800000u; // mantissa in [1, 2)
    float m;
    std::memcpy(&m, &bits, sizeof m);
    const bool upper = m > 1.41421356f; // a select, not a branch: the callers' loops vectorise
    m = upper ? m * 0.5f : m;
    e = upper ? e + 1 : e;
    const float t = (m - 1.0f) / (m + 1.0f), t2 = t * t;
    const float series =
        t * (2.0f + t2 * (2.0f / 3.0f + t2 * (0.4f + t2 * (2.0f / 7.0f + t2 * (2.0f / 9.0f)))));
    return static_cast<float>(e) + series * 1.44269504f; // / ln 2
}

inline float toDb(float power)
{
    return power > 1e-20f ? 3.01029996f * log2Fast(power) : kFloorDb; // 10 log10
}

// Model 1's spreading function vf(dz, X) (Annex D, model 1) in log2 units of power
// (dB * kDbToLog2), from the masker's two level-dependent slopes: near = 0.4 X + 6 and
// far = 17 - 0.15 X, both already in those units. Every piece is computed and one is selected,
// so that a loop over maskers has no branches and vectorises.
inline float spreading1(float dz, float near, float far)
{
    constexpr float k17 = 17.0f * kDbToLog2;
    const float below = k17 * (dz + 1.0f) - near; // dz < -1
    const float justBelow = near * dz;            // -1 <= dz < 0
    const float justAbove = -k17 * dz;            // 0 <= dz < 1
    const float above = -(dz - 1.0f) * far - k17;
    float v = dz < 1.0f ? justAbove : above;
    v = dz < 0.0f ? justBelow : v;
    return dz < -1.0f ? below : v;
}

// Model 2's spreading function in dB.
inline float spreading2(float dz)
{
    const float t = dz + 0.474f;
    return 15.811389f + 7.5f * t - 17.5f * std::sqrt(1.0f + t * t);
}

// Marks the tonal lines of first..last - 1: a local maximum 7 dB above the lines at 2 up to
// Reach lines on either side. Written without branches (the comparisons as 0 or 1, combined by
// &), so the loop vectorises.
template <int Reach> void markTonal(const float* db, int first, int last, int32_t* tonal)
{
    for (int k = first; k < last; ++k) {
        const float x = db[k];
        int32_t t = static_cast<int32_t>(x > db[k - 1]) & static_cast<int32_t>(x >= db[k + 1]);
        for (int j = 2; j <= Reach; ++j) {
            t &= static_cast<int32_t>(x - db[k - j] >= 7.0f) &
                 static_cast<int32_t>(x - db[k + j] >= 7.0f);
        }
        tonal[k] = t;
    }
}

} // namespace

PsychoModel::PsychoModel(int model, int frequency, int kbpsPerChannel) : model_(model)
{
    // sqrt(8/3) keeps the Hann window's power gain at 1.
    for (int i = 0; i < kFftSize; ++i)
        window_[i] = static_cast<float>(std::sqrt(8.0 / 3.0) * 0.5 *
                                        (1.0 - std::cos(2.0 * kPi * i / kFftSize)));
    for (int k = 0; k < kLines; ++k) {
        const double hz = static_cast<double>(k) * frequency / kFftSize;
        bark_[k] = barkOf(hz);
        quietDb_[k] = quietDbOf(hz, kbpsPerChannel);
    }
    // Critical bands: one per whole Bark, lines 1..255.
    bands_ = 0;
    bandStart_[0] = 1;
    bandOf_[0] = 0;
    for (int k = 1; k < kLines; ++k) {
        const int b = std::min(static_cast<int>(bark_[k]), kMaxBands - 1);
        while (bands_ < b && bands_ < kMaxBands - 1) {
            ++bands_;
            bandStart_[bands_] = k;
        }
        bandOf_[k] = bands_;
    }
    ++bands_;
    bandStart_[bands_] = kLines;
    // Each band's non-tonal masker sits at the line nearest the geometric mean of its lines.
    for (int b = 0; b < bands_; ++b) {
        const int first = bandStart_[b], last = bandStart_[b + 1];
        double logSum = 0.0;
        for (int k = first; k < last; ++k)
            logSum += std::log(static_cast<double>(k));
        const int line =
            last > first ? static_cast<int>(std::lround(std::exp(logSum / (last - first)))) : first;
        bandCentre_[b] = std::clamp(line, first, std::max(first, last - 1));
    }
    // The threshold's lines: all up to 48, every second up to 96, every fourth above.
    gridCount_ = 0;
    for (int k = 1; k < kLines && gridCount_ < kMaxGrid; k += (k < 48 ? 1 : (k < 96 ? 2 : 4)))
        grid_[gridCount_++] = k;
}

void PsychoModel::spectrum(const float* samples)
{
    float windowed[kFftSize];
    for (int i = 0; i < kFftSize; ++i)
        windowed[i] = samples[i] * window_[i];
    realFft512(windowed, re_, im_);
    // 10 log10 |X(k) / N|^2 + 96 dB.
    const float norm = 1.0f / (static_cast<float>(kFftSize) * kFftSize);
    for (int k = 0; k < kLines; ++k) {
        const float p = (re_[k] * re_[k] + im_[k] * im_[k]) * norm;
        db_[k] = p > 1e-30f ? toDb(p) + 96.0f : kFloorDb;
        power_[k] = p > 1e-30f ? p * 3.98107171e9f : 0.0f; // 10^(db / 10)
    }
}

void PsychoModel::smr(const float* samples, const float scalePeak[kSubbands], float out[kSubbands])
{
    spectrum(samples);
    if (model_ == 2)
        model2(out);
    else
        model1(scalePeak, out);
}

void PsychoModel::model1(const float scalePeak[kSubbands], float out[kSubbands])
{
    // Tonal maskers; the lines they take are removed from the non-tonal power.
    float rest[kLines];
    for (int k = 0; k < kLines; ++k)
        rest[k] = power_[k];
    // A line is tonal when it is a local maximum standing 7 dB above the lines at 2 up to
    // reach = 2, 3 or 6 lines on either side; found for all lines at once (no branches, so the
    // loops vectorise), then the few tonal lines taken in order.
    int32_t tonal[kLines] = {};
    markTonal<2>(db_, 3, 63, tonal);
    markTonal<3>(db_, 63, 127, tonal);
    markTonal<6>(db_, 127, 250, tonal);
    maskers_ = 0;
    for (int k = 3; k < 250; ++k) {
        if (!tonal[k])
            continue;
        const int reach = k < 63 ? 2 : (k < 127 ? 3 : 6);
        maskerLine_[maskers_] = k;
        maskerDb_[maskers_] = toDb(power_[k - 1] + power_[k] + power_[k + 1]);
        maskerTonal_[maskers_] = true;
        ++maskers_;
        for (int j = -reach; j <= reach; ++j)
            rest[k + j] = 0.0f;
    }
    // Non-tonal maskers: one per critical band.
    for (int b = 0; b < bands_; ++b) {
        float sum = 0.0f;
        const int first = bandStart_[b], last = bandStart_[b + 1];
        for (int k = first; k < last; ++k)
            sum += rest[k];
        if (sum <= 0.0f || last <= first)
            continue;
        maskerLine_[maskers_] = bandCentre_[b];
        maskerDb_[maskers_] = toDb(sum);
        maskerTonal_[maskers_] = false;
        ++maskers_;
    }
    // Decimation: below the threshold in quiet, or a weaker tonal masker within 0.5 Bark.
    int kept = 0;
    for (int m = 0; m < maskers_; ++m) {
        if (maskerDb_[m] < quietDb_[maskerLine_[m]])
            continue;
        maskerLine_[kept] = maskerLine_[m];
        maskerDb_[kept] = maskerDb_[m];
        maskerTonal_[kept] = maskerTonal_[m];
        ++kept;
    }
    maskers_ = kept;
    for (int m = 0; m < maskers_; ++m) {
        if (!maskerTonal_[m] || maskerDb_[m] == kFloorDb)
            continue;
        for (int n = m + 1; n < maskers_; ++n) {
            if (!maskerTonal_[n] || maskerDb_[n] == kFloorDb)
                continue;
            if (std::fabs(bark_[maskerLine_[n]] - bark_[maskerLine_[m]]) < 0.5f) {
                if (maskerDb_[n] > maskerDb_[m]) {
                    maskerDb_[m] = kFloorDb;
                    break;
                }
                maskerDb_[n] = kFloorDb;
            }
        }
    }
    // The maskers that are left, in Bark order, with their level plus masking index.
    int order[kLines];
    int left = 0;
    for (int m = 0; m < maskers_; ++m) {
        if (maskerDb_[m] != kFloorDb)
            order[left++] = m;
    }
    std::sort(order, order + left, [this](int a, int b) {
        return maskerLine_[a] != maskerLine_[b] ? maskerLine_[a] < maskerLine_[b] : a < b;
    });
    // Per masker: its Bark, its level plus masking index, and the two slopes of the spreading
    // function that depend on its level (see spreading1), all in log2 units of power.
    float zOf[kLines], levelOf[kLines], nearOf[kLines], farOf[kLines], contribution[kLines];
    for (int n = 0; n < left; ++n) {
        const int m = order[n];
        const float zj = bark_[maskerLine_[m]];
        const float index =
            maskerTonal_[m] ? -1.525f - 0.275f * zj - 4.5f : -1.525f - 0.175f * zj - 0.5f;
        const float x = maskerDb_[m];
        zOf[n] = zj;
        levelOf[n] = (x + index) * kDbToLog2;
        nearOf[n] = (0.4f * x + 6.0f) * kDbToLog2;
        farOf[n] = (17.0f - 0.15f * x) * kDbToLog2;
    }
    // Global masking threshold on the grid, then each subband's minimum. A line at zi hears the
    // maskers from zi - 8 to zi + 3 Bark: a window over the sorted maskers that only moves up.
    // The contributions are computed apart from their sum, so that the loop has no dependence
    // from one masker to the next.
    float minimum[kSubbands];
    std::fill(minimum, minimum + kSubbands, 1e30f);
    int from = 0, to = 0;
    for (int g = 0; g < gridCount_; ++g) {
        const int i = grid_[g];
        const float zi = bark_[i];
        while (from < left && zi - zOf[from] >= 8.0f)
            ++from;
        while (to < left && zi - zOf[to] >= -3.0f)
            ++to;
        for (int n = from; n < to; ++n)
            contribution[n] = exp2Fast(levelOf[n] + spreading1(zi - zOf[n], nearOf[n], farOf[n]));
        // The power sum in four running sums (one vector), then the threshold in quiet.
        float part[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        int n = from;
        for (; n + 4 <= to; n += 4) {
            for (int l = 0; l < 4; ++l)
                part[l] += contribution[n + l];
        }
        for (; n < to; ++n)
            part[0] += contribution[n];
        const float sum = toPower(quietDb_[i]) + ((part[0] + part[1]) + (part[2] + part[3]));
        const int sb = i / 8;
        minimum[sb] = std::min(minimum[sb], sum);
    }
    for (int sb = 0; sb < kSubbands; ++sb) {
        float level = kFloorDb;
        for (int k = sb * 8; k < sb * 8 + 8; ++k)
            level = std::max(level, db_[k]);
        const float peak = scalePeak[sb];
        if (peak > 0.0f)
            level = std::max(level, 2.0f * toDb(peak * 32768.0f) - 10.0f);
        const float threshold = minimum[sb] < 1e30f ? toDb(minimum[sb]) : quietDb_[sb * 8];
        out[sb] = level - threshold;
    }
}

void PsychoModel::model2(float out[kSubbands])
{
    float energy[kMaxBands], tonality[kMaxBands], centre[kMaxBands], threshold[kMaxBands];
    for (int b = 0; b < bands_; ++b) {
        const int first = bandStart_[b], last = bandStart_[b + 1];
        double sum = 0.0, logSum = 0.0;
        for (int k = first; k < last; ++k) {
            sum += power_[k];
            logSum += std::log(std::max(static_cast<double>(power_[k]), 1e-20));
        }
        const int width = std::max(last - first, 1);
        energy[b] = static_cast<float>(sum);
        const double arith = sum / width;
        const double sfmDb =
            arith > 0.0 ? 10.0 * (logSum / width - std::log(arith)) / std::log(10.0) : 0.0;
        tonality[b] = static_cast<float>(std::clamp(sfmDb / -60.0, 0.0, 1.0));
        centre[b] = bark_[(first + last - 1) / 2];
    }
    for (int b = 0; b < bands_; ++b) {
        float spread = 0.0f;
        for (int j = 0; j < bands_; ++j) {
            if (energy[j] > 0.0f)
                spread += energy[j] * toPower(spreading2(centre[b] - centre[j]));
        }
        const float offset = tonality[b] * (14.5f + centre[b]) + (1.0f - tonality[b]) * 5.5f;
        const int width = std::max(bandStart_[b + 1] - bandStart_[b], 1);
        threshold[b] = spread * toPower(-offset) / width; // per line
    }
    for (int sb = 0; sb < kSubbands; ++sb) {
        float e = 0.0f, least = 1e30f;
        for (int k = std::max(sb * 8, 1); k < sb * 8 + 8; ++k) {
            e += power_[k];
            least = std::min(least, std::max(threshold[bandOf_[k]], toPower(quietDb_[k])));
        }
        out[sb] = toDb(e) - toDb(least * 8.0f);
    }
}

} // namespace qb::dsp
