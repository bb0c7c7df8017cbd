// SPDX-License-Identifier: MIT
// The reader and the writer of the configuration file store: how each kind of line reads, how the
// list is written back, golden fixtures compared byte for byte.
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "config_line.h"
#include "config_test_support.h"

using namespace cfgtest;

// Qt Test runs the private slots in order, and a slot ending in _data first fills a table whose
// rows are then fed one by one to the slot it is named after. The checks climb in layers: raw
// pieces from cfgReadLine, then the list cfgReadFile builds from them, then the bytes written back
// from that list. Parsed lists are compared as text through dump, written files as raw bytes.
// Apart from one test on an anonymous temporary file, the tests work in a fresh QTemporaryDir, so
// no rows share files.
class TestConfigFile : public QObject
{
    Q_OBJECT

private slots:
    void readLine_data();
    void readLine();
    void readLineRefusesNoRoom();
    void classifiesLines_data();
    void classifiesLines();
    void noLinesGiveDefaultList_data();
    void noLinesGiveDefaultList();
    void goldenFixture_data();
    void goldenFixture();
    void rewriteIsStable_data();
    void rewriteIsStable();
    void crlfReadsLikeLf_data();
    void crlfReadsLikeLf();
    void writesEachKind_data();
    void writesEachKind();
    void newFileWithOneKey();
};

void TestConfigFile::readLine_data()
{
    // Column names and types have to agree with the QFETCH lines of the test slot, which look them
    // up at run time.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("line feed ends a line and is kept")
        << QByteArray("ab\ncd\n") << 512 << QStringList{"ab\n", "cd\n"};
    QTest::newRow("CR LF gives the line with CR, then LF alone")
        << QByteArray("ab\r\ncd\r\n") << 512 << QStringList{"ab\r", "\n", "cd\r", "\n"};
    QTest::newRow("lone CR ends a line")
        << QByteArray("ab\rcd") << 512 << QStringList{"ab\r", "cd"};
    QTest::newRow("end of file without line end") << QByteArray("abc") << 512 << QStringList{"abc"};
    // With capacity 4 each call stores at most three characters plus the terminator, so eight
    // bytes arrive as 3 + 3 + 2 and only the last piece carries the line end.
    QTest::newRow("long line in pieces of capacity - 1")
        << QByteArray("abcdefg\n") << 4 << QStringList{"abc", "def", "g\n"};
    // The three letters use up all the room, so the line end comes back as a piece of its own. The
    // same happens at the real limit of 511 characters, tested further down.
    QTest::newRow("line end exactly at the capacity")
        << QByteArray("abc\n") << 4 << QStringList{"abc", "\n"};
    QTest::newRow("empty file") << QByteArray() << 512 << QStringList{};
}

void TestConfigFile::readLine()
{
    QFETCH(QByteArray, input);
    QFETCH(int, capacity);
    QFETCH(QStringList, pieces);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("lines.txt");
    QVERIFY(writeBytes(path, input));
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "r");
    QVERIFY(file);
    QStringList got;
    char buffer[520];
    // The filler makes a write past the end visible. The buffer is larger than the biggest
    // capacity in the table, 512, which keeps buffer[capacity] inside the array; a row with a
    // capacity of 520 or more would need a larger buffer.
    std::memset(buffer, 'Z', sizeof buffer);
    // A null return ends the loop, so an empty file yields no pieces at all rather than one empty
    // piece.
    while (char* line = cfgReadLine(buffer, capacity, file)) {
        QCOMPARE(line, buffer);
        QVERIFY(std::strlen(buffer) <= std::size_t(capacity - 1));
        QCOMPARE(buffer[capacity], 'Z'); // nothing written beyond the capacity
        got << QString::fromLatin1(buffer);
    }
    std::fclose(file);
    QCOMPARE(got, pieces);
}

