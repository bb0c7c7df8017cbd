// SPDX-License-Identifier: MIT
#include "mpa_tables.h"

#include "mpa_bitrates.h"

namespace qb::mpegin {

namespace {

// Layer III, by [ID][bitrate_index]: ID 0 ISO/IEC 13818-3, ID 1 ISO/IEC 11172-3.
const int kLayer3BitrateKbps[2][16] = {
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};

} // namespace

int bitrateKbps(int id, int layer, int bitrateIndex)
{
    // Rejects values outside the tables before they are used as subscripts.
    if (bitrateIndex < 0 || bitrateIndex > 15 || (id != 0 && id != 1))
        return 0;
    if (layer == 3)
        return kLayer3BitrateKbps[id][bitrateIndex];
    if ((layer != 1 && layer != 2) || bitrateIndex < qb::mpa::kFirstBitrateIndex ||
        bitrateIndex > qb::mpa::kLastBitrateIndex)
        return 0;
    // The shared table holds the ID 1 rates in row 0 and has no column for index 0, so ID 1, Layer
    // II, index 5 reads [0][1][4].
    return qb::mpa::kBitratesKbps[id == 0 ? 1 : 0][layer - 1][bitrateIndex - 1];
}

const int kSamplingFrequencyHz[2][4] = {
    {22050, 24000, 16000, 0}, // ID 0
    {44100, 48000, 32000, 0}, // ID 1
};

} // namespace qb::mpegin
