// SPDX-License-Identifier: MIT
#include "psycho.h"

#include <algorithm>
#include <cmath>

namespace qb_dsp {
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

inline float toPower(float db)
{
    return std::exp2(db * 0.33219281f); // 10^(db / 10)
}

inline float toDb(float power)
{
    return power > 1e-20f ? 10.0f * std::log10(power) : kFloorDb;
}

// Model 1's spreading function vf(dz, X) in dB (Annex D, model 1).
inline float spreading1(float dz, float x)
{
    if (dz < -1.0f)
        return 17.0f * (dz + 1.0f) - (0.4f * x + 6.0f);
    if (dz < 0.0f)
        return (0.4f * x + 6.0f) * dz;
    if (dz < 1.0f)
        return -17.0f * dz;
    return -(dz - 1.0f) * (17.0f - 0.15f * x) - 17.0f;
}

// Model 2's spreading function in dB.
inline float spreading2(float dz)
{
    const float t = dz + 0.474f;
    return 15.811389f + 7.5f * t - 17.5f * std::sqrt(1.0f + t * t);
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
    // The threshold's lines: all up to 48, every second up to 96, every fourth above.
    gridCount_ = 0;
    for (int k = 1; k < kLines && gridCount_ < kMaxGrid; k += (k < 48 ? 1 : (k < 96 ? 2 : 4)))
        grid_[gridCount_++] = k;
}

void PsychoModel::spectrum(const float* samples)
{
    for (int i = 0; i < kFftSize; ++i) {
        re_[i] = samples[i] * window_[i];
        im_[i] = 0.0f;
    }
    fft512(re_, im_);
    // 10 log10 |X(k) / N|^2 + 96 dB.
    const float norm = 1.0f / (static_cast<float>(kFftSize) * kFftSize);
    for (int k = 0; k < kLines; ++k) {
        const float p = (re_[k] * re_[k] + im_[k] * im_[k]) * norm;
        db_[k] = p > 1e-30f ? 10.0f * std::log10(p) + 96.0f : kFloorDb;
        power_[k] = p > 1e-30f ? toPower(db_[k]) : 0.0f;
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
    maskers_ = 0;
    for (int k = 3; k < 250; ++k) {
        const float x = db_[k];
        if (!(x > db_[k - 1] && x >= db_[k + 1]))
            continue;
        const int reach = k < 63 ? 2 : (k < 127 ? 3 : 6);
        bool tonal = true;
        for (int j = 2; j <= reach && tonal; ++j) {
            if (x - db_[k - j] < 7.0f || (k + j < kLines && x - db_[k + j] < 7.0f))
                tonal = false;
        }
        if (!tonal)
            continue;
        maskerLine_[maskers_] = k;
        maskerDb_[maskers_] = toDb(power_[k - 1] + power_[k] + power_[k + 1]);
        maskerTonal_[maskers_] = true;
        ++maskers_;
        for (int j = -reach; j <= reach; ++j) {
            if (k + j >= 0 && k + j < kLines)
                rest[k + j] = 0.0f;
        }
    }
    // Non-tonal maskers: one per critical band.
    for (int b = 0; b < bands_; ++b) {
        float sum = 0.0f;
        double logSum = 0.0;
        const int first = bandStart_[b], last = bandStart_[b + 1];
        for (int k = first; k < last; ++k) {
            sum += rest[k];
            logSum += std::log(static_cast<double>(k));
        }
        if (sum <= 0.0f || last <= first)
            continue;
        int line = static_cast<int>(std::lround(std::exp(logSum / (last - first))));
        line = std::clamp(line, first, last - 1);
        maskerLine_[maskers_] = line;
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
    // Global masking threshold on the grid, then each subband's minimum.
    float minimum[kSubbands];
    std::fill(minimum, minimum + kSubbands, 1e30f);
    for (int g = 0; g < gridCount_; ++g) {
        const int i = grid_[g];
        const float zi = bark_[i];
        float sum = toPower(quietDb_[i]);
        for (int m = 0; m < maskers_; ++m) {
            const float x = maskerDb_[m];
            if (x == kFloorDb)
                continue;
            const float zj = bark_[maskerLine_[m]];
            const float dz = zi - zj;
            if (dz < -3.0f || dz >= 8.0f)
                continue;
            const float index =
                maskerTonal_[m] ? -1.525f - 0.275f * zj - 4.5f : -1.525f - 0.175f * zj - 0.5f;
            sum += toPower(x + index + spreading1(dz, x));
        }
        const int sb = i / 8;
        minimum[sb] = std::min(minimum[sb], sum);
    }
    for (int sb = 0; sb < kSubbands; ++sb) {
        float level = kFloorDb;
        for (int k = sb * 8; k < sb * 8 + 8; ++k)
            level = std::max(level, db_[k]);
        const float peak = scalePeak[sb];
        if (peak > 0.0f)
            level = std::max(level, 20.0f * std::log10(peak * 32768.0f) - 10.0f);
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

} // namespace qb_dsp
