// SPDX-License-Identifier: MIT
// mpa-config encode, judged by tools of other projects: sox makes the input, ffmpeg decodes the
// output with every error check on, ffprobe counts its frames, madplay decodes it too, and
// mpa-config import (the module's stream import) reads its headers back. Refused settings,
// unreadable input, a full disk and an interrupted encode leave no output file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

#include "dynlib.h"
#include "qb_enc_mpa.h"

namespace {

struct Run
{
    int code = -1; // exit code; -2 killed by a signal, -1 did not finish
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString mpaConfigPath()
{
    return QString::fromLocal8Bit(qgetenv("QB_BUILD_DIR")) + "/bin/mpa-config";
}

Run mpaConfig(const QStringList& args)
{
    return run(mpaConfigPath(), args);
}

// A tool of another project that the tests need; a missing one fails the test, never passes it.
QString tool(const char* name)
{
    QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        qWarning("%s is missing: scripts/setup.sh test installs it", name);
    return path;
}

// A test signal of samples frames: a sweep over most of the band, plus a tone, at full scale
// minus 6 dB; sox dithers it to 16 bits. Rate and channels go before -n: they are the null
// input's, so sox makes the signal at that rate instead of resampling one made at 48 kHz.
bool makeWav(const QString& path, int rate, int channels, qint64 samples)
{
    const Run r =
        run(tool("sox"), {"-r", QString::number(rate), "-c", QString::number(channels), "-n", "-b",
                          "16", path, "synth", QString::number(samples) + "s", "sine",
                          QString("100-%1").arg(rate * 2 / 5), "sine", "440", "vol", "0.5"});
    return r.code == 0 && QFile::exists(path);
}

// The nine settings an MPEG audio frame header carries, as the module imports them.
const char* const headerKeys[] = {"audio_frequency",  "audio_mode", "audio_layer",
                                  "audio_bitrate",    "emphasis",   "extension",
                                  "error_protection", "copyright",  "original"};

QMap<QString, int> parseSettings(const QString& text)
{
    QMap<QString, int> m;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith('#'))
            continue;
        const QStringList kv = line.split('=');
        // "key = code" or "key = code (meaning)"
        if (kv.size() == 2)
            m[kv[0].trimmed()] = kv[1].trimmed().section(' ', 0, 0).toInt();
    }
    return m;
}

QMap<QString, int> headerFieldsOf(const MPASettings& s)
{
    return {{"audio_frequency", s.audio_frequency},
            {"audio_mode", s.audio_mode},
            {"audio_layer", s.audio_layer},
            {"audio_bitrate", s.audio_bitrate},
            {"emphasis", s.emphasis},
            {"extension", s.extension},
            {"error_protection", s.error_protection},
            {"copyright", s.copyright},
            {"original", s.original}};
}

// Writes s to path with mpa-config set.
bool writeSettings(const QString& path, const MPASettings& s)
{
    QStringList args{"set", path};
    args << QString("audio_type=%1").arg(s.audio_type)
         << QString("audio_frequency=%1").arg(s.audio_frequency)
         << QString("audio_mode=%1").arg(s.audio_mode)
         << QString("audio_layer=%1").arg(s.audio_layer)
         << QString("psych_model=%1").arg(s.psych_model)
         << QString("audio_bitrate=%1").arg(s.audio_bitrate)
         << QString("emphasis=%1").arg(s.emphasis) << QString("extension=%1").arg(s.extension)
         << QString("error_protection=%1").arg(s.error_protection)
         << QString("copyright=%1").arg(s.copyright) << QString("original=%1").arg(s.original);
    return mpaConfig(args).code == 0;
}

// The encoder library of the build, for the presets' defaults and the check's verdict.
struct EncoderLibrary
{
    qb::dynlib::Library handle;
    MPAAudioDefaultsFn defaults = nullptr;
    MPAAudioChkSettingsFn check = nullptr;
    EncoderLibrary()
    {
        const QByteArray path = qgetenv("QB_BUILD_DIR") + "/lib/qb_enc_mpa.so";
        handle = qb::dynlib::open(path.toStdString());
        defaults = qb::dynlib::symbol<MPAAudioDefaultsFn>(handle, MPA_ENC_DEFAULTS_SYMBOL);
        check = qb::dynlib::symbol<MPAAudioChkSettingsFn>(handle, MPA_ENC_CHECK_SYMBOL);
    }
    bool accepts(const MPASettings& s) const
    {
        return check(nullptr, &s, s.audio_type, s.audio_frequency, 0, nullptr) == 0;
    }
};

