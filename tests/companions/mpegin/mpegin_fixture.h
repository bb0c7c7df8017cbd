// SPDX-License-Identifier: MIT
// Shared pieces of the stream-information library's tests: the library loaded through the
// loader, one examination with the bytes it read, an independent frame header decoder, builders
// of frames and of box/packet structures, and a runner for the command-line tools that make media
// files.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtTest>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstring>
#include <memory>
#include <vector>

#include "build_files.h"
#include "dynlib.h"
#include "mpa_bitrates.h"
#include "mpegin.h"
#include "require_tool.h"

// The most a single examination may read, over all the files it opens.
constexpr qint64 kReadCap = 256 * 1024;

class MpegInLibrary
{
public:
    MpegInLibrary()
    {
        const QByteArray path = qgetenv("QB_BUILD_DIR") + "/lib/qb_mpegin" QB_LIBRARY_SUFFIX;
        handle = qb::dynlib::open(path.toStdString(), &error);
        init = qb::dynlib::symbol<MPAStreamInfoInitFn>(handle, MPA_MPEGIN_INIT_SYMBOL);
        getInfo = qb::dynlib::symbol<MPAStreamGetInfoFn>(handle, MPA_MPEGIN_INFO_SYMBOL);
        reasonText = qb::dynlib::symbol<MPAStreamReasonTextFn>(handle, MPA_MPEGIN_REASON_SYMBOL);
    }
    MpegInLibrary(const MpegInLibrary&) = delete;
    MpegInLibrary& operator=(const MpegInLibrary&) = delete;

    bool isValid() const { return init && getInfo && reasonText; }

    qb::dynlib::Library handle;
    std::string error; // why the library did not load
    MPAStreamInfoInitFn init = nullptr;
    MPAStreamGetInfoFn getInfo = nullptr;
    MPAStreamReasonTextFn reasonText = nullptr;
};

// Bytes this process read through read(2)/pread(2) so far, from /proc/self/io (on Windows the
// process's read transfer count; wine reports 0 there, so under wine only the library's own
// count, MpegInPrivate::bytes_read, says what was read).
inline qint64 processReadChars()
{
#ifdef Q_OS_WIN
    IO_COUNTERS counters;
    return GetProcessIoCounters(GetCurrentProcess(), &counters) ? qint64(counters.ReadTransferCount)
                                                                : -1;
#else
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    buf[n] = '\0';
    const char* p = std::strstr(buf, "rchar:");
    return p ? std::atoll(p + 6) : -1;
#endif
}

struct Examination
{
    int32_t result = -1;
    std::unique_ptr<MPAStreamInfo> info = std::make_unique<MPAStreamInfo>();
    qb::mpegin::MpegInPrivate priv{};
    qint64 processBytesRead = -1; // rchar growth during the call
};

// Runs one import the way the module does: zeroed record, init, file name, get.
inline Examination examine(const MpegInLibrary& lib, const QString& path)
{
    Examination e;
    const QByteArray name = QFile::encodeName(path);
    std::memset(e.info.get(), 0, sizeof(MPAStreamInfo));
    lib.init(e.info.get());
    e.info->file_name = name.constData();
    const qint64 before = processReadChars();
    e.result = lib.getInfo(e.info.get());
    const qint64 after = processReadChars();
    e.processBytesRead = before < 0 || after < 0 ? -1 : after - before;
    e.priv = qb::mpegin::readPrivate(*e.info);
    e.info->file_name = nullptr;
    return e;
}

// The header fields as the record reports them, decoded here on their own from the four bytes
// (ISO/IEC 11172-3 2.4.1.3).
struct HeaderFields
{
    int sampleRate = 0;
    int mode = -1;
    int layer = 0;
    int protection = -1;
    int bitrateIndex = -1;
    int privateBit = -1;
    int copyright = -1;
    int original = -1;
    int emphasis = -1;
};

inline HeaderFields decodeFields(const uchar* b)
{
    static const int rates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
    HeaderFields f;
    const int id = (b[1] >> 3) & 1;
    const int sf = (b[2] >> 2) & 3;
    f.sampleRate = sf < 3 ? rates[id][sf] : 0;
    f.layer = 4 - ((b[1] >> 1) & 3);
    f.protection = b[1] & 1;
    f.bitrateIndex = b[2] >> 4;
    f.privateBit = b[2] & 1;
    f.mode = b[3] >> 6;
    f.copyright = (b[3] >> 3) & 1;
    f.original = (b[3] >> 2) & 1;
    f.emphasis = b[3] & 3;
    return f;
}

