// SPDX-License-Identifier: MIT
// ISO base media files (ISO/IEC 14496-12): the boxes are walked by their sizes, seeking over
// anything not needed, so a moov after a media data box of any size costs a few small reads.
#include <algorithm>

#include "byte_reader.h"
#include "containers.h"

namespace qb::mpegin {

namespace {

constexpr uint32_t fourcc(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// Box types: ISO/IEC 14496-12 4.2 (size 1 = 64-bit largesize, size 0 = to the end of the file),
// 8.1.1 ftyp, 8.2.1 moov, 8.3.1 trak, 8.3.2 tkhd, 8.4.1 mdia, 8.4.4 minf, 8.5.1 stbl, 8.5.2 stsd,
// 8.7.3 stsz, 8.7.5 stco/co64; 14496-14 5.6 esds.
constexpr uint32_t kBoxFtyp = fourcc("ftyp");
constexpr uint32_t kBoxMoov = fourcc("moov");
constexpr uint32_t kBoxMdat = fourcc("mdat");
constexpr uint32_t kBoxFree = fourcc("free");
constexpr uint32_t kBoxSkip = fourcc("skip");
constexpr uint32_t kBoxWide = fourcc("wide");
constexpr uint32_t kBoxTrak = fourcc("trak");
constexpr uint32_t kBoxTkhd = fourcc("tkhd");
constexpr uint32_t kBoxMdia = fourcc("mdia");
constexpr uint32_t kBoxMinf = fourcc("minf");
constexpr uint32_t kBoxStbl = fourcc("stbl");
constexpr uint32_t kBoxStsd = fourcc("stsd");
constexpr uint32_t kBoxStsz = fourcc("stsz");
constexpr uint32_t kBoxStco = fourcc("stco");
constexpr uint32_t kBoxCo64 = fourcc("co64");
constexpr uint32_t kBoxEsds = fourcc("esds");
constexpr uint32_t kEntryMp4a = fourcc("mp4a");
constexpr uint32_t kEntryMp3 = fourcc(".mp3"); // QuickTime's MPEG audio sample entry

// objectTypeIndication values (ISO/IEC 14496-1 Table 5, as registered for MP4).
constexpr uint8_t kObjectTypeMpeg2Audio = 0x69; // ISO/IEC 13818-3
constexpr uint8_t kObjectTypeMpeg1Audio = 0x6B; // ISO/IEC 11172-3
// Descriptor tags (ISO/IEC 14496-1 Table 1): ES_DescrTag, DecoderConfigDescrTag.
constexpr uint8_t kEsDescriptorTag = 0x03;
constexpr uint8_t kDecoderConfigTag = 0x04;

constexpr int kMaxBoxesPerLevel = 1024;
constexpr int kMaxDepth = 8;
constexpr size_t kMaxStsdBytes = 4096;
constexpr size_t kFirstSampleWindow = 8 * 1024;
// AudioSampleEntry fields after the 8-byte box header: SampleEntry (6 reserved, 2 index), then
// 8 reserved (the first two a QuickTime sound description version), channelcount, samplesize,
// pre_defined, reserved and samplerate (14496-12 12.2.3).
constexpr size_t kAudioSampleEntryFields = 28;

struct Box
{
    uint32_t type = 0;
    uint64_t start = 0; // offset of the box header
    uint64_t body = 0;  // offset of its contents
    uint64_t end = 0;   // offset after the box
};

bool readBoxHeader(FileSource& src, uint64_t off, uint64_t limit, Box& box)
{
    uint8_t h[16];
    if (limit < off || limit - off < 8 || !src.readAt(off, h, 8))
        return false;
    ByteReader r(h, 8);
    uint32_t size32 = 0;
    r.be32(size32);
    r.be32(box.type);
    box.start = off;
    uint64_t size = size32;
    uint64_t header = 8;
    if (size32 == 1) {
        if (limit - off < 16 || !src.readAt(off + 8, h + 8, 8))
            return false;
        ByteReader l(h + 8, 8);
        l.be64(size);
        header = 16;
    } else if (size32 == 0) {
        size = limit - off;
    }
    if (size < header)
        return false;
    box.body = off + header;
    // A box that claims more than its parent holds is cut at the parent's end.
    box.end = size > limit - off ? limit : off + size;
    return true;
}

struct Mp4Walk
{
    FileSource& src;
    Probe& probe;
    // The track in progress.
    bool mpegAudio = false;
    int32_t trackId = -1;
    bool haveChunk = false;
    uint64_t firstChunk = 0;
    uint32_t firstSampleSize = 0;
    bool done = false;
    int depth = 0;
};

using BoxFn = bool (*)(Mp4Walk&, const Box&);

bool walkChildren(Mp4Walk& w, const Box& parent);

// Reads the body of a small full box (at most max bytes of it).
bool readBody(Mp4Walk& w, const Box& box, size_t max, std::vector<uint8_t>& out)
{
    const uint64_t n = std::min<uint64_t>(box.end - box.body, max);
    out.resize(size_t(n));
    return w.src.readAt(box.body, out.data(), out.size());
}

bool onTkhd(Mp4Walk& w, const Box& box)
{
    std::vector<uint8_t> b;
    if (!readBody(w, box, 32, b))
        return true;
    ByteReader r(b.data(), b.size());
    uint8_t version = 0;
    uint32_t id = 0;
    // version/flags, then creation and modification times of 4 or 8 bytes, then track_ID.
    if (r.u8(version) && r.skip(3) && r.skip(version == 1 ? 16 : 8) && r.be32(id))
        w.trackId = int32_t(id);
    return true;
}

// Length of an expandable descriptor size (ISO/IEC 14496-1 8.3.3).
bool descriptorLength(ByteReader& r, uint32_t& length)
{
    length = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = 0;
        if (!r.u8(b))
            return false;
        length = (length << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return true;
}

// objectTypeIndication of an esds box body; 0 when there is none.
uint8_t esdsObjectType(ByteReader r)
{
    uint8_t tag = 0, flags = 0, oti = 0;
    uint32_t length = 0;
    uint16_t esId = 0;
    if (!r.skip(4) || !r.u8(tag) || tag != kEsDescriptorTag || !descriptorLength(r, length) ||
        !r.be16(esId) || !r.u8(flags))
        return 0;
    if ((flags & 0x80) && !r.skip(2)) // streamDependenceFlag: dependsOn_ES_ID
        return 0;
    if (flags & 0x40) { // URL_Flag: URLlength and URLstring
        uint8_t urlLength = 0;
        if (!r.u8(urlLength) || !r.skip(urlLength))
            return 0;
    }
    if ((flags & 0x20) && !r.skip(2)) // OCRstreamFlag: OCR_ES_Id
        return 0;
    if (!r.u8(tag) || tag != kDecoderConfigTag || !descriptorLength(r, length) || !r.u8(oti))
        return 0;
    return oti;
}

bool onStsd(Mp4Walk& w, const Box& box)
{
    std::vector<uint8_t> b;
    if (!readBody(w, box, kMaxStsdBytes, b))
        return true;
    ByteReader r(b.data(), b.size());
    uint32_t count = 0, size = 0, format = 0;
    // Only the first sample entry counts: the first sample uses it.
    if (!r.skip(4) || !r.be32(count) || count == 0 || !r.be32(size) || !r.be32(format) || size < 8)
        return true;
    ByteReader entry;
    if (!r.sub(std::min<size_t>(size - 8, r.remaining()), entry))
        return true;
    if (format != kEntryMp4a && format != kEntryMp3)
        return true;
    ByteReader fields = entry;
    uint16_t soundVersion = 0;
    if (!fields.skip(8) || !fields.be16(soundVersion))
        return true;
    size_t extra = soundVersion == 1 ? 16 : soundVersion == 2 ? 36 : 0;
    if (!entry.skip(kAudioSampleEntryFields + extra)) {
        w.mpegAudio = format == kEntryMp3;
        return true;
    }
    if (format == kEntryMp3) {
        w.mpegAudio = true;
        return true;
    }
    // Child boxes of the sample entry: look for esds.
    while (entry.remaining() >= 8) {
        uint32_t childSize = 0, childType = 0;
        entry.be32(childSize);
        entry.be32(childType);
        if (childSize < 8)
            break;
        ByteReader child;
        if (!entry.sub(std::min<size_t>(childSize - 8, entry.remaining()), child))
            break;
        if (childType == kBoxEsds) {
            const uint8_t oti = esdsObjectType(child);
            w.mpegAudio = oti == kObjectTypeMpeg1Audio || oti == kObjectTypeMpeg2Audio;
            break;
        }
    }
    return true;
}

bool onStsz(Mp4Walk& w, const Box& box)
{
    std::vector<uint8_t> b;
    if (!readBody(w, box, 16, b))
        return true;
    ByteReader r(b.data(), b.size());
    uint32_t sampleSize = 0, count = 0, first = 0;
    if (!r.skip(4) || !r.be32(sampleSize) || !r.be32(count))
        return true;
    if (sampleSize != 0)
        w.firstSampleSize = sampleSize;
    else if (count > 0 && r.be32(first))
        w.firstSampleSize = first;
    return true;
}

bool onChunkOffsets(Mp4Walk& w, const Box& box, bool wide)
{
    std::vector<uint8_t> b;
    if (!readBody(w, box, 16, b))
        return true;
    ByteReader r(b.data(), b.size());
    uint32_t count = 0;
    if (!r.skip(4) || !r.be32(count) || count == 0)
        return true;
    if (wide) {
        uint64_t off = 0;
        if (r.be64(off)) {
            w.firstChunk = off;
            w.haveChunk = true;
        }
    } else {
        uint32_t off = 0;
        if (r.be32(off)) {
            w.firstChunk = off;
            w.haveChunk = true;
        }
    }
    return true;
}

bool onStco(Mp4Walk& w, const Box& box)
{
    return onChunkOffsets(w, box, false);
}
bool onCo64(Mp4Walk& w, const Box& box)
{
    return onChunkOffsets(w, box, true);
}

// The first sample of the track: a frame header at the chunk offset whose length matches the
// sample's size, or a frame lock there.
bool readFirstSample(Mp4Walk& w)
{
    if (!w.mpegAudio || !w.haveChunk || w.firstChunk >= w.src.size())
        return false;
    std::vector<uint8_t> data;
    const size_t got = w.src.readSome(w.firstChunk, kFirstSampleWindow, data);
    if (got < 4 || !looksLikeSync(data.data()))
        return false;
    FrameHeader h;
    if (!decodeHeader(loadBe32(data.data()), h))
        return false;
    bool ok = w.firstSampleSize != 0 && uint32_t(h.frameBytes) == w.firstSampleSize;
    if (!ok) {
        FrameLock lock;
        ok = lockOnFrames(data.data(), got, w.src.isEnd(w.firstChunk + got), lock) &&
             lock.offset == 0;
    }
    if (!ok)
        return false;
    w.probe.audio = true;
    w.probe.header = h;
    w.probe.frameOffset = int64_t(w.firstChunk);
    w.probe.trackId = w.trackId;
    return true;
}

bool onTrak(Mp4Walk& w, const Box& box)
{
    w.mpegAudio = false;
    w.trackId = -1;
    w.haveChunk = false;
    w.firstChunk = 0;
    w.firstSampleSize = 0;
    walkChildren(w, box);
    if (readFirstSample(w))
        w.done = true;
    return true;
}

struct BoxRule
{
    uint32_t type;
    BoxFn fn;
};

// Boxes that lead to the first sample of an MPEG audio track; all others are seeked over.
const BoxRule kBoxRules[] = {
    {kBoxMoov, walkChildren}, {kBoxTrak, onTrak},       {kBoxTkhd, onTkhd},
    {kBoxMdia, walkChildren}, {kBoxMinf, walkChildren}, {kBoxStbl, walkChildren},
    {kBoxStsd, onStsd},       {kBoxStsz, onStsz},       {kBoxStco, onStco},
    {kBoxCo64, onCo64},
};

BoxFn ruleFor(uint32_t type)
{
    for (const BoxRule& rule : kBoxRules)
        if (rule.type == type)
            return rule.fn;
    return nullptr;
}

bool walkChildren(Mp4Walk& w, const Box& parent)
{
    if (w.depth >= kMaxDepth)
        return false;
    ++w.depth;
    uint64_t off = parent.body;
    for (int n = 0; n < kMaxBoxesPerLevel && !w.done && off < parent.end; ++n) {
        Box box;
        if (!readBoxHeader(w.src, off, parent.end, box))
            break;
        if (BoxFn fn = ruleFor(box.type))
            fn(w, box);
        off = box.end;
    }
    --w.depth;
    return true;
}

bool isTopLevelType(uint32_t type)
{
    return type == kBoxFtyp || type == kBoxMoov || type == kBoxMdat || type == kBoxFree ||
           type == kBoxSkip || type == kBoxWide;
}

} // namespace

bool parseMp4(ParseContext& ctx, Probe& probe)
{
    probe.container = kContainerMp4;
    Box first;
    if (!readBoxHeader(ctx.source, 0, ctx.source.size(), first) || !isTopLevelType(first.type))
        return false;
    probe.recognised = true;
    Mp4Walk w{ctx.source, probe};
    Box file;
    file.body = 0;
    file.end = ctx.source.size();
    uint64_t off = 0;
    for (int n = 0; n < kMaxBoxesPerLevel && !w.done && off < file.end; ++n) {
        Box box;
        if (!readBoxHeader(ctx.source, off, file.end, box))
            break;
        if (BoxFn fn = ruleFor(box.type))
            fn(w, box);
        off = box.end;
    }
    return probe.audio;
}

} // namespace qb::mpegin
