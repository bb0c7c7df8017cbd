// SPDX-License-Identifier: MIT
#include "mpa_tables.h"

#include <cmath>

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
    // Binary search over the falling table: the last index whose factor is still >= peak.
    int lo = 0, hi = kScaleFactors - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (sf[mid] >= peak)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

} // namespace qb::dsp
