// SPDX-License-Identifier: MIT
// A save reads the old file first; when that read fails half way, the save must fail and leave
// the file, never take the part it read for the whole file. Faults come as users meet them: a
// read() that fails with EIO (a bad disk block, a network file system gone; injected with
// strace), and memory that runs out (a lowered address-space limit, as "ulimit -v" sets).
#include <QDir>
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
            text += "key_" + QByteArray::number(i) + " = value " + QByteArray::number(i) +
                    " # note\n";
    }
    text += "[MPA Settings]\naudio_mode                      = 1\n";
    return text;
}

// Virtual memory of this process now, in bytes.
rlim_t addressSpaceInUse()
{
    unsigned long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "re")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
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
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("settings.cfg"));
        const QByteArray old = bigSettings(2000);
        QVERIFY(writeFile(path, old));
        const QStringList set{buildProgram("mpa-config"), "set", path, "audio_mode=3"};
        const QStringList traced{"-f", "-qq", "-o", "/dev/null", "-P", path, "-e", "trace=read"};

        // How many reads of the file a whole set makes: both passes read it to its end.
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("settings.cfg"));
        QVERIFY(writeFile(copy, old));
        const ProcessResult counted = runProgram(
            "strace", {"-f", "-qq", "-P", copy, "-e", "trace=read", "-o",
                       scratch.filePath("reads.log"), buildProgram("mpa-config"), "set", copy,
                       "audio_mode=3"});
        QCOMPARE(counted.exitCode, 0);
        const int reads = int(fileBytes(scratch.filePath("reads.log")).count("read("));
        QVERIFY2(reads >= 8, qPrintable(QString::number(reads)));
        const int when = pass == 0 ? reads / 4 : reads / 2 + reads / 4;

        const ProcessResult r = runProgram(
            "strace", traced + QStringList{"-e", QStringLiteral("inject=read:error=EIO:when=%1")
                                                     .arg(when)} +
                          set);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("settings.cfg")});
    }

    // The save runs in a child whose address space may grow only by allowance: too little for
    // the file, the save answers 1 and the file stays; enough for a few times the file, the
    // save keeps every line (a line costs about its own text).
    void memoryLimit_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("allowanceMiB");
        QTest::addColumn<int>("expected");
        QTest::newRow("30 MB file, 8 MiB to spare: refused, unchanged")
            << 650000 << 8 << int(MPA_RESULT_FAILED);
        QTest::newRow("20 MB file, 150 MiB to spare: saved whole")
            << 430000 << 150 << int(MPA_RESULT_OK);
    }
    void memoryLimit()
    {
        QFETCH(int, lines);
        QFETCH(int, allowanceMiB);
        QFETCH(int, expected);
        if (kAddressSanitizer)
            QSKIP("AddressSanitizer reserves more address space than any limit allows");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("big.cfg"));
        const QByteArray old = bigSettings(lines);
        QVERIFY(writeFile(path, old));
        const QByteArray name = QFile::encodeName(path);
        const int result = inChild([&] {
            MPASettings record;
            std::memset(&record, 0, sizeof record);
            record.audio_mode = 3;
            rlimit limit{addressSpaceInUse() + rlim_t(allowanceMiB) * 1024 * 1024, RLIM_INFINITY};
            limit.rlim_max = limit.rlim_cur;
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                return 100;
            return int(module_.save(&record, name.constData()));
        });
        QCOMPARE(result, expected);
        const QByteArray now = fileBytes(path);
        if (expected == MPA_RESULT_FAILED) {
            QCOMPARE(now, old);
        } else {
            QCOMPARE(now.count("\nkey_"), old.count("\nkey_"));
            QVERIFY(now.contains("\naudio_mode                      = 3\n"));
            QVERIFY(now.contains("\nkey_" + QByteArray::number(lines - 1) + " = value "));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("big.cfg")});
    }

private:
    ModuleHost module_;
};

QTEST_GUILESS_MAIN(TestReadFaults)
#include "tst_read_faults.moc"
