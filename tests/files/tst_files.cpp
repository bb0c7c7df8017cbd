// SPDX-License-Identifier: MIT
// qb::files through its interface alone: what a path names, binary reads past 4 GiB, streams by
// UTF-8 names, and replacements that keep the old file until they are complete.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <aclapi.h>
#include <sddl.h>
#include <windows.h>
#include <winioctl.h>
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

// This program started again as a writer that another test watches or ends: the role is in
// QB_FILES_CHILD ("exit" ends at once, "wait" waits to be killed, "pending" starts replacing
// QB_FILES_CHILD_PATH and waits to be killed while its temporary file is half written).
int childMain(const char* role)
{
    if (std::strcmp(role, "exit") == 0)
        return 0;
    if (std::strcmp(role, "pending") == 0) {
        const char* path = std::getenv("QB_FILES_CHILD_PATH");
        qb::files::SaveTarget target;
        qb::files::PendingFile pending;
        if (!path || qb::files::openSaveTarget(path, &target) != qb::kResultOk ||
            qb::files::beginPendingFile(&target, 0, &pending) != qb::kResultOk ||
            qb::files::writePendingFile(&pending, "partial", 7) != qb::kResultOk)
            return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}

// Starts this program as a writer in the given role; true when it runs (and, unless it only
// exits, has said it is ready).
bool startWriter(QProcess* child, const QString& role, const QString& path = QString())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QB_FILES_CHILD", role);
    environment.insert("QB_FILES_CHILD_PATH", path);
    child->setProcessEnvironment(environment);
    child->start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child->waitForStarted(30000))
        return false;
    if (role == "exit")
        return true;
    while (!child->canReadLine()) {
        if (!child->waitForReadyRead(30000))
            return false;
    }
    return child->readLine().trimmed() == "ready";
}

