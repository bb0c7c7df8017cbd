// SPDX-License-Identifier: MIT
#include "mpa_header.h"

#include <cstring>

namespace qb::mpegin {

bool decodeHeader(uint32_t raw, FrameHeader& out)
{
    const int bytes = qb::mpa::frameBytesOf(raw);
    if (bytes == 0)
        return false;
    const int id = qb::mpa::idOf(raw);
    const int layer = qb::mpa::layerFromCode(qb::mpa::layerCodeOf(raw));
    out.raw = raw;
    out.id = id;
    out.layer = layer;
    out.bitrateKbps = qb::mpa::bitrateKbpsOfHeader(id, layer, qb::mpa::bitrateIndexOf(raw));
    out.sampleRate = qb::mpa::kSamplingFrequencyHz[id][qb::mpa::samplingFrequencyCodeOf(raw)];
    out.frameBytes = bytes;
    out.channelMode = qb::mpa::modeOf(raw);
    return true;
}

namespace {

// Length of the chain of frames starting at data[start]; stops at the first missing or
// mismatching header. reachedEnd tells whether the last frame ends exactly at size; joint
// whether a frame of the chain is joint stereo.
int chainLength(const uint8_t* data, size_t size, size_t start, const FrameHeader& first,
                bool& reachedEnd, bool& joint)
{
    reachedEnd = false;
    joint = first.channelMode == qb::mpa::kModeJointStereo;
    int count = 1;
    size_t pos = start + size_t(first.frameBytes);
    while (count < kLockFrames) {
        if (pos == size) {
            reachedEnd = true;
            break;
        }
        if (pos > size || size - pos < 4)
            break;
        const uint32_t raw = loadBe32(data + pos);
        FrameHeader next;
        if ((raw & qb::mpa::kConstantFieldsMask) != (first.raw & qb::mpa::kConstantFieldsMask) ||
            !decodeHeader(raw, next))
            break;
        ++count;
        joint = joint || next.channelMode == qb::mpa::kModeJointStereo;
        pos += size_t(next.frameBytes);
    }
    return count;
}

// Bytes of Layer III side information after the header (and its CRC word): ISO/IEC 11172-3
// 2.4.1.7, ISO/IEC 13818-3 2.4.1.7.
size_t layer3SideInfoBytes(const FrameHeader& h)
{
    const bool mono = qb::mpa::modeOf(h.raw) == qb::mpa::kModeSingleChannel;
    if (h.id == 1)
        return mono ? 17 : 32;
    return mono ? 9 : 17;
}

bool tagAt(const uint8_t* data, size_t size, size_t at, const char* tag)
{
    return at + 4 <= size && std::memcmp(data + at, tag, 4) == 0;
}

// A Layer III frame that carries no audio but an encoder's tag of the stream's length and
// table of contents ("Xing" or "Info" where the main data would start, "VBRI" 32 bytes after
// the header). Its header describes the tag, not the audio: LAME writes it at the stream's
// nominal bit rate and in plain stereo.
bool isTagFrame(const uint8_t* data, size_t size, size_t start, const FrameHeader& h)
{
    if (h.layer != 3)
        return false;
    const size_t main =
        start + 4 + (qb::mpa::protectionBitOf(h.raw) == 0 ? 2 : 0) + layer3SideInfoBytes(h);
    return tagAt(data, size, main, "Xing") || tagAt(data, size, main, "Info") ||
           tagAt(data, size, start + 4 + 32, "VBRI");
}

} // namespace

bool lockOnFrames(const uint8_t* data, size_t size, bool dataIsComplete, FrameLock& out)
{
    if (data == nullptr || size < 4)
        return false;
    for (size_t i = 0; i + 4 <= size; ++i) {
        if (!looksLikeSync(data + i))
            continue;
        FrameHeader first;
        if (!decodeHeader(loadBe32(data + i), first))
            continue;
        bool reachedEnd = false, joint = false;
        const int count = chainLength(data, size, i, first, reachedEnd, joint);
        const bool whole = dataIsComplete && reachedEnd && (i == 0 || count >= 2);
        if (count >= kLockFrames || whole) {
            out.offset = i;
            out.header = first;
            // An encoder's tag frame first: the stream's own parameters are those of the frame
            // after it.
            const size_t next = i + size_t(first.frameBytes);
            FrameHeader audio;
            if (isTagFrame(data, size, i, first) && next + 4 <= size &&
                (loadBe32(data + next) & qb::mpa::kConstantFieldsMask) ==
                    (first.raw & qb::mpa::kConstantFieldsMask) &&
                decodeHeader(loadBe32(data + next), audio)) {
                out.offset = next;
                out.header = audio;
            }
            if (out.header.channelMode == qb::mpa::kModeStereo && joint)
                out.header.channelMode = qb::mpa::kModeJointStereo;
            return true;
        }
    }
    return false;
}

} // namespace qb::mpegin
