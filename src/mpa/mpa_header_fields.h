// SPDX-License-Identifier: MIT
// The 32-bit MPEG audio frame header (ISO/IEC 11172-3 2.4.1.3 and 2.4.2.3; the lower sampling
// frequencies of ISO/IEC 13818-3 2.4.1.3), the one place its layout is written: a named field per
// letter, an extractor and a builder per field, the codes of each field, the cheap sync test and
// the joint stereo bound. Every encoder, the stream-information library and mpa-config read and
// write headers through here.
//
//   AAAAAAAA AAAABCCD EEEEFFGH IIJJKLMM
//
//   A  syncword            12 bits, all ones
//   B  ID                  1: ISO/IEC 11172-3 sampling frequencies, 0: ISO/IEC 13818-3 ones
//   C  layer               11 Layer I, 10 Layer II, 01 Layer III, 00 reserved
//   D  protection_bit      0: a 16-bit CRC follows the header
//   E  bitrate_index       0 free format, 1111 forbidden
//   F  sampling_frequency  11 reserved
//   G  padding_bit         one extra slot in this frame
//   H  private_bit
//   I  mode                00 stereo, 01 joint stereo, 10 dual channel, 11 single channel
//   J  mode_extension      Layer I and II: the joint stereo bound (jointStereoBound)
//   K  copyright
//   L  original/copy       1: original
//   M  emphasis            00 none, 01 50/15 us, 10 reserved, 11 CCITT J.17
//
// The "MPEG-2.5" extension (a syncword of eleven ones) is not ISO and is not accepted.
#pragma once

#include <cstdint>

