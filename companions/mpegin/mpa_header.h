// SPDX-License-Identifier: MIT
// The 32-bit MPEG audio frame header (ISO/IEC 11172-3 2.4.1.3 and 2.4.2.3; the lower sampling
// frequencies of ISO/IEC 13818-3 2.4.1.3), with one extractor per field, a cheap sync test, the
// full decode and the frame lock used by every container parser.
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
//   J  mode_extension
//   K  copyright
//   L  original/copy       1: original
//   M  emphasis            00 none, 01 50/15 us, 10 reserved, 11 CCITT J.17
//
// The "MPEG-2.5" extension (a syncword of eleven ones) is not ISO and is not accepted.
#ifndef QB_MPEGIN_MPA_HEADER_H
#define QB_MPEGIN_MPA_HEADER_H

#include <cstddef>
#include <cstdint>

namespace qb::mpegin {

constexpr uint32_t kSyncword = 0xFFF;

inline uint32_t hdrSyncword(uint32_t h)
{
    return h >> 20;
}
inline int hdrId(uint32_t h)
{
    return int((h >> 19) & 0x1);
}
inline int hdrLayerCode(uint32_t h)
{
    return int((h >> 17) & 0x3);
}
inline int hdrProtectionBit(uint32_t h)
{
    return int((h >> 16) & 0x1);
}
inline int hdrBitrateIndex(uint32_t h)
{
    return int((h >> 12) & 0xF);
}
inline int hdrSamplingFrequency(uint32_t h)
{
    return int((h >> 10) & 0x3);
}
inline int hdrPaddingBit(uint32_t h)
{
    return int((h >> 9) & 0x1);
}
inline int hdrPrivateBit(uint32_t h)
{
    return int((h >> 8) & 0x1);
}
inline int hdrMode(uint32_t h)
{
    return int((h >> 6) & 0x3);
}
inline int hdrModeExtension(uint32_t h)
{
    return int((h >> 4) & 0x3);
}
inline int hdrCopyright(uint32_t h)
{
    return int((h >> 3) & 0x1);
}
inline int hdrOriginal(uint32_t h)
{
    return int((h >> 2) & 0x1);
}
inline int hdrEmphasis(uint32_t h)
{
    return int(h & 0x3);
}

// Layer number 1..3 from the layer code; 0 for the reserved code.
inline int layerFromCode(int code)
{
    return code == 0 ? 0 : 4 - code;
}

// Fields that stay the same from one frame of a stream to the next: syncword, ID, layer and
// sampling_frequency. Mode, bit rate, padding and the flag bits may change.
constexpr uint32_t kConstantFieldsMask = 0xFFFE0C00u;

constexpr int kEmphasisReserved = 2;
constexpr int kBitrateIndexFree = 0;
constexpr int kBitrateIndexForbidden = 15;
constexpr int kSamplingFrequencyReserved = 3;

inline uint32_t loadBe32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The cheap test: twelve ones at p (p must have two readable bytes).
inline bool looksLikeSync(const uint8_t* p)
{
    return p[0] == 0xFF && (p[1] & 0xF0) == 0xF0;
}

struct FrameHeader
{
    uint32_t raw = 0;
    int id = 0;    // 1 MPEG-1 rates, 0 lower sampling frequencies
    int layer = 0; // 1..3
    int bitrateKbps = 0;
    int sampleRate = 0; // Hz
    int frameBytes = 0; // length of the frame including the header and padding
    // The stream's channel mode: the header's, except that a stereo frame followed by a joint
    // stereo one among the frames of a lock makes it joint stereo (an encoder writes plain
    // stereo frames into a joint stereo stream where it needs no intensity coding).
    int channelMode = 0;
};

// Full decode. Fails for the reserved layer, sampling frequency and emphasis codes, for the
// forbidden bit rate, and for free format, whose frame length the header does not give.
bool decodeHeader(uint32_t raw, FrameHeader& out);

// Frames that must follow one another, each at the computed length of the one before, before the
// parser locks on. A stray syncword in other data rarely starts such a chain.
constexpr int kLockFrames = 3;

struct FrameLock
{
    size_t offset = 0; // of the first frame in the scanned data
    FrameHeader header;
};

// Scans data for the first offset at which kLockFrames frames with equal constant fields follow
// each other; the header of the lock takes its channelMode from all of them. When dataIsComplete is
// set the data ends where the stream ends, so a shorter chain that fills the data exactly to its
// end also counts, if it starts at the first byte or holds at least two frames. A Layer III chain
// that starts with an encoder's tag frame (Xing, Info, VBRI) is locked on the frame after the
// tag, whose header describes the audio.
bool lockOnFrames(const uint8_t* data, size_t size, bool dataIsComplete, FrameLock& out);

} // namespace qb::mpegin

#endif