// Files in dir other than the ones named in keep (hidden ones too).
QStringList leftovers(const QString& dir, const QStringList& keep)
{
    QStringList left;
    for (const QString& f :
         QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!keep.contains(f))
            left << f;
    return left;
}

// The lines of text that start with prefix.
QStringList linesStartingWith(const QString& text, const QString& prefix)
{
    QStringList out;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        if (line.startsWith(prefix))
            out << line;
    return out;
}

// The check's lines of an encode, on stderr after the tool's prefix, as check prints them.
QStringList checkLinesOfEncode(const QString& err, const QString& level)
{
    QStringList out;
    for (const QString& line : linesStartingWith(err, "mpa-config: " + level + ":"))
        out << line.mid(int(std::strlen("mpa-config: ")));
    return out;
}

// The modes of the first frames of an elementary Layer I or II stream (at most count), walked by
// the frame lengths of ISO/IEC 11172-3 2.4.3.1 and ISO/IEC 13818-3.
QList<int> firstModes(const QString& path, int count)
{
    static const int kbps[2][2][15] = {
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}}};
    static const int rates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = f.readAll();
    QList<int> modes;
    qsizetype at = 0;
    while (modes.size() < count && at + 4 <= d.size()) {
        const auto* b = reinterpret_cast<const uchar*>(d.constData() + at);
        const int id = (b[1] >> 3) & 1, layer = 4 - ((b[1] >> 1) & 3), index = b[2] >> 4;
        const int sf = (b[2] >> 2) & 3, padding = (b[2] >> 1) & 1;
        if (b[0] != 0xFF || (b[1] & 0xF0) != 0xF0 || layer < 1 || layer > 2 || sf == 3 ||
            index == 15)
            break;
        const int rate = kbps[id][layer - 1][index] * 1000, hz = rates[id][sf];
        modes << (b[3] >> 6);
        at += layer == 1 ? (12 * rate / hz + padding) * 4 : 144 * rate / hz + padding;
    }
    return modes;
}

} // namespace

class TestEncode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void presetDefaults_data();
    void presetDefaults();
    void settingsTable_data();
    void settingsTable();
    void parallelJoinMatchesOneJob_data();
    void parallelJoinMatchesOneJob();
    void sampleFormatsAgree_data();
    void sampleFormatsAgree();
    void pipesAndDefaults();
    void likeMedia();
    void refusedSettings_data();
    void refusedSettings();
    void unreadableInput_data();
    void unreadableInput();
    void batchIntoFolder();
    void fullDisk();
    void interrupted_data();
    void interrupted();

private:
    // Encodes a signal of samples frames with s and checks the result with the tools.
    void roundTrip(const MPASettings& s, int inputChannels, qint64 samples);
    EncoderLibrary library_;
};

void TestEncode::initTestCase()
{
    QVERIFY2(library_.defaults && library_.check, "qb_enc_mpa.so of the build does not load");
    for (const char* name : {"sox", "ffmpeg", "ffprobe", "madplay", "twolame"})
        QVERIFY2(!tool(name).isEmpty(), name);
}

