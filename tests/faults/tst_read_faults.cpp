// SPDX-License-Identifier: MIT
// A save reads the old file first; when that read fails half way, the save must fail and leave
// the file, never take the part it read for the whole file. Faults come as users meet them: a
// read() that fails with EIO (a bad disk block, a network file system gone; injected with
// strace), and memory that runs out (a lowered address-space limit, as "ulimit -v" sets).
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include "fault_support.h"
#include "module_host.h"
#include "require_tool.h"

namespace {

// A settings file of lines lines: many sections and keys before the module's section.
QByteArray bigSettings(int lines)
{
    QByteArray text = "# a settings file shared with a host program\n";
    text.reserve(lines * 48);
    for (int i = 0; i < lines; ++i) {
        if (i % 50 == 0)
            text += "[Host Section " + QByteArray::number(i / 50) + "]\n";
        else
            text +=
                "key_" + QByteArray::number(i) + " = value " + QByteArray::number(i) + " # note\n";
    }
    text += "[MPA Settings]\naudio_mode                      = 1\n";
    return text;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

} // namespace

class TestReadFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(module_.isValid(), qPrintable(module_.error())); }

    // mpa-config set reads the file twice, in its load and in the module's save: one read()
    // of the file fails with EIO in either pass. The command answers 1 and the file keeps all
    // its lines.
    void readErrorKeepsTheFile_data()
    {
        QTest::addColumn<int>("pass"); // 0: the load, 1: the save
        QTest::newRow("EIO half way through the load") << 0;
        QTest::newRow("EIO half way through the save's read") << 1;
    }
    void readErrorKeepsTheFile()
    {
        QFETCH(int, pass);
        if (!haveTool("strace"))
            QB_MISSING_TOOL("strace is missing");
        // LeakSanitizer cannot run in a traced process (the sanitizer build); the rest of the
        // sanitizers still watch the traced mpa-config.
        const QByteArray asanOptions = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS",
                asanOptions + (asanOptions.isEmpty() ? "" : ":") + "detect_leaks=0");
        const auto restore = qScopeGuard([&] { qputenv("ASAN_OPTIONS", asanOptions); });
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("settings.cfg"));
        const QByteArray old = bigSettings(25000); // about 700 KB: several reads per pass
        QVERIFY(writeFile(path, old));
        const QStringList set{buildProgram("mpa-config"), "set", path, "audio_mode=3"};
        const QStringList traced{"-f", "-qq", "-o", "/dev/null", "-P", path, "-e", "trace=read"};

        // How many reads of the file a whole set makes: both passes read it to its end.
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("settings.cfg"));
        QVERIFY(writeFile(copy, old));
        const ProcessResult counted =
            runProgram("strace", {"-f", "-qq", "-P", copy, "-e", "trace=read", "-o",
                                  scratch.filePath("reads.log"), buildProgram("mpa-config"), "set",
                                  copy, "audio_mode=3"});
        QCOMPARE(counted.exitCode, 0);
        const int reads = int(fileBytes(scratch.filePath("reads.log")).count("read("));
        QVERIFY2(reads >= 8, qPrintable(QString::number(reads)));
        const int when = pass == 0 ? reads / 4 : reads / 2 + reads / 4;

        const ProcessResult r = runProgram(
            "strace",
            traced + QStringList{"-e", QStringLiteral("inject=read:error=EIO:when=%1").arg(when)} +
                set);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("settings.cfg")});
    }

    // One MPAConfigSave in a process of its own (this program, started with --save) under
    // "ulimit -v", as a user lowers it: the address space that a save of a one-line file needs,
    // found first, and allowance MiB more. Too little for the file: the save answers 1 and the
    // file stays. Enough for a few times the file: every line is kept (a line costs about its
    // own text).
    void memoryLimit_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("allowanceMiB");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("30 MB file, 8 MiB to spare: refused, unchanged") << 1000000 << 8 << 1;
        QTest::newRow("20 MB file, 150 MiB to spare: saved whole") << 650000 << 150 << 0;
    }
    void memoryLimit()
    {
        QFETCH(int, lines);
        QFETCH(int, allowanceMiB);
        QFETCH(int, exitCode);
        if (kAddressSanitizer)
            QSKIP("AddressSanitizer reserves more address space than any limit allows");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString tiny = dir.filePath(QStringLiteral("tiny.cfg"));
        const auto setUnder = [](long kib, const QString& file) {
            return runProgram("bash", {"-c", "ulimit -v \"$1\" && exec \"$2\" --save \"$3\"",
                                       "bash", QString::number(kib),
                                       QCoreApplication::applicationFilePath(), file});
        };
        // The least limit (to 1 MiB) under which a save of a one-line file works.
        long low = 1024;
        long high = 4L * 1024 * 1024;
        while (high - low > 1024) {
            const long middle = (low + high) / 2;
            QVERIFY(writeFile(tiny, "[MPA Settings]\naudio_mode = 1\n"));
            (setUnder(middle, tiny).exitCode == 0 ? high : low) = middle;
        }
        QVERIFY2(high < 4L * 1024 * 1024, "not even a one-line file can be set under 4 GiB");

        const QString path = dir.filePath(QStringLiteral("big.cfg"));
        const QByteArray old = bigSettings(lines);
        QVERIFY(writeFile(path, old));
        const ProcessResult r = setUnder(high + long(allowanceMiB) * 1024, path);
        QVERIFY2(r.exitCode == exitCode, r.output.constData());
        const QByteArray now = fileBytes(path);
        if (exitCode != 0) {
            QCOMPARE(now, old);
        } else {
            QCOMPARE(now.count("\nkey_"), old.count("\nkey_"));
            QVERIFY(now.contains("\naudio_mode                      = 3\n"));
            QVERIFY(now.contains("\nkey_" + QByteArray::number(lines - 1) + " = value "));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("big.cfg"), QStringLiteral("tiny.cfg")}));
    }

private:
    ModuleHost module_;
};

// With --save PATH: one MPAConfigSave of a record with audio_mode 3 into PATH; the exit code is
// its result (100 when the module cannot be loaded). Otherwise the tests.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--save") == 0) {
        ModuleHost module;
        if (!module.isValid())
            return 100;
        MPASettings record;
        std::memset(&record, 0, sizeof record);
        record.audio_mode = 3;
        return int(module.save(&record, argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestReadFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_read_faults.moc"
