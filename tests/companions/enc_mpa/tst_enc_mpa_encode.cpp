// SPDX-License-Identifier: MIT
// The encoding interface of qb_enc_mpa.so through dlopen: it refuses exactly what the settings
// check refuses, with the same messages; it answers bad arguments with error codes; and the
// streams it writes for Layer I and Layer II are checked by tools we did not write (ffmpeg with
// strict error detection, madplay), by a header parse of every frame here, and by the decoded
// signal-to-noise ratio of a sine.
#include <climits>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "enc_support.h"
#include "enc_tables.h"

using namespace enc_test;

namespace {

struct EncoderApi
{
    MPAEncoderApiVersionFn version = nullptr;
    MPAEncoderOpenFn open = nullptr;
    MPAEncoderGetInfoFn info = nullptr;
    MPAEncoderMaxOutputFn maxOutput = nullptr;
    MPAEncoderFeedFn feed = nullptr;
    MPAEncoderFlushFn flush = nullptr;
    MPAEncoderCloseFn close = nullptr;

    explicit EncoderApi(const qb::dynlib::Library& handle)
    {
        if (!handle)
            return;
        version = qb::dynlib::symbol<MPAEncoderApiVersionFn>(handle, MPA_ENC_API_VERSION_SYMBOL);
        open = qb::dynlib::symbol<MPAEncoderOpenFn>(handle, MPA_ENC_OPEN_SYMBOL);
        info = qb::dynlib::symbol<MPAEncoderGetInfoFn>(handle, MPA_ENC_GET_INFO_SYMBOL);
        maxOutput = qb::dynlib::symbol<MPAEncoderMaxOutputFn>(handle, MPA_ENC_MAX_OUTPUT_SYMBOL);
        feed = qb::dynlib::symbol<MPAEncoderFeedFn>(handle, MPA_ENC_FEED_SYMBOL);
        flush = qb::dynlib::symbol<MPAEncoderFlushFn>(handle, MPA_ENC_FLUSH_SYMBOL);
        close = qb::dynlib::symbol<MPAEncoderCloseFn>(handle, MPA_ENC_CLOSE_SYMBOL);
    }
    bool ok() const { return version && open && info && maxOutput && feed && flush && close; }
};

using Setup = SettingsCase;

Setup s(int32_t frequency, int32_t layer, int32_t mode, int32_t index)
{
    Setup k;
    k.frequency = frequency, k.layer = layer, k.mode = mode, k.index = index;
    return k;
}

// One frame header (ISO/IEC 11172-3 2.4.1.3), drawn as
//   AAAAAAAA AAAABCCD EEEEFFGH IIJJKLMM
//   A sync, B ID, C layer, D protection_bit, E bitrate_index, F sampling_frequency, G padding,
//   H private, I mode, J mode_extension, K copyright, L original, M emphasis.
struct Header
{
    uint32_t word;
    bool sync() const { return (word >> 20) == 0xFFF; }
    int id() const { return (word >> 19) & 1; }
    int layer() const { return 4 - ((word >> 17) & 3); }
    bool crc() const { return ((word >> 16) & 1) == 0; }
    int index() const { return (word >> 12) & 15; }
    int rateCode() const { return (word >> 10) & 3; }
    int padding() const { return (word >> 9) & 1; }
    int privateBit() const { return (word >> 8) & 1; }
    int mode() const { return (word >> 6) & 3; }
    int modeExtension() const { return (word >> 4) & 3; }
    int copyright() const { return (word >> 3) & 1; }
    int original() const { return (word >> 2) & 1; }
    int emphasis() const { return word & 3; }
};

int rateCodeOf(int hz)
{
    switch (hz) {
    case 44100:
    case 22050:
        return 0;
    case 48000:
    case 24000:
        return 1;
    default:
        return 2;
    }
}

// The frame length in bytes that a header gives, from the standard's formulas.
int frameLength(int layer, int kbps, int hz, int padding)
{
    if (layer == 1)
        return (12 * kbps * 1000 / hz + padding) * 4;
    return 144 * kbps * 1000 / hz + padding;
}

uint16_t crc16(const std::vector<int>& bits)
{
    uint16_t crc = 0xFFFF;
    for (int bit : bits) {
        const bool top = (crc & 0x8000) != 0;
        crc = static_cast<uint16_t>(crc << 1);
        if ((bit != 0) != top)
            crc ^= 0x8005;
    }
    return crc;
}

int bitAt(const uint8_t* p, int index)
{
    return (p[index >> 3] >> (7 - (index & 7))) & 1;
}

// A Layer I frame's CRC as ISO/IEC 11172-3 2.4.3.1 defines it: over the header's last 16 bits
// and the bit allocation (4 bits per channel below the joint stereo bound, 4 per subband above).
uint16_t layer1Crc(const uint8_t* frame, int channels, int bound)
{
    std::vector<int> bits;
    for (int i = 16; i < 32; ++i)
        bits.push_back(bitAt(frame, i));
    const int allocationBits = 4 * (channels * bound + (32 - bound));
    for (int i = 0; i < allocationBits; ++i)
        bits.push_back(bitAt(frame, 48 + i));
    return crc16(bits);
}

// A test signal: a sine per channel (1 kHz left, 2.5 kHz right) at half scale.
// A sine of f0 in the left (or only) channel and of f1 (default 2.5 f0) in the right.
std::vector<float> sine(int frames, int channels, int hz, double f0 = 1000.0, double f1 = 0.0)
{
    std::vector<float> pcm(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double f = c == 0 ? f0 : (f1 > 0.0 ? f1 : 2.5 * f0);
            pcm[static_cast<size_t>(i) * channels + c] =
                static_cast<float>(0.5 * std::sin(2.0 * M_PI * f * i / hz));
        }
    }
    return pcm;
}