void TestEncode::roundTrip(const MPASettings& s, int inputChannels, qint64 samples)
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cfg = dir.filePath("s.cfg");
    const QString wav = dir.filePath("in.wav");
    const QString mp2 = dir.filePath("out.mp2");
    QVERIFY(writeSettings(cfg, s));
    QVERIFY(makeWav(wav, s.audio_frequency, inputChannels, samples));

    const Run enc = mpaConfig({"encode", "--settings", cfg, wav, mp2});
    QVERIFY2(enc.code == 0, qPrintable(enc.err));
    QVERIFY(checkLinesOfEncode(enc.err, "error").isEmpty());
    QVERIFY(!enc.err.contains("resampling"));
    // Nothing but the check's messages and the notes, each after the tool's prefix: no line of
    // the encoding back end's own.
    const QStringList errLines = enc.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(checkLinesOfEncode(enc.err, "info").size() +
                 checkLinesOfEncode(enc.err, "warning").size() +
                 checkLinesOfEncode(enc.err, "note").size(),
             errLines.size());

    // The module's stream import reads back every header field that was asked for. A joint
    // stereo stream writes plain stereo frames where no intensity coding is needed: import
    // reports joint stereo when one of the three frames it locks on is joint, else stereo.
    const QList<int> modes = firstModes(mp2, 3);
    QVERIFY(!modes.isEmpty());
    const Run imp = mpaConfig({"import", mp2});
    QCOMPARE(imp.code, 0);
    QCOMPARE(parseSettings(imp.out).keys().size(), 11);
    const QMap<QString, int> got = parseSettings(imp.out);
    QMap<QString, int> want = headerFieldsOf(s);
    if (s.audio_mode == 1 && !modes.contains(1))
        want["audio_mode"] = 0;
    for (const char* key : headerKeys)
        QVERIFY2(got.value(key) == want.value(key),
                 qPrintable(QString("%1: imported %2, encoded with %3")
                                .arg(key)
                                .arg(got.value(key))
                                .arg(want.value(key))));

    // ffmpeg decodes it with the CRC and bitstream checks on and nothing to say.
    const Run ff =
        run(tool("ffmpeg"), {"-nostdin", "-v", "error", "-err_detect", "crccheck+bitstream+explode",
                             "-i", mp2, "-f", "null", "-"});
    QVERIFY2(ff.code == 0 && ff.err.trimmed().isEmpty(), qPrintable(ff.err));

    // One frame per frame_samples input samples, the last one padded. ffmpeg's demuxer locks on
    // two frames whose headers agree in the mode and passes over a first frame that differs from
    // the second: Layer I keeps the first two frames of a joint stereo stream in one mode, Layer
    // II's are libtwolame's choice (its own command's streams start the same way).
    const qint64 frameSamples = s.audio_layer == 1 ? 384 : 1152;
    const QList<int> firstTwo = firstModes(mp2, 2);
    const bool firstPassedOver = firstTwo.size() == 2 && firstTwo[0] != firstTwo[1];
    if (s.audio_layer == 1)
        QVERIFY(!firstPassedOver);
    const Run probe =
        run(tool("ffprobe"), {"-v", "error", "-count_packets", "-select_streams", "a:0",
                              "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", mp2});
    QCOMPARE(probe.code, 0);
    QCOMPARE(probe.out.trimmed().toLongLong(),
             (samples + frameSamples - 1) / frameSamples - (firstPassedOver ? 1 : 0));

    // madplay decodes every frame of it as well.
    const QString decoded = dir.filePath("madplay.wav");
    const Run mad = run(tool("madplay"), {"-q", "-o", "wave:" + decoded, mp2});
    QVERIFY2(mad.code == 0 && !mad.err.contains("error", Qt::CaseInsensitive), qPrintable(mad.err));
    const Run soxi = run(tool("sox"), {"--i", "-s", decoded});
    QCOMPARE(soxi.out.trimmed().toLongLong(),
             (samples + frameSamples - 1) / frameSamples * frameSamples);
}

void TestEncode::presetDefaults_data()
{
    QTest::addColumn<int>("preset");
    const int presets[] = {
        MPA_PRESET_MPEG1,         MPA_PRESET_MPEG1_VCD,       MPA_PRESET_MPEG2,
        MPA_PRESET_MPEG2_SVCD,    MPA_PRESET_MPEG2_DVD,       MPA_PRESET_MPEG2_DVB,
        MPA_PRESET_MPEG2_MICROMV, MPA_PRESET_MPEG2_DVHS,      MPA_PRESET_MPEG2_ATSC,
        MPA_PRESET_MPEG2_ATSC_HI, MPA_PRESET_MPEG1_DVD,       MPA_PRESET_MPEG2_DVD_VR,
        MPA_PRESET_MPEG1_DVD_VR,  MPA_PRESET_MPEG2_HDV_HD1,   MPA_PRESET_MPEG2_HDV_HD2,
        MPA_PRESET_MPEG2_D10,     MPA_PRESET_MPEG2_CABLELABS, MPA_PRESET_MPEG2_HD_DVD,
        MPA_PRESET_MPEG2_BLURAY,  MPA_PRESET_AVC_HD};
    for (int p : presets)
        QTest::addRow("preset %d", p) << p;
}

// Each preset with its defaults at the first rate its check takes.
void TestEncode::presetDefaults()
{
    QFETCH(int, preset);
    MPASettings s;
    bool found = false;
    for (int rate : {48000, 44100, 32000, 24000, 22050, 16000}) {
        std::memset(&s, 0, sizeof s);
        s.audio_type = preset;
        s.audio_frequency = rate;
        library_.defaults(&s, preset);
        if (library_.accepts(s)) {
            found = true;
            break;
        }
    }
    QVERIFY2(found, "the check takes the preset's defaults at no rate");
    roundTrip(s, 2, 2 * s.audio_frequency + 777);
}

