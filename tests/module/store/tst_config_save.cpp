// SPDX-License-Identifier: MIT
// Saving a list replaces the file atomically: the old file survives every failure byte for byte,
// no temporary file is left behind, links, permission bits and owner are kept, and a file-size
// limit fails the save instead of killing the process.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config_line.h"
#include "config_test_support.h"

using namespace cfgtest;

namespace {

// Saves line lists over files, links and unusable targets in a temporary folder and then inspects
// the folder itself: content, names, mode, owner and links. Lists are built first, since reading
// one leaves input.cfg in the same folder, and a listing taken before the save is compared with
// one taken after it. Small guard classes change the umask or the file-size limit of the whole
// process and put the former state back when they go out of scope, also when a failed check
// returns early. The small text below makes an overwritten or shortened old file easy to tell from
// an intact one.
const QByteArray oldContent = "# old file\n[MPA Settings]\naudio_mode = 1\n";

// A list whose text is larger than the old file: about 4 KB.
ConfigLine* bigList(const QTemporaryDir& dir)
{
    ConfigLine* lines = readText(dir, "[MPA Settings]\n");
    // The values alone come to 100 times 37 bytes, which is 3700 and well above the 1024 bytes the
    // size-limit test allows.
    for (int i = 0; i < 100; ++i)
        cfgSetValue(lines, "MPA Settings", QByteArray("key_" + QByteArray::number(i)).constData(),
                    "a value long enough to pass the limit");
    return lines;
}

QByteArray expectedSmall()
{
    // Aligned output pads the key to 31 columns, here one letter and 30 blanks, before " = ".
    return "\n[S]\nk" + QByteArray(30, ' ') + " = v\n";
}

// A list read from a file, with its key set: the writer formats the key line.
ConfigLine* smallList(const QTemporaryDir& dir)
{
    ConfigLine* lines = readText(dir, "[S]\nk = old\n");
    // Setting the value is what makes the writer format the line; a key left alone would come back
    // as it was read and would not show the effect of the aligned argument.
    cfgSetValue(lines, "S", "k", "v");
    return lines;
}

QStringList entries(const QString& path)
{
    // Hidden makes leftover dot files visible, and System adds pipes and links that lead nowhere,
    // which the failure tests create. Sorting by name lets two listings be compared directly.
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString& path)
{
    struct stat info;
    // The mask keeps the permission bits with the set-id and sticky bits and drops the file type.
    // A failed stat gives 0, which matches none of the modes the tests expect.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool isLink(const QString& path)
{
    struct stat info;
    // lstat looks at the link itself, where stat would follow it and report on its target.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// umask can only be read by setting it, so the constructor installs the new mask and keeps the one
// it replaced.
class UmaskGuard
{
public:
    explicit UmaskGuard(mode_t mask) : saved_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(saved_); }

private:
    mode_t saved_;
};

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        active_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        active_ = active_ && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // Restores only if both calls in the constructor worked; otherwise saved_ may not hold the
        // real limit or nothing was changed.
        if (active_)
            ::setrlimit(RLIMIT_FSIZE, &saved_);
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    bool active_ = false;
};

bool signalPending(int signal)
{
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, signal) == 1;
}

bool signalBlocked(int signal)
{
    sigset_t mask;
    sigemptyset(&mask);
    // With a null set the first argument has no effect, and the call just reads the mask of the
    // calling thread.
    return pthread_sigmask(SIG_BLOCK, nullptr, &mask) == 0 && sigismember(&mask, signal) == 1;
}

int32_t save(ConfigLine* lines, const QString& path, int32_t aligned = 1)
{
    return cfgWriteFile(lines, QFile::encodeName(path).constData(), aligned);
}

} // namespace

class TestConfigSave : public QObject
{
    Q_OBJECT

private slots:
    void replacesFileLeavingNoTemporary();
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();
    void fileSizeLimitFailsCleanly_data();
    void fileSizeLimitFailsCleanly();
    void keepsPermissionBits_data();
    void keepsPermissionBits();
    void newFileFollowsUmask_data();
    void newFileFollowsUmask();
    void keepsOwner();
    void replacesLinkTarget_data();
    void replacesLinkTarget();
    void longFileName();
};

void TestConfigSave::replacesFileLeavingNoTemporary()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("settings.cfg");
    QVERIFY(writeBytes(path, oldContent));

    // The folder listing below includes input.cfg because smallList reads its list from a file in
    // the same folder.
    QCOMPARE(save(smallList(dir), path), 0);
    QCOMPARE(readBytes(path), expectedSmall());
    QCOMPARE(entries(dir.path()), QStringList({"input.cfg", "settings.cfg"}));

    // A name without a folder is saved in the current folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // The result is kept and checked after the current folder is restored, since a failed QCOMPARE
    // returns at once and would leave the process in a folder that is about to be removed.
    const int32_t result = cfgWriteFile(smallList(dir), "plain.cfg", 0);
    QDir::setCurrent(previous);
    QCOMPARE(result, 0);
    QCOMPARE(readBytes(dir.filePath("plain.cfg")), QByteArray("\n[S]\nk=v\n"));
    QCOMPARE(entries(dir.path()), QStringList({"input.cfg", "plain.cfg", "settings.cfg"}));
}

