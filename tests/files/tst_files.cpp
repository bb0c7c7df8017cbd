// SPDX-License-Identifier: MIT
// qb::files through its interface alone: what a path names, binary reads past 4 GiB, streams by
// UTF-8 names, and replacements that keep the old file until they are complete.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "file_read.h"
#include "file_save.h"
#include "qb_result.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Text
{
    const char* bytes;
    bool fails;
};

bool writeText(std::FILE* out, void* context)
{
    const auto* text = static_cast<const Text*>(context);
    return std::fputs(text->bytes, out) >= 0 && !text->fails;
}

// The names in folder other than the ones given.
QStringList othersIn(const QString& folder, const QStringList& expected)
{
    QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : expected)
        names.removeAll(name);
    return names;
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void kindOfEachPath_data();
    void kindOfEachPath();
    void readsBytesPastFourGiB();
    void readsWholeFileInPieces();
    void streamByUtf8Name();
    void replaceKeepsOldFileOnFailure_data();
    void replaceKeepsOldFileOnFailure();
    void replaceRefusals_data();
    void replaceRefusals();
    void pendingFileCommitOrAbandon_data();
    void pendingFileCommitOrAbandon();
    void lockHeldOncePerProcess();
    void reservedDeviceNames_data();
    void reservedDeviceNames();

private:
    QTemporaryDir dir_;
};

void TestFiles::kindOfEachPath_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("opened");
    QTest::newRow("regular file opens")
        << "file" << qb::files::kFileRegular << qb::files::kFileRegular;
    QTest::newRow("missing file is missing")
        << "" << qb::files::kFileMissing << qb::files::kFileMissing;
    QTest::newRow("folder is never opened")
        << "folder" << qb::files::kFileFolder << qb::files::kFileFolder;
#ifdef Q_OS_UNIX
    QTest::newRow("pipe is never opened, without waiting")
        << "fifo" << qb::files::kFileOther << qb::files::kFileOther;
#endif
}

void TestFiles::kindOfEachPath()
{
    QFETCH(QString, make);
    QFETCH(int, kind);
    QFETCH(int, opened);
    QVERIFY(dir_.isValid());
    const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()));
    if (make == "file")
        QVERIFY(writeAll(path, "x"));
    else if (make == "folder")
        QVERIFY(QDir().mkpath(path));
#ifdef Q_OS_UNIX
    else if (make == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(qb::files::fileKind(name.constData()), kind);
    qb::files::ReadFile file;
    QCOMPARE(qb::files::openReadFile(name.constData(), &file), opened);
    QCOMPARE(file.handle != -1, opened == qb::files::kFileRegular);
    qb::files::closeReadFile(&file);
}

void TestFiles::readsBytesPastFourGiB()
{
    // A sparse file: its size and a read near its end need 64 bits.
    const QString path = dir_.filePath("large.bin");
    const qint64 marker = (qint64(1) << 32) + 12345;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!file.resize(marker + 4))
            QSKIP("the temporary folder's file system holds no file this large");
        QVERIFY(file.seek(marker));
        QCOMPARE(file.write("MARK", 4), qint64(4));
    }
    qb::files::ReadFile file;
    QCOMPARE(qb::files::openReadFile(QFile::encodeName(path).constData(), &file),
             qb::files::kFileRegular);
    QCOMPARE(file.size, uint64_t(marker + 4));
    char bytes[8] = {};
    QCOMPARE(qb::files::readFileAt(file, uint64_t(marker), bytes, sizeof bytes), int64_t(4));
    QCOMPARE(QByteArray(bytes, 4), QByteArray("MARK"));
    QCOMPARE(qb::files::readFileAt(file, uint64_t(marker + 4), bytes, sizeof bytes), int64_t(0));
    qb::files::closeReadFile(&file);
}

void TestFiles::readsWholeFileInPieces()
{
    // Bytes as they are: no line end is translated and no Ctrl-Z ends the file.
    const QByteArray bytes("a\r\nb\n\x1a"
                           "c\0d",
                           10);
    const QString path = dir_.filePath("pieces.bin");
    QVERIFY(writeAll(path, bytes));
    qb::files::ReadFile file;
    QCOMPARE(qb::files::openReadFile(QFile::encodeName(path).constData(), &file),
             qb::files::kFileRegular);
    QByteArray got;
    char piece[3];
    for (int64_t n; (n = qb::files::readFile(file, piece, sizeof piece)) > 0;)
        got.append(piece, int(n));
    qb::files::closeReadFile(&file);
    QCOMPARE(got, bytes);
}

void TestFiles::streamByUtf8Name()
{
    const QString path = dir_.filePath(QString::fromUtf8("Überspielung ÄÖÜ 日本.cfg"));
    std::FILE* out = qb::files::openStream(path.toUtf8().constData(), "wb");
    QVERIFY(out);
    QCOMPARE(std::fputs("x=1\n", out) >= 0, true);
    QCOMPARE(std::fclose(out), 0);
    QCOMPARE(readAll(path), QByteArray("x=1\n"));
}

void TestFiles::replaceKeepsOldFileOnFailure_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("fails");
    QTest::newRow("existing file replaced") << true << false;
    QTest::newRow("new file written") << false << false;
    QTest::newRow("failed write keeps the old file") << true << true;
    QTest::newRow("failed write makes no new file") << false << true;
}

