// SPDX-License-Identifier: MIT
// qb_mpegin: the stream-information library behind the configuration module's stream import.
//
// mpegInGetInfo opens info->file_name, finds the first MPEG audio stream in it and reports the
// header of the frame at which it locked on (the first frame of a chain of kLockFrames frames,
// each at the computed length of the one before) in the fields of MPAStreamInfo, in the codings
// of MPASettings: sample_rate in Hz, channel_mode, layer 1..3, protection_bit as in the header
// (0 = CRC present), bitrate_index, private_bit, copyright, original and emphasis as in the
// header.
//
// Containers. The extension, compared without regard to case, picks the first parser; when it
// finds no audio, the others look for evidence of their container in this order: DVD .ifo,
// MP4 boxes, MXF partition key, transport stream sync bytes, program stream pack header, and
// last the frame lock of an elementary stream.
//   .mp2 .mpa .mp1 .mp3     elementary stream; ID3v2 tags before it are skipped
//   .mpg .mpeg .m2p .vob    program stream, ISO/IEC 11172-1 or 13818-1 pack headers; the PES
//                           payload of the first stream with an id 0xC0..0xDF
//   .ts .m2t .trp .m2ts .mts transport stream of 188-, 192- or 204-byte packets; PAT, PMT and
//                           the first stream of type 0x03, 0x04, or 0x06 whose PES payload is
//                           MPEG audio (streams found without a PMT as a fallback)
//   .mp4 .m4p .m4a .mov     the first track whose sample entry is 'mp4a' with an esds object
//                           type of 0x6B or 0x69 (or '.mp3'); its first sample
//   .ifo                    VTS_nn_0.IFO reads VTS_nn_1.VOB beside it, VIDEO_TS.IFO reads
//                           VTS_01_1.VOB, as a program stream with audio ids 0xC0..0xC7
//   .mxf                    after a partition pack key, the values of the first sound essence
//                           track are frame-synced (or the whole head when there is none)
//
// stream_type, the preset that suits the container (MPA_PRESET_* of qb_enc_mpa.h). "Generic"
// below is MPEG-1 (0) for streams with ID 1 (32, 44.1, 48 kHz) and MPEG-2 (2) for the lower
// sampling frequencies.
//   elementary stream, MXF             generic
//   program stream, ISO/IEC 11172-1    generic (VideoCD-like streams are not singled out)
//   program stream, ISO/IEC 13818-1    MPEG-2 DVD (4) when it carries DVD navigation packets
//                                      (private stream 2) and Layer II at 48 kHz; else MPEG-2
//   DVD .ifo                           MPEG-2 DVD (4) for Layer II at 48 kHz; else MPEG-2
//   transport stream                   MPEG-2 DVB (8) for ID 1; MPEG-2 for lower frequencies
//   MP4                                MPEG-2 (2)
//   any container with Layer III       generic
//
// Layer III streams are reported as found, with layer 3 (the configuration's check rejects it);
// an encoder's tag frame at their start (Xing, Info, VBRI) is passed over for the frame after it.
// Free-format streams (bitrate_index 0) and the non-ISO "MPEG-2.5" are not locked onto.
//
// Reading is bounded: at most kReadCap (256 KiB) bytes are read per call over all files it
// opens, however large they are; seeking over boxes and tags costs nothing.
//
// file_valid is set when a container (or an elementary stream) was recognised, audio_valid when
// an MPEG audio frame header was locked onto. mpegInGetInfo returns MpegInResult.
//
// mpegInReasonText, this library's own export beside the protocol, words why the last
// mpegInGetInfo on a record gave nothing (MpegInReason): "empty file", "a transport stream
// without an MPEG audio stream", "the file ends inside its first MPEG audio frame", ...
//
// The library keeps its own account in library_head, laid out as MpegInPrivate.
#ifndef QB_MPEGIN_MPEGIN_H
#define QB_MPEGIN_MPEGIN_H

#include <cstdint>
#include <cstring>

#include "qb_mpegin.h"

namespace qb::mpegin {

enum MpegInResult : int32_t {
    kResultOk = 0,
    kResultBadArgument = 1,  // no record or no file name
    kResultCannotOpen = 2,   // missing, unreadable, or not a regular file
    kResultUnrecognised = 3, // no container and no MPEG audio found
    kResultNoAudio = 4,      // a container was recognised, but no MPEG audio stream in it
};

// Why the last examination gave no settings, in more detail than MpegInResult; mpegInReasonText
// words it.
enum MpegInReason : int32_t {
    kReasonNone = 0,
    kReasonBadArgument = 1,
    kReasonCannotOpen = 2,    // missing, unreadable, or not a regular file
    kReasonEmpty = 3,         // a file of zero bytes
    kReasonNoContainer = 4,   // no container, no chain of MPEG audio frames
    kReasonNoAudioStream = 5, // a container without an MPEG audio stream
    kReasonFirstFrameCut = 6, // an MPEG audio frame header, but the file ends inside that frame
    kReasonOutOfMemory = 7,
};

enum Container : int32_t {
    kContainerNone = 0,
    kContainerElementary = 1,
    kContainerProgramStream = 2,
    kContainerTransportStream = 3,
    kContainerMp4 = 4,
    kContainerDvdIfo = 5,
    kContainerMxf = 6,
};

constexpr uint32_t kPrivateMagic = 0x514D4931u; // "QMI1"

struct MpegInPrivate
{
    uint32_t magic;         // kPrivateMagic once mpegInInfoInit has run
    int32_t container;      // Container of the last examination
    uint32_t raw_header;    // the locked frame header, bits as in mpa_header.h
    int32_t stream_id;      // PES stream id of the audio; -1 when it has none
    int32_t track_id;       // transport stream PID or MP4 track_ID; -1 when none
    int32_t packet_size;    // transport stream packet size; 0 for other containers
    int32_t pack_kind;      // program stream: 1 ISO/IEC 11172-1 pack, 2 ISO/IEC 13818-1 pack
    int32_t es_stream_type; // transport stream: the PMT stream_type of the audio; -1 when none
    int64_t frame_offset;   // offset of the locked frame in its file (a .ifo's VOB); -1 unknown
    int64_t bytes_read;     // bytes read from files by the last mpegInGetInfo
    int32_t result;         // the last MpegInResult
    int32_t bitrate_kbps;   // bit rate of the locked frame
    int32_t frame_bytes;    // length of the locked frame
    int32_t reason;         // MpegInReason of the last examination
};
static_assert(sizeof(MpegInPrivate) <= sizeof(((MPAStreamInfo*)nullptr)->library_head),
              "the library's account fits its region");

inline MpegInPrivate readPrivate(const MPAStreamInfo& info)
{
    MpegInPrivate p;
    std::memcpy(&p, info.library_head, sizeof p);
    return p;
}

inline void writePrivate(MPAStreamInfo& info, const MpegInPrivate& p)
{
    std::memcpy(info.library_head, &p, sizeof p);
}

} // namespace qb::mpegin

#endif
