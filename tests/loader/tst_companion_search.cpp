// SPDX-License-Identifier: MIT
// Where companion libraries come from, as users meet it: a library planted in the working folder
// under every companion's name leaves a marker file when anything loads it. A companion is taken
// from the module's folder first, then by name through the search path, and never from the
// working folder: not through an empty or relative LD_LIBRARY_PATH entry (launcher scripts write
// "/opt/app/lib:"), and not because the module was named without a folder. On Windows the
// companions are loaded by full path alone: the working folder named on PATH changes nothing.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "build_files.h"
#include "dynlib.h"
#include "program_run.h"

namespace {

// A library's file name on this system.
QString libraryName(const char* base)
{
    return QLatin1String(base) + QLatin1String(QB_LIBRARY_SUFFIX);
}

const QStringList plantedNames = {libraryName("qb_enc_mpa"), libraryName("qb_mpgaout"),
                                  libraryName("qb_mfimport"), libraryName("qb_mpegin"),
                                  libraryName("qb_config_mpa_ui")};

#ifdef Q_OS_WIN
// Where a program would look for libraries by name: PATH, before the system's own folders.
const QString kSearchPath = QStringLiteral("PATH");
#else
const QString kSearchPath = QStringLiteral("LD_LIBRARY_PATH");
#endif

QString buildDir()
{
    return QString::fromLocal8Bit(qgetenv("QB_BUILD_DIR"));
}

ProgramRun runIn(const QString& workingFolder, const QString& program, const QStringList& args,
                 const QString& libraryPath, const QString& marker)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
    env.insert(kSearchPath, libraryPath + ";" + env.value(kSearchPath));
#else
    env.insert(kSearchPath, libraryPath);
#endif
    env.insert(QStringLiteral("QB_PLANTED_MARKER"), marker);
    return runProgram(program, args, env, workingFolder);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 0.1 s of 16-bit stereo silence at 48 kHz.
bool writeWav(const QString& path)
{
    const quint32 frames = 4800, rate = 48000;
    const quint16 channels = 2, bits = 16;
    const quint32 dataBytes = frames * channels * bits / 8;
    QByteArray wav;
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](quint16 v) {
        wav.append(char(v & 0xFF));
        wav.append(char(v >> 8));
    };
    wav.append("RIFF");
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(quint16(channels * bits / 8));
    u16(bits);
    wav.append("data");
    u32(dataBytes);
    wav.append(QByteArray(int(dataBytes), '\0'));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

} // namespace

class TestCompanionSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void plantedLibraryLeavesItsMarker();
    void neverFromTheWorkingFolder_data();
    void neverFromTheWorkingFolder();

private:
    QTemporaryDir inputs_;
    QString mpaConfig_;
};

void TestCompanionSearch::initTestCase()
{
    QVERIFY(inputs_.isValid());
    mpaConfig_ = buildDir() + "/bin/mpa-config" QB_EXECUTABLE_SUFFIX;
    QVERIFY(writeWav(inputs_.filePath("in.wav")));
    const QByteArray settings = "[MPA Settings]\naudio_type = 0\naudio_frequency = 48000\n"
                                "audio_mode = 0\naudio_layer = 2\npsych_model = 1\n"
                                "audio_bitrate = 11\n";
    QFile cfg(inputs_.filePath("in.cfg"));
    QVERIFY(cfg.open(QIODevice::WriteOnly) && cfg.write(settings) == settings.size());
    cfg.close();
    // A stream for the import, made where nothing is planted.
    const ProgramRun made = runIn(inputs_.path(), mpaConfig_,
                                  {"encode", "--quiet", "--settings", "in.cfg", "in.wav", "in.mp2"},
                                  buildDir() + "/lib", inputs_.filePath("unused-marker"));
    QVERIFY2(made.code == 0, qPrintable(made.err));
}

void TestCompanionSearch::plantedLibraryLeavesItsMarker()
{
    // The marker works: loading the planted library by its path leaves it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marker = dir.filePath("marker");
    qputenv("QB_PLANTED_MARKER", QFile::encodeName(marker));
    {
        const qb::dynlib::Library planted = qb::dynlib::open(QB_PLANTED_PATH);
        QVERIFY(planted);
    }
    qunsetenv("QB_PLANTED_MARKER");
    QVERIFY(readAll(marker).contains(libraryName("qb_planted").toUtf8()));
}

