// SPDX-License-Identifier: MIT
#include "mpa_header.h"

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
            if (first.channelMode == qb::mpa::kModeStereo && joint)
                out.header.channelMode = qb::mpa::kModeJointStereo;
            return true;
        }
    }
    return false;
}

} // namespace qb::mpegin