inline HeaderFields reported(const MPAStreamInfo& i)
{
    HeaderFields f;
    f.sampleRate = i.sample_rate;
    f.mode = i.channel_mode;
    f.layer = i.layer;
    f.protection = i.protection_bit;
    f.bitrateIndex = i.bitrate_index;
    f.privateBit = i.private_bit;
    f.copyright = i.copyright;
    f.original = i.original;
    f.emphasis = i.emphasis;
    return f;
}

#define COMPARE_FIELDS(actual, expected)                                                           \
    do {                                                                                           \
        const HeaderFields a_ = (actual), e_ = (expected);                                         \
        QCOMPARE(a_.sampleRate, e_.sampleRate);                                                    \
        QCOMPARE(a_.layer, e_.layer);                                                              \
        QCOMPARE(a_.mode, e_.mode);                                                                \
        QCOMPARE(a_.bitrateIndex, e_.bitrateIndex);                                                \
        QCOMPARE(a_.protection, e_.protection);                                                    \
        QCOMPARE(a_.privateBit, e_.privateBit);                                                    \
        QCOMPARE(a_.copyright, e_.copyright);                                                      \
        QCOMPARE(a_.original, e_.original);                                                        \
        QCOMPARE(a_.emphasis, e_.emphasis);                                                        \
    } while (0)

// Layer I/II bit rates in kbit/s of ID (1 MPEG-1, 0 lower sampling frequencies), layer and
// bitrate_index 1 to 14, for building frames.
inline int bitrateKbps(int id, int layer, int index)
{
    return qb::mpa::kBitratesKbps[id == 1 ? 0 : 1][layer - 1][index - 1];
}

struct FrameSpec
{
    int id = 1;     // 1 MPEG-1 rates, 0 lower sampling frequencies
    int layer = 1;  // 1, 2 or 3
    int sf = 1;     // sampling_frequency code
    int index = 12; // bitrate_index
    int mode = 0;
    int protection = 1;
    int privateBit = 0;
    int copyright = 0;
    int original = 0;
    int emphasis = 0;
};

inline int sampleRateOf(const FrameSpec& s)
{
    static const int rates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
    return rates[s.id][s.sf];
}

// A silent frame: header, zero CRC word when protected, zero allocation (valid for Layer I and
// II), no padding.
inline QByteArray silentFrame(const FrameSpec& s)
{
    static const int layer3[2][15] = {
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    const int fs = sampleRateOf(s);
    const int kbps = s.layer == 3 ? layer3[s.id][s.index] : bitrateKbps(s.id, s.layer, s.index);
    int bytes = 0;
    if (s.layer == 1)
        bytes = 12 * kbps * 1000 / fs * 4;
    else if (s.layer == 3 && s.id == 0)
        bytes = 72 * kbps * 1000 / fs;
    else
        bytes = 144 * kbps * 1000 / fs;
    QByteArray f(bytes, '\0');
    f[0] = char(0xFF);
    f[1] = char(0xF0 | (s.id << 3) | ((4 - s.layer) << 1) | s.protection);
    f[2] = char((s.index << 4) | (s.sf << 2) | s.privateBit);
    f[3] = char((s.mode << 6) | (s.copyright << 3) | (s.original << 2) | s.emphasis);
    return f;
}

inline QByteArray silentStream(const FrameSpec& s, int frames)
{
    QByteArray out;
    for (int i = 0; i < frames; ++i)
        out += silentFrame(s);
    return out;
}

inline HeaderFields fieldsOf(const FrameSpec& s)
{
    const QByteArray f = silentFrame(s);
    return decodeFields(reinterpret_cast<const uchar*>(f.constData()));
}

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

inline QByteArray be16(quint16 v)
{
    QByteArray b(2, '\0');
    b[0] = char(v >> 8);
    b[1] = char(v);
    return b;
}

inline QByteArray be64(quint64 v)
{
    return be32(quint32(v >> 32)) + be32(quint32(v));
}

// An ISO base media box.
inline QByteArray box(const char* type, const QByteArray& body)
{
    return be32(quint32(8 + body.size())) + QByteArray(type, 4) + body;
}

inline QByteArray fullBox(const char* type, const QByteArray& body)
{
    return box(type, QByteArray(4, '\0') + body);
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool haveTool(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// For a test whose media the tools make: the tool is missing (QB_MISSING_TOOL). The Windows
// build's tests run under wine, which starts a Linux program from a Windows one without waiting
// for it or passing its exit code back: there the test is skipped, the build machine's tools
// being all there is.
#ifdef Q_OS_WIN
#define QB_TOOL_NEEDED(reason)                                                                     \
    QSKIP(reason ", and a Windows test cannot run the build machine's tools under wine")
#else
#define QB_TOOL_NEEDED(reason) QB_MISSING_TOOL(reason)
#endif

// Runs a tool; the standard input comes from inputFile when given.
inline bool runTool(const QString& program, const QStringList& args, const QString& inputFile = {},
                    const QStringList& env = {})
{
    QProcess p;
    if (!inputFile.isEmpty())
        p.setStandardInputFile(inputFile);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!env.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& kv : env)
            e.insert(kv.section('=', 0, 0), kv.section('=', 1));
        p.setProcessEnvironment(e);
    }
    p.start(program, args);
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        qWarning("%s timed out", qPrintable(program));
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(args.join(' ')),
                 p.readAll().constData());
        return false;
    }
    return true;
}