void TestEncode::settingsTable_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("crc");
    QTest::addColumn<int>("emphasis");
    QTest::addColumn<int>("flags"); // 1 private, 2 copyright, 4 original
    QTest::addColumn<int>("inputChannels");
    // Layer II, MPEG-1 rates.
    QTest::newRow("II 48k stereo 192 CRC") << 0 << 48000 << 2 << 0 << 10 << 1 << 1 << 0 << 0 << 2;
    QTest::newRow("II 48k stereo 384 model 2 all flags")
        << 0 << 48000 << 2 << 0 << 14 << 2 << 0 << 0 << 7 << 2;
    QTest::newRow("II 44.1k stereo 128 50/15 private")
        << 0 << 44100 << 2 << 0 << 8 << 1 << 0 << 1 << 1 << 2;
    QTest::newRow("II 44.1k dual 256 CRC J.17 copyright")
        << 0 << 44100 << 2 << 2 << 12 << 2 << 1 << 3 << 2 << 2;
    QTest::newRow("II 32k mono 64 original, stereo input folded")
        << 0 << 32000 << 2 << 3 << 4 << 1 << 0 << 0 << 4 << 2;
    QTest::newRow("II 48k mono 32 CRC") << 0 << 48000 << 2 << 3 << 1 << 2 << 1 << 0 << 0 << 1;
    QTest::newRow("II 48k stereo 224, mono input spread")
        << 0 << 48000 << 2 << 0 << 11 << 1 << 0 << 0 << 0 << 1;
    // Layer II, MPEG-2 half rates.
    QTest::newRow("II 22.05k mono 32 CRC J.17")
        << 2 << 22050 << 2 << 3 << 4 << 1 << 1 << 3 << 0 << 1;
    QTest::newRow("II 24k stereo 160") << 2 << 24000 << 2 << 0 << 14 << 2 << 0 << 0 << 0 << 2;
    QTest::newRow("II 22.05k stereo 64 50/15 flags")
        << 2 << 22050 << 2 << 0 << 8 << 2 << 0 << 1 << 6 << 2;
    QTest::newRow("II 16k mono 8") << 2 << 16000 << 2 << 3 << 1 << 1 << 0 << 0 << 0 << 1;
    // Joint stereo: plain stereo frames where the bits suffice, joint ones where they do not.
    QTest::newRow("II 48k joint 256 CRC") << 0 << 48000 << 2 << 1 << 12 << 2 << 1 << 0 << 0 << 2;
    QTest::newRow("II 44.1k joint 128 50/15 private")
        << 0 << 44100 << 2 << 1 << 8 << 1 << 0 << 1 << 1 << 2;
    QTest::newRow("II 48k joint 384") << 0 << 48000 << 2 << 1 << 14 << 1 << 0 << 0 << 0 << 2;
    QTest::newRow("II 24k joint 160") << 2 << 24000 << 2 << 1 << 14 << 2 << 0 << 0 << 0 << 2;
    QTest::newRow("II 24k joint 128 CRC") << 2 << 24000 << 2 << 1 << 12 << 1 << 1 << 0 << 0 << 2;
    // Layer I.
    QTest::newRow("I 48k stereo 384 CRC") << 0 << 48000 << 1 << 0 << 12 << 1 << 1 << 0 << 0 << 2;
    QTest::newRow("I 44.1k joint 448 50/15 flags")
        << 0 << 44100 << 1 << 1 << 14 << 2 << 0 << 1 << 7 << 2;
    QTest::newRow("I 32k mono 32") << 0 << 32000 << 1 << 3 << 1 << 1 << 0 << 0 << 0 << 1;
    QTest::newRow("I 44.1k dual 256 CRC J.17")
        << 0 << 44100 << 1 << 2 << 8 << 1 << 1 << 3 << 2 << 2;
    QTest::newRow("I 24k stereo 256 CRC") << 2 << 24000 << 1 << 0 << 14 << 1 << 1 << 0 << 0 << 2;
    QTest::newRow("I 22.05k mono 32 flags") << 2 << 22050 << 1 << 3 << 1 << 2 << 0 << 0 << 5 << 1;
}

void TestEncode::settingsTable()
{
    QFETCH(int, preset);
    QFETCH(int, rate);
    QFETCH(int, layer);
    QFETCH(int, mode);
    QFETCH(int, bitrate);
    QFETCH(int, model);
    QFETCH(int, crc);
    QFETCH(int, emphasis);
    QFETCH(int, flags);
    QFETCH(int, inputChannels);
    MPASettings s;
    std::memset(&s, 0, sizeof s);
    s.audio_type = preset;
    s.audio_frequency = rate;
    s.audio_layer = layer;
    s.audio_mode = mode;
    s.audio_bitrate = bitrate;
    s.psych_model = model;
    s.error_protection = crc;
    s.emphasis = emphasis;
    s.extension = flags & 1;
    s.copyright = (flags >> 1) & 1;
    s.original = (flags >> 2) & 1;
    QVERIFY2(library_.accepts(s), "the row's settings are refused by the check");
    roundTrip(s, inputChannels, rate + 1151);
}

