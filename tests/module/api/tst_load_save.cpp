// SPDX-License-Identifier: MIT
// Load and save through the module's entry points, as a host calls them, on real files.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

#include "module_host.h"

namespace {

// Drives the module's load and save entry points through one ModuleHost on real files in one
// temporary folder. The cases compare the result code, the bytes of the record and the bytes of
// the file. Records start from patternRecord, so a byte that a call changed by mistake shows up in
// a memcmp of the whole record. The helpers below build the expected file text, and init clears
// the folder before a case runs, so cases depend on neither each other's files nor their order.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes an existing file hold exactly these bytes, with no tail of a longer earlier
// content.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A record whose every byte is distinct from what a load or save could write.
MPASettings patternRecord()
{
    MPASettings s;
    auto* bytes = reinterpret_cast<unsigned char*>(&s);
    // The high bit is set in every byte, so an untouched 32-bit field reads as a negative number.
    // The first bytes are 0x80, 0x87, 0x8E and 0x95, and the sequence repeats after 128 bytes. It
    // fills padding and unnamed areas too, which lets later memcmp calls cover the full size of
    // the record.
    for (std::size_t i = 0; i < sizeof s; ++i)
        bytes[i] = static_cast<unsigned char>(0x80 | (i * 7));
    return s;
}

// The key is padded to 31 characters, so the value starts at the same column for every key of the
// format. For example, audio_mode has 10 characters and gets 21 blanks before " = ". A key longer
// than 31 would be kept whole, because leftJustified does not cut by default.
QByteArray keyLine(const char* key, int value)
{
    return QByteArray(key).leftJustified(31, ' ') + " = " + QByteArray::number(value) + "\n";
}

const QByteArray settingsFile = "[MPA Settings]\n"
                                "audio_type = 4\n"
                                "audio_frequency = 48000\n"
                                "audio_mode = 1\n";

// Lines in the expected output, in the fixed key order.
QByteArray elevenKeys(const MPASettings& s)
{
    return keyLine("audio_type", s.audio_type) + keyLine("audio_frequency", s.audio_frequency) +
           keyLine("audio_mode", s.audio_mode) + keyLine("audio_layer", s.audio_layer) +
           keyLine("psych_model", s.psych_model) + keyLine("audio_bitrate", s.audio_bitrate) +
           keyLine("emphasis", s.emphasis) + keyLine("extension", s.extension) +
           keyLine("error_protection", s.error_protection) + keyLine("copyright", s.copyright) +
           keyLine("original", s.original);
}

// Lowers the process's file size limit for the lifetime of the object, so that a write beyond it
// cannot complete. The limit counts for the whole process, so keep the scope as narrow as the one
// call under test.
struct FileSizeLimit
{
    rlimit saved{};
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lower = saved;
        // The soft limit alone is lowered. The hard limit stays, because an ordinary process may
        // raise its soft limit again up to the hard one but could not raise a lowered hard limit.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
};

} // namespace

// Qt Test runs the private slots as cases, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. The module and the folder are members, so they are shared by all
// cases; the files in the folder are what init resets.
class TestLoadSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void loadByExtension_data();
    void loadByExtension();
    void loadFileContents_data();
    void loadFileContents();
    void saveNewFile();
    void saveKeepsTheRestOfAFile();
    void saveRoundTripsNegativeValues();
    void saveRefusesOtherExtensions();
    void saveThatCannotCompleteKeepsTheOldFile_data();
    void saveThatCannotCompleteKeepsTheOldFile();
    void pipesAreRefusedWithoutWaiting();
    void nullArguments();

private:
    ModuleHost module;
    QTemporaryDir dir;
};

void TestLoadSave::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the cases, so none of them calls into a module
    // that did not load.
    QVERIFY2(module.isValid(), qPrintable(module.error()));
    QVERIFY(dir.isValid());
}

void TestLoadSave::init()
{
    // Each case starts in an empty folder.
    QDir d(dir.path());
    // Hidden is needed because a leftover file whose name starts with a dot would otherwise stay
    // and disturb the folder listings compared in later cases.
    for (const QString& e : d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFileInfo fi(d.filePath(e));
        // isDir follows a symbolic link, so a link to a folder has to be excluded here. It is
        // removed as a plain entry, which leaves the folder it points to untouched.
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.filePath()).removeRecursively();
        else
            d.remove(e);
    }
}

