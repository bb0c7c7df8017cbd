// SPDX-License-Identifier: MIT
// The stream-information library on real media files, made here with ffmpeg, twolame, mp2enc and
// dvdauthor, and on streams whose frames the test writes itself: every reported field is compared
// with the parameters the file was made with and with its first frame header, decoded here.
#include <QDir>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "mpegin_fixture.h"
#include "qb_enc_mpa.h"
#include "require_tool.h"

using namespace qb::mpegin;

// Lets a FrameSpec be a column of test data and be read back with QFETCH.
Q_DECLARE_METATYPE(FrameSpec)

namespace {

// Expected header fields where -1 means "as the file's first frame says".
HeaderFields expectedFields(int rate, int layer, int mode, int index, int protection,
                            int privateBit, int copyright, int original, int emphasis)
{
    // The nine arguments are all int, so the compiler does not notice two that are swapped;
    // callers have to keep the order of the parameter list.
    HeaderFields f;
    f.sampleRate = rate;
    f.layer = layer;
    f.mode = mode;
    f.bitrateIndex = index;
    f.protection = protection;
    f.privateBit = privateBit;
    f.copyright = copyright;
    f.original = original;
    f.emphasis = emphasis;
    return f;
}

// Where the tool honoured a requested value, the frame shows it; the rest is taken from it.
HeaderFields resolve(HeaderFields want, const HeaderFields& file)
{
    // A negative value takes over what the file says, and any other value stays. With a wanted
    // mode of -1 and a file mode of 1 the result is 1; a wanted index of 11 remains 11 even if the
    // file has 10, so the comparison that follows still catches a tool that ignored the request.
    auto pick = [](int& w, int f) {
        if (w < 0)
            w = f;
    };
    // Each field needs its own line here: one left out would stay at -1 and could not match a real
    // header.
    pick(want.sampleRate, file.sampleRate);
    pick(want.layer, file.layer);
    pick(want.mode, file.mode);
    pick(want.bitrateIndex, file.bitrateIndex);
    pick(want.protection, file.protection);
    pick(want.privateBit, file.privateBit);
    pick(want.copyright, file.copyright);
    pick(want.original, file.original);
    pick(want.emphasis, file.emphasis);
    return want;
}

// Noise without 0xFF bytes, so that it holds no syncword of its own.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out(size, '\0');
    // The bound is exclusive, so the largest byte is 0xFE.
    for (char& c : out)
        c = char(rng.bounded(0xFF));
    return out;
}

// The data slot and the test slot for stray headers both call this, so the header planted in the
// noise and the stream that follows are sure to agree.
FrameSpec realStream()
{
    FrameSpec real;
    real.layer = 2;
    real.index = 11;
    real.mode = 2;
    real.copyright = 1;
    return real;
}

// Builds a whole ID3v2 tag. bodySize leaves out the 10-byte header and the 10-byte footer, as the
// size in the tag itself does, so id3Tag(700, true) returns 720 bytes. The body is cut or filled
// with zeros to exactly bodySize, whatever the caller passes.
QByteArray id3Tag(int bodySize, bool footer, const QByteArray& body = {})
{
    QByteArray h("ID3");
    // A footer exists from version 2.4 on, so asking for one also selects version 4, and flag 0x10
    // below announces it. Without the flag a reader would stop 10 bytes short of the audio.
    h += char(footer ? 4 : 3);
    h += char(0);
    h += char(footer ? 0x10 : 0);
    // The size is written as four groups of 7 bits, highest first, which keeps the top bit of each
    // byte clear. 700 = 5 * 128 + 60 gives 0, 0, 5, 0x3C, and 1 MiB gives 0, 0x40, 0, 0.
    for (int shift = 21; shift >= 0; shift -= 7)
        h += char((bodySize >> shift) & 0x7F);
    QByteArray b = body.left(bodySize);
    b.append(QByteArray(bodySize - b.size(), '\0'));
    QByteArray tag = h + b;
    if (footer) {
        // The footer repeats the header, size included, with the identifier reversed to 3DI.
        QByteArray f = h;
        f[0] = '3';
        f[1] = 'D';
        f[2] = 'I';
        tag += f;
    }
    return tag;
}

} // namespace

// The tests get a stream from an encoder or from written frames, may wrap it in a container, and
// run the library on the file. The expected values come from the request and from the first header
// decoded by the fixture, not from the library. Helpers that run a tool return an empty string on
// failure, which the slots check before going on.
class MpegInStreams : public QObject
{
    Q_OBJECT

private:
    MpegInLibrary lib;
    QTemporaryDir dir;
    // Filled only after a tool has succeeded, so a failed recipe is tried again when the next row
    // asks for it. Rows and slots that share a recipe share the file, and therefore must not
    // change it.
    QHash<QString, QString> made; // generated files by recipe

    QString path(const QString& name) const { return dir.filePath(name); }

    // One second of stereo sound at rate, the two channels differing.
    QString wav(int rate)
    {
        const QString key = QStringLiteral("wav:%1").arg(rate);
        if (made.contains(key))
            return made[key];
        const QString out = path(QStringLiteral("in_%1.wav").arg(rate));
        // The bar separates the expressions for the two channels. Tones of 440 and 660 Hz at
        // different levels keep left and right from being equal, so a stereo encoder has two real
        // channels to work on.
        const QString src = QStringLiteral("aevalsrc=0.5*sin(440*2*PI*t)|0.3*sin(660*2*PI*t)"
                                           ":s=%1:d=1")
                                .arg(rate);
        if (!ffmpeg({"-f", "lavfi", "-i", src, "-c:a", "pcm_s16le", out}))
            return {};
        return made[key] = out;
    }

    // A Layer II elementary stream by twolame; the recipe "twolame:rate:mode:kbps:options".
    QString twolame(int rate, const QString& mode, int kbps, const QStringList& options)
    {
        // Everything that affects the output is part of the key. An argument added to this
        // function has to be added here too, or two different requests would share one file.
        const QString key = QStringLiteral("twolame:%1:%2:%3:%4")
                                .arg(rate)
                                .arg(mode)
                                .arg(kbps)
                                .arg(options.join(','));
        if (made.contains(key))
            return made[key];
        const QString in = wav(rate);
        // The number of finished files makes the name unique: each success adds an entry, so the
        // next name differs. After a failure the number may stay the same, and the partial file's
        // name is used again.
        const QString out = path(QStringLiteral("es_%1.mp2").arg(made.size()));
        if (in.isEmpty() ||
            !runTool("twolame", QStringList{"--quiet", "-m", mode, "-b", QString::number(kbps)} +
                                    options + QStringList{in, out}))
            return {};
        return made[key] = out;
    }

