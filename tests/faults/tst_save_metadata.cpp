// SPDX-License-Identifier: MIT
// What a save keeps of the file it replaces beyond its text: the POSIX ACL, user.* extended
// attributes, and the group of a file shared by a group, saved by a member of that group. The
// tools come from the packages acl and attr; the saver's identity is dropped in a child process,
// which needs root (CI runs as root).
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "fault_support.h"
#include "module_host.h"
#include "require_tool.h"

namespace {

const QByteArray kShared = "# shared by the group\n"
                           "[MPA Settings]\n"
                           "audio_mode                      = 1\n";

// The ids of the system's users daemon and nobody and of the group nogroup (Debian's).
constexpr uid_t kDaemon = 1;
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kUsers = 100;

QByteArray toolOutput(const char* tool, const QStringList& args)
{
    const ProcessResult r = runProgram(QLatin1String(tool), args);
    return r.exitCode == 0 ? r.output : QByteArray("(" + QByteArray(tool) + " failed)");
}

} // namespace

class TestSaveMetadata : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(module_.isValid(), qPrintable(module_.error())); }

    // Each row marks the file with a tool, saves, and reads the mark back with the tool: the
    // text the tool gives must be the same before and after.
    void markSurvivesASave_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("mark");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QStringList>("read");

        QTest::newRow("ACL entry of another user, and its mask")
            << "setfacl" << QStringList{"-m", "u:daemon:rw,g::r"} << "getfacl"
            << QStringList{"--omit-header", "--absolute-names"};
        QTest::newRow("user.* extended attributes")
            << "setfattr" << QStringList{"-n", "user.origin", "-v", "from the editor"} << "getfattr"
            << QStringList{"-d", "--absolute-names"};
    }
    void markSurvivesASave()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, mark);
        QFETCH(QString, reader);
        QFETCH(QStringList, read);
        if (!haveTool(tool.toLatin1().constData()) || !haveTool(reader.toLatin1().constData()))
            QB_MISSING_TOOL(tool.toLatin1() + " or " + reader.toLatin1() +
                            " is missing (packages acl and attr)");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("settings.cfg"));
        QVERIFY(writeFile(path, kShared));
        QCOMPARE(runProgram(tool, mark + QStringList{path}).exitCode, 0);
        const QByteArray before =
            toolOutput(reader.toLatin1().constData(), read + QStringList{path});

        auto record = patternedRecord();
        std::memset(record.get(), 0, sizeof *record);
        record->audio_mode = 3;
        QCOMPARE(module_.save(record.get(), QFile::encodeName(path).constData()), MPA_RESULT_OK);
        QVERIFY(fileBytes(path).contains("audio_mode                      = 3\n"));
        QCOMPARE(toolOutput(reader.toLatin1().constData(), read + QStringList{path}), before);
    }

    // A file of daemon's, shared with the group nogroup (0660), saved by nobody with the primary
    // group users and nogroup besides, who may not give files to daemon: the file keeps its
    // group (not the saver's primary group) and its mode, so the group keeps its access. (The owner
    // becomes the saver: only a privileged process may give a file away, and the replace is what
    // keeps the file whole through a kill.)
    void groupMemberKeepsTheGroup_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0660 daemon:nogroup") << 0660;
        QTest::newRow("02660 daemon:nogroup, setgid folder-style") << 02660;
    }
    void groupMemberKeepsTheGroup()
    {
        QFETCH(int, mode);
        if (geteuid() != 0)
            QB_MISSING_TOOL("saving as another user needs root");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString path = dir.filePath(QStringLiteral("shared.cfg"));
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(writeFile(path, kShared));
        QCOMPARE(::chown(name.constData(), kDaemon, kNogroup), 0);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);

        const int result = inChild([&] {
            if (!becomeUser(kNobody, kUsers, kNogroup))
                return 100;
            MPASettings record;
            std::memset(&record, 0, sizeof record);
            record.audio_mode = 3;
            return int(module_.save(&record, name.constData()));
        });
        QCOMPARE(result, int(MPA_RESULT_OK));
        QVERIFY(fileBytes(path).contains("audio_mode                      = 3\n"));
        const struct stat after = statOf(path);
        QCOMPARE(after.st_gid, kNogroup);
        QCOMPARE(int(after.st_mode & 07777), mode);
    }

private:
    ModuleHost module_;
};

QTEST_GUILESS_MAIN(TestSaveMetadata)
#include "tst_save_metadata.moc"
