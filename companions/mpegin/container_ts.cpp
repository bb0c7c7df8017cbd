// SPDX-License-Identifier: MIT
// Transport streams (ISO/IEC 13818-1 2.4) of 188-byte packets, also with a 4-byte prefix
// (192-byte packets) or 16 trailing bytes (204-byte packets).
#include <algorithm>

#include "byte_reader.h"
#include "containers.h"

namespace qb::mpegin {

namespace {

// ISO/IEC 13818-1 2.4.3.2 (sync_byte, transport packet of 188 bytes), Table 2-3 (PID 0x0000
// carries the program association table), Table 2-31 (table_id), Table 2-34 (stream_type).
constexpr uint8_t kSyncByte = 0x47;
constexpr size_t kTsPacketBytes = 188;
constexpr size_t kPacketSizes[] = {188, 192, 204};
constexpr uint16_t kPatPid = 0x0000;
constexpr uint8_t kPatTableId = 0x00;
constexpr uint8_t kPmtTableId = 0x02;
constexpr uint8_t kStreamTypeMpeg1Audio = 0x03; // ISO/IEC 11172-3 audio
constexpr uint8_t kStreamTypeMpeg2Audio = 0x04; // ISO/IEC 13818-3 audio
constexpr uint8_t kStreamTypePrivatePes = 0x06; // PES packets with private data
constexpr int kAudioStreamFirst = 0xC0;
constexpr int kAudioStreamLast = 0xDF;
constexpr size_t kMaxSectionLength = 1021; // section_length limit of PSI sections (2.4.4.11)
constexpr size_t kSectionHeaderBytes = 8;  // table_id .. last_section_number
constexpr size_t kCrcBytes = 4;

// Sync positions probed when choosing the packet size.
constexpr size_t kProbePackets = 48;
constexpr size_t kMinSyncs = 3;

struct Packet
{
    uint16_t pid;
    bool unitStart;
    size_t payload;    // offset in the head
    size_t payloadLen; // bytes
};

struct Packetizing
{
    size_t size = 0;
    size_t first = 0; // offset of the first sync byte
    size_t score = 0;
};

// Scores each packet size and phase by the sync bytes found at the packet pitch.
Packetizing detectPacketizing(const std::vector<uint8_t>& d)
{
    Packetizing best;
    for (size_t size : kPacketSizes) {
        for (size_t o = 0; o < size && o < d.size(); ++o) {
            if (d[o] != kSyncByte)
                continue;
            size_t probed = 0, hits = 0;
            for (size_t k = 0; k < kProbePackets && o + k * size + kTsPacketBytes <= d.size();
                 ++k) {
                ++probed;
                if (d[o + k * size] == kSyncByte)
                    ++hits;
            }
            // Nine in ten of the probed positions must hold the sync byte.
            if (hits < kMinSyncs || hits * 10 < probed * 9)
                continue;
            if (hits > best.score) {
                best.size = size;
                best.first = o;
                best.score = hits;
            }
        }
    }
    return best;
}

std::vector<Packet> splitPackets(const std::vector<uint8_t>& d, const Packetizing& p)
{
    std::vector<Packet> out;
    for (size_t pos = p.first; pos + kTsPacketBytes <= d.size(); pos += p.size) {
        if (d[pos] != kSyncByte)
            continue;
        const uint8_t b1 = d[pos + 1];
        if (b1 & 0x80) // transport_error_indicator
            continue;
        const uint8_t control = (d[pos + 3] >> 4) & 0x3; // adaptation_field_control
        size_t start = 4;
        if (control & 0x2)
            start = 5 + size_t(d[pos + 4]);
        if (!(control & 0x1) || start >= kTsPacketBytes)
            continue;
        out.push_back(Packet{uint16_t(((b1 & 0x1F) << 8) | d[pos + 2]), (b1 & 0x40) != 0,
                             pos + start, kTsPacketBytes - start});
    }
    return out;
}

// Gathers the first complete section with tableId on pid.
bool readSection(const std::vector<uint8_t>& d, const std::vector<Packet>& packets, uint16_t pid,
                 uint8_t tableId, std::vector<uint8_t>& section)
{
    section.clear();
    bool started = false;
    for (const Packet& pk : packets) {
        if (pk.pid != pid)
            continue;
        const uint8_t* p = d.data() + pk.payload;
        size_t n = pk.payloadLen;
        if (pk.unitStart) {
            const size_t pointer = p[0];
            if (1 + pointer >= n) {
                started = false;
                section.clear();
                continue;
            }
            if (!started) {
                p += 1 + pointer;
                n -= 1 + pointer;
            } else {
                n = pointer; // the rest of the section in progress ends at the pointer
                ++p;
            }
            started = true;
        } else if (!started) {
            continue;
        }
        section.insert(section.end(), p, p + n);
        if (section.size() < 3)
            continue;
        const size_t length = (size_t(section[1] & 0x0F) << 8) | section[2];
        if (section[0] != tableId || length > kMaxSectionLength ||
            length < kSectionHeaderBytes - 3 + kCrcBytes) {
            started = false;
            section.clear();
            continue;
        }
        if (section.size() >= 3 + length) {
            section.resize(3 + length);
            return true;
        }
    }
    return false;
}

// The loop of a PAT or PMT section, between its fixed header and its CRC.
bool sectionBody(const std::vector<uint8_t>& section, ByteReader& body)
{
    ByteReader r(section.data(), section.size());
    return r.skip(kSectionHeaderBytes) && section.size() >= kSectionHeaderBytes + kCrcBytes &&
           r.sub(section.size() - kSectionHeaderBytes - kCrcBytes, body);
}

// PMT PIDs listed in the PAT (2.4.4.3, Table 2-30), program 0 (the network PID) left out.
std::vector<uint16_t> pmtPids(const std::vector<uint8_t>& d, const std::vector<Packet>& packets)
{
    std::vector<uint16_t> out;
    std::vector<uint8_t> section;
    ByteReader body;
    if (!readSection(d, packets, kPatPid, kPatTableId, section) || !sectionBody(section, body))
        return out;
    uint16_t program = 0, pid = 0;
    while (body.be16(program) && body.be16(pid))
        if (program != 0)
            out.push_back(uint16_t(pid & 0x1FFF));
    return out;
}

struct Candidate
{
    uint16_t pid;
    int streamType;
};

// Elementary streams of the PMT (2.4.4.8, Table 2-33) that may carry MPEG audio.
void audioCandidates(const std::vector<uint8_t>& d, const std::vector<Packet>& packets,
                     uint16_t pmtPid, std::vector<Candidate>& out)
{
    std::vector<uint8_t> section;
    ByteReader body;
    if (!readSection(d, packets, pmtPid, kPmtTableId, section) || !sectionBody(section, body))
        return;
    uint16_t pcrPid = 0, infoLength = 0;
    if (!body.be16(pcrPid) || !body.be16(infoLength) || !body.skip(infoLength & 0x0FFF))
        return;
    uint8_t type = 0;
    uint16_t pid = 0, esInfoLength = 0;
    while (body.u8(type) && body.be16(pid) && body.be16(esInfoLength) &&
           body.skip(esInfoLength & 0x0FFF)) {
        if (type == kStreamTypeMpeg1Audio || type == kStreamTypeMpeg2Audio ||
            type == kStreamTypePrivatePes)
            out.push_back(Candidate{uint16_t(pid & 0x1FFF), type});
    }
}

// Streams that carry PES packets with an audio stream id, in the order they first appear; the
// fallback for a stream whose PAT or PMT is missing from the head.
std::vector<Candidate> audioPesPids(const std::vector<uint8_t>& d,
                                    const std::vector<Packet>& packets)
{
    std::vector<Candidate> out;
    for (const Packet& pk : packets) {
        if (!pk.unitStart || pk.payloadLen < 4)
            continue;
        const uint8_t* p = d.data() + pk.payload;
        const uint32_t prefix = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        if (prefix != kPesStartCodePrefix || p[3] < kAudioStreamFirst || p[3] > kAudioStreamLast)
            continue;
        if (std::none_of(out.begin(), out.end(),
                         [&](const Candidate& c) { return c.pid == pk.pid; }))
            out.push_back(Candidate{pk.pid, -1});
    }
    return out;
}

bool tryStream(const std::vector<uint8_t>& d, const std::vector<Packet>& packets,
               const Candidate& c, bool wholeFile, Probe& probe)
{
    Payload payload;
    int streamId = -1;
    bool stoppedEarly = false;
    for (const Packet& pk : packets) {
        if (pk.pid != c.pid)
            continue;
        ByteReader r(d.data() + pk.payload, pk.payloadLen);
        if (pk.unitStart) {
            uint32_t prefix = 0;
            uint16_t length = 0;
            if (!r.be32(prefix) || (prefix >> 8) != kPesStartCodePrefix || !r.be16(length) ||
                !skipPesHeader(r)) {
                streamId = -1;
                continue;
            }
            streamId = int(prefix & 0xFF);
        } else if (streamId < 0) {
            continue;
        }
        payload.append(r.pos(), r.remaining(), uint64_t(r.pos() - d.data()));
        if (payload.size() >= kPayloadWanted) {
            stoppedEarly = true;
            break;
        }
    }
    if (!lockPayload(payload, wholeFile && !stoppedEarly, probe))
        return false;
    probe.trackId = c.pid;
    probe.esStreamType = c.streamType;
    probe.streamId = streamId;
    return true;
}

} // namespace

bool parseTransportStream(ParseContext& ctx, Probe& probe)
{
    probe.container = kContainerTransportStream;
    const std::vector<uint8_t>& d = ctx.source.head(kHeadMax);
    const Packetizing pz = detectPacketizing(d);
    if (pz.size == 0)
        return false;
    probe.recognised = true;
    probe.packetSize = int32_t(pz.size);
    const std::vector<Packet> packets = splitPackets(d, pz);
    const bool wholeFile = ctx.source.isEnd(d.size());

    std::vector<Candidate> candidates;
    for (uint16_t pmt : pmtPids(d, packets))
        audioCandidates(d, packets, pmt, candidates);
    for (const Candidate& c : candidates)
        if (tryStream(d, packets, c, wholeFile, probe))
            return true;
    for (const Candidate& c : audioPesPids(d, packets)) {
        if (std::any_of(candidates.begin(), candidates.end(),
                        [&](const Candidate& t) { return t.pid == c.pid; }))
            continue;
        if (tryStream(d, packets, c, wholeFile, probe))
            return true;
    }
    return false;
}

} // namespace qb::mpegin