void TestConfigFile::readLineRefusesNoRoom()
{
    std::FILE* file = std::tmpfile();
    QVERIFY(file);
    std::fputs("abc\n", file);
    std::rewind(file);
    char buffer[4] = {'Z', 'Z', 'Z', 'Z'};
    // Capacity 1 has room for the terminator only. Returning an empty string here could keep a
    // caller's loop going without progress, so the expected answer is null, as at the end of a
    // file.
    QCOMPARE(cfgReadLine(buffer, 1, file), nullptr);
    QCOMPARE(cfgReadLine(buffer, 0, file), nullptr);
    QCOMPARE(cfgReadLine(nullptr, 4, file), nullptr);
    QCOMPARE(cfgReadLine(buffer, 4, nullptr), nullptr);
    QCOMPARE(buffer[0], 'Z');
    QCOMPARE(cfgReadLine(buffer, 4, file), buffer); // the file was not consumed
    QCOMPARE(QByteArray(buffer), QByteArray("abc"));
    std::fclose(file);
}

// Expected entries use the notation of dump: S|name|comment for a header, K|key|value|comment for
// a key line, O|text for any other line. An absent field shows as empty.
void TestConfigFile::classifiesLines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("lines");

    // 255 characters is the most a name, key, value or comment keeps. The 300 character string
    // exceeds that yet still fits in one read of 511, so these rows test the cut of a field and
    // not the splitting of a line.
    const QByteArray a255(255, 'a');
    const QByteArray a300(300, 'a');

    QTest::newRow("header with comment after a blank")
        << QByteArray("[MPA Settings] #word\n") << QStringList{"S|MPA Settings|word"};
    QTest::newRow("header comment from the first #, blanks kept")
        << QByteArray("[S]x # a # b\n") << QStringList{"S|S| a # b"};
    QTest::newRow("header without ] runs to the line end")
        << QByteArray("[No close # not a comment\n") << QStringList{"S|No close # not a comment|"};
    QTest::newRow("header [ ] has a blank name") << QByteArray("[ ]\n") << QStringList{"S| |"};
    QTest::newRow("[] is a key line") << QByteArray("[]\n") << QStringList{"K|[]||"};
    QTest::newRow("lone [ is a key line") << QByteArray("[\n") << QStringList{"K|[||"};
    QTest::newRow("[]x is a key line") << QByteArray("[]x = 1\n") << QStringList{"K|[]x|1|"};
    QTest::newRow("key, value and comment")
        << QByteArray("audio_mode = 3 # word\n") << QStringList{"K|audio_mode|3| word"};
    // Blanks between = and # count as a value part, which is then trimmed to nothing, so the
    // comment survives. The next row has no character there at all and loses it.
    QTest::newRow("blanks only value still takes the comment")
        << QByteArray("k =   # c\n") << QStringList{"K|k|| c"};
    QTest::newRow("value part empty before # drops the comment")
        << QByteArray("k=# c\n") << QStringList{"K|k||"};
    QTest::newRow("tab before = ends the key word")
        << QByteArray("key\t= v\n") << QStringList{"K|key|v|"};
    // Only spaces are trimmed from a value; tabs belong to it.
    QTest::newRow("tabs around the value stay")
        << QByteArray("k =\tv\t\n") << QStringList{"K|k|\tv\t|"};
    QTest::newRow("only the first word of the key part")
        << QByteArray("two words = 1\n") << QStringList{"K|two|1|"};
    QTest::newRow("line of blanks is an empty key") << QByteArray("   \n") << QStringList{"K|||"};
    // The # is not in the first column, so this reads as a key line with an empty key instead of
    // an other line.
    QTest::newRow("blanks before # lose the comment")
        << QByteArray("  # gone\n") << QStringList{"K|||"};
    QTest::newRow("comment line is an other line")
        << QByteArray("# note = 1\n") << QStringList{"O|# note = 1"};
    QTest::newRow("= at the start is an other line") << QByteArray("=x\n") << QStringList{"O|=x"};
    QTest::newRow("empty lines are dropped")
        << QByteArray("\n\n\r\n\rk=1\n\n") << QStringList{"K|k|1|"};
    QTest::newRow("lone CR separates lines")
        << QByteArray("a=1\rb=2\r") << QStringList{"K|a|1|", "K|b|2|"};

    QTest::newRow("section name longer than 255 is cut, comment still found")
        << QByteArray("[" + a300 + "] #c\n") << QStringList{"S|" + a255 + "|c"};
    QTest::newRow("key part longer than 255 is cut, value still found")
        << QByteArray(a300 + "=v\n") << QStringList{"K|" + a255 + "|v|"};
    QTest::newRow("value longer than 255 is cut")
        << QByteArray("k=" + a300 + " #c\n") << QStringList{"K|k|" + a255 + "|c"};
    QTest::newRow("comment longer than 255 is cut")
        << QByteArray("k=v #" + a300 + "\n") << QStringList{"K|k|v|" + a255};
    QTest::newRow("header comment longer than 255 is cut")
        << QByteArray("[s] #" + a300 + "\n") << QStringList{"S|s|" + a255};
    QTest::newRow("other line keeps all 511 characters")
        << QByteArray("#" + QByteArray(510, 'x') + "\n") << QStringList{"O|#" + QString(510, 'x')};
    // 600 characters: the first read takes # and 510 x, the second starts with the remaining 89 x.
    // That piece no longer begins with #, so it is classified as a key.
    QTest::newRow("line longer than 511 reads as two")
        << QByteArray("#" + QByteArray(599, 'x') + "\n")
        << QStringList{"O|#" + QString(510, 'x'), "K|" + QString(89, 'x') + "||"};
    // The text fills the buffer exactly, leaving CR and LF to arrive as separate pieces. Both
    // count as empty lines and are dropped.
    QTest::newRow("line of 511 and its line end reads as one")
        << QByteArray("#" + QByteArray(510, 'x') + "\r\n")
        << QStringList{"O|#" + QString(510, 'x')};
}