void TestCompanionSearch::neverFromTheWorkingFolder_data()
{
    // @lib: the build's lib/ folder; @in: the folder of the test inputs. The working folder holds
    // the planted library under every companion's name (and in its subfolder "sub").
    QTest::addColumn<QString>("program"); // mpa-config or binding_probe
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("libraryPath");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out"); // a part of the standard output

    const QString mp2 = "@in/in.mp2", cfg = "@in/in.cfg", wav = "@in/in.wav";
#ifdef Q_OS_WIN
    // PATH (before the system's own) names the working folder, relatively and by its path.
    QTest::newRow("import, PATH starting with '.'")
        << "mpa-config" << QStringList{"import", mp2} << ".;sub" << 0 << "MPEG-1 Layer 2";
    QTest::newRow("import, PATH naming the working folder")
        << "mpa-config" << QStringList{"import", mp2} << "@work;@work/sub" << 0 << "MPEG-1 Layer 2";
    QTest::newRow("check, PATH starting with '.'")
        << "mpa-config" << QStringList{"check", cfg} << "." << 0 << "accepted";
    QTest::newRow("encode, PATH naming the working folder")
        << "mpa-config" << QStringList{"encode", "--quiet", "--settings", cfg, wav, "@in/out.mp2"}
        << "@work" << 0 << "";
#else
    QTest::newRow("import, search path ending in an empty entry")
        << "mpa-config" << QStringList{"import", mp2} << "/opt/app/lib:" << 0 << "MPEG-1 Layer 2";
    QTest::newRow("import, search path starting with an empty entry")
        << "mpa-config" << QStringList{"import", mp2} << ":/opt/app/lib" << 0 << "MPEG-1 Layer 2";
    QTest::newRow("import, search path with '.' and a relative folder")
        << "mpa-config" << QStringList{"import", mp2} << ".:sub:/opt/app/lib" << 0
        << "MPEG-1 Layer 2";
    QTest::newRow("dialog binding, search path ending in an empty entry")
        << "binding_probe" << QStringList{"bind"} << "/opt/app/lib:" << 0
        << "encoder=empty streaminfo=empty local=1";
    QTest::newRow("dialog binding, companions on the search path after an empty entry")
        << "binding_probe" << QStringList{"bind"} << ":@lib" << 0
        << "encoder=qb_enc_mpa.so streaminfo=qb_mpegin.so local=0";
    QTest::newRow("check, module named without a folder")
        << "mpa-config" << QStringList{"--module", "qb_config_mpa.so", "check", cfg} << "@lib" << 0
        << "accepted";
    QTest::newRow("check, module without a folder, empty search path entry")
        << "mpa-config" << QStringList{"--module", "qb_config_mpa.so", "check", cfg} << "@lib:" << 0
        << "accepted";
    QTest::newRow("encode, module named without a folder")
        << "mpa-config"
        << QStringList{"--module", "qb_config_mpa.so", "encode", "--quiet", "--settings", cfg,
                       wav,        "@in/out.mp2"}
        << "@lib" << 0 << "";
    QTest::newRow("import, module named without a folder")
        << "mpa-config" << QStringList{"--module", "qb_config_mpa.so", "import", mp2}
        << "@lib:" << 0 << "MPEG-1 Layer 2";
#endif
}

void TestCompanionSearch::neverFromTheWorkingFolder()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, libraryPath);
    QFETCH(int, code);
    QFETCH(QString, out);

    QTemporaryDir working;
    QTemporaryDir markers;
    QVERIFY(working.isValid() && markers.isValid());
    QVERIFY(QDir(working.path()).mkdir("sub"));
    for (const QString& name : plantedNames) {
        QVERIFY(QFile::copy(QB_PLANTED_PATH, working.filePath(name)));
        QVERIFY(QFile::copy(QB_PLANTED_PATH, working.filePath("sub/" + name)));
    }
    for (QString& a : args)
        a.replace("@in", inputs_.path());
    libraryPath.replace("@lib", buildDir() + "/lib");
    libraryPath.replace("@work", QDir::toNativeSeparators(working.path()));
#ifdef QB_BINDING_PROBE_PATH
    const QString path =
        program == "mpa-config" ? mpaConfig_ : QStringLiteral(QB_BINDING_PROBE_PATH);
#else
    const QString path = mpaConfig_;
#endif
    const QString marker = markers.filePath("marker");

    const ProgramRun r = runIn(working.path(), path, args, libraryPath, marker);
    QVERIFY2(!QFile::exists(marker),
             qPrintable("loaded from the working folder: " + QString::fromUtf8(readAll(marker))));
    QVERIFY2(r.code == code, qPrintable(r.err));
    QVERIFY2(r.out.contains(out), qPrintable(r.out + r.err));
}

QTEST_GUILESS_MAIN(TestCompanionSearch)
#include "tst_companion_search.moc"
