// SPDX-License-Identifier: MIT
// Loading what is not a good settings file: a directory, an empty file, random bytes, one
// megabyte on one line, values that are not numbers. Each gives the result the load rules give,
// without a crash, and changes no byte of the record beyond the fields that the file sets.
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstddef>

#include "fault_support.h"
#include "module_host.h"

namespace {

struct FieldValue
{
    std::size_t offset;
    int32_t value;
};

// The record as it must be after the load: the pattern, with the given fields set.
QByteArray expectedRecord(const QList<FieldValue>& fields)
{
    auto r = patternedRecord();
    for (const FieldValue& f : fields)
        std::memcpy(reinterpret_cast<char*>(r.get()) + f.offset, &f.value, sizeof f.value);
    return recordBytes(*r);
}

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(size, '\0');
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
}

} // namespace

Q_DECLARE_METATYPE(QList<FieldValue>)

class TestLoadFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(module_.isValid(), qPrintable(module_.error())); }

    void loadsWithoutCrashOrStrayWrites_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // written to name; null: name is a directory
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<FieldValue>>("fields");

        QTest::newRow("directory named .cfg")
            << "folder.cfg" << QByteArray() << 1 << QList<FieldValue>{};
        QTest::newRow("directory named .ini")
            << "folder.ini" << QByteArray() << 1 << QList<FieldValue>{};
        QTest::newRow("directory named .mpg")
            << "folder.mpg" << QByteArray() << 1 << QList<FieldValue>{};
        QTest::newRow("directory named .ifo")
            << "VTS_01_0.IFO" << QByteArray() << 1 << QList<FieldValue>{};
        QTest::newRow("empty .cfg") << "empty.cfg" << QByteArray("") << 1 << QList<FieldValue>{};
        QTest::newRow("empty .mp2") << "empty.mp2" << QByteArray("") << 1 << QList<FieldValue>{};
        // Random bytes hold line ends, so they read as a list of several lines without the
        // section: the load succeeds and sets nothing.
        QTest::newRow("random bytes .cfg")
            << "random.cfg" << randomBytes(65536, 7) << 0 << QList<FieldValue>{};
        QTest::newRow("random bytes .ts")
            << "random.ts" << randomBytes(65536, 8) << 1 << QList<FieldValue>{};
        QTest::newRow("random bytes .mp4")
            << "random.mp4" << randomBytes(65536, 9) << 1 << QList<FieldValue>{};
        // One megabyte without a line end is one line, read whole: a file of one line.
        QTest::newRow("one megabyte on one line .cfg")
            << "long.cfg" << QByteArray(1 << 20, 'a') << 1 << QList<FieldValue>{};
        QTest::newRow("one megabyte on one line after the section")
            << "long_section.ini"
            << QByteArray("[MPA Settings]\naudio_mode = 3\n") + QByteArray(1 << 20, '7') << 0
            << QList<FieldValue>{{offsetof(MPASettings, audio_mode), 3}};
        QTest::newRow("one megabyte on one line .mpa")
            << "long.mpa" << QByteArray(1 << 20, 'a') << 1 << QList<FieldValue>{};
        // Values that are not numbers convert as far as they are numbers, else to 0.
        QTest::newRow("non-numeric values")
            << "words.cfg"
            << QByteArray("# values a user typed by hand\n"
                          "[MPA Settings]\n"
                          "audio_mode = stereo\n"
                          "audio_layer = 2x\n"
                          "audio_bitrate = 0x0B\n"
                          "emphasis = -\n"
                          "audio_frequency = 48 kHz\n"
                          "copyright = yes # please\n"
                          "original = 99999999999\n")
            << 0 << QList<FieldValue>{{offsetof(MPASettings, audio_mode), 0},
                                      {offsetof(MPASettings, audio_layer), 2},
                                      {offsetof(MPASettings, audio_bitrate), 11},
                                      {offsetof(MPASettings, emphasis), 0},
                                      {offsetof(MPASettings, audio_frequency), 48},
                                      {offsetof(MPASettings, copyright), 0},
                                      {offsetof(MPASettings, original), 2147483647}};
        QTest::newRow("only a section header")
            << "header.cfg" << QByteArray("[MPA Settings]\n") << 1 << QList<FieldValue>{};
        QTest::newRow("NUL bytes in the lines")
            << "nul.cfg" << QByteArray("[MPA Settings]\naudio_mode = 2\0garbage\n", 38) << 0
            << QList<FieldValue>{{offsetof(MPASettings, audio_mode), 2}};
    }
    void loadsWithoutCrashOrStrayWrites()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        QFETCH(QList<FieldValue>, fields);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        if (content.isNull())
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(writeFile(path, content));
        auto record = patternedRecord();
        QCOMPARE(module_.load(record.get(), QFile::encodeName(path).constData()), result);
        QCOMPARE(recordBytes(*record), expectedRecord(fields));
        if (!content.isNull())
            QCOMPARE(fileBytes(path), content); // a load never writes
    }

private:
    ModuleHost module_;
};

QTEST_GUILESS_MAIN(TestLoadFaults)
#include "tst_load_faults.moc"