    // A Layer I elementary stream by mp2enc.
    QString mp2enc(int rate, int kbps, const QStringList& options)
    {
        const QString key =
            QStringLiteral("mp2enc:%1:%2:%3").arg(rate).arg(kbps).arg(options.join(','));
        if (made.contains(key))
            return made[key];
        const QString in = wav(rate);
        const QString out = path(QStringLiteral("es_%1.mp1").arg(made.size()));
        // The sound goes to mp2enc through runTool's third argument and not as a file name on the
        // command line, unlike twolame above, which gets both paths as its last two arguments.
        if (in.isEmpty() || !runTool("mp2enc",
                                     QStringList{"-v", "0", "-l", "1", "-b", QString::number(kbps),
                                                 "-r", QString::number(rate)} +
                                         options + QStringList{"-o", out},
                                     in))
            return {};
        return made[key] = out;
    }

    // Turns a recipe from the containers rows into an encoder call. "twolame:32000:d:384:-e,5"
    // splits at the colons into rate, mode and bit rate, and the last part splits at commas into
    // the two arguments -e and 5. An option that itself holds a colon or a comma cannot be written
    // this way. An unknown tool name gives an empty string.
    QString source(const QString& recipe)
    {
        const QStringList p = recipe.split(':');
        if (p[0] == "twolame")
            return twolame(p[1].toInt(), p[2], p[3].toInt(),
                           p.size() > 4 && !p[4].isEmpty() ? p[4].split(',') : QStringList{});
        // This recipe has no mode part, so its options are at index 3 and not 4. The check for an
        // empty part matters for "mp2enc:48000:384:", whose closing colon would otherwise yield
        // one empty argument.
        if (p[0] == "mp2enc")
            return mp2enc(p[1].toInt(), p[2].toInt(),
                          p.size() > 3 && !p[3].isEmpty() ? p[3].split(',') : QStringList{});
        return {};
    }

    static HeaderFields firstFrame(const QString& file)
    {
        // Reads the header at offset 0, so it suits an elementary stream that starts with a frame
        // and not a tagged or wrapped file. A file with fewer than four bytes gives default
        // fields.
        const QByteArray d = readFile(file);
        if (d.size() < 4)
            return {};
        return decodeFields(reinterpret_cast<const uchar*>(d.constData()));
    }

    // The modes of the first three frames of an elementary Layer I or II stream (as many as it
    // has), walked by the frame lengths of ISO/IEC 11172-3 2.4.3.1.
    static QList<int> firstModes(const QString& file)
    {
        const QByteArray d = readFile(file);
        QList<int> modes;
        qsizetype at = 0;
        // The limit of at + 4 keeps the four header bytes inside the data; a stream that ends
        // earlier gives a shorter list.
        while (modes.size() < 3 && at + 4 <= d.size()) {
            const auto* b = reinterpret_cast<const uchar*>(d.constData() + at);
            const HeaderFields f = decodeFields(b);
            const int id = (b[1] >> 3) & 1, padding = (b[2] >> 1) & 1;
            const int kbps = bitrateKbps(id, f.layer, f.bitrateIndex);
            // Without a known rate or bit rate there is no frame length to step by, and a sampling
            // rate of 0 would be divided by below.
            if (f.sampleRate == 0 || kbps == 0)
                break;
            modes << f.mode;
            at += f.layer == 1 ? (12 * kbps * 1000 / f.sampleRate + padding) * 4
                               : 144 * kbps * 1000 / f.sampleRate + padding;
        }
        return modes;
    }

