// SPDX-License-Identifier: MIT
#include "mpa_tables.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qb::dsp {
namespace {

struct ScaleFactorTable
{
    float values[kScaleFactors];
    ScaleFactorTable()
    {
        for (int i = 0; i < kScaleFactors; ++i)
            values[i] = static_cast<float>(std::exp2(1.0 - i / 3.0));
    }
};

} // namespace

const float* scaleFactors()
{
    static const ScaleFactorTable table;
    return table.values;
}

int scaleFactorIndex(float peak)
{
    const float* sf = scaleFactors();
    if (!(peak < sf[0]))
        return 0;
    // Factor i is 2^(1 - i/3): the index from the peak's binary exponent and a linear guess of
    // the mantissa's log2 (off by less than 0.09, a third of a step), then set right against the
    // table: the last index whose factor is still >= peak.
    uint32_t bits;
    std::memcpy(&bits, &peak, sizeof bits);
    const int exponent = static_cast<int>(bits >> 23) - 127; // peak = 1.m * 2^exponent
    bits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float mantissa;
    std::memcpy(&mantissa, &bits, sizeof mantissa);
    const float log2Peak = static_cast<float>(exponent) + (mantissa - 1.0f);
    int i = static_cast<int>(3.0f * (1.0f - log2Peak));
    i = i < 0 ? 0 : (i > kScaleFactors - 1 ? kScaleFactors - 1 : i);
    while (i > 0 && sf[i] < peak)
        --i;
    while (i < kScaleFactors - 1 && sf[i + 1] >= peak)
        ++i;
    return i;
}

} // namespace qb::dsp
