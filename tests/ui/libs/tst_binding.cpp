// SPDX-License-Identifier: MIT
// Companion-library binding and stream import against stand-in libraries. Each case lays out a
// folder of libraries under their real names and runs binding_probe with LD_LIBRARY_PATH naming
// that folder alone.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct ProbeRun
{
    QString out;
    QString err;
};

// Copies each "stand-in:real name" pair into dir.
void layOut(const QString& dir, const QStringList& libraries)
{
    for (const QString& pair : libraries) {
        // For "enc_double_2.so:qb_mpgaout.so", parts[0] is the file taken from QB_DOUBLES_DIR and
        // parts[1] the name it gets in dir. QFile::copy does not overwrite, so two pairs with the
        // same second half fail the case.
        const QStringList parts = pair.split(':');
        QVERIFY(QFile::copy(QStringLiteral(QB_DOUBLES_DIR "/") + parts[0], dir + '/' + parts[1]));
    }
}

// The binding's debug lines go through the logging category qb.config.mpa, whose debug level is
// off unless a rule turns it on; rules empty runs the probe with none.
ProbeRun runProbe(const QString& libraryDir, const QStringList& args,
                  const QString& rules = QStringLiteral("qb.config.mpa.debug=true"))
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), libraryDir);
    // An inherited rule could switch the category on or off and upset the cases that count on
    // debug lines being present or absent.
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!rules.isEmpty())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(QB_PROBE_PATH), args);
    // A probe that fails or takes over 30 seconds only leaves a warning here; the case fails
    // later, when its expected text is not in the output. The warning has by then drained stderr,
    // so err comes back empty.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        qWarning() << "probe failed" << probe.readAllStandardError();
    return {QString::fromUtf8(probe.readAllStandardOutput()),
            QString::fromUtf8(probe.readAllStandardError())};
}

} // namespace

class TestBinding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bind_data();
    void bind();
    void twoRunsReleaseEverything();
    void debugLinesOnlyWhenAskedFor_data();
    void debugLinesOnlyWhenAskedFor();
    void import_data();
    void import();
};

void TestBinding::bind_data()
{
    QTest::addColumn<QStringList>("libraries");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("debugLines");

    const QString local =
        QStringLiteral("MPEG-1/2 Audio Encoder Dialog uses local functionality.\n");
    QTest::newRow("nothing present: local functions")
        << QStringList{}
        << "encoder=empty streaminfo=empty local=1 defaults_mode=0 defaults_layer=0 check=0"
        << QStringList{local};
    QTest::newRow("only the second encoder candidate")
        << QStringList{"enc_double_2.so:qb_mpgaout.so"}
        << "encoder=qb_mpgaout.so streaminfo=empty local=0 defaults_mode=2 defaults_layer=3 check=7"
        << QStringList{"MPEG-1/2 Audio Encoder Dialog uses qb_mpgaout.so"};
    QTest::newRow("both encoder candidates: the first wins")
        << QStringList{"enc_double_1.so:qb_enc_mpa.so", "enc_double_2.so:qb_mpgaout.so"}
        << "encoder=qb_enc_mpa.so streaminfo=empty local=0 defaults_mode=1 defaults_layer=3 check=7"
        << QStringList{"MPEG-1/2 Audio Encoder Dialog uses qb_enc_mpa.so"};
    // The first candidate loads but lacks the check, so the defaults go local too instead of being
    // paired with a check from elsewhere. The encoder stays qb_enc_mpa.so: the second candidate,
    // which has both functions, does not replace it.
    QTest::newRow("check function missing: both local, library stays loaded")
        << QStringList{"enc_double_defaults_only.so:qb_enc_mpa.so", "enc_double_2.so:qb_mpgaout.so"}
        << "encoder=qb_enc_mpa.so streaminfo=empty local=1 defaults_mode=0 defaults_layer=0 check=0"
        << QStringList{"MPEG-1/2 Audio Encoder Dialog uses qb_enc_mpa.so", local};
    QTest::newRow("stream library: second candidate")
        << QStringList{"mpegin_double.so:qb_mpegin.so"}
        << "encoder=empty streaminfo=qb_mpegin.so local=1"
        << QStringList{local, "MPEG-1/2 Audio Encoder Dialog uses qb_mpegin.so"};
    QTest::newRow("stream library: first candidate wins")
        << QStringList{"mpegin_double.so:qb_mfimport.so", "mpegin_double.so:qb_mpegin.so"}
        << "encoder=empty streaminfo=qb_mfimport.so local=1"
        << QStringList{"MPEG-1/2 Audio Encoder Dialog uses qb_mfimport.so"};
}

void TestBinding::bind()
{
    QFETCH(QStringList, libraries);
    QFETCH(QString, report);
    QFETCH(QStringList, debugLines);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    layOut(dir.path(), libraries);
    // A failed QVERIFY inside layOut returns from layOut alone, so without this test the probe
    // would run on a half-filled folder.
    if (QTest::currentTestFailed())
        return;
    const ProbeRun run = runProbe(dir.path(), {QStringLiteral("bind")});
    QVERIFY2(run.out.contains(report), qPrintable(run.out));
    for (const QString& line : debugLines)
        QVERIFY2(run.err.contains(line), qPrintable(run.err));
    // The debug lines name the real file, never a Windows suffix.
    QVERIFY(!run.err.contains(QStringLiteral(".dll")));
}

