// SPDX-License-Identifier: MIT
// Elementary MPEG audio streams, with ID3v2 tags in front skipped, and the shared payload helper.
#include <algorithm>

#include "containers.h"

namespace qb::mpegin {

namespace {

// ID3v2 tag header (id3v2.4.0-structure 3.1): "ID3", version, revision, flags, and a 28-bit
// synchsafe size of the tag after its 10-byte header; a footer of 10 more bytes when flag bit 4
// is set.
constexpr size_t kId3HeaderBytes = 10;
constexpr uint8_t kId3FooterFlag = 0x10;
constexpr int kMaxId3Tags = 16;
// Bytes of the stream scanned for a frame lock after the tags.
constexpr size_t kElementaryWindow = 32 * 1024;

// Skips the ID3v2 tags at off; false when a tag claims to reach past the end of the file.
bool skipId3Tags(FileSource& source, uint64_t& off)
{
    for (int n = 0; n < kMaxId3Tags; ++n) {
        uint8_t h[kId3HeaderBytes];
        if (!source.readAt(off, h, sizeof h))
            return true;
        if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF ||
            ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0)
            return true;
        const uint64_t size = (uint64_t(h[6]) << 21) | (uint64_t(h[7]) << 14) |
                              (uint64_t(h[8]) << 7) | uint64_t(h[9]);
        const uint64_t total = kId3HeaderBytes + size + ((h[5] & kId3FooterFlag) ? 10 : 0);
        if (total >= source.size() - off)
            return false;
        off += total;
    }
    return true;
}

} // namespace

void Payload::append(const uint8_t* p, size_t n, uint64_t fileOffset)
{
    if (n == 0)
        return;
    pieces_.emplace_back(bytes_.size(), fileOffset);
    bytes_.insert(bytes_.end(), p, p + n);
}

int64_t Payload::fileOffsetOf(size_t pos) const
{
    auto it = std::upper_bound(pieces_.begin(), pieces_.end(), pos,
                               [](size_t v, const auto& piece) { return v < piece.first; });
    if (it == pieces_.begin())
        return -1;
    --it;
    return int64_t(it->second + (pos - it->first));
}

bool lockPayload(const Payload& payload, bool complete, Probe& probe)
{
    FrameLock lock;
    if (!lockOnFrames(payload.bytes().data(), payload.size(), complete, lock))
        return false;
    probe.audio = true;
    probe.header = lock.header;
    probe.frameOffset = payload.fileOffsetOf(lock.offset);
    return true;
}

bool parseElementary(ParseContext& ctx, Probe& probe)
{
    probe.container = kContainerElementary;
    uint64_t off = 0;
    if (!skipId3Tags(ctx.source, off))
        return false;
    std::vector<uint8_t> window;
    const size_t got = ctx.source.readSome(off, kElementaryWindow, window);
    FrameLock lock;
    if (!lockOnFrames(window.data(), got, ctx.source.isEnd(off + got), lock))
        return false;
    probe.recognised = true;
    probe.audio = true;
    probe.header = lock.header;
    probe.frameOffset = int64_t(off + lock.offset);
    return true;
}

} // namespace qb::mpegin
