// SPDX-License-Identifier: MIT
// The stream-information library on empty, truncated, random and hostile files, on arguments it
// must refuse, and on huge sparse files, of which it reads at most its cap of 256 KiB.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "mpegin_fixture.h"
#include "require_tool.h"

using namespace qb::mpegin;

namespace {

constexpr qint64 kGiB = qint64(1) << 30;
// Reading /proc/self/io itself and the test's own bookkeeping between the two snapshots.
constexpr qint64 kProcSlack = 4096;

// The fixed seed gives the same bytes on each run, so a failing row can be repeated. The bound is
// exclusive: values go from 0 to 255, and stray 0xFF bytes are wanted here.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out(size, '\0');
    for (char& c : out)
        c = char(rng.bounded(256));
    return out;
}

QByteArray mpeg1Pack()
{
    // pack_start_code, '0010' SCR, mux rate, markers (ISO/IEC 11172-1 2.4.3.2).
    return QByteArray::fromHex("000001ba2100010001800001");
}

// Builds one 188-byte packet with a 4-byte header and no adaptation field. The PID is split over
// two bytes: 0x100 with unitStart gives 0x41 0x00. The continuity counter is cut to 4 bits, so a
// caller may pass a running index; 17 becomes 1.
QByteArray tsPacket(quint16 pid, bool unitStart, const QByteArray& payload, quint8 cc = 0)
{
    QByteArray p(4, '\0');
    p[0] = 0x47;
    p[1] = char((unitStart ? 0x40 : 0) | ((pid >> 8) & 0x1F));
    p[2] = char(pid);
    p[3] = char(0x10 | (cc & 0x0F));
    p += payload.left(184);
    // Because of left(184) the count here is never negative, and a full payload gives an empty
    // pad. A shorter one is filled at its end, so a reader takes the 0xFF bytes as payload.
    p.append(QByteArray(188 - p.size(), char(0xFF)));
    return p;
}

} // namespace

// The tests write a file into the temporary folder or pass a bad argument, run the library on it,
// and check the result code, the validity flags, the reason or the bytes read. A slot ending in
// _data fills the rows for the slot named before the suffix, which Qt Test then runs once for each
// row.
class MpegInRobustness : public QObject
{
    Q_OBJECT

private:
    MpegInLibrary lib;
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    // Qt Test runs this first and skips the test slots if it fails, so they use lib and dir
    // without checking them again.
    void initTestCase()
    {
        QVERIFY2(lib.isValid(), lib.error.c_str());
        QVERIFY(dir.isValid());
    }

    void refusedArguments()
    {
        QCOMPARE(lib.getInfo(nullptr) != 0, true);
        lib.init(nullptr); // must not crash

        auto info = std::make_unique<MPAStreamInfo>();
        // The first getInfo below needs a null file_name, which zeroing the record provides.
        std::memset(info.get(), 0, sizeof(MPAStreamInfo));
        lib.init(info.get());
        QVERIFY(lib.getInfo(info.get()) != 0); // no file name
        QCOMPARE(info->file_valid, 0);
        info->file_name = "";
        QVERIFY(lib.getInfo(info.get()) != 0);

        const Examination missing = examine(lib, path("missing.mp2"));
        QCOMPARE(missing.result, int32_t(kResultCannotOpen));
        const Examination folder = examine(lib, dir.path());
        QCOMPARE(folder.result, int32_t(kResultCannotOpen));
        // A folder named like a media file: the extension must not change the answer given for the
        // plain folder above.
        QDir().mkpath(path("folder.mpg"));
        QCOMPARE(examine(lib, path("folder.mpg")).result, int32_t(kResultCannotOpen));
    }

