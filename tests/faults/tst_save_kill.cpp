// SPDX-License-Identifier: MIT
// A save killed at any moment: a child process saves the same file in a loop, flipping one value,
// and is killed with SIGKILL after a random time. The file must always be the old one or the new
// one, whole. Where the folder's file system has unnamed temporary files (O_TMPFILE), a kill can
// leave a temporary file only in the moment between its naming and its rename; such a file
// carries the killed process's id, the next save removes it, and none is left at the end.
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/config_line.h"

namespace {

// Kills, and the least bound of the random wait before each; a child that is not killed stops
// after MaxSaves.
constexpr int Kills = 200;
constexpr int MaxDelayMicroseconds = 4000;
constexpr int MaxSaves = 100000;

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file of some size, so that a save takes long enough to be caught in any of its steps.
QByteArray startFile()
{
    QByteArray text = "# a settings file that a save in a loop rewrites\n[MPA Settings]\n";
    text += "audio_mode = 0\n";
    for (int i = 0; i < 300; ++i)
        text += "; line " + QByteArray::number(i) + " of a comment that stays as it is\n";
    return text;
}

// One save: read the file, set audio_mode, write it back.
int32_t saveOnce(const QByteArray& path, int value)
{
    ConfigLine* lines = cfgReadFile(path.constData());
    cfgSetValue(lines, "MPA Settings", "audio_mode", value ? "1" : "0");
    return cfgWriteFile(lines, path.constData(), 1);
}

bool unnamedFilesWork(const QString& folder)
{
    const int fd =
        open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

} // namespace

class TestSaveKill : public QObject
{
    Q_OBJECT

private slots:
    void killedSaveLeavesAWholeFile();
};

void TestSaveKill::killedSaveLeavesAWholeFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.cfg"));
    const QByteArray encoded = QFile::encodeName(path);

    // The two files a save can leave: audio_mode 0 and audio_mode 1, each written by a save.
    QFile start(path);
    QVERIFY(start.open(QIODevice::WriteOnly));
    QCOMPARE(start.write(startFile()), qint64(startFile().size()));
    start.close();
    QCOMPARE(saveOnce(encoded, 1), 0);
    const QByteArray withOne = fileBytes(path);
    QCOMPARE(saveOnce(encoded, 0), 0);
    const QByteArray withZero = fileBytes(path);
    QVERIFY(withOne != withZero);
    QVERIFY(withZero.contains("\naudio_mode                      = 0\n"));

    const bool unnamed = unnamedFilesWork(dir.path());
    if (!unnamed)
        qInfo("this file system has no O_TMPFILE: only whole files are checked, not strays");

    // Kill within a few times what a child takes to start and finish its first save, so that
    // kills fall before, in and between saves also in slow (sanitizer) builds.
    QElapsedTimer clock;
    clock.start();
    const pid_t probe = fork();
    QVERIFY(probe >= 0);
    if (probe == 0)
        _exit(saveOnce(encoded, 0));
    int probeStatus = 0;
    while (waitpid(probe, &probeStatus, 0) < 0 && errno == EINTR) {
    }
    QVERIFY(WIFEXITED(probeStatus) && WEXITSTATUS(probeStatus) == 0);
    const int maxDelay = std::max<int>(MaxDelayMicroseconds, int(clock.nsecsElapsed() / 1000) * 4);

    QRandomGenerator random(20261224);
    int strays = 0;
    QSet<QString> seen;
    int endedWithOne = 0;
    int endedWithZero = 0;
    pid_t previous = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            for (int i = 0; i < MaxSaves; ++i)
                saveOnce(encoded, i & 1);
            _exit(0);
        }
        usleep(random.bounded(maxDelay));
        ::kill(child, SIGKILL);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const QByteArray now = fileBytes(path);
        (now == withOne ? endedWithOne : endedWithZero) += 1;
        if (now != withZero && now != withOne)
            QFAIL(qPrintable(QStringLiteral("after kill %1 the file is neither the old nor the "
                                            "new one (%2 bytes)")
                                 .arg(kill)
                                 .arg(now.size())));
        // What a kill left: a temporary file of the killed child, or of the child before it
        // when this one was killed before its first save got to removing it.
        const QStringList entries =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY(entries.contains(QStringLiteral("settings.cfg")));
        for (const QString& e : entries) {
            if (e == QLatin1String("settings.cfg") || seen.contains(e))
                continue;
            seen.insert(e);
            ++strays;
            const bool ofAChild = e.startsWith(".settings.cfg." + QString::number(child) + ".") ||
                                  e.startsWith(".settings.cfg." + QString::number(previous) + ".");
            QVERIFY2(ofAChild, qPrintable(e));
        }
        for (const QString& e : QStringList(seen.begin(), seen.end())) {
            if (!entries.contains(e))
                seen.remove(e);
        }
        if (unnamed)
            QVERIFY2(entries.size() <= 3, qPrintable(entries.join(' ')));
        previous = child;
    }
    // The next save removes what the killed saves left.
    QCOMPARE(saveOnce(encoded, 0), 0);
    QCOMPARE(fileBytes(path), withZero);
    const QStringList after =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    qInfo("%d kills, %d left a temporary file until the next save; %d left audio_mode 1, %d left 0",
          Kills, strays, endedWithOne, endedWithZero);
    // The children did save: both files were seen.
    QVERIFY(endedWithOne > 0 && endedWithZero > 0);
    if (unnamed)
        QCOMPARE(after, QStringList{QStringLiteral("settings.cfg")});
}

QTEST_GUILESS_MAIN(TestSaveKill)
#include "tst_save_kill.moc"