void TestBinding::twoRunsReleaseEverything()
{
    QTemporaryDir dir;
    layOut(dir.path(), {"enc_double_1.so:qb_enc_mpa.so", "mpegin_double.so:qb_mpegin.so"});
    const ProbeRun run = runProbe(dir.path(), {QStringLiteral("bind"), QStringLiteral("2")});
    QCOMPARE(run.out.count(QStringLiteral("encoder=qb_enc_mpa.so streaminfo=qb_mpegin.so local=0")),
             2);
    // "none" means that the loader itself is gone, unlike "empty", where it exists without a
    // handle.
    QCOMPARE(run.out.count(QStringLiteral("released encoder=none streaminfo=none")), 2);
    QCOMPARE(run.err.count(QStringLiteral("uses qb_enc_mpa.so")), 2);
}

void TestBinding::debugLinesOnlyWhenAskedFor_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("shown");
    // A null QString counts as empty, so runProbe leaves QT_LOGGING_RULES unset.
    QTest::newRow("no rule: nothing on the host's stderr") << QString() << false;
    // Qt lets the last matching rule decide, so the second part turns this one category off again.
    QTest::newRow("every debug line but the module's")
        << "*.debug=true;qb.config.mpa.debug=false" << false;
    QTest::newRow("the module's category asked for") << "qb.config.mpa.debug=true" << true;
}

void TestBinding::debugLinesOnlyWhenAskedFor()
{
    QFETCH(QString, rules);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    layOut(dir.path(), {"enc_double_1.so:qb_enc_mpa.so", "mpegin_double.so:qb_mpegin.so"});
    const ProbeRun run = runProbe(dir.path(), {QStringLiteral("bind")}, rules);
    // Proves that the library was bound, so missing debug lines mean silence and not a failed
    // lookup.
    QVERIFY2(run.out.contains(QStringLiteral("encoder=qb_enc_mpa.so")), qPrintable(run.out));
    QCOMPARE(run.err.contains(QStringLiteral("MPEG-1/2 Audio Encoder Dialog uses qb_enc_mpa.so")),
             shown);
    QCOMPARE(run.err.contains(QStringLiteral("uses qb_mpegin.so")), shown);
}

void TestBinding::import_data()
{
    QTest::addColumn<QStringList>("libraries");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");

    const QStringList lib{"mpegin_double.so:qb_mpegin.so"};
    const QString valid = "result=0 file_valid=1 audio_valid=1 sample_rate=44100 channel_mode=3 "
                          "layer=2 bitrate_index=11 private_bit=1 copyright=1 original=0 "
                          "emphasis=1 stream_type=1 ";
    QTest::newRow("no stream library") << QStringList{} << valid << "result=1 .* unchanged=1";
    // The record starts out as 0x5A bytes, so even an expected zero such as original=0 shows that
    // the field was written. private_bit arrives as extension, and protection_bit 0 as crc=1.
    QTest::newRow("all eleven fields, psych model 2, nothing else touched")
        << lib << valid + "protection_bit=0"
        << "result=0 type=1 frequency=44100 mode=3 layer=2 psych=2 bitrate=11 emphasis=1 "
           "extension=1 crc=1 copyright=1 original=0 others_kept=1";
    QTest::newRow("protection bit 1: no CRC") << lib << valid + "protection_bit=1"
                                              << " crc=0 ";
    // Computing 1 minus the value would give -6 here; the expected crc is a plain 0.
    QTest::newRow("protection bit 7: no CRC") << lib << valid + "protection_bit=7"
                                              << " crc=0 ";
    QTest::newRow("first candidate used")
        << QStringList{"mpegin_double.so:qb_mfimport.so"} << valid << "result=0 type=1";
    QTest::newRow("no audio header found") << lib << valid + "audio_valid=0"
                                           << "result=1 .* unchanged=1";
    QTest::newRow("file not recognised") << lib << valid + "file_valid=0"
                                         << "result=1 .* unchanged=1";
    // The library's 4 does not come through: the import answers 1, as for the other refusals, and
    // leaves the record untouched.
    QTest::newRow("library reports failure") << lib << valid + "result=4"
                                             << "result=1 .* unchanged=1";
}

void TestBinding::import()
{
    QFETCH(QStringList, libraries);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    layOut(dir.path(), libraries);
    if (QTest::currentTestFailed())
        return;
    const QString file = dir.filePath(QStringLiteral("clip.mpg"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(answer.toUtf8());
    f.close();
    const ProbeRun run = runProbe(dir.path(), {QStringLiteral("import"), file});
    QVERIFY2(run.out.contains(QRegularExpression(expected)), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(TestBinding)
#include "tst_binding.moc"