    // Wraps the elementary stream es into a container made by ffmpeg (or by hand from one).
    QString wrap(const QString& es, const QString& wrapper, const QString& name)
    {
        // Copies the audio without encoding it again, so the frames in the container still carry
        // the header fields of es. Where a test picture is added it comes first on the command
        // line, which makes the audio input 1 instead of 0. The result is the path of the new
        // file, or an empty string if a step failed or the wrapper name is unknown.
        const QString out = path(name);
        const QStringList in{"-i", es};
        const QStringList copy{"-map", "0:a", "-c:a", "copy"};
        const QStringList video{"-f", "lavfi", "-i", "testsrc=size=352x288:rate=25:d=1"};
        bool ok = false;
        if (wrapper == "mpeg")
            ok = ffmpeg(in + copy + QStringList{"-f", "mpeg", out});
        else if (wrapper == "vob")
            ok = ffmpeg(in + copy + QStringList{"-f", "vob", out});
        else if (wrapper == "dvd")
            ok = ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:d=1"} + in +
                        QStringList{"-map", "0:v", "-map", "1:a", "-target", "pal-dvd", "-c:a",
                                    "copy", out});
        else if (wrapper == "mpeg+video")
            ok = ffmpeg(video + in +
                        QStringList{"-map", "0:v", "-map", "1:a", "-c:v", "mpeg1video", "-c:a",
                                    "copy", "-f", "mpeg", out});
        else if (wrapper == "ts")
            ok = ffmpeg(in + copy + QStringList{"-f", "mpegts", out});
        else if (wrapper == "ts+video")
            ok = ffmpeg(video + in +
                        QStringList{"-map", "0:v", "-map", "1:a", "-c:v", "mpeg2video", "-c:a",
                                    "copy", "-f", "mpegts", out});
        else if (wrapper == "m2ts")
            ok = ffmpeg(in + copy + QStringList{"-f", "mpegts", "-mpegts_m2ts_mode", "1", out});
        else if (wrapper == "ts204") {
            // ffmpeg writes 188-byte packets into a side file, and each is copied with 16 zero
            // bytes behind it, where broadcast streams carry parity: 188 + 16 = 204. An incomplete
            // packet at the end is dropped.
            const QString ts = out + ".188";
            ok = ffmpeg(in + copy + QStringList{"-f", "mpegts", ts});
            const QByteArray d = readFile(ts);
            QByteArray padded;
            for (qsizetype i = 0; i + 188 <= d.size(); i += 188)
                padded += d.mid(i, 188) + QByteArray(16, '\0');
            ok = ok && writeFile(out, padded);
        } else if (wrapper == "junk+ts") {
            // Leading bytes full of sync-byte values: the packet grid is found by its pitch.
            const QString ts = out + ".188";
            ok = ffmpeg(in + copy + QStringList{"-f", "mpegts", ts});
            // Of the 157 bytes, the 53 at multiples of 3 are overwritten with their own index and
            // the other 104 stay 0x47. The index 0x47 is 71, no multiple of 3, so no overwritten
            // byte turns back into a sync byte. The first real packet starts at offset 157, so a
            // parser that takes the first 0x47 gets a wrong grid.
            QByteArray junk(157, char(0x47));
            for (qsizetype i = 0; i < junk.size(); i += 3)
                junk[i] = char(i);
            ok = ok && writeFile(out, junk + readFile(ts));
        } else if (wrapper == "mp4")
            ok = ffmpeg(in + copy + QStringList{"-f", "mp4", out});
        else if (wrapper == "mp4-faststart")
            ok = ffmpeg(in + copy + QStringList{"-f", "mp4", "-movflags", "+faststart", out});
        return ok ? out : QString();
    }

    static bool toolsFor(const QString& recipe)
    {
        // ffmpeg is needed for each recipe, since it makes the sound that both encoders read.
        if (!haveTool("ffmpeg"))
            return false;
        if (recipe.startsWith("twolame"))
            return haveTool("twolame");
        if (recipe.startsWith("mp2enc"))
            return haveTool("mp2enc");
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(lib.isValid(), lib.error.c_str());
        QVERIFY(dir.isValid());
    }

    // An expectedMode of -1 leaves the choice between stereo and joint stereo to the encoder.
    // index is the header's code for kbps and depends on the sampling rate: 160 kbit/s is index 14
    // at 24 kHz, where 192 is index 10 at 48 kHz. A protection of 0 means that a CRC is present.
    void elementaryFromTwolame_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("kbps");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("expectedMode");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("protection");
        QTest::addColumn<int>("privateBit");
        QTest::addColumn<int>("copyright");
        QTest::addColumn<int>("original");
        QTest::addColumn<int>("emphasis");
        QTest::addColumn<int>("preset");

        QTest::newRow("48 kHz stereo 192, the defaults")
            << 48000 << "s" << 192 << QStringList{} << 0 << 10 << 1 << 0 << 0 << 1 << 0
            << MPA_PRESET_MPEG1;
        QTest::newRow("44.1 kHz joint stereo 224 with CRC")
            << 44100 << "j" << 224 << QStringList{"-p"} << -1 << 11 << 0 << 0 << 0 << 1 << 0
            << MPA_PRESET_MPEG1;
        QTest::newRow("32 kHz dual channel 256, copyright, not original")
            << 32000 << "d" << 256 << QStringList{"-c", "-o"} << 2 << 12 << 1 << 0 << 1 << 0 << 0
            << MPA_PRESET_MPEG1;
        QTest::newRow("48 kHz mono 64, emphasis 50/15")
            << 48000 << "m" << 64 << QStringList{"-e", "5"} << 3 << 4 << 1 << 0 << 0 << 1 << 1
            << MPA_PRESET_MPEG1;
        QTest::newRow("48 kHz stereo 384, private bit, CCITT J.17")
            << 48000 << "s" << 384 << QStringList{"--private-ext", "-e", "c"} << 0 << 14 << 1 << 1
            << 0 << 1 << 3 << MPA_PRESET_MPEG1;
        QTest::newRow("44.1 kHz mono 32, the lowest rate")
            << 44100 << "m" << 32 << QStringList{} << 3 << 1 << 1 << 0 << 0 << 1 << 0
            << MPA_PRESET_MPEG1;
        QTest::newRow("24 kHz stereo 160, lower sampling frequency")
            << 24000 << "s" << 160 << QStringList{} << 0 << 14 << 1 << 0 << 0 << 1 << 0
            << MPA_PRESET_MPEG2;
        QTest::newRow("22.05 kHz mono 32 with CRC")
            << 22050 << "m" << 32 << QStringList{"-p"} << 3 << 4 << 0 << 0 << 0 << 1 << 0
            << MPA_PRESET_MPEG2;
        QTest::newRow("16 kHz joint stereo 64, copyright")
            << 16000 << "j" << 64 << QStringList{"-c"} << -1 << 8 << 1 << 0 << 1 << 1 << 0
            << MPA_PRESET_MPEG2;
        QTest::newRow("16 kHz dual channel 8") << 16000 << "d" << 8 << QStringList{} << 2 << 1 << 1
                                               << 0 << 0 << 1 << 0 << MPA_PRESET_MPEG2;
    }

    void elementaryFromTwolame()
    {
        QFETCH(int, rate);
        QFETCH(QString, mode);
        QFETCH(int, kbps);
        QFETCH(QStringList, options);
        QFETCH(int, expectedMode);
        QFETCH(int, index);
        QFETCH(int, protection);
        QFETCH(int, privateBit);
        QFETCH(int, copyright);
        QFETCH(int, original);
        QFETCH(int, emphasis);
        QFETCH(int, preset);
        if (!haveTool("twolame") || !haveTool("ffmpeg"))
            QB_TOOL_NEEDED("twolame and ffmpeg are needed");
        const QString es = twolame(rate, mode, kbps, options);
        QVERIFY(!es.isEmpty());

        // twolame marks a frame joint only when it uses intensity stereo, so a joint request may
        // give stereo frames: import reports joint stereo when one of the first three frames
        // (those it locks on) is joint, and stereo when all three are plain stereo.
        HeaderFields file = firstFrame(es);
        // Adjusts the expected mode before resolve copies it, because the library looks at three
        // frames and firstFrame at one. If the modes are 0, 0, 1, the file's first header says
        // stereo and the expected report is joint stereo.
        if (expectedMode < 0) {
            QVERIFY(file.mode == 0 || file.mode == 1);
            if (firstModes(es).contains(1))
                file.mode = 1;
        }
        const HeaderFields want = resolve(expectedFields(rate, 2, expectedMode, index, protection,
                                                         privateBit, copyright, original, emphasis),
                                          file);
        // Compares the encoder's output with the request before the library is asked, so a failure
        // here points to the tool and its options and one further down to the library.
        COMPARE_FIELDS(file, want);

        const Examination e = examine(lib, es);
        QCOMPARE(e.result, 0);
        QCOMPARE(e.info->file_valid, 1);
        QCOMPARE(e.info->audio_valid, 1);
        COMPARE_FIELDS(reported(*e.info), want);
        QCOMPARE(e.info->stream_type, preset);
        QCOMPARE(e.priv.container, int32_t(kContainerElementary));
        QCOMPARE(e.priv.frame_offset, qint64(0));
        QCOMPARE(e.priv.bitrate_kbps, kbps);
    }

    void layerOneFromMp2enc_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("kbps");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("protection");

        QTest::newRow("32 kHz stereo 384") << 32000 << 384 << QStringList{} << -1 << 12 << 1;
        QTest::newRow("44.1 kHz mono 192 with CRC")
            << 44100 << 192 << QStringList{"-m", "-e"} << 3 << 6 << 0;
        QTest::newRow("48 kHz stereo 448") << 48000 << 448 << QStringList{"-s"} << -1 << 14 << 1;
        QTest::newRow("48 kHz mono 128") << 48000 << 128 << QStringList{"-m"} << 3 << 4 << 1;
    }

    void layerOneFromMp2enc()
    {
        QFETCH(int, rate);
        QFETCH(int, kbps);
        QFETCH(QStringList, options);
        QFETCH(int, mode);
        QFETCH(int, index);
        QFETCH(int, protection);
        if (!haveTool("mp2enc") || !haveTool("ffmpeg"))
            QB_TOOL_NEEDED("mp2enc and ffmpeg are needed");
        const QString es = mp2enc(rate, kbps, options);
        QVERIFY(!es.isEmpty());
        const HeaderFields file = firstFrame(es);
        if (mode < 0)
            QVERIFY(file.mode == 0 || file.mode == 1);
        const HeaderFields want =
            resolve(expectedFields(rate, 1, mode, index, protection, -1, -1, -1, -1), file);
        COMPARE_FIELDS(file, want);

        const Examination e = examine(lib, es);
        QCOMPARE(e.result, 0);
        QCOMPARE(e.info->audio_valid, 1);
        COMPARE_FIELDS(reported(*e.info), want);
        QCOMPARE(e.info->stream_type, MPA_PRESET_MPEG1);
    }

    // Frames written here cover what the encoders cannot make: Layer I at the lower sampling
    // frequencies and every header bit.
    void writtenFrames_data()
    {
        QTest::addColumn<FrameSpec>("spec");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("preset");
        // The arguments are id, layer, sf, index and mode. An id of 0 selects the lower sampling
        // frequencies, so sf 0, 1 and 2 mean 22.05, 24 and 16 kHz there, and 44.1, 48 and 32 kHz
        // with id 1.
        auto spec = [](int id, int layer, int sf, int index, int mode) {
            FrameSpec s;
            s.id = id;
            s.layer = layer;
            s.sf = sf;
            s.index = index;
            s.mode = mode;
            return s;
        };
        FrameSpec s = spec(0, 1, 2, 14, 0);
        QTest::newRow("Layer I 16 kHz stereo 256") << s << "l1_16.mp2" << MPA_PRESET_MPEG2;
        // Assigning a whole new spec clears the flags set for the row before; changing single
        // fields instead would carry them over. The file names also vary the extension and its
        // case.
        s = spec(0, 1, 0, 8, 1);
        s.protection = 0;
        QTest::newRow("Layer I 22.05 kHz joint 128 with CRC")
            << s << "l1_22.mpa" << MPA_PRESET_MPEG2;
        s = spec(0, 1, 1, 3, 2);
        s.privateBit = 1;
        s.copyright = 1;
        s.original = 1;
        s.emphasis = 3;
        QTest::newRow("Layer I 24 kHz dual 56, private, copyright, original, CCITT")
            << s << "l1_24.MP2" << MPA_PRESET_MPEG2;
        s = spec(1, 1, 2, 1, 3);
        s.emphasis = 1;
        QTest::newRow("Layer I 32 kHz mono 32, emphasis 50/15")
            << s << "l1_32.mpa" << MPA_PRESET_MPEG1;
        s = spec(1, 1, 0, 14, 0);
        s.original = 1;
        QTest::newRow("Layer I 44.1 kHz stereo 448, original")
            << s << "l1_44.mp2" << MPA_PRESET_MPEG1;
        s = spec(1, 2, 1, 10, 3);
        s.protection = 0;
        s.privateBit = 1;
        s.copyright = 1;
        s.emphasis = 1;
        QTest::newRow("Layer II 48 kHz mono 192, every flag")
            << s << "l2_48.MPA" << MPA_PRESET_MPEG1;
    }

    void writtenFrames()
    {
        QFETCH(FrameSpec, spec);
        QFETCH(QString, name);
        QFETCH(int, preset);
        const QString file = path(name);
        // The library is compared with the spec itself and not with a decoded header, so no
        // encoder is needed and this test runs on a machine without the tools.
        QVERIFY(writeFile(file, silentStream(spec, 12)));
        const Examination e = examine(lib, file);
        QCOMPARE(e.result, 0);
        QCOMPARE(e.info->audio_valid, 1);
        COMPARE_FIELDS(reported(*e.info), fieldsOf(spec));
        QCOMPARE(e.info->sample_rate, sampleRateOf(spec));
        QCOMPARE(e.info->stream_type, preset);
    }

    // Mode and bit rate may change from frame to frame; the sampling frequency may not.
    void lockAcrossFrames_data()
    {
        // Each list is repeated over the six frames, so a list with one entry keeps that field
        // constant and a row varies one field at a time. The sampling frequencies 1, 0, 2, 1, 0, 2
        // never have two equal neighbours, so no pair of frames can start a lock.
        QTest::addColumn<QList<int>>("modes");
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<QList<int>>("sfs");
        QTest::addColumn<bool>("found");
        QTest::newRow("mode changes each frame")
            << QList<int>{1, 0, 3, 2, 1, 0} << QList<int>{12} << QList<int>{1} << true;
        QTest::newRow("bit rate changes each frame")
            << QList<int>{0} << QList<int>{12, 4, 9, 14, 1, 6} << QList<int>{1} << true;
        QTest::newRow("sampling frequency changes each frame")
            << QList<int>{0} << QList<int>{12} << QList<int>{1, 0, 2, 1, 0, 2} << false;
    }

    void lockAcrossFrames()
    {
        QFETCH(QList<int>, modes);
        QFETCH(QList<int>, indexes);
        QFETCH(QList<int>, sfs);
        QFETCH(bool, found);
        QByteArray stream;
        FrameSpec first;
        // The index wraps at the length of each list: with modes of six entries and indexes of
        // one, frame 4 gets modes[4] and indexes[0]. An empty list would divide by zero, so each
        // row gives at least one value.
        for (int i = 0; i < 6; ++i) {
            FrameSpec s;
            s.mode = modes[i % modes.size()];
            s.index = indexes[i % indexes.size()];
            s.sf = sfs[i % sfs.size()];
            if (i == 0)
                first = s;
            stream += silentFrame(s);
        }
        const QString file = path("changes.mp2");
        QVERIFY(writeFile(file, stream));
        const Examination e = examine(lib, file);
        QCOMPARE(e.result == 0, found);
        QCOMPARE(e.info->audio_valid, found ? 1 : 0);
        // The report has to describe the first frame, not the last one read. In the row with
        // changing modes the first frame is already joint, so the rule about joint frames among
        // the first three does not alter the expected value.
        if (found)
            COMPARE_FIELDS(reported(*e.info), fieldsOf(first));
    }

    // A joint stereo stream may start with plain stereo frames: a joint stereo frame among the
    // three that the lock reads makes the stream joint stereo; one after them is not seen.
    void jointAmongTheFirstFrames_data()
    {
        // A joint frame changes the report only if the first frame is plain stereo: 0, 0, 1 gives
        // 1, while 2, 1, 1 stays 2. The last row has two frames in the whole file, which is enough
        // to lock when the file ends right after them.
        QTest::addColumn<QList<int>>("modes");
        QTest::addColumn<int>("reported");
        QTest::newRow("second frame joint") << QList<int>{0, 1, 0, 0, 0} << 1;
        QTest::newRow("third frame joint") << QList<int>{0, 0, 1, 0, 0} << 1;
        QTest::newRow("fourth frame joint: not read") << QList<int>{0, 0, 0, 1, 1} << 0;
        QTest::newRow("dual channel first stays dual") << QList<int>{2, 1, 1, 1, 1} << 2;
        QTest::newRow("two frames, the second joint") << QList<int>{0, 1} << 1;
    }

    void jointAmongTheFirstFrames()
    {
        QFETCH(QList<int>, modes);
        QFETCH(int, reported);
        QByteArray stream;
        for (int mode : modes) {
            FrameSpec s;
            s.mode = mode;
            stream += silentFrame(s);
        }
        const QString file = path("joint.mp1");
        QVERIFY(writeFile(file, stream));
        const Examination e = examine(lib, file);
        QCOMPARE(e.result, 0);
        QCOMPARE(e.info->audio_valid, 1);
        QCOMPARE(e.info->channel_mode, reported);
    }

    // A syncword in other data is not a header unless a chain of frames follows it.
    void strayHeaderIsPassedOver_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        FrameSpec stray;
        stray.sf = 2; // 32 kHz: other constant fields than the real stream's
        stray.index = 1;
        const QByteArray strayFrame = silentFrame(stray);
        // The noise has no 0xFF, so the four planted bytes are the one place in it where a header
        // can be seen. Replacing four bytes by four keeps the prefix at 1000 bytes.
        QByteArray a = noise(1000, 1);
        a.replace(100, 4, strayFrame.left(4));
        QTest::newRow("stray header in noise") << a;
        // The stray frame is complete and the real stream follows at once, so its length leads to
        // a valid header. What gives it away is the sampling frequency, which differs from that of
        // the next frame.
        QTest::newRow("stray header whose length ends at the stream")
            << (noise(333, 2) + strayFrame);
        // Two matching frames followed by noise must not count as a stream, although a file that
        // ends after two frames does lock in jointAmongTheFirstFrames.
        QTest::newRow("two stray frames, then noise") << (strayFrame + strayFrame + noise(500, 3));
        // With the same fields as the real stream, this header cannot be told apart by its
        // contents, and a comparison of the fields alone would pass on it too. The check of
        // frame_offset in the test shows whether the right one was used.
        FrameSpec same = realStream(); // the real stream's header, but no chain behind it
        QByteArray b = noise(800, 4);
        b.replace(10, 4, silentFrame(same).left(4));
        QTest::newRow("header like the stream's, not followed by a frame") << b;
    }

    void strayHeaderIsPassedOver()
    {
        QFETCH(QByteArray, prefix);
        const FrameSpec real = realStream();
        const QString file = path("stray.mp2");
        QVERIFY(writeFile(file, prefix + silentStream(real, 8)));
        const Examination e = examine(lib, file);
        QCOMPARE(e.result, 0);
        COMPARE_FIELDS(reported(*e.info), fieldsOf(real));
        // The offset must be that of the first real frame. The prefix may therefore not end in
        // bytes that form a chain with the stream, or the lock would correctly come earlier.
        QCOMPARE(e.priv.frame_offset, qint64(prefix.size()));
    }

    void id3TagsAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("tags");
        // Tag bodies hold a chain of frames of another kind, which only a parser that reads the
        // tag as audio would take.
        FrameSpec decoy;
        // The decoy's sampling frequency and bit rate differ from those of the twolame stream, so
        // a report taken from inside a tag fails the comparison. id3Tag cuts the four frames if
        // the body is shorter than they are.
        decoy.sf = 2;
        decoy.index = 3;
        const QByteArray decoys = silentStream(decoy, 4);
        QTest::newRow("ID3v2.3 tag") << id3Tag(2000, false, decoys);
        QTest::newRow("ID3v2.4 tag with footer") << id3Tag(700, true, decoys);
        QTest::newRow("two tags") << (id3Tag(100, false) + id3Tag(900, false, decoys));
        // This tag is larger than the cap of 256 KiB, so reading through it could not reach the
        // audio; its size has to be used to seek past it.
        QTest::newRow("1 MiB tag") << id3Tag(1 << 20, false, decoys);
    }

    void id3TagsAreSkipped()
    {
        QFETCH(QByteArray, tags);
        if (!haveTool("twolame") || !haveTool("ffmpeg"))
            QB_TOOL_NEEDED("twolame and ffmpeg are needed");
        const QString es = twolame(48000, "d", 256, {"-p", "-c"});
        QVERIFY(!es.isEmpty());
        const QString file = path("tagged.mp2");
        QVERIFY(writeFile(file, tags + readFile(es)));
        const Examination e = examine(lib, file);
        QCOMPARE(e.result, 0);
        COMPARE_FIELDS(reported(*e.info), firstFrame(es));
        // tags.size() includes headers and the footer, so an error of 10 bytes in skipping a tag
        // would show here if the search for a frame did not start at the right byte.
        QCOMPARE(e.priv.frame_offset, qint64(tags.size()));
        // Far below the cap on purpose: with the 1 MiB tag it proves that the body is skipped and
        // not read.
        QVERIFY(e.priv.bytes_read < 64 * 1024);
    }

    void containers_data()
    {
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QString>("wrapper");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("container");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("packetSize");

        // Rows that use the same recipe text get the same encoded file from made, so the encoders
        // run once for each of these five strings. The text has to be identical for that, down to
        // the order of the options.
        const QString l2 = "twolame:48000:s:224:-p,--private-ext";
        const QString joint = "twolame:44100:j:192:-c,-o";
        const QString dual = "twolame:32000:d:384:-e,5";
        const QString lsf = "twolame:24000:m:64:-p";
        const QString l1 = "mp2enc:48000:384:";
        // Copied into int variables because a value streamed into a row must have exactly the type
        // of its column, and the container column is int.
        const int ps = kContainerProgramStream, ts = kContainerTransportStream, mp4 = kContainerMp4;

        QTest::newRow("program stream, MPEG-1 pack") << l2 << "mpeg"
                                                     << "a.mpg" << ps << MPA_PRESET_MPEG1 << 0;
        QTest::newRow("program stream, MPEG-1 pack with video, 44.1 kHz joint")
            << joint << "mpeg+video"
            << "b.mpeg" << ps << MPA_PRESET_MPEG1 << 0;
        QTest::newRow("program stream, MPEG-1 pack, lower sampling frequency")
            << lsf << "mpeg"
            << "c.m2p" << ps << MPA_PRESET_MPEG2 << 0;
        QTest::newRow("program stream, MPEG-2 pack (vob muxer)")
            << dual << "vob"
            << "d.vob" << ps << MPA_PRESET_MPEG2 << 0;
        QTest::newRow("program stream, DVD with navigation packs")
            << l2 << "dvd"
            << "e.mpg" << ps << MPA_PRESET_MPEG2_DVD << 0;
        QTest::newRow("program stream, Layer I") << l1 << "mpeg"
                                                 << "f.mpg" << ps << MPA_PRESET_MPEG1 << 0;
        QTest::newRow("transport stream, 188-byte packets")
            << l2 << "ts"
            << "g.ts" << ts << MPA_PRESET_MPEG2_DVB << 188;
        QTest::newRow("transport stream with video, 32 kHz dual")
            << dual << "ts+video"
            << "h.ts" << ts << MPA_PRESET_MPEG2_DVB << 188;
        QTest::newRow("transport stream, 192-byte packets")
            << joint << "m2ts"
            << "i.m2t" << ts << MPA_PRESET_MPEG2_DVB << 192;
        QTest::newRow("transport stream, 204-byte packets")
            << l2 << "ts204"
            << "j.trp" << ts << MPA_PRESET_MPEG2_DVB << 204;
        QTest::newRow("transport stream after 157 bytes of junk")
            << joint << "junk+ts"
            << "p.ts" << ts << MPA_PRESET_MPEG2_DVB << 188;
        // The preset does not follow from the container alone: the same kind of stream gives the
        // DVB preset at 32 kHz and above, and the plain MPEG-2 preset at 24 kHz. A packetSize of 0
        // marks the containers that have no fixed packet grid.
        QTest::newRow("transport stream, lower sampling frequency")
            << lsf << "ts"
            << "k.TS" << ts << MPA_PRESET_MPEG2 << 188;
        QTest::newRow("transport stream, Layer I as private data (type 0x06)")
            << l1 << "ts"
            << "l.ts" << ts << MPA_PRESET_MPEG2_DVB << 188;
        QTest::newRow("MP4, moov after mdat") << l2 << "mp4"
                                              << "m.mp4" << mp4 << MPA_PRESET_MPEG2 << 0;
        QTest::newRow("MP4, moov first, 32 kHz dual") << dual << "mp4-faststart"
                                                      << "n.m4p" << mp4 << MPA_PRESET_MPEG2 << 0;
        QTest::newRow("MP4, lower sampling frequency (object type 0x69)")
            << lsf << "mp4"
            << "o.mp4" << mp4 << MPA_PRESET_MPEG2 << 0;
    }

    void containers()
    {
        QFETCH(QString, recipe);
        QFETCH(QString, wrapper);
        QFETCH(QString, name);
        QFETCH(int, container);
        QFETCH(int, preset);
        QFETCH(int, packetSize);
        if (!toolsFor(recipe))
            QB_TOOL_NEEDED("the encoder and ffmpeg are needed");
        const QString es = source(recipe);
        QVERIFY(!es.isEmpty());
        const QString file = wrap(es, wrapper, name);
        QVERIFY(!file.isEmpty());

        // The first frame in the container, as ffprobe sees it, carries the parameters the
        // stream was made with; only the mode may differ from the stream's first frame, which
        // ffmpeg drops when the next frame changes the mode.
        HeaderFields first;
        // ffprobe gives a view of the file that is independent of the library. Comparing it with
        // the encoder's stream first shows that the wrapping kept the header fields, so a later
        // mismatch is the library's.
        QVERIFY(ffprobeFirstFrame(file, first));
        HeaderFields expected = firstFrame(es);
        expected.mode = first.mode;
        COMPARE_FIELDS(first, expected);

        const Examination e = examine(lib, file);
        QCOMPARE(e.result, 0);
        QCOMPARE(e.info->file_valid, 1);
        QCOMPARE(e.info->audio_valid, 1);
        COMPARE_FIELDS(reported(*e.info), first);
        QCOMPARE(e.info->stream_type, preset);
        QCOMPARE(e.priv.container, container);
        QCOMPARE(e.priv.packet_size, packetSize);
        // The reported offset holds that frame's header.
        const QByteArray d = readFile(file);
        // Bounds are checked before the four bytes at the offset are decoded below, so a wrong
        // offset fails the test instead of reading outside the array.
        QVERIFY(e.priv.frame_offset >= 0 && e.priv.frame_offset + 4 <= d.size());
        COMPARE_FIELDS(
            decodeFields(reinterpret_cast<const uchar*>(d.constData()) + e.priv.frame_offset),
            first);
        QVERIFY(e.priv.bytes_read <= qint64(kReadCap));
    }

    void dvdFolder_data()
    {
        QTest::addColumn<QString>("ifo");
        QTest::addColumn<bool>("lowerCase");
        QTest::addColumn<bool>("withVob");
        QTest::newRow("title set information file") << "VTS_01_0.IFO" << false << true;
        QTest::newRow("video manager information file") << "VIDEO_TS.IFO" << false << true;
        QTest::newRow("lower-case names") << "vts_01_0.ifo" << true << true;
        QTest::newRow("information file without its VOB") << "VTS_01_0.IFO" << false << false;
    }

    void dvdFolder()
    {
        QFETCH(QString, ifo);
        QFETCH(bool, lowerCase);
        QFETCH(bool, withVob);
        if (!haveTool("dvdauthor") || !haveTool("twolame") || !haveTool("ffmpeg"))
            QB_TOOL_NEEDED("dvdauthor, twolame and ffmpeg are needed");
        const QString es = twolame(48000, "d", 256, {"-p", "-c"});
        QVERIFY(!es.isEmpty());
        const QString dvd = path("dvd");
        // The DVD folder is made by the first row that gets here and used again by the later ones.
        // The presence of the VOB is taken as the sign that it was built.
        if (!QFileInfo::exists(dvd + "/VIDEO_TS/VTS_01_1.VOB")) {
            const QString title = wrap(es, "dvd", "title.mpg");
            QVERIFY(!title.isEmpty());
            // The first run writes the title set, and the second, with -T, writes the table of
            // contents VIDEO_TS.IFO for it. They must run in this order, since the second one
            // describes the title sets it finds.
            QVERIFY(runTool("dvdauthor", {"-o", dvd, "-t", title}, {}, {"VIDEO_FORMAT=PAL"}));
            QVERIFY(runTool("dvdauthor", {"-o", dvd, "-T"}, {}, {"VIDEO_FORMAT=PAL"}));
        }
        QString folder = dvd + "/VIDEO_TS";
        const QString variant = QStringLiteral("%1_%2").arg(lowerCase).arg(withVob);
        // Variants are made in a folder of their own, so the original stays complete for the other
        // rows. The folder name carries both flags, which keeps the lower-case copy apart from the
        // one without VOBs.
        if (lowerCase || !withVob) {
            folder = path("dvd_" + variant);
            QDir().mkpath(folder);
            for (const QString& f : QDir(dvd + "/VIDEO_TS").entryList(QDir::Files)) {
                if (!withVob && f.endsWith(".VOB"))
                    continue;
                const QString target = folder + '/' + (lowerCase ? f.toLower() : f);
                // QFile::copy refuses to overwrite, so a file left from an earlier use of the
                // folder would make the copy fail.
                QFile::remove(target);
                QVERIFY(QFile::copy(dvd + "/VIDEO_TS/" + f, target));
            }
        }
        const Examination e = examine(lib, folder + '/' + ifo);
        QCOMPARE(e.info->file_valid, 1);
        QCOMPARE(e.priv.container, int32_t(kContainerDvdIfo));
        // Without the VOB the information file is still recognised, so file_valid stays 1 while
        // the result is the one for missing audio. The checks below need the VOB.
        if (!withVob) {
            QCOMPARE(e.result, int32_t(kResultNoAudio));
            QCOMPARE(e.info->audio_valid, 0);
            return;
        }
        QCOMPARE(e.result, 0);
        QCOMPARE(e.info->audio_valid, 1);
        COMPARE_FIELDS(reported(*e.info), firstFrame(es));
        QCOMPARE(e.info->stream_type, MPA_PRESET_MPEG2_DVD);
        // 0xC0 is the first MPEG audio stream id in a program stream, and the title has one audio
        // track.
        QCOMPARE(e.priv.stream_id, 0xC0);
        QVERIFY(e.priv.bytes_read <= qint64(kReadCap));
    }

    // No tool writes MPEG audio into MXF: the file is built here, frame-wrapped, a picture
    // element beside each sound element and a fill item holding a decoy chain of frames.
    void mxfEssence_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("named .mxf") << "essence.mxf";
        QTest::newRow("named .bin, found by its partition key") << "essence.bin";
    }

    void mxfEssence()
    {
        QFETCH(QString, name);
        FrameSpec sound;
        sound.layer = 2;
        sound.sf = 1;
        sound.index = 11;
        sound.mode = 1;
        sound.original = 1;
        FrameSpec decoy;
        decoy.sf = 2;
        decoy.index = 5;
        // Writes a length in the long form: 0x83 says that three bytes follow, and mid(1) drops
        // the highest of the four from be32. A length of 88 becomes 83 00 00 58. Values of 2^24
        // and above would lose their top bits.
        auto ber4 = [](int n) { return QByteArray(1, char(0x83)) + be32(quint32(n)).mid(1); };
        const QByteArray partition = QByteArray::fromHex("060e2b34020501010d01020101020400") +
                                     ber4(88) + QByteArray(88, '\0');
        const QByteArray fillKey = QByteArray::fromHex("060e2b34010101020301021001000000");
        const QByteArray pictureKey = QByteArray::fromHex("060e2b34010201010d01030115010501");
        const QByteArray soundKey = QByteArray::fromHex("060e2b34010201010d01030116010101");
        const QByteArray decoys = silentStream(decoy, 4);
        // The noise in front means that the partition key is not at offset 0, so the library has
        // to search for it. The fill item comes before the first sound element: a scan for raw
        // frames would meet the decoys first and report their 32 kHz.
        QByteArray file = noise(300, 9) + partition + fillKey + ber4(decoys.size()) + decoys;
        for (int i = 0; i < 6; ++i) {
            const QByteArray picture = noise(500, 20 + i);
            // Each sound element holds one whole frame, with a picture element in between. A
            // frame's length therefore leads to a key and not to the next header, and the frames
            // have to be followed through the elements.
            const QByteArray frame = silentFrame(sound);
            file += pictureKey + ber4(picture.size()) + picture;
            file += soundKey + ber4(frame.size()) + frame;
        }
        const QString p = path(name);
        QVERIFY(writeFile(p, file));
        const Examination e = examine(lib, p);
        QCOMPARE(e.result, 0);
        QCOMPARE(e.priv.container, int32_t(kContainerMxf));
        COMPARE_FIELDS(reported(*e.info), fieldsOf(sound));
        QCOMPARE(e.info->stream_type, MPA_PRESET_MPEG1);
    }

    void layerThreeIsReported_data()
    {
        QTest::addColumn<FrameSpec>("spec");
        QTest::addColumn<int>("preset");
        // One spec serves both rows and is changed in between, so the second row keeps layer 3
        // from here. Index 9 means 128 kbit/s with id 1, while index 8 means 64 kbit/s with id 0.
        FrameSpec s;
        s.layer = 3;
        s.sf = 0;
        s.index = 9;
        QTest::newRow("Layer III 44.1 kHz 128") << s << MPA_PRESET_MPEG1;
        s.id = 0;
        s.sf = 1;
        s.index = 8;
        s.mode = 3;
        QTest::newRow("Layer III 24 kHz mono 64") << s << MPA_PRESET_MPEG2;
    }

    void layerThreeIsReported()
    {
        QFETCH(FrameSpec, spec);
        QFETCH(int, preset);
        const QString file = path("layer3.mp3");
        QVERIFY(writeFile(file, silentStream(spec, 6)));
        const Examination e = examine(lib, file);
        QCOMPARE(e.result, 0);
        QCOMPARE(e.info->audio_valid, 1);
        QCOMPARE(e.info->layer, 3);
        COMPARE_FIELDS(reported(*e.info), fieldsOf(spec));
        QCOMPARE(e.info->stream_type, preset);
    }

    // An encoder's tag frame (LAME's "Info", Xing's "Xing") before the audio: its header is
    // written at a nominal rate in plain stereo, so the stream's own are those of the next frame.
    void layerThreeTagFrameIsSkipped_data()
    {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<int>("tagOffset"); // after the header, in the tag frame
        // An MPEG-1 stereo frame has 32 bytes of side information after its header, and the Info
        // and Xing tags sit right behind it. VBRI has the same fixed distance, so one value fits
        // the three rows.
        QTest::newRow("Info") << QByteArray("Info") << 32;
        QTest::newRow("Xing") << QByteArray("Xing") << 32;
        QTest::newRow("VBRI") << QByteArray("VBRI") << 32;
    }

    void layerThreeTagFrameIsSkipped()
    {
        QFETCH(QByteArray, tag);
        QFETCH(int, tagOffset);
        FrameSpec tagSpec;
        tagSpec.layer = 3;
        tagSpec.index = 5; // 64 kbit/s, stereo
        // A copy of the tag frame's spec, changed in bit rate and mode alone. The two kinds of
        // frame agree on layer and sampling frequency, so they form one chain, and only the tag
        // tells the first frame from the audio.
        FrameSpec audio = tagSpec;
        audio.index = 9; // 128 kbit/s, joint stereo
        audio.mode = 1;
        QByteArray tagFrame = silentFrame(tagSpec);
        // The tag overwrites as many bytes as it has, starting at 4 + 32 = 36, so the frame keeps
        // its length and the next header stays where the chain expects it.
        tagFrame.replace(4 + tagOffset, tag.size(), tag);
        const QString file = path("tagged.mp3");
        QVERIFY(writeFile(file, tagFrame + silentStream(audio, 5)));
        const Examination e = examine(lib, file);
        QCOMPARE(e.result, 0);
        COMPARE_FIELDS(reported(*e.info), fieldsOf(audio));
        QCOMPARE(e.priv.frame_offset, qint64(tagFrame.size()));
    }

    // The extension picks the first parser only; the content decides.
    void containerFoundByEvidence_data()
    {
        // An empty wrapper stands for the bare elementary stream, which the test copies under the
        // misleading name instead of calling wrap.
        QTest::addColumn<QString>("wrapper");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("container");
        QTest::newRow("transport stream named .mpg")
            << "ts"
            << "ts_as.mpg" << int(kContainerTransportStream);
        QTest::newRow("program stream named .mp4") << "mpeg"
                                                   << "ps_as.mp4" << int(kContainerProgramStream);
        QTest::newRow("MP4 named .ts") << "mp4"
                                       << "mp4_as.ts" << int(kContainerMp4);
        QTest::newRow("elementary stream named .m2p") << ""
                                                      << "es_as.m2p" << int(kContainerElementary);
        QTest::newRow("204-byte transport stream named .dat")
            << "ts204"
            << "ts_as.dat" << int(kContainerTransportStream);
        QTest::newRow("program stream without extension")
            << "vob"
            << "ps_noext" << int(kContainerProgramStream);
    }

    void containerFoundByEvidence()
    {
        QFETCH(QString, wrapper);
        QFETCH(QString, name);
        QFETCH(int, container);
        if (!haveTool("twolame") || !haveTool("ffmpeg"))
            QB_TOOL_NEEDED("twolame and ffmpeg are needed");
        const QString es = twolame(44100, "s", 160, {"-e", "c"});
        QVERIFY(!es.isEmpty());
        QString file;
        if (wrapper.isEmpty()) {
            file = path(name);
            QFile::remove(file);
            QVERIFY(QFile::copy(es, file));
        } else {
            // wrap names the muxer for each wrapper used in these rows, so the .tmp extension does
            // not affect what ffmpeg writes. The file gets its misleading name afterwards.
            const QString wrapped = wrap(es, wrapper, "evidence_" + wrapper + ".tmp");
            QVERIFY(!wrapped.isEmpty());
            file = path(name);
            // QFile::rename does not replace an existing file, so the target is removed first.
            QFile::remove(file);
            QVERIFY(QFile::rename(wrapped, file));
        }
        const Examination e = examine(lib, file);
        QCOMPARE(e.result, 0);
        QCOMPARE(e.priv.container, container);
        COMPARE_FIELDS(reported(*e.info), firstFrame(es));
        QVERIFY(e.priv.bytes_read <= qint64(kReadCap));
    }

    // A second examination with the same record reports only what it found itself.
    void recordIsRefreshed()
    {
        FrameSpec s;
        const QString good = path("refresh.mp2");
        QVERIFY(writeFile(good, silentStream(s, 4)));
        MPAStreamInfo* info = new MPAStreamInfo;
        std::unique_ptr<MPAStreamInfo> guard(info);
        std::memset(info, 0, sizeof *info);
        lib.init(info);
        // The record holds a bare pointer into this array, so name has to live until the last use
        // of info.
        QByteArray name = QFile::encodeName(good);
        info->file_name = name.constData();
        QCOMPARE(lib.getInfo(info), 0);
        QCOMPARE(info->audio_valid, 1);
        // The assignment gives name another buffer, which leaves the old pointer in the record
        // invalid. It has to be set again before the next call.
        name = QFile::encodeName(path("missing.mp2"));
        info->file_name = name.constData();
        QVERIFY(lib.getInfo(info) != 0);
        QCOMPARE(info->file_valid, 0);
        QCOMPARE(info->audio_valid, 0);
        QCOMPARE(info->sample_rate, 0);
        QCOMPARE(info->layer, 0);
        // QCOMPARE compares the text of two C strings, not their addresses.
        QCOMPARE(info->file_name, name.constData());
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The class is declared
// in a source file, so its moc output is included after it.
QTEST_GUILESS_MAIN(MpegInStreams)
#include "tst_mpegin_streams.moc"