// The header of the first audio packet as ffprobe's demuxer delivers it: an independent view of
// the first frame a container holds (ffmpeg drops frames when the header changes, so this can be
// a later frame of the elementary stream a file was made from).
inline bool ffprobeFirstFrame(const QString& file, HeaderFields& out)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_packets", "-show_data",
                        "-read_intervals", "%+#1", file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return false;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("data="))
            continue;
        const QByteArray& row = lines[i + 1];
        const qsizetype colon = row.indexOf(':');
        if (colon < 0)
            return false;
        const QByteArray hex = QByteArray::fromHex(row.mid(colon + 1, 11).replace(' ', ""));
        if (hex.size() < 4)
            return false;
        out = decodeFields(reinterpret_cast<const uchar*>(hex.constData()));
        return true;
    }
    return false;
}

inline bool ffmpeg(const QStringList& args)
{
    return runTool("ffmpeg", QStringList{"-hide_banner", "-nostdin", "-v", "error", "-y"} + args);
}

// The moov box of a file with one MPEG audio track: sample entry 'mp4a' with an esds of the
// given object type, sampleCount sample sizes (the first one firstSampleSize, the rest zero,
// so that a large table costs file size only) and one chunk at chunkOffset (co64 when wide).
inline QByteArray mp4AudioMoov(quint64 chunkOffset, quint32 firstSampleSize, quint32 sampleCount,
                               bool wide, int objectType = 0x6B, int sampleRate = 48000)
{
    QByteArray decoderConfig = QByteArray(1, char(objectType)) + QByteArray(1, char(0x15)) +
                               QByteArray(3, '\0') + be32(384000) + be32(384000);
    QByteArray esDescriptor = be16(1) + QByteArray(1, '\0') + QByteArray(1, char(0x04)) +
                              QByteArray(1, char(decoderConfig.size())) + decoderConfig +
                              QByteArray::fromHex("060102");
    const QByteArray esds =
        fullBox("esds", QByteArray(1, char(0x03)) + QByteArray(1, char(esDescriptor.size())) +
                            esDescriptor);
    const QByteArray entry = QByteArray(6, '\0') + be16(1) + QByteArray(8, '\0') + be16(2) +
                             be16(16) + be16(0) + be16(0) + be32(quint32(sampleRate) << 16) + esds;
    const QByteArray stsd = fullBox("stsd", be32(1) + box("mp4a", entry));
    QByteArray sizes = be32(firstSampleSize);
    sizes.append(QByteArray(qsizetype(sampleCount - 1) * 4, '\0'));
    const QByteArray stsz = fullBox("stsz", be32(0) + be32(sampleCount) + sizes);
    const QByteArray stsc = fullBox("stsc", be32(1) + be32(1) + be32(sampleCount) + be32(1));
    const QByteArray stts = fullBox("stts", be32(1) + be32(sampleCount) + be32(1152));
    const QByteArray chunks = wide ? fullBox("co64", be32(1) + be64(chunkOffset))
                                   : fullBox("stco", be32(1) + be32(quint32(chunkOffset)));
    const QByteArray stbl = box("stbl", stsd + stts + stsc + stsz + chunks);
    const QByteArray minf = box("minf", fullBox("smhd", QByteArray(4, '\0')) + stbl);
    const QByteArray hdlr = fullBox("hdlr", be32(0) + QByteArray("soun") + QByteArray(13, '\0'));
    const QByteArray mdia = box("mdia", hdlr + minf);
    QByteArray tkhdBody = be32(0) + be32(0) + be32(7) + QByteArray(68, '\0');
    const QByteArray trak = box("trak", fullBox("tkhd", tkhdBody) + mdia);
    return box("moov", fullBox("mvhd", QByteArray(96, '\0')) + trak);
}

inline QByteArray mp4Ftyp()
{
    return box("ftyp", QByteArray("isom") + be32(0x200) + "isommp41");
}