void TestConfigSave::failureKeepsOldFile_data()
{
    QTest::addColumn<QString>("target"); // relative to the temporary folder
    QTest::addColumn<bool>("nullList");

    // The rows fail for different reasons: a target that is not a regular file, a folder that
    // cannot be reached, links that never end, and no list at all. In each case the save must
    // return 1 and leave the folder as it was.
    QTest::newRow("target is a folder") << "folder" << false;
    QTest::newRow("target is a folder given with a slash") << "folder/" << false;
    QTest::newRow("folder does not exist") << "missing/settings.cfg" << false;
    QTest::newRow("path through a file") << "settings.cfg/inner.cfg" << false;
    QTest::newRow("target is a pipe") << "pipe" << false;
    QTest::newRow("link loop") << "loop_a" << false;
    QTest::newRow("null list") << "settings.cfg" << true;
}

void TestConfigSave::failureKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, nullList);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("settings.cfg");
    QVERIFY(writeBytes(path, oldContent));
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QVERIFY(writeBytes(dir.filePath("folder/inside.cfg"), "inside\n"));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    // The two links point at each other, so following them never reaches a file.
    QVERIFY(QFile::link("loop_b", dir.filePath("loop_a")));
    QVERIFY(QFile::link("loop_a", dir.filePath("loop_b")));
    ConfigLine* lines = nullList ? nullptr : smallList(dir);
    // Taken after smallList has created input.cfg; taken earlier, the listing would differ for a
    // reason that has nothing to do with the save.
    const QStringList before = entries(dir.path());

    QCOMPARE(save(lines, dir.filePath(target)), 1);
    QCOMPARE(entries(dir.path()), before);
    // A temporary file could also be left inside the folder that was given as the target, which
    // the listing of the outer folder would not show.
    QCOMPARE(entries(dir.filePath("folder")), QStringList{"inside.cfg"});
    QCOMPARE(readBytes(path), oldContent);
    QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
}

void TestConfigSave::fileSizeLimitFailsCleanly_data()
{
    QTest::addColumn<bool>("callerBlocks");

    QTest::newRow("signal open in the caller") << false;
    QTest::newRow("signal already blocked by the caller") << true;
}

void TestConfigSave::fileSizeLimitFailsCleanly()
{
    QFETCH(bool, callerBlocks);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("settings.cfg");
    QVERIFY(writeBytes(path, oldContent));
    // Built before the limit applies, because reading a list also writes a file.
    ConfigLine* lines = bigList(dir);
    const QStringList before = entries(dir.path());

    sigset_t fileSize;
    sigset_t callerMask;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    // The signal state is set explicitly for both rows, so the result does not depend on what the
    // test process inherited. The former mask is kept for the end.
    QCOMPARE(pthread_sigmask(callerBlocks ? SIG_BLOCK : SIG_UNBLOCK, &fileSize, &callerMask), 0);

    int32_t result = -1;
    {
        // Were SIGXFSZ delivered, its default action would end this test process.
        FileSizeLimit limit(1024);
        QVERIFY(limit.active());
        result = save(lines, path);
    }
    // Both states are read before the mask is restored, because unblocking a pending signal
    // delivers it and the state the save left would be lost.
    const bool pendingAfter = signalPending(SIGXFSZ);
    const bool blockedAfter = signalBlocked(SIGXFSZ);
    pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);

    QCOMPARE(result, 1);
    QVERIFY(!pendingAfter);
    // The save has to hand back the signal mask it found, whether or not the signal was blocked.
    QCOMPARE(blockedAfter, callerBlocks);
    QCOMPARE(readBytes(path), oldContent);
    QCOMPARE(entries(dir.path()), before);

    // Without the limit the same save succeeds.
    QCOMPARE(save(bigList(dir), path), 0);
    // Confirms that the text really exceeds the limit, so the failure above was due to the size.
    QVERIFY(readBytes(path).size() > 1024);
}

void TestConfigSave::keepsPermissionBits_data()
{
    QTest::addColumn<int>("mode");

    QTest::newRow("0640") << 0640;
    QTest::newRow("0604") << 0604;
    QTest::newRow("0755") << 0755;
    QTest::newRow("0600") << 0600;
}

void TestConfigSave::keepsPermissionBits()
{
    QFETCH(int, mode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("settings.cfg");
    QVERIFY(writeBytes(path, oldContent));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    // Under this umask a newly created file gets no group or other bits, so a mode such as 0640 or
    // 0755 can only survive if it is carried over from the old file.
    const UmaskGuard guard(077);
    QCOMPARE(save(smallList(dir), path), 0);
    QCOMPARE(readBytes(path), expectedSmall());
    QCOMPARE(int(modeOf(path)), mode);
}

void TestConfigSave::newFileFollowsUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");

    // The expected mode is 0666 without the bits of the mask: 0666 less 022 gives 0644, and 0666
    // less 077 gives 0600.
    QTest::newRow("umask 022") << 022 << 0644;
    QTest::newRow("umask 002") << 002 << 0664;
    QTest::newRow("umask 077") << 077 << 0600;
    QTest::newRow("umask 0") << 0 << 0666;
}