// Polls until check holds, for up to five seconds (a killed process's files close with it).
template <typename Check> bool eventually(Check check)
{
    QDeadlineTimer deadline(5000);
    while (!check()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

#ifdef Q_OS_WIN
std::wstring wide(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Whether this runs under wine, which shows no reparse points and keeps ACLs as mode bits.
bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// A link to a folder through a mount-point reparse point, as mklink /J makes it.
QString makeJunction(const QString& link, const QString& target)
{
    if (!CreateDirectoryW(wide(link).c_str(), nullptr))
        return QString("CreateDirectoryW failed with error %1").arg(GetLastError());
    const HANDLE folder =
        CreateFileW(wide(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return QString("opening the junction's folder failed with error %1").arg(GetLastError());
    const std::wstring substitute = L"\\??\\" + wide(QDir(target).absolutePath());
    // REPARSE_DATA_BUFFER for a mount point: tag, length, reserved, the two names' offsets and
    // lengths, then the substitute name and an empty print name, each with its zero.
    std::vector<unsigned char> data(8 + 8 + (substitute.size() + 2) * sizeof(wchar_t), 0);
    auto put16 = [&](std::size_t at, std::size_t value) {
        data[at] = static_cast<unsigned char>(value & 0xFF);
        data[at + 1] = static_cast<unsigned char>(value >> 8);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(data.data(), &tag, sizeof tag);
    put16(4, data.size() - 8);
    put16(8, 0);
    put16(10, substitute.size() * sizeof(wchar_t));
    put16(12, (substitute.size() + 1) * sizeof(wchar_t));
    put16(14, 0);
    std::memcpy(data.data() + 16, substitute.c_str(), substitute.size() * sizeof(wchar_t));
    DWORD got = 0;
    const bool made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, data.data(),
                                      static_cast<DWORD>(data.size()), nullptr, 0, &got, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(folder);
    if (!made) {
        RemoveDirectoryW(wide(link).c_str());
        return QString("FSCTL_SET_REPARSE_POINT failed with error %1%2")
            .arg(error)
            .arg(error == ERROR_NOT_SUPPORTED ? " (not supported here)" : "");
    }
    return QString();
}

// Runs a program of the system under wine (wine starts those too, though it cannot wait for
// them) on the host system's names of the paths given, "%1" and "%2" in arguments; false when
// wine's name conversions are not there.
bool runHostProgram(const char* program, QStringList arguments, const QStringList& paths)
{
    using ToUnix = char*(CDECL*)(const wchar_t*);
    using ToDos = wchar_t*(CDECL*)(const char*);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    const auto toDos = reinterpret_cast<ToDos>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (!toUnix || !toDos)
        return false;
    for (int i = 0; i < paths.size(); ++i) {
        char* name = toUnix(wide(paths[i]).c_str());
        const QString unixName = name ? QString::fromUtf8(name) : QString();
        HeapFree(GetProcessHeap(), 0, name);
        arguments.replaceInStrings(QString("%%1").arg(i + 1), unixName);
    }
    wchar_t* dosName = toDos(program);
    const QString programName = dosName ? QString::fromWCharArray(dosName) : QString();
    HeapFree(GetProcessHeap(), 0, dosName);
    return QProcess::startDetached(programName, arguments);
}

// A link that the system under wine made (wine shows it as the file or folder it names), by
// that system's ln.
QString makeHostLink(const QString& link, const QString& target, bool relative)
{
    if (!runHostProgram("/bin/ln", {"-s", relative ? target : "%2", "%1"}, {link, target}))
        return "wine's file name conversions are not there";
    return eventually([&] { return QFileInfo::exists(link); })
               ? QString()
               : QString("the host system's ln made no link");
}

// Removes such a link: wine cannot remove a link to a folder, nor see one whose target is gone.
void removeHostLink(const QString& link)
{
    if (runHostProgram("/bin/rm", {"%1"}, {link}))
        eventually([&] { return !QFileInfo::exists(link); });
}
#endif

// Makes link, a link to target (a file, or with folder a folder): "symbolic" a symbolic link,
// "junction" a junction, "host" a link of the system under wine. An empty answer when it is
// there, else why the system made none.
QString makeLink(const QString& how, const QString& link, const QString& target, bool folder)
{
#ifdef Q_OS_WIN
    if (how == "junction")
        return makeJunction(link, target);
    if (how == "host")
        return makeHostLink(link, target, !folder);
    const DWORD kind = folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    const std::wstring to = wide(target);
    bool made = CreateSymbolicLinkW(wide(link).c_str(), to.c_str(),
                                    kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
    if (!made && GetLastError() == ERROR_INVALID_PARAMETER) // before developer mode existed
        made = CreateSymbolicLinkW(wide(link).c_str(), to.c_str(), kind) != 0;
    if (!made)
        return GetLastError() == ERROR_PRIVILEGE_NOT_HELD
                   ? QString("CreateSymbolicLinkW needs the symbolic-link privilege or developer "
                             "mode (error 1314)")
                   : QString("CreateSymbolicLinkW failed with error %1").arg(GetLastError());
    const DWORD attributes = GetFileAttributesW(wide(link).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return "CreateSymbolicLinkW answered success but made no link (a stub, as wine 8's is)";
    return QString();
#else
    Q_UNUSED(how);
    Q_UNUSED(folder);
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) ==
                   0
               ? QString()
               : QString("symlink: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
#endif
}

// Whether path itself is a link (not what it leads to).
bool isLink(const QString& path)
{
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
#endif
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
    void saveThroughLink_data();
    void saveThroughLink();
    void killedWriterLeavesNoTemporary();
    void longNameKeepsWholeCharacters();
    void staleTemporaries_data();
    void staleTemporaries();
#ifdef Q_OS_WIN
    void replacementKeepsSecurity_data();
    void replacementKeepsSecurity();
    void securityThatCannotBeReadFailsTheSave();
#endif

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

void TestFiles::saveThroughLink_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("dangling");
    QTest::newRow("symbolic link to the file") << "symbolic" << false << false;
    QTest::newRow("symbolic link to a file not there yet") << "symbolic" << false << true;
    QTest::newRow("path through a symbolic link to the folder") << "symbolic" << true << false;
#ifdef Q_OS_WIN
    QTest::newRow("path through a junction") << "junction" << true << false;
    if (underWine()) {
        QTest::newRow("wine: the host system's link to the file") << "host" << false << false;
        QTest::newRow("wine: path through the host system's link to the folder")
            << "host" << true << false;
    }
#endif
}

void TestFiles::saveThroughLink()
{
    // The file a link leads to is replaced, its temporary file and lock sit beside it, and the
    // link stays a link.
    QFETCH(QString, how);
    QFETCH(bool, folder);
    QFETCH(bool, dangling);
    QTemporaryDir dir;
    const QString real = dir.filePath("real");
    const QString links = dir.filePath("links");
    QVERIFY(QDir().mkpath(real) && QDir().mkpath(links));
    const QString name = dangling ? "new.cfg" : "target.cfg";
    if (!dangling)
        QVERIFY(writeAll(real + "/" + name, "old\n"));
    const QString link = links + (folder ? "/via" : "/link.cfg");
    const QString reason =
        folder ? makeLink(how, link, real, true) : makeLink(how, link, "../real/" + name, false);
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
#ifdef Q_OS_WIN
    const auto removeLink = qScopeGuard([&] {
        if (how == "host")
            removeHostLink(link);
    });
#endif
    const QString path = folder ? link + "/" + name : link;

    qb::files::SaveTarget target;
    QCOMPARE(qb::files::openSaveTarget(path.toUtf8().constData(), &target), qb::kResultOk);
    QCOMPARE(QString::fromUtf8(target.name), name);
    QCOMPARE(target.exists, dangling ? 0 : 1);
    qb::files::SaveLock lock;
    QCOMPARE(qb::files::lockSaveTarget(target, qb::files::kLockExclusive, &lock), qb::kResultOk);
    QVERIFY(QFile::exists(real + "/." + name + ".lock"));
    qb::files::unlockSaveTarget(&lock);
    qb::files::closeSaveTarget(&target);

    Text text{"new\n", false};
    QCOMPARE(qb::files::replaceFile(path.toUtf8().constData(), writeText, &text), qb::kResultOk);
    QCOMPARE(readAll(real + "/" + name), QByteArray("new\n"));
    QCOMPARE(readAll(path), QByteArray("new\n"));
    if (how != "host") // wine shows the host system's links as what they name
        QVERIFY(isLink(link));
    QCOMPARE(othersIn(real, {name}), QStringList());
    QCOMPARE(othersIn(links, {"link.cfg"}), QStringList());
}

void TestFiles::killedWriterLeavesNoTemporary()
{
    // A writer killed while its temporary file is half written: on Windows the file is marked
    // for deletion until its rename and goes with the process; elsewhere the next save of the
    // file removes it. The old file stays whole either way.
    QTemporaryDir folder;
    const QString path = folder.filePath("out.mp2");
    QVERIFY(writeAll(path, "old"));
    QProcess writer;
    QVERIFY(startWriter(&writer, "pending", path));
    QCOMPARE(othersIn(folder.path(), {"out.mp2"}).size(), 1);
    writer.kill();
    QVERIFY(writer.waitForFinished(30000));
#ifdef Q_OS_WIN
    QVERIFY2(eventually([&] { return othersIn(folder.path(), {"out.mp2"}).isEmpty(); }),
             qPrintable(othersIn(folder.path(), {"out.mp2"}).join(' ')));
#endif
    QCOMPARE(readAll(path), QByteArray("old"));
    Text text{"new", false};
    QCOMPARE(qb::files::replaceFile(path.toUtf8().constData(), writeText, &text), qb::kResultOk);
    QCOMPARE(readAll(path), QByteArray("new"));
    QCOMPARE(othersIn(folder.path(), {"out.mp2"}), QStringList());
}

void TestFiles::longNameKeepsWholeCharacters()
{
    // The temporary and lock files' names take at most the first 200 bytes of the name; here
    // byte 200 falls inside "日", which goes whole or not at all, so that the names stay UTF-8
    // (and on Windows become the UTF-16 names they say).
    const QByteArray name = QByteArray(199, 'a') + "日本.cfg";
    char temporary[qb::files::kNameRoom];
    QCOMPARE(qb::files::temporaryName(name.constData(), temporary, sizeof temporary),
             qb::kResultOk);
    QCOMPARE(QString::fromUtf8(temporary).toUtf8(), QByteArray(temporary));
    QVERIFY(QByteArray(temporary).startsWith("." + QByteArray(199, 'a') + "."));
    long pid = 0;
    QCOMPARE(qb::files::isTemporaryNameOf(temporary, name.constData(), &pid), 1);
    QCOMPARE(pid, qb::files::currentProcessId());
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromUtf8(name));
    qb::files::SaveTarget target;
    QCOMPARE(qb::files::openSaveTarget(path.toUtf8().constData(), &target), qb::kResultOk);
    qb::files::SaveLock lock;
    QCOMPARE(qb::files::lockSaveTarget(target, qb::files::kLockExclusive, &lock), qb::kResultOk);
    QCOMPARE(QByteArray(lock.name), "." + QByteArray(199, 'a') + ".lock");
    QVERIFY(QFile::exists(folder.filePath(QString::fromUtf8(lock.name))));
    qb::files::unlockSaveTarget(&lock);
    qb::files::closeSaveTarget(&target);
}

void TestFiles::staleTemporaries_data()
{
    // A file left in the folder by a writer (%1: its process id): the moments between a
    // temporary file's making and its rename that no mark covers leave such files.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("removed");
    QTest::newRow("temporary file of an ended writer is removed")
        << ".settings.cfg.%1.abc123" << false << true;
    QTest::newRow("temporary file of a running writer stays")
        << ".settings.cfg.%1.abc123" << true << false;
    QTest::newRow("another file's temporary file stays")
        << ".other.cfg.%1.abc123" << false << false;
    QTest::newRow("a name of another form stays") << ".settings.cfg.%1.bak" << false << false;
}

void TestFiles::staleTemporaries()
{
    QFETCH(QString, entry);
    QFETCH(bool, running);
    QFETCH(bool, removed);
    QTemporaryDir folder;
    QProcess writer;
    QVERIFY(startWriter(&writer, running ? "wait" : "exit"));
    const qint64 pid = writer.processId();
    if (!running)
        QVERIFY(writer.waitForFinished(30000));
    const QString left = folder.filePath(entry.arg(pid));
    QVERIFY(writeAll(left, "left"));
    const QString path = folder.filePath("settings.cfg");
    QVERIFY(writeAll(path, "old\n"));
    Text text{"new\n", false};
    QCOMPARE(qb::files::replaceFile(path.toUtf8().constData(), writeText, &text), qb::kResultOk);
    QCOMPARE(QFile::exists(left), !removed);
    QCOMPARE(readAll(path), QByteArray("new\n"));
    if (running) {
        writer.kill();
        QVERIFY(writer.waitForFinished(30000));
    }
}

#ifdef Q_OS_WIN
namespace {

// The text form of the current user's SID.
QString userSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return QString();
    std::vector<DWORD> room(256);
    DWORD size = 0;
    QString text;
    if (GetTokenInformation(token, TokenUser, room.data(), DWORD(room.size() * sizeof(DWORD)),
                            &size)) {
        wchar_t* sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(room.data())->User.Sid, &sid)) {
            text = QString::fromWCharArray(sid);
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return text;
}

// Gives the file at path the DACL of an SDDL text, protected or inheriting; the system's error.
DWORD setDacl(const QString& path, const QString& sddl, bool protect)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            reinterpret_cast<const wchar_t*>(sddl.utf16()), SDDL_REVISION_1, &descriptor, nullptr))
        return GetLastError();
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    std::wstring name = wide(path);
    const DWORD error = SetNamedSecurityInfoW(
        &name[0], SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION |
            (protect ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION),
        nullptr, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    return error;
}

// The owner, group and DACL of the file at path as SDDL, without the DACL's auto-inheritance
// flags (which say how the system last computed it, not who may do what); empty with the error
// when they cannot be read.
QString securityOf(const QString& path, DWORD* error = nullptr)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    const DWORD got = GetNamedSecurityInfoW(wide(path).c_str(), SE_FILE_OBJECT, what, nullptr,
                                            nullptr, nullptr, nullptr, &descriptor);
    if (error)
        *error = got;
    if (got != ERROR_SUCCESS)
        return QString();
    wchar_t* text = nullptr;
    QString sddl;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, what,
                                                             &text, nullptr)) {
        sddl = QString::fromWCharArray(text);
        LocalFree(text);
    }
    LocalFree(descriptor);
    const int dacl = sddl.indexOf("D:");
    const int aces = sddl.indexOf('(', dacl);
    if (dacl >= 0 && aces > dacl) {
        QString flags = sddl.mid(dacl + 2, aces - dacl - 2);
        flags.remove("AI").remove("AR");
        sddl = sddl.left(dacl + 2) + flags + sddl.mid(aces);
    }
    return sddl;
}

} // namespace

void TestFiles::replacementKeepsSecurity_data()
{
    // "%1" is the user's SID. wine keeps a DACL as the mode bits it maps to: there the rows
    // show that the replacement gets the old file's mode, not the one of a new file.
    QTest::addColumn<QString>("dacl");
    QTest::addColumn<bool>("protect");
    QTest::addColumn<int>("attributes");
    QTest::newRow("protected DACL of the owner alone") << "D:P(A;;FA;;;%1)" << true << 0;
    QTest::newRow("protected DACL with a group of readers")
        << "D:P(A;;FA;;;%1)(A;;FR;;;BU)" << true << 0;
    QTest::newRow("explicit reader beside the folder's entries") << "D:(A;;FR;;;BU)" << false << 0;
    QTest::newRow("the folder's entries alone") << "" << false << 0;
    QTest::newRow("hidden and not indexed")
        << "" << false << int(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
}

void TestFiles::replacementKeepsSecurity()
{
    QFETCH(QString, dacl);
    QFETCH(bool, protect);
    QFETCH(int, attributes);
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.cfg");
    QVERIFY(writeAll(path, "old\n"));
    if (!dacl.isEmpty()) {
        const QString sid = userSid();
        QVERIFY(!sid.isEmpty());
        QCOMPARE(setDacl(path, QString(dacl).replace("%1", sid), protect), DWORD(ERROR_SUCCESS));
    }
    if (attributes)
        QVERIFY(SetFileAttributesW(wide(path).c_str(),
                                   GetFileAttributesW(wide(path).c_str()) | DWORD(attributes)));
    // What the file system keeps of them (wine: hidden, not the indexing flag).
    const DWORD kept = GetFileAttributesW(wide(path).c_str()) & DWORD(attributes);
    QVERIFY(kept != 0 || attributes == 0);
    const QString before = securityOf(path);
    QVERIFY(!before.isEmpty());
    Text text{"new\n", false};
    QCOMPARE(qb::files::replaceFile(path.toUtf8().constData(), writeText, &text), qb::kResultOk);
    QCOMPARE(readAll(path), QByteArray("new\n"));
    QCOMPARE(securityOf(path), before);
    QCOMPARE(GetFileAttributesW(wide(path).c_str()) & DWORD(attributes), kept);
    QCOMPARE(othersIn(folder.path(), {"settings.cfg"}), QStringList());
}

void TestFiles::securityThatCannotBeReadFailsTheSave()
{
    // The owner's own rights replaced by an OWNER RIGHTS entry without READ_CONTROL: the file may
    // be read and written, but its DACL cannot be read, so no replacement could keep it.
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.cfg");
    QVERIFY(writeAll(path, "old\n"));
    // FILE_READ_DATA, FILE_WRITE_DATA, FILE_APPEND_DATA, the EAs and attributes, SYNCHRONIZE.
    QCOMPARE(setDacl(path, "D:P(A;;0x10019f;;;OW)", true), DWORD(ERROR_SUCCESS));
    DWORD error = ERROR_SUCCESS;
    securityOf(path, &error);
    if (error != ERROR_ACCESS_DENIED)
        QSKIP("the DACL did not take: this system keeps no OWNER RIGHTS entry (wine maps a DACL "
              "to mode bits)");
    Text text{"new\n", false};
    QCOMPARE(qb::files::replaceFile(path.toUtf8().constData(), writeText, &text),
             qb::kResultFailed);
    QCOMPARE(readAll(path), QByteArray("old\n"));
    QCOMPARE(othersIn(folder.path(), {"settings.cfg"}), QStringList());
}
#endif

int main(int argc, char** argv)
{
    if (const char* role = std::getenv("QB_FILES_CHILD"))
        return childMain(role);
    QCoreApplication app(argc, argv);
    TestFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_files.moc"
