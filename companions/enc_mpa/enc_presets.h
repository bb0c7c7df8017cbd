// SPDX-License-Identifier: MIT
// The target formats (presets) that qb_enc_mpa knows: their defaults and the rules the settings
// check applies to them.
//
// Every check first applies the rules that no MPEG-1/2 Layer I/II stream can break (errors):
// layer 1 or 2, mode 0..3, psychoacoustic model 1 or 2, emphasis 0, 1 or 3 (2 is reserved),
// bitrate index 1..14, sampling frequency 16000, 22050, 24000, 32000, 44100 or 48000 Hz, and at
// 32/44.1/48 kHz the Layer II bitrate/mode table (mono at most 192 kbit/s; stereo, joint stereo
// and dual channel not at 32, 48, 56 or 80 kbit/s). The bitrate index is the row of the list of
// the layer and the frequency family (16/22.05/24 kHz: the lower-sampling-frequency lists).
// The header bits (private, CRC, copyright, original) other than 0 or 1 give a warning.
// Then it judges the settings against the preset. "needs" is an error, "expects" a warning
// (the sources for it are weak or the format tolerates it); every preset not listed as such has
// no rule of its own for that value.
//
//   MPEG-1 (0)           32, 44.1 or 48 kHz (the lower sampling frequencies are MPEG-2's).
//   MPEG-1 VideoCD (1)   needs 44.1 kHz and Layer 2; Video CD 1.1 takes only 224 kbit/s
//                        stereo, Video CD 2.0 also stereo 128/192/384 and mono 64/96/192:
//                        those give a warning (not after a refused frequency, when no
//                        Video CD takes the stream), any other bitrate an error; joint stereo and
//                        dual channel give a warning; expects no emphasis.
//   MPEG-2 (2)           all six frequencies.
//   MPEG-2 SuperVCD (3)  needs 44.1 kHz and Layer 2; expects no emphasis.
//   MPEG-2 DVD (4),
//   MPEG-1 DVD (13)      need 48 kHz and Layer 2 (the ISO table then gives the DVD limits,
//                        mono 32..192, two channels 64..384); expect no emphasis; a note that
//                        NTSC discs need an AC-3 or LPCM track beside MPEG audio.
//   MPEG-2 DVD-VR (14),
//   MPEG-1 DVD-VR (15)   need 48 kHz (44.1 kHz only a warning: some recorders are said to use
//                        it) and Layer 2; expect no emphasis.
//   MPEG-2 DVB (8)       needs 32, 44.1 or 48 kHz; expects Layer 2 and no emphasis; notes that
//                        48 kHz is usual and that CRC protection is advisable.
//   MPEG-2 MICROMV (9)   expects 48 kHz, Layer 2, 384 kbit/s, plain stereo, no emphasis.
//   MPEG-2 DVHS (10)     expects 32, 44.1 or 48 kHz, Layer 2 and no emphasis (it records what
//                        the broadcast carries); notes that 48 kHz is usual.
//   MPEG-2 HDV HD1 (18),
//   MPEG-2 HDV HD2 (19)  need 48 kHz, Layer 2, 384 kbit/s and two channels; expect plain
//                        stereo (joint stereo and dual channel give a warning) and no emphasis.
//   MPEG-2 ATSC (11), MPEG-2 ATSC high (12), MPEG-2 CableLabs (24): carry AC-3;
//   MPEG-2 D10 (23): carries AES3 PCM; MPEG-2 HD DVD (25), MPEG-2 Blu-ray Disc (27): LPCM or
//   AC-3; AVC HD (44): AC-3 or LPCM. These give a warning that names what the format normally
//                        carries and are then judged by the MPEG-2 rules, so they stay usable.
//   Any other number     a warning, then the MPEG-2 rules.
//
// Every check that can compute them also reports the stream (standard, layer, frequency,
// kbit/s) and the frame size as information, and notes that emphasis only marks the stream.
//
// Defaults (mpegOutAudioDefaults): Layer 2, stereo, psychoacoustic model 1, no emphasis, CRC
// off, private/copyright/original 0, and the bitrate index of the table below. Presets that
// allow the lower sampling frequencies (MPEG-2, the presets judged by its rules, unknown
// numbers) follow the record's audio_frequency: at 16, 22.05 or 24 kHz they give index 12
// (128 kbit/s of the LSF Layer 2 list). The record's frequency is never changed; a preset's
// own fixed frequency is the check's business.
#ifndef QB_ENC_PRESETS_H
#define QB_ENC_PRESETS_H

#include <cstdint>

namespace qb::enc {

// How firmly a target holds a rule.
enum class Level : uint8_t { None, Warning, Error };

// Further rules and notes of a target, as bits.
enum : uint32_t {
    VideoCdBitrates = 1u << 0, // the Video CD 1.1/2.0 bitrate lists
    CrcAdvised = 1u << 1,      // information: CRC protection is advisable
    Usual48k = 1u << 2,        // information when another frequency is chosen: 48 kHz is usual
    NtscDvdNote = 1u << 3,     // information: NTSC discs need AC-3 or LPCM beside MPEG audio
};

struct Preset
{
    int32_t number;
    const char* name;
    const char* carries; // what the format normally carries instead of MPEG audio, or null

    int32_t frequencies[3]; // allowed frequencies (unused entries 0); all 0: all six
    Level frequencyLevel;
    int32_t toleratedFrequency; // a frequency that gives only a warning, or 0

    int32_t layer; // required layer, or 0
    Level layerLevel;

    int32_t bitrateKbps; // the one bitrate of the format, or 0
    Level bitrateLevel;

    Level jointOrDualLevel; // joint stereo and dual channel: None or Warning (plain stereo)
    Level monoLevel;
    Level emphasisLevel; // for any emphasis other than none

    uint32_t extras;
    int32_t defaultBitrateIndex; // at 32/44.1/48 kHz (Layer 2 list)
};

// The preset of a number, or null for a number that is no preset.
const Preset* findPreset(int32_t number);

// The rules of the MPEG-2 preset, used for numbers that are no preset.
const Preset& genericMpeg2();

// Default bitrate index of a preset at a frequency (LSF list at 16/22.05/24 kHz where allowed).
int32_t defaultBitrateIndex(const Preset& preset, int32_t frequency);

} // namespace qb::enc

#endif // QB_ENC_PRESETS_H
