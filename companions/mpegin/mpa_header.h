// SPDX-License-Identifier: MIT
// Frame headers as the container parsers need them: the full decode of one header into its
// numbers and the frame lock. The header's layout, fields and codes are the frame vocabulary's
// (mpa_header_fields.h), the frame length its mpa_frame.h.
#ifndef QB_MPEGIN_MPA_HEADER_H
#define QB_MPEGIN_MPA_HEADER_H

#include <cstddef>
#include <cstdint>

#include "mpa_frame.h"
#include "mpa_header_fields.h"

namespace qb::mpegin {

using qb::mpa::loadBe32;
using qb::mpa::looksLikeSync;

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
