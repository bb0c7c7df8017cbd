// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as a media file of each container kind, through
// mpegInGetInfo.
//
// Input layout: byte 0 picks the file name's extension (and so the first parser tried); the
// rest is the file. For a DVD information file, byte 1 is the length of the .IFO part and the
// bytes after it become VTS_01_1.VOB beside it.
//
// Properties, beyond the sanitizers' silence:
//   - an answer of 0 comes only with a valid, fully decodable frame header: both validity fields
//     set, the layer, sampling frequency, bitrate index and emphasis legal, and the reported
//     fields equal to the fields of the locked header;
//   - for an elementary stream the locked header is at the reported offset in the file;
//   - no more than 256 KiB are read per call, whatever the file (bounded work; libFuzzer's
//     -timeout bounds the time).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "file_source.h"
#include "fuzz_scratch.h"
#include "mpa_header.h"
#include "mpegin.h"
#include "qb_mpegin.h"

extern "C" void mpegInInfoInit(MPAStreamInfo* info);
extern "C" int32_t mpegInGetInfo(MPAStreamInfo* info);

namespace {

using namespace qb::mpegin;

const char* const kExtensions[] = {"mp2", "mpa", "mpg", "mpeg", "m2p", "ts",  "m2t",
                                   "trp", "mp4", "m4p", "mxf",  "ifo", "bin", "MP2"};
constexpr size_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];

std::string scratchDir()
{
    return fuzz_scratch::dir("mpegin");
}

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    // Binary: on Windows a text-mode write would turn every 0x0A into 0x0D 0x0A.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        std::abort();
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_mpegin: property violated: %s\n", what);
    std::abort();
}

void checkAnswer(int32_t result, const MPAStreamInfo& info, const MpegInPrivate& priv,
                 bool elementaryFile, const uint8_t* file, size_t fileSize)
{
    if (priv.bytes_read < 0 || uint64_t(priv.bytes_read) > kReadCap)
        fail("more than 256 KiB read");
    if (result != 0) {
        if (info.audio_valid != 0)
            fail("audio_valid set on a failed call");
        return;
    }
    if (info.file_valid == 0 || info.audio_valid == 0)
        fail("answer 0 without both validity fields");
    FrameHeader h;
    if (!decodeHeader(priv.raw_header, h))
        fail("answer 0 with a header that does not decode");
    if (info.layer != h.layer || info.layer < 1 || info.layer > 3)
        fail("layer");
    if (info.sample_rate != h.sampleRate)
        fail("sample_rate");
    if (info.channel_mode != qb::mpa::modeOf(h.raw) ||
        info.bitrate_index != qb::mpa::bitrateIndexOf(h.raw) || info.bitrate_index < 1 ||
        info.bitrate_index > 14)
        fail("mode or bitrate_index");
    if (info.protection_bit != qb::mpa::protectionBitOf(h.raw) ||
        info.private_bit != qb::mpa::privateBitOf(h.raw) ||
        info.copyright != qb::mpa::copyrightOf(h.raw) ||
        info.original != qb::mpa::originalOf(h.raw))
        fail("header bits");
    if (info.emphasis != qb::mpa::emphasisOf(h.raw) || info.emphasis == qb::mpa::kEmphasisReserved)
        fail("emphasis");
    if (elementaryFile && priv.container == kContainerElementary) {
        if (priv.frame_offset < 0 || uint64_t(priv.frame_offset) + 4 > fileSize)
            fail("frame offset outside the file");
        if (loadBe32(file + priv.frame_offset) != priv.raw_header)
            fail("no such header at the reported offset");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* ext = kExtensions[data[0] % kExtensionCount];
    const uint8_t* body = data + 1;
    size_t bodySize = size - 1;
    const std::string dir = scratchDir();
    std::string path;
    std::string vob;
    if (std::strcmp(ext, "ifo") == 0) {
        size_t ifoSize = 0;
        if (bodySize > 0) {
            ifoSize = body[0];
            ++body;
            --bodySize;
        }
        if (ifoSize > bodySize)
            ifoSize = bodySize;
        path = dir + "/VTS_01_0.IFO";
        vob = dir + "/VTS_01_1.VOB";
        writeFile(path, body, ifoSize);
        writeFile(vob, body + ifoSize, bodySize - ifoSize);
    } else {
        path = dir + "/stream." + ext;
        writeFile(path, body, bodySize);
    }

    static MPAStreamInfo info;
    std::memset(&info, 0, sizeof info);
    mpegInInfoInit(&info);
    info.file_name = path.c_str();
    const int32_t result = mpegInGetInfo(&info);
    const MpegInPrivate priv = readPrivate(info);
    const bool elementaryFile = vob.empty();
    checkAnswer(result, info, priv, elementaryFile, body, bodySize);

    ::unlink(path.c_str());
    if (!vob.empty())
        ::unlink(vob.c_str());
    return 0;
}