namespace qb::mpa {

// One field of the header: its lowest bit and its width.
struct HeaderField
{
    int shift;
    int width;
    constexpr uint32_t mask() const { return ((uint32_t{1} << width) - 1) << shift; }
};

inline constexpr HeaderField kSyncwordField{20, 12};         // A
inline constexpr HeaderField kIdField{19, 1};                // B
inline constexpr HeaderField kLayerField{17, 2};             // C
inline constexpr HeaderField kProtectionField{16, 1};        // D
inline constexpr HeaderField kBitrateIndexField{12, 4};      // E
inline constexpr HeaderField kSamplingFrequencyField{10, 2}; // F
inline constexpr HeaderField kPaddingField{9, 1};            // G
inline constexpr HeaderField kPrivateField{8, 1};            // H
inline constexpr HeaderField kModeField{6, 2};               // I
inline constexpr HeaderField kModeExtensionField{4, 2};      // J
inline constexpr HeaderField kCopyrightField{3, 1};          // K
inline constexpr HeaderField kOriginalField{2, 1};           // L
inline constexpr HeaderField kEmphasisField{0, 2};           // M

// The value of a field.
constexpr int fieldOf(uint32_t header, HeaderField f)
{
    return static_cast<int>((header & f.mask()) >> f.shift);
}
// header with the field set to value (the bits of value beyond the field's width are dropped).
constexpr uint32_t withField(uint32_t header, HeaderField f, uint32_t value)
{
    return (header & ~f.mask()) | ((value << f.shift) & f.mask());
}

constexpr uint32_t syncwordOf(uint32_t h)
{
    return static_cast<uint32_t>(fieldOf(h, kSyncwordField));
}
constexpr int idOf(uint32_t h)
{
    return fieldOf(h, kIdField);
}
constexpr int layerCodeOf(uint32_t h)
{
    return fieldOf(h, kLayerField);
}
constexpr int protectionBitOf(uint32_t h)
{
    return fieldOf(h, kProtectionField);
}
constexpr int bitrateIndexOf(uint32_t h)
{
    return fieldOf(h, kBitrateIndexField);
}
constexpr int samplingFrequencyCodeOf(uint32_t h)
{
    return fieldOf(h, kSamplingFrequencyField);
}
constexpr int paddingBitOf(uint32_t h)
{
    return fieldOf(h, kPaddingField);
}
constexpr int privateBitOf(uint32_t h)
{
    return fieldOf(h, kPrivateField);
}
constexpr int modeOf(uint32_t h)
{
    return fieldOf(h, kModeField);
}
constexpr int modeExtensionOf(uint32_t h)
{
    return fieldOf(h, kModeExtensionField);
}
constexpr int copyrightOf(uint32_t h)
{
    return fieldOf(h, kCopyrightField);
}
constexpr int originalOf(uint32_t h)
{
    return fieldOf(h, kOriginalField);
}
constexpr int emphasisOf(uint32_t h)
{
    return fieldOf(h, kEmphasisField);
}

// A: the syncword.
inline constexpr uint32_t kSyncword = 0xFFF;
// B: ID.
inline constexpr int kIdLowerSamplingFrequencies = 0; // ISO/IEC 13818-3
inline constexpr int kIdMpeg1 = 1;                    // ISO/IEC 11172-3
// C: layer codes; layer numbers 1 to 3 elsewhere.
inline constexpr int kLayerCodeReserved = 0;
constexpr int layerFromCode(int code)
{
    return code == kLayerCodeReserved ? 0 : 4 - code;
}
constexpr int layerCode(int layer)
{
    return layer >= 1 && layer <= 3 ? 4 - layer : kLayerCodeReserved;
}
// E: bitrate_index.
inline constexpr int kBitrateIndexFree = 0;
inline constexpr int kBitrateIndexForbidden = 15;
// F: sampling_frequency.
inline constexpr int kSamplingFrequencyReserved = 3;
// I: mode, as coded here and in MPASettings::audio_mode.
inline constexpr int kModeStereo = 0;
inline constexpr int kModeJointStereo = 1;
inline constexpr int kModeDualChannel = 2;
inline constexpr int kModeSingleChannel = 3;
// M: emphasis, as coded here and in MPASettings::emphasis; 2 is reserved and never written.
inline constexpr int kEmphasisNone = 0;
inline constexpr int kEmphasis5015 = 1;
inline constexpr int kEmphasisReserved = 2;
inline constexpr int kEmphasisCcittJ17 = 3;

// J in Layer I and II joint stereo: the subbands from the bound up are coded as intensity stereo,
// and mode_extension 0 to 3 names bounds 4, 8, 12 and 16 (ISO/IEC 11172-3 2.4.2.3).
constexpr int jointStereoBound(int modeExtension)
{
    return 4 * (modeExtension + 1);
}
// The mode_extension of a bound of 4, 8, 12 or 16.
constexpr int modeExtensionForBound(int bound)
{
    return bound / 4 - 1;
}
static_assert(jointStereoBound(modeExtensionForBound(12)) == 12);

// The fields that stay the same from one frame of a stream to the next: syncword, ID, layer and
// sampling_frequency. Mode, bit rate, padding and the flag bits may change.
inline constexpr uint32_t kConstantFieldsMask =
    kSyncwordField.mask() | kIdField.mask() | kLayerField.mask() | kSamplingFrequencyField.mask();

// Every field of a header, for building one.
struct HeaderFields
{
    int id = kIdMpeg1;
    int layer = 2;    // 1 to 3
    bool crc = false; // a CRC follows: protection_bit 0
    int bitrateIndex = 0;
    int samplingFrequencyCode = 0;
    bool padding = false;
    bool privateBit = false;
    int mode = kModeStereo;
    int modeExtension = 0;
    bool copyright = false;
    bool original = false;
    int emphasis = kEmphasisNone;
};

constexpr uint32_t buildHeader(const HeaderFields& f)
{
    uint32_t h = withField(0, kSyncwordField, kSyncword);
    h = withField(h, kIdField, static_cast<uint32_t>(f.id));
    h = withField(h, kLayerField, static_cast<uint32_t>(layerCode(f.layer)));
    h = withField(h, kProtectionField, f.crc ? 0u : 1u);
    h = withField(h, kBitrateIndexField, static_cast<uint32_t>(f.bitrateIndex));
    h = withField(h, kSamplingFrequencyField, static_cast<uint32_t>(f.samplingFrequencyCode));
    h = withField(h, kPaddingField, f.padding ? 1u : 0u);
    h = withField(h, kPrivateField, f.privateBit ? 1u : 0u);
    h = withField(h, kModeField, static_cast<uint32_t>(f.mode));
    h = withField(h, kModeExtensionField, static_cast<uint32_t>(f.modeExtension));
    h = withField(h, kCopyrightField, f.copyright ? 1u : 0u);
    h = withField(h, kOriginalField, f.original ? 1u : 0u);
    return withField(h, kEmphasisField, static_cast<uint32_t>(f.emphasis));
}

constexpr uint32_t loadBe32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The cheap test, apart from the full decode (frameBytesOf in mpa_frame.h): the twelve ones of
// the syncword at p (p must have two readable bytes).
constexpr bool looksLikeSync(const uint8_t* p)
{
    return p[0] == 0xFF && (p[1] & 0xF0) == 0xF0;
}

static_assert(buildHeader({}) >> 20 == kSyncword);
static_assert(kConstantFieldsMask == 0xFFFE0C00u);

} // namespace qb::mpa
