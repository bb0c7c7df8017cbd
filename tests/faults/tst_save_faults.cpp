// SPDX-License-Identifier: MIT
// Saving when the file cannot be completed: the save entry point answers 1 and an existing file
// stays byte-identical. Nothing here relies on permission bits (the tests run as root).
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "fault_support.h"
#include "module_host.h"

namespace {

const QByteArray kOldFile = "# the user's settings, to be kept when a save fails\n"
                            "[General] # host\n"
                            "output_folder = /srv/out\n"
                            "\n"
                            "[MPA Settings]\n"
                            "audio_type                      = 4\n"
                            "audio_frequency                 = 48000\n"
                            "audio_mode                      = 1 # joint\n"
                            "audio_layer                     = 2\n"
                            "audio_bitrate                   = 11\n";

std::unique_ptr<MPASettings> editedRecord()
{
    auto s = std::make_unique<MPASettings>();
    std::memset(s.get(), 0, sizeof *s);
    s->audio_type = 0;
    s->audio_frequency = 44100;
    s->audio_mode = 3;
    s->audio_layer = 1;
    s->psych_model = 2;
    s->audio_bitrate = 5;
    s->original = 1;
    return s;
}

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(module_.isValid(), qPrintable(module_.error())); }

    // With the file size limit below the new file's size, the temporary file cannot be
    // completed: the save fails and the old file (larger than the limit) is left as it was.
    void fileSizeLimitKeepsTheOldFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("settings.cfg"));
        QVERIFY(writeFile(path, kOldFile));
        auto record = editedRecord();
        int32_t result = -1;
        {
            FileSizeLimit limit(64);
            QVERIFY(limit.isActive());
            result = module_.save(record.get(), QFile::encodeName(path).constData());
        }
        QCOMPARE(result, MPA_RESULT_FAILED);
        QCOMPARE(fileBytes(path), kOldFile);
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("settings.cfg")});
    }

    // The same save with the limit lifted succeeds: the failure above came from the limit.
    void theSameSaveWithoutTheLimitSucceeds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.cfg"));
        QVERIFY(writeFile(path, kOldFile));
        auto record = editedRecord();
        QCOMPARE(module_.save(record.get(), QFile::encodeName(path).constData()), MPA_RESULT_OK);
        const QByteArray now = fileBytes(path);
        // The other section stays (its key line re-aligned), the new values are in.
        QVERIFY(QString::fromUtf8(now).contains(
            QRegularExpression(QStringLiteral("\\noutput_folder +=  */srv/out\\n"))));
        QVERIFY(now.contains("audio_frequency                 = 44100\n"));
    }

    void folderThatVanished()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/settings.ini");
        QVERIFY(writeFile(path, kOldFile));
        QVERIFY(QDir(folder).removeRecursively());
        auto record = editedRecord();
        QCOMPARE(module_.save(record.get(), QFile::encodeName(path).constData()),
                 MPA_RESULT_FAILED);
        QVERIFY(!QFileInfo::exists(folder));
    }

    void targetThatIsADirectory()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.cfg"));
        QVERIFY(QDir().mkpath(path));
        const QString inside = path + QStringLiteral("/keep.txt");
        QVERIFY(writeFile(inside, "inside\n"));
        auto record = editedRecord();
        QCOMPARE(module_.save(record.get(), QFile::encodeName(path).constData()),
                 MPA_RESULT_FAILED);
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(fileBytes(inside), QByteArray("inside\n"));
        QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("keep.txt")});
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("settings.cfg")});
    }

    // A file that holds a NUL byte is not a text file: a save over it answers 1 and leaves it
    // byte-identical, with nothing beside it; a load of it still reads what it reads.
    void fileWithNulIsNotReplaced_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("audioMode"); // what a load finds; -1: nothing

        // A program named .cfg by mistake: the first 64 KiB of an installed binary.
        QFile binary(QStringLiteral("/bin/true"));
        QVERIFY(binary.open(QIODevice::ReadOnly));
        const QByteArray program = binary.read(65536);
        QVERIFY(program.contains('\0'));
        QTest::newRow("a program") << "program.cfg" << program << -1;
        QTest::newRow("settings with one NUL byte")
            << "settings.ini" << QByteArray("[MPA Settings]\naudio_mode = 2\0garbage\n", 38) << 2;
        QTest::newRow("NUL as the last byte")
            << "last.cfg" << QByteArray("[MPA Settings]\naudio_mode = 1\n\0", 31) << 1;
    }
    void fileWithNulIsNotReplaced()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, audioMode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        QVERIFY(writeFile(path, content));
        const QByteArray encoded = QFile::encodeName(path);

        auto record = patternedRecord();
        const QByteArray before = recordBytes(*record);
        QCOMPARE(module_.load(record.get(), encoded.constData()), MPA_RESULT_OK);
        if (audioMode < 0) {
            QCOMPARE(recordBytes(*record), before);
        } else {
            QCOMPARE(record->audio_mode, audioMode);
        }

        auto edited = editedRecord();
        QCOMPARE(module_.save(edited.get(), encoded.constData()), MPA_RESULT_FAILED);
        QCOMPARE(fileBytes(path), content);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{name});
    }

    // A failed save leaves the record it was given untouched as well.
    void failedSaveLeavesTheRecord()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.cfg"));
        QVERIFY(QDir().mkpath(path));
        auto record = patternedRecord();
        const QByteArray before = recordBytes(*record);
        QCOMPARE(module_.save(record.get(), QFile::encodeName(path).constData()),
                 MPA_RESULT_FAILED);
        QCOMPARE(recordBytes(*record), before);
    }

private:
    ModuleHost module_;
};

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_save_faults.moc"