void TestEncode::parallelJoinMatchesOneJob_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bitrate");
    // 44.1 kHz: padded and unpadded frames, whose pattern the chunks must keep.
    QTest::newRow("II 48 kHz 224") << 2 << 48000 << 11;
    QTest::newRow("II 44.1 kHz 192 (padding)") << 2 << 44100 << 10;
    QTest::newRow("I 44.1 kHz 384 (padding)") << 1 << 44100 << 12;
}

// Chunks encoded side by side and joined give the bytes of a single run when the input needs no
// resampling.
void TestEncode::parallelJoinMatchesOneJob()
{
    QFETCH(int, layer);
    QFETCH(int, rate);
    QFETCH(int, bitrate);
    QTemporaryDir dir;
    MPASettings s;
    std::memset(&s, 0, sizeof s);
    s.audio_frequency = rate;
    library_.defaults(&s, MPA_PRESET_MPEG1);
    s.audio_layer = layer;
    s.audio_bitrate = bitrate;
    QVERIFY(library_.accepts(s));
    const QString cfg = dir.filePath("s.cfg");
    QVERIFY(writeSettings(cfg, s));
    const QString wav = dir.filePath("in.wav");
    QVERIFY(makeWav(wav, rate, 2, qint64(rate) * 45 + 500));
    const Run one = mpaConfig(
        {"encode", "--quiet", "--jobs", "1", "--settings", cfg, wav, dir.filePath("one.mp2")});
    QCOMPARE(one.code, 0);
    const Run four = mpaConfig(
        {"encode", "--quiet", "--jobs", "4", "--settings", cfg, wav, dir.filePath("four.mp2")});
    QCOMPARE(four.code, 0);
    QFile a(dir.filePath("one.mp2")), b(dir.filePath("four.mp2"));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray x = a.readAll(), y = b.readAll();
    QVERIFY(!x.isEmpty());
    QCOMPARE(y.size(), x.size());
    QVERIFY(x == y);
}

void TestEncode::sampleFormatsAgree_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("inputChannels");
    // 16-bit input is read and fed as 16-bit samples where it needs no folding (a spread mono
    // input too), the others as floats; Layer II takes 16-bit samples, Layer I floats.
    QTest::newRow("II stereo 224") << 2 << 0 << 11 << 2;
    QTest::newRow("II stereo 224, mono input spread") << 2 << 0 << 11 << 1;
    QTest::newRow("II mono 96, stereo input folded") << 2 << 3 << 6 << 2;
    QTest::newRow("II joint 192") << 2 << 1 << 10 << 2;
    QTest::newRow("I stereo 384") << 1 << 0 << 12 << 2;
    QTest::newRow("I mono 192, mono input") << 1 << 3 << 6 << 1;
}