void TestConfigSave::newFileFollowsUmask()
{
    QFETCH(int, mask);
    QFETCH(int, mode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("new.cfg");
    ConfigLine* lines = smallList(dir);
    {
        // The inner scope ends the changed umask right after the save, before the mode is checked.
        const UmaskGuard guard(static_cast<mode_t>(mask));
        QCOMPARE(save(lines, path), 0);
    }
    QCOMPARE(int(modeOf(path)), mode);
}

void TestConfigSave::keepsOwner()
{
    if (::geteuid() != 0)
        QSKIP("giving a file to another owner needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("settings.cfg");
    QVERIFY(writeBytes(path, oldContent));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chown(name.constData(), 12345, 23456), 0);
    // The mode is set after the owner because chown may clear the set-group-id bit. A save that
    // copies both has to keep the same order to end with 02640.
    QCOMPARE(::chmod(name.constData(), 02640), 0);
    QCOMPARE(save(smallList(dir), path), 0);
    struct stat info;
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(info.st_uid, uid_t(12345));
    QCOMPARE(info.st_gid, gid_t(23456));
    QCOMPARE(int(info.st_mode & 07777), 02640);
}

void TestConfigSave::replacesLinkTarget_data()
{
    QTest::addColumn<QStringList>("links"); // "name>target" in the order they are made
    QTest::addColumn<QString>("saved");     // the path handed to the writer
    QTest::addColumn<QString>("file");      // the file that must hold the new text

    QTest::newRow("relative link") << QStringList{"link.cfg>real/settings.cfg"} << "link.cfg"
                                   << "real/settings.cfg";
    QTest::newRow("absolute link") << QStringList{"link.cfg>@/real/settings.cfg"} << "link.cfg"
                                   << "real/settings.cfg";
    // The text of a relative link counts from the folder of the link, so settings.cfg in the first
    // link means real/settings.cfg and not a file beside link.cfg.
    QTest::newRow("chain of links across folders")
        << QStringList{"real/second.cfg>settings.cfg", "link.cfg>real/second.cfg"} << "link.cfg"
        << "real/settings.cfg";
    // The last link leads to a name that does not exist yet; the save must create that file and
    // not put one in place of the link.
    QTest::newRow("link to a new file is created")
        << QStringList{"link.cfg>real/new.cfg"} << "link.cfg"
        << "real/new.cfg";
}

void TestConfigSave::replacesLinkTarget()
{
    QFETCH(QStringList, links);
    QFETCH(QString, saved);
    QFETCH(QString, file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString realFile = dir.filePath("real/settings.cfg");
    QVERIFY(writeBytes(realFile, oldContent));
    QCOMPARE(::chmod(QFile::encodeName(realFile).constData(), 0640), 0);
    for (const QString& link : links) {
        const QStringList parts = link.split('>');
        QString target = parts[1];
        // The temporary folder is not known when the rows are made, so @ stands for its path in
        // absolute links.
        target.replace("@", dir.path());
        QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                           QFile::encodeName(dir.filePath(parts[0])).constData()),
                 0);
    }

    QCOMPARE(save(smallList(dir), dir.filePath(saved)), 0);
    QCOMPARE(readBytes(dir.filePath(file)), expectedSmall());
    // Renaming a new file onto the link would replace the link itself, so the links must still be
    // links after the save.
    for (const QString& link : links)
        QVERIFY2(isLink(dir.filePath(link.section('>', 0, 0))), qPrintable(link));
    // The row with a new file is left out, as there is no old mode to keep.
    if (file == "real/settings.cfg")
        QCOMPARE(int(modeOf(dir.filePath(file))), 0640);
    // No temporary file beside the link or beside the target.
    for (const QString& name : entries(dir.path()) + entries(dir.filePath("real")))
        QVERIFY2(!name.startsWith('.'), qPrintable(name));
}

void TestConfigSave::longFileName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 251 letters and the four characters of ".cfg" make 255. A temporary name made by adding to
    // the target's name would be too long to create, and the save would fail.
    const QString name = QString(251, 'n') + ".cfg"; // the longest name a folder holds
    const QString path = dir.filePath(name);
    QVERIFY(writeBytes(path, oldContent));
    QCOMPARE(save(smallList(dir), path), 0);
    QCOMPARE(readBytes(path), expectedSmall());
    QCOMPARE(entries(dir.path()), QStringList({"input.cfg", name}));
}

QTEST_GUILESS_MAIN(TestConfigSave)
#include "tst_config_save.moc"
