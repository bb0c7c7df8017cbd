// SPDX-License-Identifier: MIT
// Pending files that ask to be removed on a signal, as a batch of encodes holds them: a child
// process begins as many as may ask at once (the next one is refused, and leaves nothing), writes
// into each, commits one, abandons one, and is stopped by a signal; what the signal found pending
// is gone, the committed file stays, and nothing else is left.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "file_save.h"
#include "qb_result.h"

namespace {

// Child exit codes when a step fails before the signal.
enum ChildFailure { BeginFailed = 10, TooManyNotRefused, WriteFailed, CommitFailed };

// The child: every step of the pending files, then the signal.
[[noreturn]] void runChild(const QByteArray& folder, int sig)
{
    static qb::files::PendingFile pending[qb::files::kMaxPendingFilesOnSignals + 1];
    for (int i = 0; i <= qb::files::kMaxPendingFilesOnSignals; ++i) {
        const QByteArray path = folder + "/out" + QByteArray::number(i) + ".mp2";
        qb::files::SaveTarget target;
        if (qb::files::openSaveTarget(path.constData(), &target) != qb::kResultOk)
            _exit(BeginFailed);
        const int32_t begun = qb::files::beginPendingFile(&target, 1, &pending[i]);
        if (i == qb::files::kMaxPendingFilesOnSignals) {
            if (begun != qb::files::kPendingTooMany)
                _exit(TooManyNotRefused);
            break;
        }
        if (begun != qb::kResultOk)
            _exit(BeginFailed);
        if (qb::files::writePendingFile(&pending[i], "frames", 6) != qb::kResultOk)
            _exit(WriteFailed);
    }
    if (qb::files::commitPendingFile(&pending[0]) != qb::kResultOk)
        _exit(CommitFailed);
    qb::files::abandonPendingFile(&pending[1]);
    raise(sig);
    _exit(0);
}

} // namespace

class TestPendingSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalRemovesEveryPendingFile_data();
    void signalRemovesEveryPendingFile();
};

void TestPendingSignals::signalRemovesEveryPendingFile_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGPIPE") << int(SIGPIPE);
}

void TestPendingSignals::signalRemovesEveryPendingFile()
{
    QFETCH(int, sig);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0)
        runChild(folder, sig);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status),
             qPrintable(QStringLiteral("the child ended with exit code %1")
                            .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1)));
    QCOMPARE(WTERMSIG(status), sig);
    const QStringList left =
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{"out0.mp2"});
    QFile committed(dir.filePath("out0.mp2"));
    QVERIFY(committed.open(QIODevice::ReadOnly));
    QCOMPARE(committed.readAll(), QByteArray("frames"));
}

QTEST_GUILESS_MAIN(TestPendingSignals)
#include "tst_pending_signals.moc"
