// SPDX-License-Identifier: MIT
#include "enc_presets.h"

#include "enc_tables.h"
#include "qb_enc_mpa.h"

namespace qb::enc {
namespace {

// Holds the rules and default bitrate of each target as rows of one constant table, which the
// settings check and the defaults read through findPreset. In a row, 0 for a frequency list, layer
// or bitrate means no restriction, and a level says how a breach is reported. Unknown numbers
// yield null, and callers then fall back on genericMpeg2.
constexpr Level N = Level::None;
// Warnings leave the verdict of the settings check alone, while errors fail it. Not every column
// honours both: the joint/dual rule warns at any level but N, and the emphasis rule acts on W
// alone.
constexpr Level W = Level::Warning;
constexpr Level E = Level::Error;

// Index 11 of the MPEG-1 Layer II list is 224 kbit/s, 12 is 256, 14 is 384.
constexpr int32_t k224 = 11;
constexpr int32_t k256 = 12;
constexpr int32_t k384 = 14;

// A format without MPEG Layer I/II audio: a warning, then the MPEG-2 rules and defaults.
constexpr Preset otherAudio(int32_t number, const char* name, const char* carries)
{
    // Apart from number, name and carries this equals the MPEG-2 row; a non-null carries is what
    // triggers the warning.
    return {number, name, carries, {0, 0, 0}, N, 0, 0, N, 0, N, N, N, N, 0, k224};
}

// clang-format off
constexpr Preset kPresets[] = {
    // number                    name                   carries  frequencies            level tolerated layer  kbit/s  j/d mono emph extras                          default
    {MPA_PRESET_MPEG1,          "MPEG-1",              nullptr, {32000, 44100, 48000}, E, 0,     0, N,  0,   N,    N, N,   N,   0,                              k224},
    {MPA_PRESET_MPEG1_VCD,      "MPEG-1 VideoCD",      nullptr, {44100, 0, 0},         E, 0,     2, E,  0,   N,    W, N,   W,   VideoCdBitrates,                k224},
    {MPA_PRESET_MPEG2,          "MPEG-2",              nullptr, {0, 0, 0},             N, 0,     0, N,  0,   N,    N, N,   N,   0,                              k224},
    {MPA_PRESET_MPEG2_SVCD,     "MPEG-2 SuperVCD",     nullptr, {44100, 0, 0},         E, 0,     2, E,  0,   N,    N, N,   W,   0,                              k224},
    {MPA_PRESET_MPEG2_DVD,      "MPEG-2 DVD",          nullptr, {48000, 0, 0},         E, 0,     2, E,  0,   N,    N, N,   W,   NtscDvdNote,                    k224},
    {MPA_PRESET_MPEG2_DVB,      "MPEG-2 DVB",          nullptr, {32000, 44100, 48000}, E, 0,     2, W,  0,   N,    N, N,   W,   CrcAdvised | Usual48k,          k256},
    {MPA_PRESET_MPEG2_MICROMV,  "MPEG-2 MICROMV",      nullptr, {48000, 0, 0},         W, 0,     2, W,  384, W,    W, W,   W,   0,                              k384},
    {MPA_PRESET_MPEG2_DVHS,     "MPEG-2 DVHS",         nullptr, {32000, 44100, 48000}, W, 0,     2, W,  0,   N,    N, N,   W,   Usual48k,                       k384},
    otherAudio(MPA_PRESET_MPEG2_ATSC,    "MPEG-2 ATSC",      "AC-3"),
    otherAudio(MPA_PRESET_MPEG2_ATSC_HI, "MPEG-2 ATSC high", "AC-3"),
    {MPA_PRESET_MPEG1_DVD,      "MPEG-1 DVD",          nullptr, {48000, 0, 0},         E, 0,     2, E,  0,   N,    N, N,   W,   NtscDvdNote,                    k224},
    {MPA_PRESET_MPEG2_DVD_VR,   "MPEG-2 DVD-VR",       nullptr, {48000, 0, 0},         E, 44100, 2, E,  0,   N,    N, N,   W,   0,                              k224},
    {MPA_PRESET_MPEG1_DVD_VR,   "MPEG-1 DVD-VR",       nullptr, {48000, 0, 0},         E, 44100, 2, E,  0,   N,    N, N,   W,   0,                              k224},
    {MPA_PRESET_MPEG2_HDV_HD1,  "MPEG-2 HDV HD1",      nullptr, {48000, 0, 0},         E, 0,     2, E,  384, E,    W, E,   W,   0,                              k384},
    {MPA_PRESET_MPEG2_HDV_HD2,  "MPEG-2 HDV HD2",      nullptr, {48000, 0, 0},         E, 0,     2, E,  384, E,    W, E,   W,   0,                              k384},
    otherAudio(MPA_PRESET_MPEG2_D10,       "MPEG-2 D10",          "AES3 PCM"),
    otherAudio(MPA_PRESET_MPEG2_CABLELABS, "MPEG-2 CableLabs",    "AC-3"),
    otherAudio(MPA_PRESET_MPEG2_HD_DVD,    "MPEG-2 HD DVD",       "LPCM or AC-3"),
    otherAudio(MPA_PRESET_MPEG2_BLURAY,    "MPEG-2 Blu-ray Disc", "LPCM or AC-3"),
    otherAudio(MPA_PRESET_AVC_HD,          "AVC HD",              "AC-3 or LPCM"),
};
// clang-format on

static_assert(sizeof(kPresets) / sizeof(kPresets[0]) == 20, "twenty presets");

// An index has a meaning only together with the frequency: the same 12 is 256 kbit/s in the MPEG-1
// list.
constexpr int32_t kLsfDefaultBitrateIndex = 12; // 128 kbit/s in the LSF Layer II list

} // namespace

// Returns a pointer into the constant table, valid for the whole run and not to be freed, or null
// when no row has the number.
const Preset* findPreset(int32_t number)
{
    for (const Preset& preset : kPresets) {
        if (preset.number == number)
            return &preset;
    }
    return nullptr;
}

// Dereferences without a test, so the table must keep its MPA_PRESET_MPEG2 row.
const Preset& genericMpeg2()
{
    return *findPreset(MPA_PRESET_MPEG2);
}

// Picks the index that mpegOutAudioDefaults stores. MPEG-2 at 24000 Hz gets 12, thus 128 kbit/s;
// MPEG-2 DVD at 24000 Hz keeps its own 11, because its list admits 48000 alone.
int32_t defaultBitrateIndex(const Preset& preset, int32_t frequency)
{
    // An empty frequency list admits all rates, the low ones included. This holds for the MPEG-2
    // row and the otherAudio rows.
    const bool allowsLsf = preset.frequencies[0] == 0;
    if (allowsLsf && isLsfFrequency(frequency))
        return kLsfDefaultBitrateIndex;
    return preset.defaultBitrateIndex;
}

} // namespace qb::enc