struct Encoded
{
    int32_t open = 0;
    std::vector<uint8_t> bytes;
    MPAEncoderInfo info{};
    bool ok = false;
};

// Encodes pcm in uneven pieces (so frames straddle feeds), with the output buffer that
// mpaEncoderMaxOutput asks for.
Encoded encode(const EncoderApi& api, const Setup& k, const void* pcm, int format, int frames)
{
    Encoded r;
    MPAEncoder* e = nullptr;
    const auto settings = k.settings();
    r.open = api.open(nullptr, settings.get(), &e);
    if (r.open != 0)
        return r;
    api.info(e, &r.info);
    const size_t sampleBytes = format == MPA_PCM_S16 ? 2 : 4;
    const auto* base = static_cast<const uint8_t*>(pcm);
    int at = 0;
    for (int piece = 0; at < frames; ++piece) {
        const int n = std::min(frames - at, 333 + 700 * (piece % 3));
        const int room = api.maxOutput(e, n);
        std::vector<uint8_t> out(static_cast<size_t>(std::max(room, 1)));
        const int got = api.feed(e, base + static_cast<size_t>(at) * k.channels() * sampleBytes,
                                 format, n, out.data(), room);
        if (got < 0) {
            api.close(e);
            return r;
        }
        r.bytes.insert(r.bytes.end(), out.begin(), out.begin() + got);
        at += n;
    }
    std::vector<uint8_t> out(static_cast<size_t>(std::max(api.maxOutput(e, 0), 1)));
    const int got = api.flush(e, out.data(), static_cast<int32_t>(out.size()));
    api.close(e);
    if (got < 0)
        return r;
    r.bytes.insert(r.bytes.end(), out.begin(), out.begin() + got);
    r.ok = true;
    return r;
}

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& args)
{
    Run r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// ffmpeg's decode as float samples, with every error it can detect fatal.
Run ffmpegDecode(const QString& file, int channels, bool crcCheck)
{
    const QString detect = crcCheck ? "crccheck+bitstream+explode" : "bitstream+explode";
    return run("ffmpeg", {"-nostdin", "-v", "error", "-err_detect", detect, "-i", file, "-f",
                          "f32le", "-ac", QString::number(channels), "-"});
}

// The best SNR in dB of decoded against input over the lags a decoder may add (only whole
// periods of a sine matter, so any aligning lag gives the same figure).
double sineSnr(const std::vector<float>& input, const QByteArray& decoded, int channels,
               int channel)
{
    const auto* d = reinterpret_cast<const float*>(decoded.constData());
    const long nd = decoded.size() / static_cast<long>(sizeof(float)) / channels;
    const long nx = static_cast<long>(input.size()) / channels;
    double best = -1000.0;
    for (int lag = 0; lag < 1400; ++lag) {
        const long n = std::min(nx, nd - lag) - 1200;
        double sig = 0.0, err = 0.0;
        for (long i = 1200; i < n; ++i) {
            const double a = input[i * channels + channel];
            const double b = d[(i + lag) * channels + channel];
            sig += a * a;
            err += (a - b) * (a - b);
        }
        if (err > 0.0 && sig > 0.0)
            best = std::max(best, 10.0 * std::log10(sig / err));
    }
    return best;
}

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestEncMpaEncode : public QObject
{
    Q_OBJECT

    EncLibrary lib;
    EncoderApi api{lib.handle};
    QTemporaryDir dir;

    QString write(const QString& name, const std::vector<uint8_t>& bytes)
    {
        QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(lib.ok(), lib.error.c_str());
        QVERIFY(api.ok());
        QVERIFY(dir.isValid());
        // The decoders are part of the test: missing ones fail it (scripts/setup.sh installs them).
        QVERIFY2(!QStandardPaths::findExecutable("ffmpeg").isEmpty(), "ffmpeg is needed");
        QVERIFY2(!QStandardPaths::findExecutable("madplay").isEmpty(), "madplay is needed");
    }

    void apiVersion() { QCOMPARE(api.version(), MPA_ENC_API_VERSION); }

    // Open refuses exactly what the check refuses and sends the same messages.
    void refusalsFollowTheCheck_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::newRow("MPEG-2 L2 224 stereo 48 kHz") << s(48000, 2, 0, 11);
        QTest::newRow("MPEG-2 L1 384 joint 48 kHz") << s(48000, 1, 1, 12);
        QTest::newRow("LSF L2 160 mono 24 kHz") << s(24000, 2, 3, 14);
        QTest::newRow("layer 3") << s(48000, 3, 0, 11);
        QTest::newRow("mode 4") << s(48000, 2, 4, 11);
        QTest::newRow("psychoacoustic model 3") << s(48000, 2, 0, 11).psy(3);
        QTest::newRow("reserved emphasis") << s(48000, 2, 0, 11).emph(2);
        QTest::newRow("free format index") << s(48000, 2, 0, 0);
        QTest::newRow("index 15") << s(48000, 2, 0, 15);
        QTest::newRow("11025 Hz") << s(11025, 2, 0, 11);
        QTest::newRow("L2 mono 224") << s(48000, 2, 3, 11);
        QTest::newRow("L2 stereo 56") << s(48000, 2, 0, 3);
        QTest::newRow("header bits 2: warnings only") << s(48000, 2, 0, 11).bits(2, 2, 2, 2);
        QTest::newRow("DVD at 44.1 kHz") << s(44100, 2, 0, 11).at(MPA_PRESET_MPEG2_DVD);
        QTest::newRow("VCD 224 stereo") << s(44100, 2, 0, 11).at(MPA_PRESET_MPEG1_VCD);
        QTest::newRow("VCD 128 at 22.05 kHz") << s(22050, 2, 0, 12).at(MPA_PRESET_MPEG1_VCD);
        QTest::newRow("VCD Layer 1") << s(44100, 1, 0, 12).at(MPA_PRESET_MPEG1_VCD);
        QTest::newRow("MPEG-1 at 16 kHz") << s(16000, 2, 0, 8).at(MPA_PRESET_MPEG1);
        QTest::newRow("HDV at 256 kbit/s") << s(48000, 2, 0, 12).at(MPA_PRESET_MPEG2_HDV_HD1);
        QTest::newRow("ATSC carries AC-3: warns") << s(48000, 2, 0, 11).at(MPA_PRESET_MPEG2_ATSC);
        QTest::newRow("unknown preset 7") << s(48000, 2, 0, 11).at(7);
    }

    void refusalsFollowTheCheck()
    {
        QFETCH(Setup, setup);
        const auto settings = setup.settings();
        QStringList checkMessages;
        int32_t verdict;
        {
            CaptureScope scope;
            verdict =
                lib.check(&getResource, settings.get(), setup.preset, setup.frequency, 0, nullptr);
            checkMessages = textsOf(Kind::Error) + textsOf(Kind::Warning) + textsOf(Kind::Info);
        }
        CaptureScope scope;
        MPAEncoder* e = reinterpret_cast<MPAEncoder*>(&scope); // must be overwritten
        const int32_t opened = api.open(&getResource, settings.get(), &e);
        QCOMPARE(textsOf(Kind::Error) + textsOf(Kind::Warning) + textsOf(Kind::Info),
                 checkMessages);
        if (verdict != 0) {
            QCOMPARE(opened, MPA_ENC_ERR_SETTINGS);
            QVERIFY(e == nullptr);
        } else {
            QCOMPARE(opened, 0);
            QVERIFY(e != nullptr);
        }
        api.close(e);
    }

    void argumentsAreRefused()
    {
        const auto good = s(48000, 1, 0, 12).settings();
        MPAEncoder* e = nullptr;
        QCOMPARE(api.open(nullptr, good.get(), nullptr), MPA_ENC_ERR_ARGUMENT);
        QCOMPARE(api.open(nullptr, nullptr, &e), MPA_ENC_ERR_ARGUMENT);
        QVERIFY(e == nullptr);
        QCOMPARE(api.open(nullptr, good.get(), &e), 0);
        MPAEncoderInfo info{};
        QCOMPARE(api.info(nullptr, &info), MPA_ENC_ERR_ARGUMENT);
        QCOMPARE(api.info(e, nullptr), MPA_ENC_ERR_ARGUMENT);
        QCOMPARE(api.maxOutput(nullptr, 10), MPA_ENC_ERR_ARGUMENT);
        QCOMPARE(api.maxOutput(e, -1), MPA_ENC_ERR_ARGUMENT);
        // A count whose output fits the result is answered; one that would not is refused,
        // not wrapped (Layer I at 448 kbit/s and 32 kHz writes 1.75 bytes per sample frame).
        QCOMPARE(api.maxOutput(e, INT32_MAX), INT32_MAX / 384 * 384);
        {
            MPAEncoder* big = nullptr;
            QCOMPARE(api.open(nullptr, s(32000, 1, 0, 14).settings().get(), &big), 0);
            QCOMPARE(api.maxOutput(big, INT32_MAX), MPA_ENC_ERR_ARGUMENT);
            QCOMPARE(api.maxOutput(big, 1000000), 1000000 / 384 * 672);
            api.close(big);
        }

        std::vector<uint8_t> out(100000);
        const int32_t room = static_cast<int32_t>(out.size());
        std::vector<int16_t> pcm(2 * 4000, 1000);
        QCOMPARE(api.feed(nullptr, pcm.data(), MPA_PCM_S16, 10, out.data(), room),
                 MPA_ENC_ERR_ARGUMENT);
        QCOMPARE(api.feed(e, nullptr, MPA_PCM_S16, 10, out.data(), room), MPA_ENC_ERR_ARGUMENT);
        QCOMPARE(api.feed(e, pcm.data(), MPA_PCM_S16, -1, out.data(), room), MPA_ENC_ERR_ARGUMENT);
        QCOMPARE(api.feed(e, pcm.data(), 0, 10, out.data(), room), MPA_ENC_ERR_ARGUMENT);
        QCOMPARE(api.feed(e, pcm.data(), 3, 10, out.data(), room), MPA_ENC_ERR_ARGUMENT);
        QCOMPARE(api.feed(e, pcm.data(), MPA_PCM_S16, 10, nullptr, room), MPA_ENC_ERR_ARGUMENT);
        QCOMPARE(api.feed(e, pcm.data(), MPA_PCM_S16, 10, out.data(), -1), MPA_ENC_ERR_ARGUMENT);
        // A huge count with a small buffer: refused before any sample is read.
        QCOMPARE(api.feed(e, pcm.data(), MPA_PCM_S16, INT32_MAX, out.data(), room),
                 MPA_ENC_ERR_BUFFER);
        // Too small a buffer takes nothing: the same feed then succeeds.
        QCOMPARE(api.feed(e, pcm.data(), MPA_PCM_S16, 4000, out.data(), 10), MPA_ENC_ERR_BUFFER);
        QCOMPARE(api.feed(e, nullptr, MPA_PCM_S16, 0, nullptr, 0), 0);
        QCOMPARE(api.feed(e, pcm.data(), MPA_PCM_S16, 4000, out.data(), room), 10 * 384);
        QCOMPARE(api.flush(e, out.data(), 1), MPA_ENC_ERR_BUFFER);
        QCOMPARE(api.flush(e, out.data(), room), 384);
        QCOMPARE(api.flush(e, out.data(), room), MPA_ENC_ERR_STATE);
        QCOMPARE(api.feed(e, pcm.data(), MPA_PCM_S16, 10, out.data(), room), MPA_ENC_ERR_STATE);
        QCOMPARE(api.maxOutput(e, 10), MPA_ENC_ERR_STATE);
        api.close(e);
        api.close(nullptr);
    }

    // Every frame is checked here and by two decoders: header fields equal to the settings,
    // frame lengths and padding as the bitrate asks, the frame count from the input's length,
    // and (Layer I) the CRC as the standard defines it.
    void roundTrip_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("frames");
        const int F32 = MPA_PCM_F32, S16 = MPA_PCM_S16;
        QTest::newRow("L1 384 stereo 48 kHz CRC")
            << s(48000, 1, 0, 12).bits(0, 1, 0, 0) << F32 << 20000;
        QTest::newRow("L1 448 joint 48 kHz") << s(48000, 1, 1, 14) << S16 << 20000;
        QTest::newRow("L1 128 joint 44.1 kHz CRC, bits set")
            << s(44100, 1, 1, 4).bits(1, 1, 1, 1) << F32 << 30000;
        QTest::newRow("L1 96 joint 32 kHz model 2") << s(32000, 1, 1, 3).psy(2) << S16 << 16000;
        QTest::newRow("L1 192 dual 44.1 kHz emphasis 50/15")
            << s(44100, 1, 2, 6).emph(1) << F32 << 22050;
        QTest::newRow("L1 32 mono 32 kHz J.17, original")
            << s(32000, 1, 3, 1).emph(3).bits(0, 0, 0, 1) << S16 << 16001;
        QTest::newRow("LSF L1 256 stereo 16 kHz") << s(16000, 1, 0, 14) << F32 << 8000;
        QTest::newRow("LSF L1 64 mono 22.05 kHz CRC model 2")
            << s(22050, 1, 3, 4).psy(2).bits(0, 1, 0, 0) << S16 << 11025;
        QTest::newRow("LSF L1 128 joint 24 kHz private")
            << s(24000, 1, 1, 8).bits(1, 0, 0, 0) << F32 << 12000;
        QTest::newRow("L2 224 stereo 44.1 kHz CRC")
            << s(44100, 2, 0, 11).bits(0, 1, 0, 0) << S16 << 30000;
        QTest::newRow("L2 384 joint 48 kHz model 2, bits set")
            << s(48000, 2, 1, 14).psy(2).bits(1, 1, 1, 1) << F32 << 20000;
        QTest::newRow("L2 64 dual 32 kHz J.17") << s(32000, 2, 2, 4).emph(3) << S16 << 16000;
        QTest::newRow("L2 192 mono 48 kHz CRC 50/15")
            << s(48000, 2, 3, 10).emph(1).bits(0, 1, 0, 0) << F32 << 20000;
        QTest::newRow("LSF L2 160 stereo 24 kHz CRC")
            << s(24000, 2, 0, 14).bits(0, 1, 0, 0) << S16 << 12000;
        QTest::newRow("LSF L2 32 mono 22.05 kHz copyright")
            << s(22050, 2, 3, 4).bits(0, 0, 1, 0) << F32 << 11025;
        QTest::newRow("LSF L2 8 joint 16 kHz") << s(16000, 2, 1, 1) << S16 << 8000;
    }

    void roundTrip()
    {
        QFETCH(Setup, setup);
        QFETCH(int, format);
        QFETCH(int, frames);

        const int channels = setup.channels();
        const std::vector<float> pcm = sine(frames, channels, setup.frequency);
        std::vector<int16_t> pcm16(pcm.size());
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm16[i] = static_cast<int16_t>(std::lround(pcm[i] * 32767.0f));
        const void* input = format == MPA_PCM_S16 ? static_cast<const void*>(pcm16.data())
                                                  : static_cast<const void*>(pcm.data());
        const Encoded r = encode(api, setup, input, format, frames);
        QCOMPARE(r.open, 0);
        QVERIFY(r.ok);
        const int kbps = qb::enc::bitrateKbps(setup.layer, setup.index, setup.frequency);
        QCOMPARE(r.info.layer, setup.layer);
        QCOMPARE(r.info.channels, channels);
        QCOMPARE(r.info.bitrate_kbps, kbps);
        QCOMPARE(r.info.sample_rate, setup.frequency);
        const int frameSamples = setup.layer == 1 ? 384 : 1152;
        QCOMPARE(r.info.frame_samples, frameSamples);

        // Every frame's header.
        const bool lsf = qb::enc::isLsfFrequency(setup.frequency);
        int count = 0, padded = 0, plainInJoint = 0, jointFrames = 0;
        size_t at = 0;
        while (at + 4 <= r.bytes.size()) {
            const uint8_t* f = r.bytes.data() + at;
            const Header h{(uint32_t{f[0]} << 24) | (uint32_t{f[1]} << 16) | (uint32_t{f[2]} << 8) |
                           f[3]};
            QVERIFY2(h.sync(), qPrintable(QString("frame %1: no sync").arg(count)));
            QCOMPARE(h.id(), lsf ? 0 : 1);
            QCOMPARE(h.layer(), setup.layer);
            QCOMPARE(h.crc(), setup.crc != 0);
            QCOMPARE(h.index(), setup.index);
            QCOMPARE(h.rateCode(), rateCodeOf(setup.frequency));
            QCOMPARE(h.privateBit(), setup.extension);
            // A joint stereo stream holds plain stereo frames where no intensity is needed.
            if (setup.mode == qb::enc::ModeJointStereo && h.mode() == qb::enc::ModeStereo)
                ++plainInJoint;
            else
                QCOMPARE(h.mode(), setup.mode);
            if (h.mode() != qb::enc::ModeJointStereo)
                QCOMPARE(h.modeExtension(), 0);
            else
                jointFrames += setup.layer == 1 ? 1 : 0;
            QCOMPARE(h.copyright(), setup.copyright);
            QCOMPARE(h.original(), setup.original);
            QCOMPARE(h.emphasis(), setup.emphasis);
            const int length = frameLength(setup.layer, kbps, setup.frequency, h.padding());
            QVERIFY(at + static_cast<size_t>(length) <= r.bytes.size());
            if (setup.layer == 1 && h.crc()) {
                const int bound =
                    h.mode() == qb::enc::ModeJointStereo ? 4 * (h.modeExtension() + 1) : 32;
                QCOMPARE(uint16_t((f[4] << 8) | f[5]), layer1Crc(f, channels, bound));
            }
            padded += h.padding();
            at += static_cast<size_t>(length);
            ++count;
        }
        QCOMPARE(at, r.bytes.size());
        QCOMPARE(count, (frames + frameSamples - 1) / frameSamples);
        // Padding keeps the average bitrate: the padded frames follow the fractional slots.
        const int64_t slotNumerator = (setup.layer == 1 ? 12 : 144) * int64_t{kbps} * 1000;
        const int64_t expectedPadded = slotNumerator % setup.frequency * count / setup.frequency;
        QVERIFY2(
            std::abs(padded - expectedPadded) <= 1,
            qPrintable(QString("%1 padded frames, %2 expected").arg(padded).arg(expectedPadded)));

        const QString file = write(QString("round_trip.mp%1").arg(setup.layer), r.bytes);
        qInfo("%s: %d of %d frames plain stereo in joint stereo", QTest::currentDataTag(),
              plainInJoint, count);
        // ffmpeg computes a Layer I joint stereo frame's CRC over the allocation of all 32
        // subbands for both channels, where the standard (and libmad) take only the allocation
        // fields that are coded; with such frames ffmpeg checks the bitstream without the CRC.
        const bool ffmpegCrc = jointFrames == 0;
        const Run ff = ffmpegDecode(file, channels, ffmpegCrc);
        QVERIFY2(ff.exitCode == 0 && ff.err.isEmpty(), ff.err.constData());
        QCOMPARE(ff.out.size(), qsizetype(count) * frameSamples * channels * 4);
        const double snr = sineSnr(pcm, ff.out, channels, 0);
        qInfo("%s: SNR %.1f dB", QTest::currentDataTag(), snr);
        QVERIFY2(snr > 10.0, qPrintable(QString("SNR %1 dB").arg(snr)));

        const Run mad = run("madplay", {"-v", "-o", "raw:" + dir.filePath("mad.raw"), file});
        QCOMPARE(mad.exitCode, 0);
        QVERIFY2(!mad.err.contains("error"), mad.err.constData());
        QVERIFY2(mad.err.contains(QString("%1 frames decoded").arg(count).toLatin1()),
                 mad.err.constData());
    }

    // Decoded quality of a 1 kHz (left) / 2.5 kHz (right) sine at high bitrates. Layer I at
    // 384 kbit/s and more reaches what the standard's filterbank pair allows (measured 83 to
    // 87 dB: the window table's nine printed decimals set that limit), so its bound is 80 dB;
    // the others lie well below what was measured (Layer II through libtwolame: about 85 dB).
    // Tones above 16 kHz lie where the threshold in quiet climbs past 100 dB and the model
    // calls them inaudible; at these rates the bits to code them are there all the same
    // (measured 80 to 86 dB; an allocation that spent them on silent subbands gave 30 and 9 dB).
    void sineQuality_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("minimum");
        QTest::newRow("L1 384 stereo 48 kHz model 1") << s(48000, 1, 0, 12) << 1e3 << 2.5e3 << 80.0;
        QTest::newRow("L1 384 stereo 48 kHz model 2")
            << s(48000, 1, 0, 12).psy(2) << 1e3 << 2.5e3 << 80.0;
        QTest::newRow("L1 448 joint 44.1 kHz") << s(44100, 1, 1, 14) << 1e3 << 2.5e3 << 80.0;
        QTest::newRow("L1 192 mono 32 kHz") << s(32000, 1, 3, 6) << 1e3 << 2.5e3 << 75.0;
        QTest::newRow("LSF L1 256 stereo 24 kHz") << s(24000, 1, 0, 14) << 1e3 << 2.5e3 << 75.0;
        QTest::newRow("L1 384 stereo 48 kHz, tones at 19 and 17.5 kHz")
            << s(48000, 1, 0, 12) << 19e3 << 17.5e3 << 75.0;
        QTest::newRow("L1 256 stereo 48 kHz model 2, tones at 19.6 and 16.2 kHz")
            << s(48000, 1, 0, 8).psy(2) << 19.6e3 << 16.2e3 << 75.0;
        QTest::newRow("L2 384 stereo 48 kHz") << s(48000, 2, 0, 14) << 1e3 << 2.5e3 << 60.0;
        QTest::newRow("L2 192 stereo 48 kHz") << s(48000, 2, 0, 10) << 1e3 << 2.5e3 << 40.0;
    }

    void sineQuality()
    {
        QFETCH(Setup, setup);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(double, minimum);
        const int channels = setup.channels();
        const int frames = setup.frequency; // one second
        const std::vector<float> pcm = sine(frames, channels, setup.frequency, left, right);
        const Encoded r = encode(api, setup, pcm.data(), MPA_PCM_F32, frames);
        QVERIFY(r.ok);
        const QString file = write("quality.mpa", r.bytes);
        const Run ff = ffmpegDecode(file, channels, setup.mode != qb::enc::ModeJointStereo);
        QVERIFY2(ff.exitCode == 0 && ff.err.isEmpty(), ff.err.constData());
        for (int c = 0; c < channels; ++c) {
            const double snr = sineSnr(pcm, ff.out, channels, c);
            qInfo("%s channel %d: SNR %.1f dB", QTest::currentDataTag(), c, snr);
            QVERIFY2(snr > minimum, qPrintable(QString("channel %1: %2 dB").arg(c).arg(snr)));
        }
    }

    // A tone near a band edge e, coded and decoded: the alias that the neighbouring bands leave
    // at 2e - f stays 80 dB below the tone (Layer I, 448 kbit/s mono at 48 kHz: 750 Hz bands).
    void bandEdgeAlias_data()
    {
        QTest::addColumn<double>("tone");
        QTest::addColumn<double>("edge");
        QTest::newRow("1.5 kHz edge, 60 Hz above") << 1560.0 << 1500.0;
        QTest::newRow("6 kHz edge, 150 Hz below") << 5850.0 << 6000.0;
        QTest::newRow("11.25 kHz edge, 40 Hz above") << 11290.0 << 11250.0;
    }

    void bandEdgeAlias()
    {
        QFETCH(double, tone);
        QFETCH(double, edge);
        const int rate = 48000, frames = 3 * rate;
        std::vector<float> pcm(frames);
        for (int i = 0; i < frames; ++i)
            pcm[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * tone * i / rate));
        const Encoded r = encode(api, s(rate, 1, 3, 14), pcm.data(), MPA_PCM_F32, frames);
        QVERIFY(r.ok);
        const Run ff = ffmpegDecode(write("alias.mp1", r.bytes), 1, true);
        QVERIFY2(ff.exitCode == 0 && ff.err.isEmpty(), ff.err.constData());
        const auto* d = reinterpret_cast<const float*>(ff.out.constData());
        QVERIFY(ff.out.size() >= qsizetype(2 * rate) * 4);
        // One second from the middle: whole cycles of both frequencies, so the two components
        // are measured apart whatever the decoder's delay.
        auto amplitude = [&](double f) {
            double c = 0.0, sn = 0.0;
            for (int i = 0; i < rate; ++i) {
                const double w = 2.0 * M_PI * f * i / rate;
                c += d[rate + i] * std::cos(w);
                sn += d[rate + i] * std::sin(w);
            }
            return 2.0 * std::sqrt(c * c + sn * sn) / rate;
        };
        const double a = amplitude(tone);
        const double db = 20.0 * std::log10(a / amplitude(2.0 * edge - tone));
        qInfo("%s: alias %.1f dB down", QTest::currentDataTag(), db);
        QVERIFY(std::fabs(a - 0.5) < 0.01);
        QVERIFY2(db >= 80.0, qPrintable(QString("%1 dB").arg(db)));
    }

    // The stereo image survives joint stereo where the bits suffice: a tone common to both
    // channels, one in opposite phase above 12.5 kHz and quiet noise in both. Decoded, the high
    // tone keeps its opposite phase (correlation of the channels near -1) and L - R keeps its
    // energy within 1 dB.
    void jointStereoImage_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::newRow("L1 384 joint 48 kHz") << s(48000, 1, 1, 12);
        QTest::newRow("L1 256 joint 48 kHz") << s(48000, 1, 1, 8);
        QTest::newRow("L2 256 joint 48 kHz") << s(48000, 2, 1, 12);
        QTest::newRow("L2 192 joint 48 kHz") << s(48000, 2, 1, 10);
    }

    void jointStereoImage()
    {
        QFETCH(Setup, setup);
        const int rate = 48000, frames = 3 * rate;
        const double low = 440.0, high = 14000.0;
        std::vector<float> pcm(2 * static_cast<size_t>(frames));
        uint32_t seed = 5;
        for (int i = 0; i < frames; ++i) {
            const double common = 0.3 * std::sin(2.0 * M_PI * low * i / rate);
            const double side = 0.1 * std::sin(2.0 * M_PI * high * i / rate);
            for (int c = 0; c < 2; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const double noise = 0.002 * ((seed >> 8) / 16777216.0 - 0.5);
                pcm[2 * static_cast<size_t>(i) + c] =
                    static_cast<float>(common + (c == 0 ? side : -side) + noise);
            }
        }
        const Encoded r = encode(api, setup, pcm.data(), MPA_PCM_F32, frames);
        QVERIFY(r.ok);
        const Run ff = ffmpegDecode(write("image.mpa", r.bytes), 2, setup.layer == 2);
        QVERIFY2(ff.exitCode == 0 && ff.err.isEmpty(), ff.err.constData());
        QVERIFY(ff.out.size() >= qsizetype(2 * rate) * 2 * 4);
        const auto* d = reinterpret_cast<const float*>(ff.out.constData());
        // The complex amplitude of a channel at f over one second from the middle (whole cycles).
        auto phasor = [&](int channel, double f) {
            double re = 0.0, im = 0.0;
            for (int i = 0; i < rate; ++i) {
                const double w = 2.0 * M_PI * f * i / rate;
                const double v = d[2 * static_cast<size_t>(rate + i) + channel];
                re += v * std::cos(w);
                im -= v * std::sin(w);
            }
            return std::complex<double>(2.0 * re / rate, 2.0 * im / rate);
        };
        const std::complex<double> l = phasor(0, high), rr = phasor(1, high);
        const double correlation = std::real(l * std::conj(rr)) / (std::abs(l) * std::abs(rr));
        const double sideDb = 20.0 * std::log10(std::abs(l - rr) / 0.2);
        const double commonDb = 20.0 * std::log10(std::abs(phasor(0, low) + phasor(1, low)) / 0.6);
        qInfo("%s: correlation %.3f, L - R %.2f dB, L + R %.2f dB", QTest::currentDataTag(),
              correlation, sideDb, commonDb);
        QVERIFY2(correlation < -0.99, qPrintable(QString::number(correlation)));
        QVERIFY2(std::fabs(sideDb) < 1.0, qPrintable(QString::number(sideDb)));
        QVERIFY2(std::fabs(commonDb) < 1.0, qPrintable(QString::number(commonDb)));
    }

    // The same samples as S16 and as F32 give the same stream; the two models give different
    // ones, so psych_model is honoured.
    void formatsAgreeAndModelsDiffer_data()
    {
        QTest::addColumn<int>("layer");
        QTest::newRow("Layer I") << 1;
        QTest::newRow("Layer II") << 2;
    }

    void formatsAgreeAndModelsDiffer()
    {
        QFETCH(int, layer);
        const Setup k = s(44100, layer, 0, layer == 1 ? 6 : 10);
        std::vector<int16_t> pcm16(2 * 20000);
        std::vector<float> pcmF(pcm16.size());
        uint32_t seed = 7;
        for (size_t i = 0; i < pcm16.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            pcm16[i] = static_cast<int16_t>(
                std::lround(8000.0 * std::sin(0.05 * static_cast<double>(i >> 1)) +
                            ((seed >> 16) % 2000) - 1000.0));
            pcmF[i] = pcm16[i] / 32768.0f;
        }
        const Encoded a = encode(api, k, pcm16.data(), MPA_PCM_S16, 20000);
        const Encoded b = encode(api, k, pcmF.data(), MPA_PCM_F32, 20000);
        Setup k2 = k;
        k2.psych = 2;
        const Encoded c = encode(api, k2, pcmF.data(), MPA_PCM_F32, 20000);
        QVERIFY(a.ok && b.ok && c.ok);
        QVERIFY(a.bytes == b.bytes);
        QCOMPARE(c.bytes.size(), b.bytes.size());
        QVERIFY(c.bytes != b.bytes);
    }

    // Calls in any order with any counts and buffer sizes: each answers a count or an error
    // code, a refused feed takes nothing, and the bytes written always add up to whole frames.
    void anyCallSequence()
    {
        std::vector<float> pcm(2 * 5000);
        uint32_t seed = 99;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (float& v : pcm)
            v = static_cast<float>(next(20001)) / 10000.0f - 1.0f;
        for (const Setup& k : {s(44100, 1, 1, 4).bits(0, 1, 0, 0), s(22050, 2, 1, 6)}) {
            MPAEncoder* e = nullptr;
            QCOMPARE(api.open(nullptr, k.settings().get(), &e), 0);
            MPAEncoderInfo info{};
            QCOMPARE(api.info(e, &info), 0);
            std::vector<uint8_t> out(60000);
            int64_t taken = 0, written = 0;
            for (int call = 0; call < 300; ++call) {
                const int frames = static_cast<int>(next(5001));
                const int size = static_cast<int>(next(static_cast<uint32_t>(out.size()) + 1));
                const int format = next(8) == 0 ? 5 : (next(2) ? MPA_PCM_F32 : MPA_PCM_S16);
                const int32_t need = api.maxOutput(e, frames);
                QVERIFY(need >= 0);
                const int32_t got = api.feed(e, pcm.data(), format, frames, out.data(), size);
                if (format == 5) {
                    QCOMPARE(got, MPA_ENC_ERR_ARGUMENT);
                } else if (size < need) {
                    QVERIFY(got == MPA_ENC_ERR_BUFFER || got >= 0);
                } else {
                    QVERIFY(got >= 0 && got <= need);
                }
                if (got >= 0)
                    taken += frames, written += got;
            }
            const int32_t last = api.flush(e, out.data(), static_cast<int32_t>(out.size()));
            QVERIFY(last >= 0);
            written += last;
            const int64_t count = (taken + info.frame_samples - 1) / info.frame_samples;
            QVERIFY(written >= count * info.frame_bytes);
            QVERIFY(written <= count * (info.frame_bytes + (info.layer == 1 ? 4 : 1)));
            api.close(e);
        }
    }

    // NaN and infinities are clamped: the stream stays decodable.
    void nonFiniteInput()
    {
        std::vector<float> pcm = sine(8000, 2, 48000);
        for (size_t i = 0; i < pcm.size(); i += 97)
            pcm[i] = std::numeric_limits<float>::quiet_NaN();
        for (size_t i = 13; i < pcm.size(); i += 101)
            pcm[i] = (i & 1) ? std::numeric_limits<float>::infinity()
                             : -std::numeric_limits<float>::infinity();
        pcm[5] = 1e30f;
        for (int layer : {1, 2}) {
            const Encoded r = encode(api, s(48000, layer, 1, 12), pcm.data(), MPA_PCM_F32, 8000);
            QVERIFY(r.ok);
            const QString file = write(QString("nonfinite.mp%1").arg(layer), r.bytes);
            const Run ff = ffmpegDecode(file, 2, false);
            QVERIFY2(ff.exitCode == 0 && ff.err.isEmpty(), ff.err.constData());
        }
    }

    // Encoders on different threads at once write what one encoder alone writes (both layers,
    // both models).
    void encodersOnThreads()
    {
        const std::vector<float> pcm = sine(48000, 2, 48000, 700.0);
        const Setup kinds[4] = {s(48000, 1, 1, 12), s(48000, 2, 1, 11), s(48000, 1, 0, 8).psy(2),
                                s(44100, 2, 0, 10).psy(2)};
        Encoded alone[4];
        for (int k = 0; k < 4; ++k)
            alone[k] = encode(api, kinds[k], pcm.data(), MPA_PCM_F32, 48000);
        constexpr int kThreads = 12;
        std::vector<Encoded> results(kThreads);
        std::vector<std::thread> threads;
        threads.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(
                [&, t] { results[t] = encode(api, kinds[t % 4], pcm.data(), MPA_PCM_F32, 48000); });
        }
        for (std::thread& t : threads)
            t.join();
        for (int t = 0; t < kThreads; ++t) {
            QVERIFY(results[t].ok);
            QVERIFY2(results[t].bytes == alone[t % 4].bytes, qPrintable(QString::number(t)));
        }
    }
};

QTEST_GUILESS_MAIN(TestEncMpaEncode)
#include "tst_enc_mpa_encode.moc"