// The same samples as a 16-bit, a 24-bit and a float WAV file give the same stream.
void TestEncode::sampleFormatsAgree()
{
    QFETCH(int, layer);
    QFETCH(int, mode);
    QFETCH(int, bitrate);
    QFETCH(int, inputChannels);
    QTemporaryDir dir;
    MPASettings s;
    std::memset(&s, 0, sizeof s);
    s.audio_frequency = 48000;
    library_.defaults(&s, MPA_PRESET_MPEG1);
    s.audio_layer = layer;
    s.audio_mode = mode;
    s.audio_bitrate = bitrate;
    QVERIFY(library_.accepts(s));
    const QString cfg = dir.filePath("s.cfg");
    QVERIFY(writeSettings(cfg, s));
    const QString wav16 = dir.filePath("in16.wav");
    QVERIFY(makeWav(wav16, 48000, inputChannels, 48000 + 700));
    QByteArray first;
    for (const QStringList& format : {QStringList{"-b", "16"}, QStringList{"-b", "24"},
                                      QStringList{"-e", "float", "-b", "32"}}) {
        QString wav = wav16;
        if (format[1] != "16") {
            wav = dir.filePath("in" + format.last() + ".wav");
            QCOMPARE(run(tool("sox"), QStringList{wav16} + format + QStringList{wav}).code, 0);
        }
        const QString out = dir.filePath("out" + format.last() + ".mpa");
        const Run r = mpaConfig({"encode", "--quiet", "--jobs", "1", "--settings", cfg, wav, out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.isEmpty());
        if (first.isEmpty())
            first = bytes;
        else
            QVERIFY2(bytes == first, qPrintable(format.join(' ')));
    }
}

// Standard input to standard output, the MPEG-1 defaults when no settings are given, and the
// resampling note.
void TestEncode::pipesAndDefaults()
{
    QTemporaryDir dir;
    const QString wav = dir.filePath("in.wav");
    QVERIFY(makeWav(wav, 22050, 1, 22050 * 2));
    QProcess p;
    p.setStandardInputFile(wav);
    p.setStandardOutputFile(dir.filePath("out.mp2"));
    p.start(mpaConfigPath(), {"encode", "-", "-"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains("mpa-config: note: resampling - from 22050 Hz to 48000 Hz\n"),
             qPrintable(err));
    QVERIFY2(err.contains("mpa-config: note: spreading the mono input"), qPrintable(err));
    for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith("mpa-config: "), qPrintable(line));

    MPASettings s;
    std::memset(&s, 0, sizeof s);
    s.audio_frequency = 48000;
    library_.defaults(&s, MPA_PRESET_MPEG1);
    const Run imp = mpaConfig({"import", dir.filePath("out.mp2")});
    QCOMPARE(imp.code, 0);
    const QMap<QString, int> got = parseSettings(imp.out);
    const QMap<QString, int> want = headerFieldsOf(s);
    for (const char* key : headerKeys)
        QCOMPARE(got.value(key), want.value(key));
    // Two seconds at 22.05 kHz are two seconds at 48 kHz: 84 frames (83.3 rounded up).
    const Run probe =
        run(tool("ffprobe"), {"-v", "error", "-count_packets", "-show_entries",
                              "stream=nb_read_packets", "-of", "csv=p=0", dir.filePath("out.mp2")});
    QCOMPARE(probe.out.trimmed().toInt(), 84);
}

// --like takes the settings of a stream that another encoder made.
void TestEncode::likeMedia()
{
    QTemporaryDir dir;
    const QString wav = dir.filePath("in.wav");
    QVERIFY(makeWav(wav, 44100, 2, 44100));
    const QString media = dir.filePath("theirs.mp2");
    const Run tl = run(tool("twolame"), {"--quiet", "-b", "256", "-m", "d", "-p", "-e", "c", "-c",
                                         "-o", "--private-ext", wav, media});
    QVERIFY2(tl.code == 0, qPrintable(tl.err));
    const Run enc = mpaConfig({"encode", "--like", media, wav, dir.filePath("ours.mp2")});
    QVERIFY2(enc.code == 0, qPrintable(enc.err));
    const Run theirs = mpaConfig({"import", media});
    const Run ours = mpaConfig({"import", dir.filePath("ours.mp2")});
    QCOMPARE(ours.code, 0);
    const QMap<QString, int> a = parseSettings(theirs.out), b = parseSettings(ours.out);
    for (const char* key : headerKeys)
        QCOMPARE(b.value(key), a.value(key));
    QCOMPARE(a.value("error_protection"), 1);
    QCOMPARE(a.value("emphasis"), 3);
    QCOMPARE(a.value("extension"), 1);
    QCOMPARE(a.value("audio_mode"), 2);
}

void TestEncode::refusedSettings_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bitrate");
    QTest::newRow("DVD at 44.1 kHz") << MPA_PRESET_MPEG2_DVD << 44100 << 1 << 11;
    QTest::newRow("Video CD at 22.05 kHz") << MPA_PRESET_MPEG1_VCD << 22050 << 0 << 8;
    QTest::newRow("MPEG-1 at 24 kHz") << MPA_PRESET_MPEG1 << 24000 << 0 << 8;
    QTest::newRow("stereo at 32 kbit/s") << MPA_PRESET_MPEG1 << 48000 << 0 << 1;
}

// Settings the check refuses: exit 1, the check's own error lines, no output file.
void TestEncode::refusedSettings()
{
    QFETCH(int, preset);
    QFETCH(int, rate);
    QFETCH(int, mode);
    QFETCH(int, bitrate);
    QTemporaryDir dir;
    MPASettings s;
    std::memset(&s, 0, sizeof s);
    s.audio_type = preset;
    s.audio_frequency = rate;
    library_.defaults(&s, preset);
    s.audio_mode = mode;
    s.audio_bitrate = bitrate;
    QVERIFY(!library_.accepts(s));
    const QString cfg = dir.filePath("s.cfg");
    QVERIFY(writeSettings(cfg, s));
    const QString wav = dir.filePath("in.wav");
    QVERIFY(makeWav(wav, 48000, 2, 48000));
    const Run enc = mpaConfig({"encode", "--settings", cfg, wav, dir.filePath("out.mp2")});
    QCOMPARE(enc.code, 1);
    const Run chk = mpaConfig({"check", cfg});
    const QStringList errors = linesStartingWith(chk.out, "error:");
    QVERIFY(!errors.isEmpty());
    QCOMPARE(checkLinesOfEncode(enc.err, "error"), errors);
    QCOMPARE(checkLinesOfEncode(enc.err, "warning"), linesStartingWith(chk.out, "warning:"));
    QCOMPARE(leftovers(dir.path(), {"s.cfg", "in.wav"}), QStringList());
}

