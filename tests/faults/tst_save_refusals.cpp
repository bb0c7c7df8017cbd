// SPDX-License-Identifier: MIT
// Saves that must be refused, and saves that must not be: a read-only file stays as it is (also
// for its owner, also for root); a file whose lock another writer holds stays as it is after the
// bounded wait; a path as long as the system allows works for every save, not only the first.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>

#include "fault_support.h"
#include "module_host.h"
#include "require_tool.h"

namespace {

const QByteArray kOld = "# kept when a save is refused\n"
                        "[MPA Settings]\n"
                        "audio_mode                      = 1\n";

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

MPASettings monoRecord()
{
    MPASettings s;
    std::memset(&s, 0, sizeof s);
    s.audio_mode = 3;
    return s;
}

} // namespace

class TestSaveRefusals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(module_.isValid(), qPrintable(module_.error())); }

    // A file that may not be written stays byte-identical with its mode: the owner made it
    // read-only, and a save is no reason to undo that (root is stopped by the bits too).
    void readOnlyFileIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("asOwner"); // as nobody, owning the file; else as root
        QTest::newRow("0444 saved by root") << 0444 << false;
        QTest::newRow("0400 saved by root") << 0400 << false;
        QTest::newRow("0444 saved by its owner") << 0444 << true;
        QTest::newRow("0464 saved by its owner, group may write") << 0464 << true;
    }
    void readOnlyFileIsRefused()
    {
        QFETCH(int, mode);
        QFETCH(bool, asOwner);
        if (asOwner && geteuid() != 0)
            QB_MISSING_TOOL("saving as another user needs root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString path = dir.filePath(QStringLiteral("settings.cfg"));
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(writeFile(path, kOld));
        if (asOwner)
            QCOMPARE(::chown(name.constData(), kNobody, kNogroup), 0);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        const int result = inChild([&] {
            if (asOwner && !becomeUser(kNobody, kNogroup))
                return 100;
            MPASettings record = monoRecord();
            return int(module_.save(&record, name.constData()));
        });
        QCOMPARE(result, int(MPA_RESULT_FAILED));
        QCOMPARE(fileBytes(path), kOld);
        QCOMPARE(int(statOf(path).st_mode & 07777), mode);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("settings.cfg")});
    }

    // Another process holds the file's lock (an flock on the lock file, as a writer in the
    // middle of its read-modify-write holds it): the save waits its bounded time, answers 1 and
    // leaves the file; once that process is gone the same save works.
    void heldLockRefusesAfterTheWait()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("settings.cfg"));
        QVERIFY(writeFile(path, kOld));
        const QByteArray lockName = QFile::encodeName(dir.filePath(".settings.cfg.lock"));
        int ready[2];
        QCOMPARE(pipe(ready), 0);
        const pid_t holder = fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            const int fd = ::open(lockName.constData(), O_RDWR | O_CREAT, 0644);
            if (fd < 0 || flock(fd, LOCK_EX) != 0)
                _exit(1);
            if (::write(ready[1], "h", 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        ::close(ready[1]);
        char got = 0;
        QCOMPARE(::read(ready[0], &got, 1), ssize_t(1));
        ::close(ready[0]);

        MPASettings record = monoRecord();
        QElapsedTimer waited;
        waited.start();
        const int32_t result = module_.save(&record, QFile::encodeName(path).constData());
        const qint64 elapsed = waited.elapsed();
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        QCOMPARE(result, MPA_RESULT_FAILED);
        QVERIFY2(elapsed >= 5000, "the save gave up without waiting");
        QCOMPARE(fileBytes(path), kOld);
        // The holder is gone and its lock with it; the file it left is taken over and removed.
        QCOMPARE(module_.save(&record, QFile::encodeName(path).constData()), MPA_RESULT_OK);
        QVERIFY(fileBytes(path).contains("audio_mode                      = 3\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("settings.cfg")});
    }

    // A path just below the system's limit (PATH_MAX 4096 with its zero byte): the first save
    // creates the file, and every later save replaces it, though the temporary file's path
    // would be longer than the limit.
    void longPathSavesEveryTime_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("4085 characters") << 4085;
        QTest::newRow("4095 characters") << 4095;
    }
    void longPathSavesEveryTime()
    {
        QFETCH(int, length);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = dir.path();
        QDir base(dir.path());
        const QString segment(200, QLatin1Char('d'));
        while (path.size() + 1 + segment.size() + 1 + 20 < length) {
            path += QLatin1Char('/') + segment;
            QVERIFY(QDir().mkdir(path));
        }
        const int nameLength = length - int(path.size()) - 1;
        QVERIFY(nameLength > 4 && nameLength < 250);
        path += QLatin1Char('/') + QString(nameLength - 4, QLatin1Char('n')) + ".cfg";
        QCOMPARE(int(path.size()), length);
        const QByteArray name = QFile::encodeName(path);
        for (int round = 0; round < 3; ++round) {
            MPASettings record = monoRecord();
            record.audio_bitrate = round;
            QCOMPARE(module_.save(&record, name.constData()), MPA_RESULT_OK);
            MPASettings back;
            std::memset(&back, 0, sizeof back);
            QCOMPARE(module_.load(&back, name.constData()), MPA_RESULT_OK);
            QCOMPARE(back.audio_bitrate, round);
        }
    }

private:
    ModuleHost module_;
};

QTEST_GUILESS_MAIN(TestSaveRefusals)
#include "tst_save_refusals.moc"
