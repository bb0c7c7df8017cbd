// SPDX-License-Identifier: MIT
#include "layer2_tables.h"

namespace qb_dsp {
namespace {

// Quantiser classes of the allocation values 1.. of a group of subbands.
constexpr int8_t kClassesA0[] = {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr int8_t kClassesA1[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16};
constexpr int8_t kClassesA2[] = {0, 1, 2, 3, 4, 5, 16};
// With a 2-bit field, value 1 gives 3 levels, 2 gives 5 and 3 jumps straight to class 16, 65535
// levels.
constexpr int8_t kClassesA3[] = {0, 1, 16};
constexpr int8_t kClassesC0[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int8_t kClassesC1[] = {0, 1, 3, 4, 5, 6, 7};
constexpr int8_t kClassesL0[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr int8_t kClassesL1[] = {0, 1, 3, 4, 5, 6, 7};
constexpr int8_t kClassesL2[] = {0, 1, 3};

// A run of subbands, last included, sharing one field width. The class list holds 2^nbal - 1
// entries, since value 0 needs none.
struct Group
{
    int first, last; // subbands
    int nbal;
    const int8_t* classes;
    int count;
};

// Deduces the length from the array type, so a pointer does not compile and the count follows the
// initialiser.
template <int N> constexpr int countOf(const int8_t (&)[N])
{
    return N;
}

Layer2AllocationTable build(int subbands, const Group* groups, int groupCount)
{
    Layer2AllocationTable t{};
    t.subbands = subbands;
    // Class 0 is a real quantiser, so unused slots need -1 rather than the zero left by the
    // initialisation. Subbands outside the groups keep nbal 0.
    for (int sb = 0; sb < 32; ++sb) {
        t.nbal[sb] = 0;
        for (int v = 0; v < 16; ++v)
            t.classOf[sb][v] = -1;
    }
    for (int g = 0; g < groupCount; ++g) {
        for (int sb = groups[g].first; sb <= groups[g].last; ++sb) {
            t.nbal[sb] = static_cast<int8_t>(groups[g].nbal);
            // Entry v lands at v + 1, leaving value 0 as not coded; a list may therefore hold at
            // most 15 entries.
            for (int v = 0; v < groups[g].count; ++v)
                t.classOf[sb][v + 1] = groups[g].classes[v];
        }
    }
    return t;
}

#define QB_GROUP(a, b, n, c)                                                                       \
    {                                                                                              \
        a, b, n, c, countOf(c)                                                                     \
    }

const Layer2AllocationTable& tableA() // 3-B.2a: 27 subbands
{
    static const Group g[] = {QB_GROUP(0, 2, 4, kClassesA0), QB_GROUP(3, 10, 4, kClassesA1),
                              QB_GROUP(11, 22, 3, kClassesA2), QB_GROUP(23, 26, 2, kClassesA3)};
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const Layer2AllocationTable t = build(27, g, 4);
    return t;
}

// Differs from tableA only in the last group, which runs to subband 29 instead of 26.
const Layer2AllocationTable& tableB() // 3-B.2b: 30 subbands
{
    static const Group g[] = {QB_GROUP(0, 2, 4, kClassesA0), QB_GROUP(3, 10, 4, kClassesA1),
                              QB_GROUP(11, 22, 3, kClassesA2), QB_GROUP(23, 29, 2, kClassesA3)};
    static const Layer2AllocationTable t = build(30, g, 4);
    return t;
}

const Layer2AllocationTable& tableC() // 3-B.2c: 8 subbands
{
    static const Group g[] = {QB_GROUP(0, 1, 4, kClassesC0), QB_GROUP(2, 7, 3, kClassesC1)};
    static const Layer2AllocationTable t = build(8, g, 2);
    return t;
}

const Layer2AllocationTable& tableD() // 3-B.2d: 12 subbands
{
    static const Group g[] = {QB_GROUP(0, 1, 4, kClassesC0), QB_GROUP(2, 11, 3, kClassesC1)};
    static const Layer2AllocationTable t = build(12, g, 2);
    return t;
}

const Layer2AllocationTable& tableLsf() // 13818-3 B.1: 30 subbands
{
    static const Group g[] = {QB_GROUP(0, 3, 4, kClassesL0), QB_GROUP(4, 10, 3, kClassesL1),
                              QB_GROUP(11, 29, 2, kClassesL2)};
    static const Layer2AllocationTable t = build(30, g, 3);
    return t;
}

#undef QB_GROUP

} // namespace

const Layer2AllocationTable& layer2AllocationTable(int32_t frequency, int32_t kbpsPerChannel)
{
    // Tested first because the bitrate plays no part at these frequencies.
    if (frequency == 16000 || frequency == 22050 || frequency == 24000)
        return tableLsf();
    const int32_t br = kbpsPerChannel;
    // 48000 has no upper limit here: 192 per channel still gives tableA, while 44100 at 192 falls
    // through to tableB.
    if ((frequency == 48000 && br >= 56) || (br >= 56 && br <= 80))
        return tableA();
    if (frequency != 48000 && br >= 96)
        return tableB();
    // 44100 at 48 stops here with 8 subbands; 32000 at 48 goes on to the 12 of tableD.
    if (frequency != 32000 && br <= 48)
        return tableC();
    return tableD();
}

} // namespace qb_dsp