void TestConfigFile::classifiesLines()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, lines);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Lines list(readText(dir, input));
    QCOMPARE(dump(list.get()), lines);
}

void TestConfigFile::noLinesGiveDefaultList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    // A null QByteArray means that no file is created, while QByteArray("") is empty but not null
    // and creates a file of zero bytes.
    QTest::newRow("missing file") << "missing.cfg" << QByteArray();
    QTest::newRow("empty file") << "empty.cfg" << QByteArray("");
    QTest::newRow("only line ends") << "ends.cfg" << QByteArray("\n\r\n\r\n\n");
    // On Linux fopen can open a folder for reading and only the read itself fails, so this differs
    // from the missing file.
    QTest::newRow("folder") << "folder" << QByteArray();
}

void TestConfigFile::noLinesGiveDefaultList()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    if (name == "folder")
        QVERIFY(QDir(dir.path()).mkdir(name));
    else if (!content.isNull())
        QVERIFY(writeBytes(path, content));
    Lines list(cfgReadFile(QFile::encodeName(path).constData()));
    QCOMPARE(dump(list.get()), QStringList{"O|# config file"});
}

void TestConfigFile::goldenFixture_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("aligned");

    QTest::newRow("odd lines, aligned")
        << fixturePath("odd_lines.cfg") << fixturePath("odd_lines.aligned.expected") << 1;
    QTest::newRow("odd lines, not aligned")
        << fixturePath("odd_lines.cfg") << fixturePath("odd_lines.plain.expected") << 0;
}

void TestConfigFile::goldenFixture()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(int, aligned);

    const QByteArray want = readBytes(expected);
    // Stops here if the expected fixture came back empty, so that an empty result cannot pass as a
    // match.
    QVERIFY(!want.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray got =
        writeText(dir, cfgReadFile(QFile::encodeName(input).constData()), aligned);
    // A failing QCOMPARE returns from the slot, so the loop stops at the first difference. If all
    // shared lines agree and only the number of lines differs, the comparison after the loop
    // reports it.
    if (got != want) {
        // Name the first line that differs.
        const QList<QByteArray> g = got.split('\n');
        const QList<QByteArray> w = want.split('\n');
        for (int i = 0; i < qMin(g.size(), w.size()); ++i)
            QCOMPARE(g[i], w[i]);
    }
    QCOMPARE(got, want);
}

void TestConfigFile::rewriteIsStable_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("aligned");

    QTest::newRow("odd lines, aligned") << fixturePath("odd_lines.cfg") << 1;
    QTest::newRow("odd lines, not aligned") << fixturePath("odd_lines.cfg") << 0;
}

// The first rewrite may change the input, for example its spacing, so later passes are compared
// with the first output and not with the input. Empty lines before headers do not pile up, because
// the reader drops them and the writer adds one again.
void TestConfigFile::rewriteIsStable()
{
    QFETCH(QString, input);
    QFETCH(int, aligned);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray once = rewrite(dir, readBytes(input), aligned);
    const QByteArray twice = rewrite(dir, once, aligned);
    QCOMPARE(twice, once);
    QCOMPARE(rewrite(dir, twice, aligned), once);
}