void TestLoadSave::loadByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");

    // The stand-in stream library (first candidate, from LD_LIBRARY_PATH) answers from the
    // words in the file, so a media path that reaches it is seen to load.
    const QByteArray media = "result=0 file_valid=1 audio_valid=1 layer=1 stream_type=0";
    QTest::newRow("cfg in capitals") << "a.CFG" << settingsFile << 0;
    QTest::newRow("ini with a capital first letter") << "a.Ini" << settingsFile << 0;
    QTest::newRow("mpg in capitals goes to stream import") << "clip.MPG" << media << 0;
    QTest::newRow("ifo goes to stream import") << "VTS_01_0.IFO" << media << 0;
    // The library's own result 3 comes back as 1: the caller sees a plain refusal, not the
    // library's code.
    QTest::newRow("media that the library refuses") << "clip.ts" << QByteArray("result=3") << 1;
    // The extension counts from the file name alone. The path contains ".cfg", but the name
    // "settings" has no dot, so the valid content is never a reason to accept it.
    QTest::newRow("dot only in a folder name") << "sub.cfg/settings" << settingsFile << 1;
    QTest::newRow("m2ts is not a media extension") << "clip.m2ts" << media << 1;
    QTest::newRow("mpeg2 is not a media extension") << "clip.mpeg2" << media << 1;
    QTest::newRow("txt") << "a.txt" << settingsFile << 1;
    QTest::newRow("no dot at all") << "settings" << settingsFile << 1;
}

void TestLoadSave::loadByExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    const QString path = dir.filePath(name);
    // The row "sub.cfg/settings" needs its folder to exist, or the refusal would come from a
    // missing file instead of from the extension.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, content);
    MPASettings s = patternRecord();
    const MPASettings before = s;
    QCOMPARE(module.load(&s, QFile::encodeName(path).constData()), result);
    // A refused load must leave the whole record as it was. For accepted rows the result code is
    // all that is checked here; the field values are the subject of loadFileContents.
    if (result != 0)
        QVERIFY(std::memcmp(&s, &before, sizeof s) == 0);
}

void TestLoadSave::loadFileContents_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");
    // Field offsets and the values they must hold afterwards; all other bytes stay.
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QList<int>>("values");

    // A null array means that no file is created, while the next row's QByteArray("") is empty but
    // not null and creates a file of zero bytes. The two must stay different for loadFileContents
    // to tell them apart.
    QTest::newRow("missing file") << QByteArray() << 1 << QList<int>{} << QList<int>{};
    QTest::newRow("empty file") << QByteArray("") << 1 << QList<int>{} << QList<int>{};
    QTest::newRow("only the section header")
        << QByteArray("[MPA Settings]\n") << 1 << QList<int>{} << QList<int>{};
    // Compare with the row above: a file with nothing but the section header is refused with 1,
    // while a file that has lines but lacks the section loads with 0 and changes no byte.
    QTest::newRow("no MPA Settings section")
        << QByteArray("[Other]\naudio_mode = 3\n") << 0 << QList<int>{} << QList<int>{};
    QTest::newRow("only audio_bitrate changes bytes 12 to 15")
        << QByteArray("# settings\n[MPA Settings]\naudio_bitrate = 9\n") << 0 << QList<int>{12}
        << QList<int>{9};
    QTest::newRow("key and section in other letter case")
        << QByteArray("[mpa settings]\nAUDIO_MODE = 3\n") << 0 << QList<int>{0} << QList<int>{3};
    QTest::newRow("hexadecimal and negative values")
        << QByteArray("[MPA Settings]\naudio_layer = 0x10\nemphasis = -1\n") << 0
        << QList<int>{4, 16} << QList<int>{16, -1};
    // A value is read as far as it is a number: "DVD" has no leading digits and gives 0, "44100Hz"
    // gives 44100. Neither makes the load fail.
    QTest::newRow("text that is no number gives 0")
        << QByteArray("[MPA Settings]\naudio_type = DVD\naudio_frequency = 44100Hz\n") << 0
        << QList<int>{4096, 4100} << QList<int>{0, 44100};
    QTest::newRow("CRLF line ends")
        << QByteArray("[MPA Settings]\r\naudio_type = 13\r\naudio_frequency = 48000\r\n") << 0
        << QList<int>{4096, 4100} << QList<int>{13, 48000};
}

