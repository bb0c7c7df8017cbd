// SPDX-License-Identifier: MIT
// mpa-config on good and bad input: output, exit codes, and files left as they were.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "program_run.h"

namespace {

using Run = ProgramRun;

Run mpaConfig(const QStringList& args,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return runProgram(QString::fromLocal8Bit(qgetenv("QB_BUILD_DIR")) + "/bin/mpa-config", args,
                      env);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray example = "# mine\n[MPA Settings]\naudio_type = 4\naudio_frequency = 48000\n"
                           "audio_mode = 1\n[Other]\nkeep = me\n";

bool writeExample(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(example) == example.size();
}

} // namespace

class TestMpaConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void info();
    void showAligned();
    void showJson();
    void setChangesKeysAndKeepsTheRest();
    void badInputNeverWrites_data();
    void badInputNeverWrites();
    void helpAndUsage();
    void dialogWithoutDisplay();
};

void TestMpaConfig::info()
{
    const Run r = mpaConfig({"info"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("1: Quillbarrow MPEG-1/2 Audio Encoder Configuration Module\n"
                                   "2: 0\n3: 1\n4: 8.5.0.14577\n5: QBPLATFORM_X64\n"));
}

void TestMpaConfig::showAligned()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfg");
    QVERIFY(writeExample(path));
    const Run r = mpaConfig({"show", path});
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[0], QStringLiteral("audio_type       = 4"));
    QCOMPARE(lines[2], QStringLiteral("audio_mode       = 1"));
    QCOMPARE(lines[10], QStringLiteral("original         = 0"));
}

void TestMpaConfig::showJson()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    QVERIFY(writeExample(path));
    const Run r = mpaConfig({"show", path, "--json"});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith("{\"audio_type\": 4, \"audio_frequency\": 48000, \"audio_mode\": 1,"));
    QVERIFY(r.out.endsWith("\"original\": 0}\n"));
}

void TestMpaConfig::setChangesKeysAndKeepsTheRest()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfg");
    QVERIFY(writeExample(path));
    Run r = mpaConfig({"set", path, "audio_mode=3", "AUDIO_LAYER=0x1"});
    QCOMPARE(r.code, 0);
    const QByteArray written = readAll(path);
    QVERIFY(written.startsWith("# mine\n"));
    QVERIFY(written.contains("audio_mode                      = 3\n"));
    QVERIFY(written.contains("audio_layer                     = 1\n"));
    QVERIFY(written.contains("\n[Other]\nkeep = me\n")); // a line not set comes back as it was
    r = mpaConfig({"set", dir.filePath("new.ini"), "audio_frequency=44100"});
    QCOMPARE(r.code, 0);
    QVERIFY(readAll(dir.filePath("new.ini")).contains("audio_frequency                 = 44100\n"));
}

void TestMpaConfig::badInputNeverWrites_data()
{
    QTest::addColumn<QStringList>("args"); // FILE stands for the prepared settings file
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown key") << QStringList{"set", "FILE", "audio_mood=3"} << 2
                                 << "unknown key 'audio_mood'";
    QTest::newRow("not a number") << QStringList{"set", "FILE", "audio_mode=three"} << 2
                                  << "not a 32-bit integer";
    QTest::newRow("number out of range")
        << QStringList{"set", "FILE", "audio_mode=99999999999"} << 2 << "not a 32-bit integer";
    QTest::newRow("one bad among good")
        << QStringList{"set", "FILE", "audio_mode=3", "x"} << 2 << "expected key=value";
    QTest::newRow("refused extension")
        << QStringList{"set", "FILE.txt", "audio_mode=3"} << 1 << "cannot load";
    QTest::newRow("new file with a refused extension")
        << QStringList{"set", "FILE.new.txt", "audio_mode=3"} << 1 << "cannot save";
    QTest::newRow("show of a refused file")
        << QStringList{"show", "FILE.txt"} << 1 << "cannot load";
    QTest::newRow("show of a missing file")
        << QStringList{"show", "FILE.missing.cfg"} << 1 << "cannot load";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "unknown command";
    QTest::newRow("module that does not exist")
        << QStringList{"--module", "/nonexistent/qb_config_mpa.so", "info"} << 1
        << "cannot load the module";
}

void TestMpaConfig::badInputNeverWrites()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cfg");
    QVERIFY(writeExample(path));
    QFile::copy(path, path + ".txt");
    for (QString& a : args)
        a.replace("FILE", path);
    const Run r = mpaConfig(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1); // one clear line
    QCOMPARE(readAll(path), example);
    QCOMPARE(readAll(path + ".txt"), example);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestMpaConfig::helpAndUsage()
{
    Run r = mpaConfig({"--help"});
    QCOMPARE(r.code, 0);
    for (const char* word : {"info", "show", "import", "set", "check", "dialog", "--module"})
        QVERIFY(r.out.contains(QLatin1String(word)));
    r = mpaConfig({});
    QCOMPARE(r.code, 2);
}

void TestMpaConfig::dialogWithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    const Run r = mpaConfig({"dialog"}, env);
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("no display"));
    QCOMPARE(r.err.count('\n'), 1);
}

QTEST_GUILESS_MAIN(TestMpaConfig)
#include "tst_mpa_config.moc"