void TestFiles::replaceKeepsOldFileOnFailure()
{
    QFETCH(bool, exists);
    QFETCH(bool, fails);
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.cfg");
    if (exists)
        QVERIFY(writeAll(path, "old\n"));
    Text text{"new\n", fails};
    const int32_t result = qb::files::replaceFile(path.toUtf8().constData(), writeText, &text);
    QCOMPARE(result, fails ? qb::kResultFailed : qb::kResultOk);
    if (fails)
        QCOMPARE(QFile::exists(path) ? readAll(path) : QByteArray(),
                 exists ? QByteArray("old\n") : QByteArray());
    else
        QCOMPARE(readAll(path), QByteArray("new\n"));
    QCOMPARE(othersIn(folder.path(), {"settings.cfg"}), QStringList());
}

void TestFiles::replaceRefusals_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<int>("result");
    QTest::newRow("read-only file is refused") << "read-only" << qb::kResultNotWritable;
    QTest::newRow("folder is never replaced") << "folder" << qb::kResultFailed;
    QTest::newRow("name ending in a separator is no file") << "slash" << qb::kResultFailed;
}

void TestFiles::replaceRefusals()
{
    QFETCH(QString, make);
    QFETCH(int, result);
    QTemporaryDir folder;
    QString path = folder.filePath("target");
    if (make == "read-only") {
        QVERIFY(writeAll(path, "old\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    } else if (make == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        path += '/';
    }
    Text text{"new\n", false};
    QCOMPARE(qb::files::replaceFile(path.toUtf8().constData(), writeText, &text), result);
    if (make == "read-only")
        QCOMPARE(readAll(path), QByteArray("old\n"));
    QCOMPARE(othersIn(folder.path(), {"target"}), QStringList());
}

void TestFiles::pendingFileCommitOrAbandon_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("commit replaces the file") << true;
    QTest::newRow("abandon leaves the old file and no other") << false;
}

void TestFiles::pendingFileCommitOrAbandon()
{
    QFETCH(bool, commit);
    QTemporaryDir folder;
    const QString path = folder.filePath("out.mp2");
    QVERIFY(writeAll(path, "old"));
    qb::files::SaveTarget target;
    QCOMPARE(qb::files::openSaveTarget(path.toUtf8().constData(), &target), qb::kResultOk);
    qb::files::PendingFile pending;
    QCOMPARE(qb::files::beginPendingFile(&target, 0, &pending), qb::kResultOk);
    QCOMPARE(target.folder, intptr_t(-1));
    QCOMPARE(qb::files::writePendingFile(&pending, "new", 3), qb::kResultOk);
    QCOMPARE(readAll(path), QByteArray("old"));
    if (commit)
        QCOMPARE(qb::files::commitPendingFile(&pending), qb::kResultOk);
    else
        qb::files::abandonPendingFile(&pending);
    QCOMPARE(readAll(path), commit ? QByteArray("new") : QByteArray("old"));
    QCOMPARE(othersIn(folder.path(), {"out.mp2"}), QStringList());
}

void TestFiles::lockHeldOncePerProcess()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("shared.cfg");
    qb::files::SaveTarget target;
    QCOMPARE(qb::files::openSaveTarget(path.toUtf8().constData(), &target), qb::kResultOk);
    qb::files::SaveLock first;
    QCOMPARE(qb::files::lockSaveTarget(target, qb::files::kLockExclusive, &first), qb::kResultOk);
    QCOMPARE(first.owned, 1);
    QVERIFY(QFile::exists(folder.filePath(".shared.cfg.lock")));
    // A nested save of this process finds the lock its own.
    qb::files::SaveLock nested;
    QCOMPARE(qb::files::lockSaveTarget(target, qb::files::kLockOrThisProcess, &nested),
             qb::kResultOk);
    QCOMPARE(nested.owned, 0);
    qb::files::unlockSaveTarget(&nested);
    QVERIFY(QFile::exists(folder.filePath(".shared.cfg.lock")));
    qb::files::unlockSaveTarget(&first);
    qb::files::closeSaveTarget(&target);
    QCOMPARE(othersIn(folder.path(), {}), QStringList());
}

void TestFiles::reservedDeviceNames_data()
{
    QTest::addColumn<QString>("name");
    // Windows takes these names for devices in every folder; elsewhere they are file names.
#ifdef Q_OS_WIN
    const bool device = true;
#else
    const bool device = false;
#endif
    QTest::addColumn<bool>("refused");
    QTest::newRow("NUL") << "NUL" << device;
    QTest::newRow("con.cfg, any case and extension") << "con.cfg" << device;
    QTest::newRow("COM1 .ini, trailing space") << "COM1 .ini" << device;
    QTest::newRow("COM10 is a file") << "COM10.cfg" << false;
    QTest::newRow("console.cfg is a file") << "console.cfg" << false;
}

void TestFiles::reservedDeviceNames()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QTemporaryDir folder;
    const QByteArray path = folder.filePath(name).toUtf8();
    Text text{"x=1\n", false};
    QCOMPARE(qb::files::replaceFile(path.constData(), writeText, &text) == qb::kResultOk, !refused);
    qb::files::ReadFile file;
    QCOMPARE(qb::files::openReadFile(path.constData(), &file),
             refused ? qb::files::kFileOther : qb::files::kFileRegular);
    qb::files::closeReadFile(&file);
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