void TestLoadSave::loadFileContents()
{
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    QFETCH(QList<int>, offsets);
    QFETCH(QList<int>, values);
    const QString path = dir.filePath(QStringLiteral("settings.cfg"));
    if (!content.isNull())
        writeFile(path, content);
    MPASettings s = patternRecord();
    MPASettings expected = s;
    for (int i = 0; i < offsets.size(); ++i) {
        // The expected value is copied in by byte offset and not by field name, so the case also
        // pins the binary layout that host and module share. Moving a field, such as audio_type
        // away from offset 4096, fails here even if everything still compiles.
        const int32_t v = values[i];
        std::memcpy(reinterpret_cast<char*>(&expected) + offsets[i], &v, 4);
    }
    QCOMPARE(module.load(&s, QFile::encodeName(path).constData()), result);
    QVERIFY(std::memcmp(&s, &expected, sizeof s) == 0);
}

void TestLoadSave::saveNewFile()
{
    // All eleven saved fields get values unlike the pattern, while the rest of the record keeps
    // it.
    MPASettings s = patternRecord();
    s.audio_type = 2;
    s.audio_frequency = 22050;
    s.audio_mode = 3;
    s.audio_layer = 2;
    s.psych_model = 1;
    s.audio_bitrate = 8;
    s.emphasis = 0;
    s.extension = 1;
    s.error_protection = 0;
    s.copyright = 1;
    s.original = 0;
    const MPASettings before = s;
    const QString path = dir.filePath(QStringLiteral("new.cfg"));
    QCOMPARE(module.save(&s, QFile::encodeName(path).constData()), 0);
    QCOMPARE(readAll(path), "# config file\n\n[MPA Settings]\n" + elevenKeys(s));
    QVERIFY(std::memcmp(&s, &before, sizeof s) == 0); // a save never writes the record

    // And it loads back into the same eleven fields.
    MPASettings back = patternRecord();
    QCOMPARE(module.load(&back, QFile::encodeName(path).constData()), 0);
    // Both records started from the same pattern, so equality over the full size shows two things:
    // the eleven fields were restored, and the load wrote nothing outside them.
    QVERIFY(std::memcmp(&back, &s, sizeof s) == 0);
}

void TestLoadSave::saveKeepsTheRestOfAFile()
{
    const QString path = dir.filePath(QStringLiteral("project.ini"));
    writeFile(path, "# project settings\n"
                    "[Video] # picture\n"
                    "width=720\n"
                    "[MPA Settings]\n"
                    "audio_mode = 1 # joint\n"
                    "custom = yes\n"
                    "[Tail]\n"
                    "x = 1\n");
    MPASettings s = patternRecord();
    // The first 36 bytes are nine 32-bit fields, all the saved ones except audio_type and
    // audio_frequency, which lie further on and are set by name.
    std::memset(&s, 0, 36);
    s.audio_type = 4;
    s.audio_frequency = 48000;
    s.audio_mode = 2;
    QCOMPARE(module.save(&s, QFile::encodeName(path).constData()), 0);
    // Lines that the save did not set come back as they were; set and added lines are aligned.
    QByteArray expected = "# project settings\n"
                          "\n[Video] # picture\n"
                          "width=720\n"
                          "\n[MPA Settings]\n";
    // The value changes from 1 to 2, so this line is written anew in aligned form, but its
    // trailing comment stays.
    expected += QByteArray("audio_mode").leftJustified(31, ' ') + " = 2 # joint\n";
    expected += "custom = yes\n";
    // Keys without a line of their own are added at the end of their section, before [Tail], in
    // the fixed key order. audio_mode is absent from this list because it already has a line.
    for (const char* key :
         {"audio_type", "audio_frequency", "audio_layer", "psych_model", "audio_bitrate",
          "emphasis", "extension", "error_protection", "copyright", "original"}) {
        int32_t v = 0;
        if (!std::strcmp(key, "audio_type"))
            v = 4;
        if (!std::strcmp(key, "audio_frequency"))
            v = 48000;
        expected += keyLine(key, v);
    }
    expected += "\n[Tail]\nx = 1\n";
    QCOMPARE(readAll(path), expected);
}

