// SPDX-License-Identifier: MIT
#include "mpa_tables.h"

namespace qb::mpegin {

const int kBitrateKbps[2][3][16] = {
    // ID 0: ISO/IEC 13818-3 lower sampling frequencies
    {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}, // Layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},      // Layer II
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},      // Layer III
    },
    // ID 1: ISO/IEC 11172-3
    {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}, // Layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},    // Layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},     // Layer III
    },
};

const int kSamplingFrequencyHz[2][4] = {
    {22050, 24000, 16000, 0}, // ID 0
    {44100, 48000, 32000, 0}, // ID 1
};

} // namespace qb::mpegin
