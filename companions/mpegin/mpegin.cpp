// SPDX-License-Identifier: MIT
// Entry points: the choice of parser and the record's fields (see mpegin.h).
#include "mpegin.h"

#include <cctype>
#include <cstring>

#include "containers.h"
#include "media_extensions.h"
#include "qb_enc_mpa.h"
#include "qb_export.h"

using namespace qb::mpegin;

namespace {

// Fills a caller's MPAStreamInfo from the first parser that locks onto MPEG audio. mpegInGetInfo
// clears the record except for its file name and hands it to examine, which runs the parser chosen
// by the extension and then the others in the order of kEvidenceOrder, each with a new Probe but
// all with one source and one read budget. A Probe with audio ends the search; without one, the
// first recognised container decides the result. fillRecord copies the chosen Probe into the
// record, and the account in library_head carries the outcome to mpegInReasonText.
struct ParserEntry
{
    int32_t container;
    ParserFn fn;
};

// The order in which parsers look for evidence when the extension's parser found nothing.
const ParserEntry kEvidenceOrder[] = {
    {kContainerDvdIfo, parseDvdIfo},
    {kContainerMp4, parseMp4},
    {kContainerMxf, parseMxf},
    {kContainerTransportStream, parseTransportStream},
    {kContainerProgramStream, parseProgramStream},
    {kContainerElementary, parseElementary},
};

struct ExtensionEntry
{
    const char* extension;
    int32_t container;
};

// Extensions are stored in lower case without the dot. The table is constexpr so that the
// assertion below can search it at compile time.
constexpr ExtensionEntry kExtensions[] = {
    {"mp2", kContainerElementary},
    {"mpa", kContainerElementary},
    {"mp1", kContainerElementary},
    {"mp3", kContainerElementary},
    {"mpg", kContainerProgramStream},
    {"mpeg", kContainerProgramStream},
    {"m2p", kContainerProgramStream},
    {"vob", kContainerProgramStream},
    {"ts", kContainerTransportStream},
    {"m2t", kContainerTransportStream},
    {"trp", kContainerTransportStream},
    {"m2ts", kContainerTransportStream},
    {"mts", kContainerTransportStream},
    {"mp4", kContainerMp4},
    {"m4p", kContainerMp4},
    {"m4a", kContainerMp4},
    {"mov", kContainerMp4},
    {"ifo", kContainerDvdIfo},
    {"mxf", kContainerMxf},
};

// Every media extension the module imports from names a container here.
constexpr bool sameText(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    // Equal only if both texts ended together: "mp" against "mp4" stops with a terminator facing
    // '4'.
    return *a == *b;
}
constexpr bool namesContainer(const char* extension)
{
    for (const ExtensionEntry& e : kExtensions) {
        if (sameText(e.extension, extension))
            return true;
    }
    return false;
}
constexpr bool namesEveryMediaExtension()
{
    for (const char* extension : qb::files::kMediaExtensions) {
        if (!namesContainer(extension))
            return false;
    }
    return true;
}
// An extension added to kMediaExtensions without a row in kExtensions stops the build here.
static_assert(namesEveryMediaExtension());

bool equalsNoCase(const char* a, const char* b)
{
    // The casts matter because std::tolower is undefined for negative values other than EOF, which
    // a plain char can hold for bytes above 127.
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

int32_t containerForName(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    // A dot before the last slash belongs to a folder name, so "/a.b/clip" has no extension.
    if (dot == nullptr || (slash != nullptr && dot < slash))
        return kContainerNone;
    for (const ExtensionEntry& e : kExtensions)
        if (equalsNoCase(dot + 1, e.extension))
            return e.container;
    // No entry of kEvidenceOrder has this value, so examine then tries all parsers in their plain
    // order.
    return kContainerNone;
}

bool isDvdAudio(const FrameHeader& h)
{
    return h.layer == 2 && h.sampleRate == 48000;
}

// Layer III is settled before the container is looked at: with ID 1 in an MP4 file it gives
// MPA_PRESET_MPEG1, not the MPEG-2 preset of the MP4 case.
int32_t presetFor(const Probe& p)
{
    const FrameHeader& h = p.header;
    const int32_t generic = h.id == 1 ? MPA_PRESET_MPEG1 : MPA_PRESET_MPEG2;
    if (h.layer == 3)
        return generic;
    switch (p.container) {
    case kContainerProgramStream:
        if (p.packKind != 2)
            return generic;
        return p.dvdNavigation && isDvdAudio(h) ? MPA_PRESET_MPEG2_DVD : MPA_PRESET_MPEG2;
    case kContainerDvdIfo:
        return isDvdAudio(h) ? MPA_PRESET_MPEG2_DVD : MPA_PRESET_MPEG2;
    case kContainerTransportStream:
        return h.id == 1 ? MPA_PRESET_MPEG2_DVB : MPA_PRESET_MPEG2;
    case kContainerMp4:
        return MPA_PRESET_MPEG2;
    default:
        return generic;
    }
}

// Expects an account fresh from resetRecord. Without audio only the container and file_valid are
// set, and the other fields keep their zeros and -1 marks.
void fillRecord(MPAStreamInfo& info, const Probe& p, MpegInPrivate& priv)
{
    priv.container = p.container;
    info.file_valid = p.recognised || p.audio ? 1 : 0;
    if (!p.audio)
        return;
    // The single-bit and index fields come from the raw word, but channelMode must come from the
    // decoded header, because the frame lock may have turned stereo into joint stereo there.
    const uint32_t raw = p.header.raw;
    info.audio_valid = 1;
    info.sample_rate = p.header.sampleRate;
    info.channel_mode = p.header.channelMode;
    info.layer = p.header.layer;
    info.protection_bit = qb::mpa::protectionBitOf(raw);
    info.bitrate_index = qb::mpa::bitrateIndexOf(raw);
    info.private_bit = qb::mpa::privateBitOf(raw);
    info.copyright = qb::mpa::copyrightOf(raw);
    info.original = qb::mpa::originalOf(raw);
    info.emphasis = qb::mpa::emphasisOf(raw);
    info.stream_type = presetFor(p);
    priv.raw_header = raw;
    priv.stream_id = p.streamId;
    priv.track_id = p.trackId;
    priv.packet_size = p.packetSize;
    priv.pack_kind = p.packKind;
    priv.es_stream_type = p.esStreamType;
    priv.frame_offset = p.frameOffset;
    priv.bitrate_kbps = p.header.bitrateKbps;
    priv.frame_bytes = p.header.frameBytes;
}

// The braces zero every field first; -1 then marks what is unknown where 0 could be a real value,
// such as a frame at offset 0.
MpegInPrivate freshPrivate()
{
    MpegInPrivate p{};
    p.magic = kPrivateMagic;
    p.container = kContainerNone;
    p.stream_id = -1;
    p.track_id = -1;
    p.es_stream_type = -1;
    p.frame_offset = -1;
    return p;
}

// Clears everything the library reports, keeping the caller's file name.
void resetRecord(MPAStreamInfo& info)
{
    // Only the pointer is carried over the memset; the text it points to stays the caller's.
    const char* name = info.file_name;
    std::memset(&info, 0, sizeof info);
    info.file_name = name;
    writePrivate(info, freshPrivate());
}

// Bytes at the start of a file searched for a frame header that the file ends inside of.
constexpr size_t kCutFrameSearch = 4096;

// Whether the first frame header in the head of the file (a valid one) claims more bytes than
// the file has after it: a stream cut inside its first frame.
bool endsInsideFirstFrame(FileSource& source)
{
    const std::vector<uint8_t>& head = source.head(kCutFrameSearch);
    for (size_t i = 0; i + 4 <= head.size(); ++i) {
        if (!looksLikeSync(head.data() + i))
            continue;
        FrameHeader h;
        // The first header that decodes gives the answer, and later ones are not looked at. A
        // 417-byte frame at offset 0 of a 300-byte file gives true, and in a file of exactly 417
        // bytes false.
        if (decodeHeader(loadBe32(head.data() + i), h))
            return i + size_t(h.frameBytes) > source.size();
    }
    return false;
}

int32_t examine(MPAStreamInfo& info)
{
    // Starts from the account resetRecord wrote, so the magic is kept when the account is written
    // back on each way out.
    MpegInPrivate priv = readPrivate(info);
    // Declared before the source, which holds a reference to it and so must be destroyed first.
    ReadBudget budget;
    FileSource source(budget);
    if (!source.open(info.file_name)) {
        priv.result = kResultCannotOpen;
        priv.reason = kReasonCannotOpen;
        writePrivate(info, priv);
        return priv.result;
    }
    if (source.size() == 0) {
        priv.result = kResultUnrecognised;
        priv.reason = kReasonEmpty;
        writePrivate(info, priv);
        return priv.result;
    }
    ParseContext ctx{source, info.file_name, budget};
    const int32_t byName = containerForName(info.file_name);
    Probe found;
    Probe recognised;
    auto run = [&](ParserFn fn) {
        // A new Probe for each parser keeps fields half filled by a failed one out of the next
        // result.
        Probe p;
        fn(ctx, p);
        // The parser's return value is not used; the audio flag alone decides whether the search
        // ends.
        if (p.audio) {
            found = p;
            return true;
        }
        // The first recognised container is kept. Since the extension's parser runs first, its
        // finding wins over evidence that a later parser sees in the same file.
        if (p.recognised && !recognised.recognised)
            recognised = p;
        return false;
    };
    bool done = false;
    for (const ParserEntry& e : kEvidenceOrder)
        if (e.container == byName)
            done = run(e.fn);
    // Once done is set, neither loop body runs another parser, and the byName test keeps the first
    // parser from running twice.
    for (const ParserEntry& e : kEvidenceOrder)
        if (!done && e.container != byName)
            done = run(e.fn);
    // When nothing was recognised this passes a default Probe, which leaves file_valid at 0 and
    // the container at kContainerNone.
    fillRecord(info, done ? found : recognised, priv);
    priv.bytes_read = int64_t(budget.used);
    priv.result = done ? kResultOk : recognised.recognised ? kResultNoAudio : kResultUnrecognised;
    // The order of the tests matters: the head is searched for a cut frame only when no parser
    // found audio or recognised a container.
    priv.reason = done                           ? kReasonNone
                  : recognised.recognised        ? kReasonNoAudioStream
                  : endsInsideFirstFrame(source) ? kReasonFirstFrameCut
                                                 : kReasonNoContainer;
    writePrivate(info, priv);
    return priv.result;
}

} // namespace

// This clears file_name too, so the caller sets the name after this call.
QB_EXPORT void mpegInInfoInit(MPAStreamInfo* info)
{
    if (info == nullptr)
        return;
    std::memset(info, 0, sizeof *info);
    writePrivate(*info, freshPrivate());
}

QB_EXPORT int32_t mpegInGetInfo(MPAStreamInfo* info)
{
    if (info == nullptr)
        return kResultBadArgument;
    // Comes before the name check and examine because both read the account back from the record
    // and expect its magic to be set.
    resetRecord(*info);
    if (info->file_name == nullptr || info->file_name[0] == '\0') {
        MpegInPrivate priv = readPrivate(*info);
        priv.result = kResultBadArgument;
        priv.reason = kReasonBadArgument;
        writePrivate(*info, priv);
        return kResultBadArgument;
    }
    // Catches everything, so that no exception leaves the exported function.
    try {
        return examine(*info);
    } catch (...) {
        // Out of memory while gathering data: report the file as unreadable.
        resetRecord(*info);
        // After the second reset the account is fresh again, so the failure is reported without a
        // container or stream ids.
        MpegInPrivate priv = readPrivate(*info);
        priv.result = kResultCannotOpen;
        priv.reason = kReasonOutOfMemory;
        writePrivate(*info, priv);
        return kResultCannotOpen;
    }
}

// The texts are string literals, so the caller must not free them. A null result means there is
// nothing to word: no record, no valid account, or no failure.
QB_EXPORT const char* mpegInReasonText(const MPAStreamInfo* info)
{
    if (info == nullptr)
        return nullptr;
    const MpegInPrivate priv = readPrivate(*info);
    // A record that neither mpegInInfoInit nor mpegInGetInfo has written lacks the magic, and its
    // reason field would mean nothing.
    if (priv.magic != kPrivateMagic)
        return nullptr;
    switch (priv.reason) {
    case kReasonBadArgument:
        return "no file name";
    case kReasonCannotOpen:
        return "not a regular file that can be read";
    case kReasonEmpty:
        return "empty file";
    case kReasonNoContainer:
        return "no MPEG audio stream in it (no chain of MPEG audio frames and no container this "
               "library reads)";
    case kReasonFirstFrameCut:
        return "less than one MPEG audio frame: the file ends inside its first frame";
    case kReasonOutOfMemory:
        return "out of memory while reading it";
    case kReasonNoAudioStream:
        // The container is that of the first recognised Probe, which may differ from the one the
        // extension suggests.
        switch (priv.container) {
        case kContainerProgramStream:
            return "a program stream without an MPEG audio stream";
        case kContainerTransportStream:
            return "a transport stream without an MPEG audio stream";
        case kContainerMp4:
            return "an MP4 file without an MPEG audio track";
        case kContainerDvdIfo:
            return "a DVD .ifo whose title set holds no MPEG audio stream";
        case kContainerMxf:
            return "an MXF file without an MPEG audio track";
        default:
            return "a container without an MPEG audio stream";
        }
    // Covers kReasonNone, the state after a success and after mpegInInfoInit alone.
    default:
        return nullptr;
    }
}