void TestLoadSave::saveRoundTripsNegativeValues()
{
    MPASettings s = patternRecord();
    s.emphasis = -1;
    const QString path = dir.filePath(QStringLiteral("neg.cfg"));
    QCOMPARE(module.save(&s, QFile::encodeName(path).constData()), 0);
    QVERIFY(readAll(path).contains(QByteArray("emphasis").leftJustified(31, ' ') + " = -1\n"));
    MPASettings back = patternRecord();
    // Starting from 5 proves that the -1 below was read from the file.
    back.emphasis = 5;
    QCOMPARE(module.load(&back, QFile::encodeName(path).constData()), 0);
    QCOMPARE(back.emphasis, -1);
}

void TestLoadSave::saveRefusesOtherExtensions()
{
    MPASettings s = patternRecord();
    // The last extension decides, so "a.cfg.bak" is refused. "a.mpg" is refused as well, although
    // such a name can be loaded: saving takes fewer extensions than loading.
    for (const char* name : {"a.txt", "a.mpg", "noext", "a.cfg.bak"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QCOMPARE(module.save(&s, QFile::encodeName(path).constData()), 1);
        QVERIFY(!QFile::exists(path));
    }
}

void TestLoadSave::saveThatCannotCompleteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("file size limit") << "ulimit";
    QTest::newRow("folder does not exist") << "nofolder";
    QTest::newRow("target is a folder") << "folder";
}

void TestLoadSave::saveThatCannotCompleteKeepsTheOldFile()
{
    QFETCH(QString, how);
    QString path = dir.filePath(QStringLiteral("keep.cfg"));
    // An old file of some size, so that the new one cannot fit under a small limit either.
    QByteArray old = "# old file\n[Other]\n";
    // The old file comes to 569 bytes: 19 for the first two lines, 130 for key0 to key9 and 420
    // for key10 to key39. That is far above the limit of 64 used below.
    for (int i = 0; i < 40; ++i)
        old += "key" + QByteArray::number(i) + " = value\n";
    writeFile(path, old);
    if (how == "nofolder")
        path = dir.filePath(QStringLiteral("missing/keep.cfg"));
    if (how == "folder") {
        path = dir.filePath(QStringLiteral("isdir.cfg"));
        QVERIFY(QDir().mkdir(path));
    }
    MPASettings s = patternRecord();
    int32_t result;
    {
        // The limit ends with this block, before the checks, so that it covers the save alone. For
        // the other rows the pointer stays null and no limit is set.
        std::unique_ptr<FileSizeLimit> limit;
        if (how == "ulimit")
            limit = std::make_unique<FileSizeLimit>(64);
        result = module.save(&s, QFile::encodeName(path).constData());
    }
    QCOMPARE(result, 1);
    // keep.cfg is checked for all rows, including those whose save went to another path.
    QCOMPARE(readAll(dir.filePath(QStringLiteral("keep.cfg"))), old);
    // Nothing left behind: only what the case made.
    QStringList expected{QStringLiteral("keep.cfg")};
    if (how == "folder")
        expected << QStringLiteral("isdir.cfg");
    QStringList left =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // entryList returns the names sorted, so the expected list must be sorted too before the two
    // are compared.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(left, expected);
}

void TestLoadSave::pipesAreRefusedWithoutWaiting()
{
    // Opening a pipe for reading waits for a writer: a load or save must answer at once.
    const QString path = dir.filePath(QStringLiteral("pipe.cfg"));
    // No process opens the other end, so a plain blocking open of this path would hang the test
    // instead of failing it.
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    MPASettings s = patternRecord();
    const MPASettings before = s;
    QCOMPARE(module.load(&s, QFile::encodeName(path).constData()), 1);
    QVERIFY(std::memcmp(&s, &before, sizeof s) == 0);
    QCOMPARE(module.save(&s, QFile::encodeName(path).constData()), 1);
    QVERIFY(QFileInfo(path).isFile() == false); // still the pipe, not replaced
    // System is needed for Qt to list a pipe on Unix. The listing also shows that the refused save
    // left no other file beside it.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("pipe.cfg")});
}

void TestLoadSave::nullArguments()
{
    MPASettings s = patternRecord();
    // One argument is null at a time, so each call shows that this argument is checked by itself.
    QCOMPARE(module.load(nullptr, "a.cfg"), 1);
    QCOMPARE(module.load(&s, nullptr), 1);
    QCOMPARE(module.save(nullptr, "a.cfg"), 1);
    QCOMPARE(module.save(&s, nullptr), 1);
}

QTEST_GUILESS_MAIN(TestLoadSave)
#include "tst_load_save.moc"