    // Opening a FIFO must neither block nor read from it.
    void fifoIsRefused()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows has no named pipes in the file system");
#else
        const QString fifo = path("pipe.mp2");
        // Nothing opens the pipe for writing, so an ordinary blocking open for reading would wait
        // for ever and hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const Examination e = examine(lib, fifo);
        QCOMPARE(e.result, int32_t(kResultCannotOpen));
#endif
    }

    // The recognised column says whether a container must be accepted (file_valid 1) although it
    // yields no audio. None of these rows may give audio, so a file with a usable stream does not
    // belong here.
    void hostileFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("recognised");

        for (const char* ext : {"mp2", "mpg", "ts", "mp4", "mxf", "ifo", "xyz"}) {
            QTest::addRow("empty .%s", ext)
                << QStringLiteral("empty.%1").arg(ext) << QByteArray() << false;
            QTest::addRow("random bytes .%s", ext)
                << QStringLiteral("random.%1").arg(ext) << randomBytes(96 * 1024, 7) << false;
        }
        QTest::newRow("three bytes of a header")
            << "short.mp2" << QByteArray::fromHex("fffd84") << false;
        QTest::newRow("one frame cut short")
            << "cut.mp2" << silentFrame(FrameSpec{}).left(200) << false;
        QTest::newRow("zeros") << "zeros.mpg" << QByteArray(300 * 1024, '\0') << false;

        FrameSpec s;
        const QByteArray frames = silentStream(s, 6);
        // Each size byte of the tag carries 7 bits, so four times 0x7F is 2^28 - 1 = 268435455
        // bytes. The frames lie inside the claimed tag and must not be reported. The length 10 is
        // passed because the literal holds zero bytes, at which the constructor would otherwise
        // stop.
        QTest::newRow("ID3 tag claiming 256 MiB")
            << "endless.mp2" << (QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10) + frames)
            << false;
        QTest::newRow("ID3 tag reaching exactly to the end")
            << "tagonly.mp2"
            << (QByteArray("ID3\x03\x00\x00\x00\x00\x00", 9) + char(frames.size()) +
                frames.left(127))
            << false;

        // MP4
        const QByteArray ftyp = mp4Ftyp();
        QTest::newRow("MP4 moov claiming 4 GiB")
            << "big.mp4" << (ftyp + be32(0xFFFFFFF0u) + "moov" + box("trak", QByteArray(64, 'x')))
            << true;
        // A 32-bit size of 1 means that the real size follows the type as 64 bits. 2^63 does not
        // fit a signed 64-bit integer: taken as one it is negative, and adding it to an offset
        // would move backwards.
        QTest::newRow("MP4 box with a 2^63 largesize")
            << "large.mp4"
            << (ftyp + be32(1) + "moov" + be64(quint64(1) << 63) + QByteArray(64, '\0')) << true;
        // A box size counts its own 8 header bytes, so 4 is impossible. A walk that used it would
        // step into this box's type field.
        QTest::newRow("MP4 box smaller than its header")
            << "tiny.mp4" << (ftyp + be32(4) + "moov" + QByteArray(64, '\0')) << true;
        QTest::newRow("MP4 chunk offset past the end")
            << "stco.mp4" << (ftyp + mp4AudioMoov(0xFFFFFF00u, 576, 3, false)) << true;
        QTest::newRow("MP4 64-bit chunk offset past the end")
            << "co64.mp4" << (ftyp + mp4AudioMoov(quint64(1) << 62, 576, 3, true)) << true;
        // The loop puts trak innermost (i = 0) and moov outermost (i = 199), so the top level
        // looks like that of an ordinary file and the depth shows only on the way in.
        QByteArray nested = box("stbl", fullBox("stsd", be32(1) + be32(0x7FFFFFFF) + "mp4a"));
        for (int i = 0; i < 200; ++i)
            nested = box(i % 2 ? "moov" : "trak", nested);
        QTest::newRow("MP4 boxes nested 200 deep, stsd entry claiming 2 GiB")
            << "deep.mp4" << (ftyp + nested) << true;
        // The chunk offset equals the size of ftyp, which is where moov itself starts. The file
        // has no sample data, so it gives no audio even to a parser that gets past the descriptor.
        QByteArray moov = mp4AudioMoov(quint64(ftyp.size()), 576, 3, false);
        // The position found is that of the box type. Four type bytes and four bytes of version
        // and flags come first, so the descriptor's tag is at +8 and its length starts at +9. The
        // top bit of each 0xFF says that another length byte follows.
        const int esds = moov.indexOf("esds");
        moov[esds + 9] = char(0xFF); // ES_Descriptor length bytes that never end
        moov[esds + 10] = char(0xFF);
        moov[esds + 11] = char(0xFF);
        moov[esds + 12] = char(0xFF);
        QTest::newRow("MP4 esds with a broken descriptor length")
            << "esds.mp4" << (ftyp + moov) << true;

        // Program streams
        FrameSpec l2;
        l2.layer = 2;
        l2.index = 11;
        // Two frames and a few bytes: too short a chain for the fallback scan of the raw bytes,
        // so only a parser that used the broken packet would find audio.
        const QByteArray l2frames = silentStream(l2, 2) + QByteArray(10, '\x11');
        QTest::newRow("PES length past the end of the file")
            << "pes.mpg" << (mpeg1Pack() + QByteArray::fromHex("000001c0ffff0f") + l2frames)
            << true;
        QByteArray packs;
        for (int i = 0; i < 5000; ++i)
            packs += mpeg1Pack();
        QTest::newRow("pack headers only") << "packs.mpg" << packs << true;
        // The packet length is 10, of which the two flag bytes and the length byte leave 7. The
        // header data claims 255, so the payload size would be 7 - 255 = -248, a huge number if
        // kept unsigned.
        QTest::newRow("PES header data length past the packet")
            << "pesheader.mpg"
            << (mpeg1Pack() + QByteArray::fromHex("000001c0000a80c0ff") + QByteArray(7, '\0') +
                mpeg1Pack())
            << true;

        // Transport streams
        QByteArray pat = QByteArray::fromHex("0000b3ff0001c10000"); // section_length 0x3FF
        QByteArray ts;
        for (int i = 0; i < 40; ++i)
            ts += tsPacket(0, i == 0, pat + QByteArray(170, char(0xAA)), quint8(i));
        QTest::newRow("PAT section longer than the data") << "pat.ts" << ts << true;
        QByteArray ts2;
        for (int i = 0; i < 40; ++i) {
            QByteArray p = tsPacket(0x100, true, QByteArray(), quint8(i));
            p[3] = char(0x30); // adaptation field and payload
            // The largest length that fits is 183: 188 less the 4 header bytes and this byte. With
            // 255 the payload would begin at 4 + 1 + 255 = 260, 72 bytes behind the packet's end.
            p[4] = char(0xFF); // adaptation_field_length past the packet
            ts2 += p;
        }
        QTest::newRow("adaptation field longer than the packet") << "adapt.ts" << ts2 << true;
        QByteArray ts3;
        // PAT naming PMT 0x20, a PMT naming an audio PID whose PES length points past the end.
        const QByteArray patOk =
            QByteArray::fromHex("0000b00d0001c100000001e020") + QByteArray(4, '\0');
        const QByteArray pmt =
            QByteArray::fromHex("0002b0120001c10000e100f00003e100f000") + QByteArray(4, '\0');
        ts3 += tsPacket(0, true, patOk) + tsPacket(0x20, true, pmt);
        // The first payload is 14 bytes of PES header and 170 of noise, exactly the 184 that fit;
        // the later packets end in 14 bytes of padding. Seeds 30 to 33 give each packet noise of
        // its own.
        for (int i = 0; i < 4; ++i)
            ts3 += tsPacket(
                0x100, i == 0,
                (i == 0 ? QByteArray::fromHex("000001c0ffff8080052100010001") : QByteArray()) +
                    randomBytes(170, 30 + i),
                quint8(i));
        QTest::newRow("PMT stream of noise") << "noise.ts" << ts3 << true;
        QTest::newRow("sync bytes only") << "sync.ts" << QByteArray(64 * 1024, 0x47) << true;

        // MXF
        const QByteArray partitionKey = QByteArray::fromHex("060e2b34020501010d01020101020400");
        // 0x88 announces eight length bytes. With each of them 0xFF the length is 2^64 - 1, or -1
        // as a signed number, so adding it to the position would wrap or step back.
        QTest::newRow("MXF BER length of eight 0xFF bytes")
            << "ber.mxf"
            << (partitionKey + QByteArray::fromHex("88ffffffffffffffff") + frames.left(300))
            << true;
        QTest::newRow("MXF partition key only") << "key.mxf" << partitionKey << true;

        // DVD
        QTest::newRow("IFO identifier without a title set")
            << "VTS_03_0.IFO" << QByteArray("DVDVIDEO-VTS") << true;
    }

    void hostileFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, recognised);
        const QString file = path(name);
        QVERIFY(writeFile(file, content));
        const Examination e = examine(lib, file);
        QVERIFY(e.result != 0);
        QCOMPARE(e.info->audio_valid, 0);
        QCOMPARE(e.info->file_valid, recognised ? 1 : 0);
        QCOMPARE(e.result, recognised ? int32_t(kResultNoAudio) : int32_t(kResultUnrecognised));
        QVERIFY(e.priv.bytes_read <= qint64(kReadCap));
        // The reason agrees with the result, and has words.
        if (recognised)
            QCOMPARE(e.priv.reason, int32_t(kReasonNoAudioStream));
        else
            QVERIFY(e.priv.reason == kReasonNoContainer || e.priv.reason == kReasonFirstFrameCut ||
                    e.priv.reason == kReasonEmpty);
        const char* why = lib.reasonText(e.info.get());
        QVERIFY(why && *why);
    }

    // Why a file gave nothing, in words: an empty file, a stream cut inside its first frame (one
    // whole frame and a cut one do lock on), text, a missing file; nothing after a success.
    void reasons_data()
    {
        QTest::addColumn<QByteArray>("content"); // "MISSING": no file at all
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("words");
        FrameSpec layer2;
        layer2.layer = 2;
        layer2.index = 10;
        const QByteArray frame = silentFrame(layer2);
        QTest::newRow("empty file") << QByteArray() << int(kReasonEmpty) << "empty file";
        QTest::newRow("cut inside the first frame")
            << frame.left(300) << int(kReasonFirstFrameCut) << "less than one MPEG audio frame";
        // Four bytes in front move the header from offset 0 to 4. This row and the one above
        // expect the same reason value but look for different phrases.
        QTest::newRow("cut after a tag")
            << (QByteArray("junk") + frame.left(100)) << int(kReasonFirstFrameCut)
            << "ends inside its first frame";
        QTest::newRow("text") << QByteArray("hello, not a stream\n") << int(kReasonNoContainer)
                              << "no MPEG audio stream";
        QTest::newRow("missing") << QByteArray("MISSING") << int(kReasonCannotOpen)
                                 << "not a regular file that can be read";
        QTest::newRow("three frames") << frame + frame + frame << int(kReasonNone) << "";
    }

    void reasons()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, reason);
        QFETCH(QString, words);
        const QString file = path("reason.mp2");
        // The rows share one file name, so the previous row's file has to go first; the MISSING
        // row would otherwise find it.
        QFile::remove(file);
        if (content != "MISSING")
            QVERIFY(writeFile(file, content));
        const Examination e = examine(lib, file);
        QCOMPARE(e.priv.reason, int32_t(reason));
        const char* why = lib.reasonText(e.info.get());
        // Empty words stand for success, and reasonText must then give a null pointer. For a
        // failure the text has to contain the phrase, so the wording around it may change.
        if (words.isEmpty()) {
            QCOMPARE(e.result, 0);
            QCOMPARE(why, nullptr);
        } else {
            QVERIFY(e.result != 0);
            QVERIFY2(why && QString::fromUtf8(why).contains(words), why);
        }
    }

    // Truncated real files: every cut answers without a crash and never reads past the cap.
    void truncatedRealFiles_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("mpeg") << "mpeg";
        QTest::newRow("mpegts") << "mpegts";
        QTest::newRow("mp4") << "mp4";
    }

    void truncatedRealFiles()
    {
        QFETCH(QString, format);
        if (!haveTool("ffmpeg"))
            QB_TOOL_NEEDED("ffmpeg is needed");
        const QString full = path("full." + format);
        // faststart puts the MP4 index in front of the sample data, so a cut can hold the index
        // while samples it points to are lost.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=r=48000:d=0.5", "-c:a", "mp2", "-movflags",
                        "+faststart", "-f", format, full}));
        const QByteArray d = readFile(full);
        // The longest cut is 3000 bytes, so this makes sure that each cut really shortens the
        // file.
        QVERIFY(d.size() > 4096);
        const QString ext = format == "mpegts" ? "ts" : format == "mpeg" ? "mpg" : "mp4";
        for (int cut : {1, 7, 100, 188, 500, 1000, 2048, 3000}) {
            const QString file = path(QStringLiteral("cut%1.%2").arg(cut).arg(ext));
            QVERIFY(writeFile(file, d.left(cut)));
            const Examination e = examine(lib, file);
            // A cut file may still hold enough frames, so success is allowed; a result of 0
            // without valid audio is not.
            QVERIFY2(e.result != 0 || e.info->audio_valid == 1, qPrintable(file));
            QVERIFY(e.priv.bytes_read <= qint64(kReadCap));
        }
        QCOMPARE(examine(lib, full).result, 0);
    }

    // Huge sparse files: the answer comes from the head (or from boxes found by seeking), and
    // neither the library's own count nor the process's read counter exceeds the cap.
    void readsAtMostTheCap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("found");
        QTest::newRow("transport stream head before a 1 GiB hole") << "huge.ts"
                                                                   << "ts" << true;
        QTest::newRow("program stream head before a 1 GiB hole") << "huge.mpg"
                                                                 << "mpeg" << true;
        QTest::newRow("MP4 with a 1 GiB mdat, moov and a large sample table at the end")
            << "huge.mp4"
            << "mp4" << true;
        QTest::newRow("the same MP4 named .ts, every parser tried") << "huge_mp4.ts"
                                                                    << "mp4" << true;
        QTest::newRow("elementary stream after a 200 MiB tag") << "huge.mp2"
                                                               << "id3" << true;
        QTest::newRow("1 GiB of zeros") << "zeros.mpg"
                                        << "zeros" << false;
    }

    void readsAtMostTheCap()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, found);
        const QString file = path(name);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FrameSpec s;
        s.layer = 2;
        s.sf = 1;
        s.index = 13;
        s.mode = 1;
        const QByteArray frames = silentStream(s, 10);
        if (kind == "ts" || kind == "mpeg") {
            if (!haveTool("ffmpeg"))
                QB_TOOL_NEEDED("ffmpeg is needed");
            const QString head = path("head." + kind);
            QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:d=2", "-f", "lavfi",
                            "-i", "sine=r=48000:d=2", "-c:v", "mpeg2video", "-b:v", "8M", "-c:a",
                            "mp2", "-f", kind == "ts" ? "mpegts" : "vob", head}));
            QVERIFY(f.write(readFile(head)) > 0);
            // Growing the file adds zeros without writing them, and where the file system supports
            // holes they take no disk space.
            QVERIFY(f.resize(kGiB));
        } else if (kind == "mp4") {
            const QByteArray ftyp = mp4Ftyp();
            const qint64 mdatSize = kGiB;
            // The 64-bit size counts the 16 header bytes too, so the next box starts at
            // ftyp.size() + mdatSize, where the seek below goes. The position right after this
            // header is the offset of the first frame, which the chunk table has to name.
            QVERIFY(f.write(ftyp + be32(1) + "mdat" + be64(quint64(mdatSize))) > 0);
            const quint64 chunk = quint64(f.pos());
            QVERIFY(f.write(frames) > 0);
            QVERIFY(f.seek(qint64(ftyp.size()) + mdatSize));
            // Four million sample sizes: 16 MB of table that must be seeked over, not read.
            QVERIFY(f.write(mp4AudioMoov(chunk, quint32(silentFrame(s).size()), 4000000, true)) >
                    0);
        } else if (kind == "id3") {
            // 200 MiB is 209715200 bytes, or 100 << 21, so the four 7-bit size bytes come out as
            // 0x64, 0, 0, 0. The size leaves out the 10 header bytes, which is why the seek below
            // adds them.
            const int tagBody = 200 << 20;
            QByteArray h("ID3\x04\x00\x00", 6);
            for (int shift = 21; shift >= 0; shift -= 7)
                h += char((tagBody >> shift) & 0x7F);
            QVERIFY(f.write(h) > 0);
            QVERIFY(f.seek(10 + tagBody));
            QVERIFY(f.write(frames) > 0);
            QVERIFY(f.resize(kGiB));
        } else {
            QVERIFY(f.resize(kGiB));
        }
        f.close();

        const Examination e = examine(lib, file);
        QCOMPARE(e.result == 0, found);
        QCOMPARE(e.info->audio_valid, found ? 1 : 0);
        // The ts and mpeg kinds carry audio encoded by ffmpeg, so the fields of s do not apply to
        // them.
        if (found && kind != "ts" && kind != "mpeg")
            COMPARE_FIELDS(reported(*e.info), fieldsOf(s));
        QVERIFY2(e.priv.bytes_read <= qint64(kReadCap),
                 qPrintable(QString::number(e.priv.bytes_read)));
        // Checked apart from the upper bound, which a negative count would pass.
        QVERIFY(e.processBytesRead >= 0);
        QVERIFY2(e.processBytesRead <= qint64(kReadCap) + kProcSlack,
                 qPrintable(QString::number(e.processBytesRead)));
        // A failed check returns before this line; the file then stays until the temporary folder
        // is removed.
        QFile::remove(file);
    }
};

QTEST_GUILESS_MAIN(MpegInRobustness)
#include "tst_mpegin_robustness.moc"