void TestConfigFile::crlfReadsLikeLf_data()
{
    QTest::addColumn<QByteArray>("lf");

    QTest::newRow("odd lines fixture") << readBytes(fixturePath("odd_lines.cfg"));
    // The lengths sit around the 511 character limit: at 510 the CR still fits into the first
    // read, at 511 it falls into the next one, and at 600 the line is split in both forms.
    QTest::newRow("line of 510 characters")
        << QByteArray("[s]\nk=" + QByteArray(508, 'v') + "\n#" + QByteArray(509, 'c') + "\n");
    QTest::newRow("line of 511 characters")
        << QByteArray("[s]\nk=" + QByteArray(509, 'v') + "\n#" + QByteArray(510, 'c') + "\n");
    QTest::newRow("line of 600 characters") << QByteArray("#" + QByteArray(599, 'c') + "\nk=1\n");
}

void TestConfigFile::crlfReadsLikeLf()
{
    QFETCH(QByteArray, lf);

    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        Lines fromLf(readText(dir, lf));
        Lines fromCrlf(readText(dir, crlf));
        QCOMPARE(dump(fromCrlf.get()), dump(fromLf.get()));
    }
    for (int aligned : {0, 1})
        QCOMPARE(rewrite(dir, crlf, aligned), rewrite(dir, lf, aligned));
}

void TestConfigFile::writesEachKind_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("aligned");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("header is preceded by an empty line, also at the start")
        << QByteArray("[A]\n[B] #c\n") << 1 << QByteArray("\n[A]\n\n[B] #c\n");
    // audio_mode has 10 characters, so 21 spaces bring it to 31 before " = ".
    QTest::newRow("aligned key padded to 31")
        << QByteArray("audio_mode=3 # word\n") << 1
        << QByteArray("audio_mode" + QByteArray(21, ' ') + " = 3 # word\n");
    QTest::newRow("aligned key of 31 characters") << QByteArray(QByteArray(31, 'k') + "=1\n") << 1
                                                  << QByteArray(QByteArray(31, 'k') + " = 1\n");
    QTest::newRow("aligned longer key is not cut") << QByteArray(QByteArray(40, 'k') + "=1\n") << 1
                                                   << QByteArray(QByteArray(40, 'k') + " = 1\n");
    QTest::newRow("plain key") << QByteArray("k = v #c\n") << 0 << QByteArray("k=v #c\n");
    QTest::newRow("key without value aligned")
        << QByteArray("lonely\n") << 1 << QByteArray("lonely" + QByteArray(25, ' ') + " = \n");
    QTest::newRow("other line verbatim")
        << QByteArray("#  spaced  \n") << 0 << QByteArray("#  spaced  \n");
    // The file cannot hold the key "[": written back, it reads as a header on the next read.
    QTest::newRow("lone [ is written as a key and reads back as a header")
        << QByteArray("[\n") << 0 << QByteArray("[=\n");
    QTest::newRow("long pieces come back as separate lines")
        << QByteArray("#" + QByteArray(599, 'c') + "\n") << 0
        << QByteArray("#" + QByteArray(510, 'c') + "\n" + QByteArray(89, 'c') + "=\n");
}

void TestConfigFile::writesEachKind()
{
    QFETCH(QByteArray, input);
    QFETCH(int, aligned);
    QFETCH(QByteArray, output);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(rewrite(dir, input, aligned), output);
}

// Covers the whole path for a file that does not exist yet: reading gives the default list,
// setting a value appends the section and the key, and writing creates the file. The default line
// therefore stays on top.
void TestConfigFile::newFileWithOneKey()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath("new.cfg"));
    ConfigLine* lines = cfgReadFile(path.constData());
    cfgSetValue(lines, "MPA Settings", "audio_mode", "3");
    QCOMPARE(cfgWriteFile(lines, path.constData(), 1), 0);
    QCOMPARE(
        readBytes(QFile::decodeName(path)),
        QByteArray("# config file\n\n[MPA Settings]\naudio_mode" + QByteArray(21, ' ') + " = 3\n"));
}

// The guiless main sets up a QCoreApplication, so no display is needed. The moc include has to
// follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_config_file.moc"