void TestEncode::unreadableInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("content"); // written to the input first; "CUT": a cut stream
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("reason");
    // A WAV header for 48 kHz stereo 16 bits with no sample frames after it.
    QByteArray empty("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x80\xbb\0\0\0\xee\x02\0"
                     "\x04\0\x10\0data\0\0\0\0",
                     44);
    QTest::newRow("missing file") << "missing.wav" << QByteArray() << false << "no such file";
    QTest::newRow("not audio") << "text.wav" << QByteArray("just some text\n") << true
                               << "not audio that encode reads";
    QTest::newRow("truncated header") << "short.wav" << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16)
                                      << true << "not audio that encode reads";
    QTest::newRow("folder") << "." << QByteArray() << false << "a folder, not a file";
    QTest::newRow("empty file") << "empty.flac" << QByteArray() << true << "empty file";
    QTest::newRow("no sample frames") << "empty.wav" << empty << true << "holds no audio";
    QTest::newRow("a 300-byte stream")
        << "cut.mp2" << QByteArray("CUT") << true << "less than one MPEG audio frame";
}

// Input that gives no audio: exit 1, one line with the tool's prefix, the file's name and the
// cause (no decoder's debug line), and no output file.
void TestEncode::unreadableInput()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, content);
    QFETCH(bool, write);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QStringList keep;
    if (content == "CUT") {
        const QString wav = dir.filePath("in.wav");
        QVERIFY(makeWav(wav, 48000, 2, 48000));
        const Run tl = run(tool("twolame"), {"--quiet", "-b", "192", wav, dir.filePath("whole")});
        QCOMPARE(tl.code, 0);
        QFile whole(dir.filePath("whole"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        content = whole.read(300);
        QVERIFY(QFile::remove(dir.filePath("whole")) && QFile::remove(wav));
    }
    if (write) {
        QFile f(dir.filePath(input));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
        keep << input;
    }
    const QString path = dir.filePath(input);
    const Run enc = mpaConfig({"encode", path, dir.filePath("out.mp2")});
    QCOMPARE(enc.code, 1);
    QVERIFY2(enc.err.startsWith(QString("mpa-config: '%1': ").arg(path)) &&
                 enc.err.contains(reason),
             qPrintable(enc.err));
    QCOMPARE(enc.err.count('\n'), 1);
    QCOMPARE(leftovers(dir.path(), keep), QStringList());
}

// A batch: every input to DIR/NAME.mp2, side by side; a failed file is named and the others
// are written; one summary line; the same bytes as one file's encode.
void TestEncode::batchIntoFolder()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(makeWav(dir.filePath("a.wav"), 48000, 2, 48000 * 3 + 100));
    QVERIFY(makeWav(dir.filePath("b.wav"), 44100, 1, 44100));
    QVERIFY(makeWav(dir.filePath("c.wav"), 22050, 2, 22050 * 2));
    const Run flac =
        run(tool("sox"), {dir.filePath("b.wav"), "-r", "32000", dir.filePath("d.flac")});
    QCOMPARE(flac.code, 0);
    QFile broken(dir.filePath("broken.wav"));
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("no audio\n") == 9);
    broken.close();
    QStringList inputs;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "broken.wav", "d.flac"})
        inputs << dir.filePath(name);

    const Run batch = mpaConfig(QStringList{"encode", "-o", out} + inputs);
    QCOMPARE(batch.code, 1);
    const QStringList errLines = batch.err.split('\n', Qt::SkipEmptyParts);
    for (const QString& line : errLines)
        QVERIFY2(line.startsWith("mpa-config: "), qPrintable(line));
    QCOMPARE(
        linesStartingWith(batch.err, "mpa-config: '" + dir.filePath("broken.wav") + "': ").size(),
        1);
    QCOMPARE(errLines.last(),
             QString("mpa-config: encoded 4 of 5 files into '%1'; 1 failed").arg(out));
    QStringList written = QDir(out).entryList(QDir::Files | QDir::Hidden);
    written.sort();
    QCOMPARE(written, (QStringList{"a.mp2", "b.mp2", "c.mp2", "d.mp2"}));
    for (const QString& f : written) {
        const Run probe = run(tool("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_name",
                                                "-of", "csv=p=0", out + "/" + f});
        QCOMPARE(probe.out.trimmed(), QStringLiteral("mp2"));
    }
    // The batch's file is the single encode's, byte for byte.
    const Run one = mpaConfig({"encode", "--quiet", inputs[0], dir.filePath("one.mp2")});
    QCOMPARE(one.code, 0);
    QFile x(dir.filePath("one.mp2")), y(out + "/a.mp2");
    QVERIFY(x.open(QIODevice::ReadOnly) && y.open(QIODevice::ReadOnly));
    QVERIFY(x.readAll() == y.readAll());

    // Layer I settings give .mp1; --quiet leaves out the check's info lines and the summary.
    MPASettings s;
    std::memset(&s, 0, sizeof s);
    s.audio_frequency = 48000;
    library_.defaults(&s, MPA_PRESET_MPEG1);
    s.audio_layer = 1;
    s.audio_bitrate = 12;
    QVERIFY(library_.accepts(s));
    const QString cfg = dir.filePath("l1.cfg");
    QVERIFY(writeSettings(cfg, s));
    const QString out1 = dir.filePath("out1");
    QVERIFY(QDir().mkpath(out1));
    const Run quiet = mpaConfig(
        {"encode", "--quiet", "--settings", cfg, "-o", out1, inputs[0], inputs[1], inputs[4]});
    QVERIFY2(quiet.code == 0, qPrintable(quiet.err));
    QVERIFY2(!quiet.err.contains("info:") && !quiet.err.contains("encoded"), qPrintable(quiet.err));
    written = QDir(out1).entryList(QDir::Files | QDir::Hidden);
    written.sort();
    QCOMPARE(written, (QStringList{"a.mp1", "b.mp1", "d.mp1"}));

    // Two inputs of one name would write one file: refused before anything is written.
    QVERIFY(QDir().mkpath(dir.filePath("other")));
    QVERIFY(QFile::copy(inputs[0], dir.filePath("other/a.wav")));
    const QString out2 = dir.filePath("out2");
    QVERIFY(QDir().mkpath(out2));
    const Run same = mpaConfig({"encode", "-o", out2, inputs[0], dir.filePath("other/a.wav")});
    QCOMPARE(same.code, 2);
    QCOMPARE(same.err.count('\n'), 1);
    QVERIFY(QDir(out2).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A disk that fills up mid-way: exit 1, the reason, nothing left on it.
void TestEncode::fullDisk()
{
    QTemporaryDir dir;
    const QString wav = dir.filePath("in.wav");
    QVERIFY(makeWav(wav, 48000, 2, 48000 * 10));
    const QString small = dir.filePath("small");
    QVERIFY(QDir().mkpath(small));
    if (geteuid() != 0 ||
        mount("tmpfs", small.toLocal8Bit().constData(), "tmpfs", 0, "size=128k") != 0) {
        if (qEnvironmentVariableIsEmpty("CI"))
            QSKIP("mounting a small tmpfs needs root");
        QFAIL("cannot mount a small tmpfs (the CI run is root)");
    }
    const Run enc = mpaConfig({"encode", "--quiet", wav, small + "/out.mp2"});
    const QStringList left = leftovers(small, {});
    umount(small.toLocal8Bit().constData());
    QCOMPARE(enc.code, 1);
    QVERIFY2(enc.err.contains("No space left on device"), qPrintable(enc.err));
    QCOMPARE(left, QStringList());
}

void TestEncode::interrupted_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

// An encode stopped mid-way, its input half fed through a pipe: SIGINT, SIGTERM and SIGHUP
// leave no file at all; SIGKILL cannot be caught, but still leaves nothing under the output's
// name.
void TestEncode::interrupted()
{
    QFETCH(int, sig);
    QTemporaryDir dir;
    const QString wav = dir.filePath("in.wav");
    QVERIFY(makeWav(wav, 48000, 2, 48000 * 20));
    QFile in(wav);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QProcess p;
    p.start(mpaConfigPath(), {"encode", "--quiet", "-", dir.filePath("out.mp2")});
    QVERIFY(p.waitForStarted());
    p.write(bytes.left(bytes.size() / 2));
    QVERIFY(p.waitForBytesWritten(30000));
    // Wait until the encoder has written frames into its temporary file.
    bool writing = false;
    for (int i = 0; i < 200 && !writing; ++i) {
        QTest::qWait(25);
        for (const QString& f : leftovers(dir.path(), {"in.wav"}))
            writing = writing || QFileInfo(dir.filePath(f)).size() > 0;
    }
    QVERIFY2(writing, "the encode never started writing");
    QCOMPARE(p.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(p.processId()), sig);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QVERIFY(!QFile::exists(dir.filePath("out.mp2")));
    if (sig != SIGKILL)
        QCOMPARE(leftovers(dir.path(), {"in.wav"}), QStringList());
}

QTEST_GUILESS_MAIN(TestEncode)
#include "tst_encode.moc"
