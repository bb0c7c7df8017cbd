// SPDX-License-Identifier: MIT
// Program streams: ISO/IEC 11172-1 (MPEG-1 system) and ISO/IEC 13818-1 2.5 (MPEG-2 program
// stream) packs, and the PES packets in them.
#include <algorithm>

#include "byte_reader.h"
#include "containers.h"

namespace qb::mpegin {

namespace {

// Start codes and stream ids: ISO/IEC 13818-1 Table 2-18 (stream_id), 2.5.3.3 (pack_start_code),
// 2.5.3.5 (system_header_start_code), 2.5.3.1 (MPEG_program_end_code); the same values in
// ISO/IEC 11172-1 2.4.3.
constexpr uint8_t kPackStartCode = 0xBA;
constexpr uint8_t kSystemHeaderStartCode = 0xBB;
constexpr uint8_t kProgramEndCode = 0xB9;
constexpr uint8_t kFirstPesStreamId = 0xBC; // program_stream_map, the first PES stream id
constexpr uint8_t kPrivateStream2 = 0xBF;   // DVD navigation packets (PCI, DSI)
constexpr int kAudioStreamFirst = 0xC0;     // ISO/IEC 13818-3 or 11172-3 audio stream 0
constexpr int kAudioStreamLast = 0xDF;      // ... audio stream 31

// Pack header lengths: ISO/IEC 11172-1 2.4.3.2 (12 bytes), ISO/IEC 13818-1 Table 2-33 (14 bytes
// and pack_stuffing_length in the low three bits of byte 13).
constexpr size_t kMpeg1PackBytes = 12;
constexpr size_t kMpeg2PackBytes = 14;
constexpr size_t kPesHeaderBytes = 6; // start code prefix, stream_id, PES_packet_length
// How far into the file the first pack header may sit.
constexpr size_t kPackSearchLimit = 64 * 1024;
// Every step moves on by at least four bytes, so this many steps always cover the head.
constexpr size_t kMaxPackets = kHeadMax / 4 + 1;

bool isStartCodeAt(const std::vector<uint8_t>& d, size_t pos)
{
    return pos + 4 <= d.size() && d[pos] == 0 && d[pos + 1] == 0 && d[pos + 2] == 1;
}

size_t findPackStart(const std::vector<uint8_t>& d, size_t from, size_t limit)
{
    limit = std::min(limit, d.size());
    for (size_t i = from; i + 4 <= limit; ++i)
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1 && d[i + 3] == kPackStartCode)
            return i;
    return SIZE_MAX;
}

// Length of the pack header at pos and its kind (1 or 2); 0 when it is not a valid one.
size_t packHeaderBytes(const std::vector<uint8_t>& d, size_t pos, int& kind)
{
    if (pos + kMpeg1PackBytes > d.size())
        return 0;
    const uint8_t b4 = d[pos + 4];
    if ((b4 & 0xC0) == 0x40) { // '01' marks ISO/IEC 13818-1
        if (pos + kMpeg2PackBytes > d.size())
            return 0;
        kind = 2;
        return kMpeg2PackBytes + (d[pos + 13] & 0x07);
    }
    if ((b4 & 0xF0) == 0x20) { // '0010' marks ISO/IEC 11172-1
        kind = 1;
        return kMpeg1PackBytes;
    }
    return 0;
}

} // namespace

bool skipPesHeader(ByteReader& r)
{
    uint8_t b = 0;
    if (!r.peek8(b))
        return false;
    if ((b & 0xC0) == 0x80) {
        uint8_t flags = 0, headerLength = 0;
        return r.skip(1) && r.u8(flags) && r.u8(headerLength) && r.skip(headerLength);
    }
    for (int i = 0; i < 16 && r.peek8(b) && b == 0xFF; ++i)
        r.skip(1);
    if (!r.peek8(b))
        return false;
    if ((b & 0xC0) == 0x40 && !r.skip(2))
        return false;
    if (!r.peek8(b))
        return false;
    if ((b & 0xF0) == 0x20)
        return r.skip(5);
    if ((b & 0xF0) == 0x30)
        return r.skip(10);
    return b == 0x0F && r.skip(1);
}

bool scanProgramStream(FileSource& source, int firstId, int lastId, Probe& probe)
{
    probe.container = kContainerProgramStream;
    const std::vector<uint8_t>& d = source.head(kHeadMax);
    const bool wholeFile = source.isEnd(d.size());
    size_t pos = findPackStart(d, 0, kPackSearchLimit);
    if (pos == SIZE_MAX)
        return false;
    Payload payload;
    bool stoppedEarly = false;
    for (size_t n = 0; n < kMaxPackets && pos + 4 <= d.size(); ++n) {
        if (!isStartCodeAt(d, pos)) {
            pos = findPackStart(d, pos + 1, d.size());
            if (pos == SIZE_MAX)
                break;
        }
        const uint8_t id = d[pos + 3];
        if (id == kPackStartCode) {
            int kind = 0;
            const size_t bytes = packHeaderBytes(d, pos, kind);
            if (bytes == 0) {
                pos = findPackStart(d, pos + 4, d.size());
                if (pos == SIZE_MAX)
                    break;
                continue;
            }
            // A pack header followed by another start code (or the end of the data) is the
            // evidence of a program stream.
            if (!probe.recognised && (pos + bytes == d.size() || isStartCodeAt(d, pos + bytes))) {
                probe.recognised = true;
                probe.packKind = kind;
            }
            pos += bytes;
            continue;
        }
        if (id == kProgramEndCode) {
            pos += 4;
            continue;
        }
        if (id != kSystemHeaderStartCode && id < kFirstPesStreamId) {
            pos = findPackStart(d, pos + 4, d.size());
            if (pos == SIZE_MAX)
                break;
            continue;
        }
        if (pos + kPesHeaderBytes > d.size())
            break;
        const size_t length = (size_t(d[pos + 4]) << 8) | d[pos + 5];
        const size_t end = pos + kPesHeaderBytes + length;
        // A packet that claims to reach past the end of the file is broken: nothing of it is used.
        if (end > source.size()) {
            stoppedEarly = true;
            break;
        }
        if (id == kPrivateStream2 && probe.packKind == 2)
            probe.dvdNavigation = true;
        if (id >= firstId && id <= lastId && (probe.streamId < 0 || probe.streamId == id)) {
            ByteReader r(d.data() + pos + kPesHeaderBytes, d.data() + std::min(end, d.size()));
            if (skipPesHeader(r)) {
                probe.streamId = id;
                payload.append(r.pos(), r.remaining(), uint64_t(r.pos() - d.data()));
            }
            if (payload.size() >= kPayloadWanted) {
                stoppedEarly = true;
                break;
            }
        }
        pos = end;
    }
    if (!probe.recognised)
        return false;
    return lockPayload(payload, wholeFile && !stoppedEarly, probe);
}

bool parseProgramStream(ParseContext& ctx, Probe& probe)
{
    return scanProgramStream(ctx.source, kAudioStreamFirst, kAudioStreamLast, probe);
}

} // namespace qb::mpegin
