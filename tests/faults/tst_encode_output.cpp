// SPDX-License-Identifier: MIT
// mpa-config encode and the file it writes: an output that is the input under another spelling
// is refused before anything is written, and an existing output is replaced as a settings save
// replaces a file (a read-only one refused, its mode and owner kept).
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <QtEndian>

#include "fault_support.h"

namespace {

// A short 48 kHz stereo 16-bit WAV: a header and a tone-free ramp.
QByteArray smallWav()
{
    constexpr int Frames = 9600;
    QByteArray data;
    for (int i = 0; i < Frames * 2; ++i) {
        const qint16 sample = qint16((i * 37) % 2000 - 1000);
        data.append(reinterpret_cast<const char*>(&sample), 2);
    }
    QByteArray wav = "RIFF";
    const auto u32 = [&wav](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&le), 4);
    };
    const auto u16 = [&wav](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&le), 2);
    };
    u32(quint32(36 + data.size()));
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(48000);
    u32(48000 * 4);
    u16(4);
    u16(16);
    wav += "data";
    u32(quint32(data.size()));
    return wav + data;
}

ProcessResult encode(const QString& workDir, const QStringList& args,
                     const QString& stdinFile = QString())
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!stdinFile.isEmpty())
        p.setStandardInputFile(stdinFile);
    p.start(buildProgram("mpa-config"), QStringList{"encode", "--quiet", "--jobs", "1"} + args);
    ProcessResult r;
    if (p.waitForFinished(120000))
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = p.readAll();
    return r;
}

} // namespace

class TestEncodeOutput : public QObject
{
    Q_OBJECT

private slots:
    // OUT names IN's file in another spelling: refused as a usage error, the WAV as it was.
    void outputThatIsTheInput_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<bool>("inFromStdin");
        QTest::newRow("./in.wav") << "in.wav"
                                  << "./in.wav" << false;
        QTest::newRow("absolute path") << "in.wav"
                                       << "@/in.wav" << false;
        QTest::newRow("sub/../in.wav") << "in.wav"
                                       << "sub/../in.wav" << false;
        QTest::newRow("symbolic link to it") << "in.wav"
                                             << "link.mp2" << false;
        QTest::newRow("hard link to it") << "in.wav"
                                         << "hard.mp2" << false;
        QTest::newRow("standard input redirected from it") << "-"
                                                           << "in.wav" << true;
    }
    void outputThatIsTheInput()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(bool, inFromStdin);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray wav = smallWav();
        QVERIFY(writeFile(dir.filePath("in.wav"), wav));
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QVERIFY(QFile::link(dir.filePath("in.wav"), dir.filePath("link.mp2")));
        QCOMPARE(::link(QFile::encodeName(dir.filePath("in.wav")).constData(),
                        QFile::encodeName(dir.filePath("hard.mp2")).constData()),
                 0);
        out.replace(QLatin1Char('@'), dir.path());
        const ProcessResult r =
            encode(dir.path(), {in, out}, inFromStdin ? dir.filePath("in.wav") : QString());
        QVERIFY2(r.exitCode == 2, r.output.constData());
        QVERIFY2(r.output.contains("overwrite the input"), r.output.constData());
        QCOMPARE(fileBytes(dir.filePath("in.wav")), wav);
    }

    // An existing OUT: a read-only one is refused and stays; another keeps its mode, and its
    // owner and group (the test runs the encode as root, who may keep them).
    void existingOutput_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("0444: refused") << 0444 << false << 1;
        QTest::newRow("0600 stays 0600") << 0600 << false << 0;
        QTest::newRow("0640 daemon:nogroup stays so") << 0640 << true << 0;
    }
    void existingOutput()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(int, exitCode);
        if (otherOwner && geteuid() != 0)
            QSKIP("giving a file to another owner needs root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath("in.wav"), smallWav()));
        const QString out = dir.filePath("out.mp2");
        const QByteArray old = "an older stream";
        QVERIFY(writeFile(out, old));
        const QByteArray name = QFile::encodeName(out);
        if (otherOwner)
            QCOMPARE(::chown(name.constData(), 1, 65534), 0);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        const struct stat before = statOf(out);
        const ProcessResult r = encode(dir.path(), {"in.wav", out});
        QVERIFY2(r.exitCode == exitCode, r.output.constData());
        const struct stat after = statOf(out);
        QCOMPARE(int(after.st_mode & 07777), mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        if (exitCode != 0)
            QCOMPARE(fileBytes(out), old);
        else
            QVERIFY(fileBytes(out).size() > 1000);
        QStringList expected{"in.wav", "out.mp2"};
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }
};

QTEST_GUILESS_MAIN(TestEncodeOutput)
#include "tst_encode_output.moc"
