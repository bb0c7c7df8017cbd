// SPDX-License-Identifier: MIT
// The container parsers. Each looks for evidence of its container and, when it finds it, for the
// first MPEG audio stream in it; none reads outside the spans it was given.
#ifndef QB_MPEGIN_CONTAINERS_H
#define QB_MPEGIN_CONTAINERS_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "file_source.h"
#include "mpa_header.h"
#include "mpegin.h"

namespace qb::mpegin {

// What one parser found.
struct Probe
{
    bool recognised = false; // evidence of the container was found
    bool audio = false;      // and a frame lock in its first MPEG audio stream
    FrameHeader header;
    int32_t container = kContainerNone;
    int64_t frameOffset = -1;
    int32_t streamId = -1;
    int32_t trackId = -1;
    int32_t packetSize = 0;
    int32_t packKind = 0;
    int32_t esStreamType = -1;
    bool dvdNavigation = false;
};

struct ParseContext
{
    FileSource& source;
    const char* path;
    ReadBudget& budget;
};

using ParserFn = bool (*)(ParseContext&, Probe&);

bool parseElementary(ParseContext& ctx, Probe& probe);
bool parseProgramStream(ParseContext& ctx, Probe& probe);
bool parseTransportStream(ParseContext& ctx, Probe& probe);
bool parseMp4(ParseContext& ctx, Probe& probe);
bool parseDvdIfo(ParseContext& ctx, Probe& probe);
bool parseMxf(ParseContext& ctx, Probe& probe);

// The program stream scan, also used for the title set's VOB: audio stream ids firstId..lastId.
bool scanProgramStream(FileSource& source, int firstId, int lastId, Probe& probe);

class ByteReader;

// packet_start_code_prefix of a PES packet (ISO/IEC 13818-1 2.4.3.7), the first three bytes.
constexpr uint32_t kPesStartCodePrefix = 0x000001;

// Moves r, standing after PES_packet_length, to the start of the PES payload: ISO/IEC 13818-1
// Table 2-21 (PES_header_data_length after the '10' marker) or ISO/IEC 11172-1 2.4.3.3 (stuffing,
// STD_buffer and PTS/DTS fields).
bool skipPesHeader(ByteReader& r);

// Payload bytes of one elementary stream gathered from packets, with the file offset of each
// piece, so that a frame found in the payload can be placed in the file.
class Payload
{
public:
    void append(const uint8_t* p, size_t n, uint64_t fileOffset);
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }
    int64_t fileOffsetOf(size_t pos) const;

private:
    std::vector<uint8_t> bytes_;
    std::vector<std::pair<size_t, uint64_t>> pieces_;
};

// Locks on frames in the payload and fills probe's audio fields; true on a lock.
bool lockPayload(const Payload& payload, bool complete, Probe& probe);

// Payload gathered per stream before the frame lock is tried.
constexpr size_t kPayloadWanted = 16 * 1024;

} // namespace qb::mpegin

#endif
