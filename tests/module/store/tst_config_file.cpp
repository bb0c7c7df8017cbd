// SPDX-License-Identifier: MIT
// The reader and the writer of the configuration file store: how each kind of line reads, how the
// list is written back, golden fixtures compared byte for byte.
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "config_line.h"
#include "config_test_support.h"

using namespace cfgtest;

// Checks the configuration file store from single pieces of a line up to whole files. Text goes
// through a real file into a list of ConfigLine entries; the tests then dump that list, or set
// values in it and compare the written bytes. Row tables hold the input and the exact expected
// result, so they double as a description of the grammar. Writing a list also frees it, so a list
// is either held by Lines or handed to the writer once, and must not be touched after that.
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
    void foreignLinesSurviveASave_data();
    void foreignLinesSurviveASave();
    void writtenFileComesBackIdentical();
    void newFileWithOneKey();
};

void TestConfigFile::readLine_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("line feed ends a line and is kept")
        << QByteArray("ab\ncd\n") << 512 << QStringList{"ab\n", "cd\n"};
    // CR ends a piece at once, without a look at the next byte, so the LF of a CR LF pair arrives
    // as a piece of its own. A caller has to treat that lone LF as part of the same line end.
    QTest::newRow("CR LF gives the line with CR, then LF alone")
        << QByteArray("ab\r\ncd\r\n") << 512 << QStringList{"ab\r", "\n", "cd\r", "\n"};
    QTest::newRow("lone CR ends a line")
        << QByteArray("ab\rcd") << 512 << QStringList{"ab\r", "cd"};
    QTest::newRow("end of file without line end") << QByteArray("abc") << 512 << QStringList{"abc"};
    // The capacity includes the terminating NUL, so a capacity of 4 gives at most 3 characters:
    // "abcdefg" and its line feed come as "abc", "def" and "g" with the line feed. A piece without
    // a line end therefore means that the line continues or the file ended.
    QTest::newRow("long line in pieces of capacity - 1")
        << QByteArray("abcdefg\n") << 4 << QStringList{"abc", "def", "g\n"};
    // Three characters fill the piece, so the line feed no longer fits and follows alone. It is
    // still delivered, which lets a caller find the end of the line.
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
    // Binary, as the store reads files: text mode would take the CR of CR LF away on Windows.
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    QVERIFY(file);
    QStringList got;
    // The buffer is larger than the largest capacity in the rows, 512, so that buffer[capacity]
    // below is a valid element to use as a guard.
    char buffer[520];
    std::memset(buffer, 'Z', sizeof buffer);
    // The function returns the buffer itself for a piece and null at the end of the file, so an
    // empty file gives no piece at all and the loop body never runs.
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
    // A capacity of 1 has room for the terminator but not for a character. An empty piece here
    // would look like success without progress, and a loop such as the one in readLine would never
    // end.
    QCOMPARE(cfgReadLine(buffer, 1, file), nullptr);
    QCOMPARE(cfgReadLine(buffer, 0, file), nullptr);
    QCOMPARE(cfgReadLine(nullptr, 4, file), nullptr);
    QCOMPARE(cfgReadLine(buffer, 4, nullptr), nullptr);
    // The refusals must not even write a terminator into the buffer.
    QCOMPARE(buffer[0], 'Z');
    QCOMPARE(cfgReadLine(buffer, 4, file), buffer); // the file was not consumed
    QCOMPARE(QByteArray(buffer), QByteArray("abc"));
    std::fclose(file);
}

// The expected lines use the text form of dump: S for a section, K for a key with value and
// comment, O for an other line. Lines that fit neither of the first two forms become O, so that
// the writer can give them back unchanged.
void TestConfigFile::classifiesLines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("lines");

    const QByteArray a300(300, 'a');
    const QByteArray a511(511, 'a');
    const QByteArray a600(600, 'a');

    QTest::newRow("header with comment after a blank")
        << QByteArray("[MPA Settings] #word\n") << QStringList{"S|MPA Settings|word"};
    // The comment starts after the first #, and later # characters belong to it. The "x" between
    // the ] and the # is part of neither the name nor the comment in the list.
    QTest::newRow("header comment from the first #, blanks kept")
        << QByteArray("[S]x # a # b\n") << QStringList{"S|S| a # b"};
    // Without a closing ] there is nowhere for a comment to begin, so the # becomes part of the
    // section name.
    QTest::newRow("header without ] runs to the line end")
        << QByteArray("[No close # not a comment\n") << QStringList{"S|No close # not a comment|"};
    QTest::newRow("header [ ] has a blank name") << QByteArray("[ ]\n") << QStringList{"S| |"};
    QTest::newRow("[] is an other line") << QByteArray("[]\n") << QStringList{"O|[]"};
    QTest::newRow("lone [ is an other line") << QByteArray("[\n") << QStringList{"O|["};
    QTest::newRow("[]x = 1 is an other line")
        << QByteArray("[]x = 1\n") << QStringList{"O|[]x = 1"};
    QTest::newRow("indented [x] = 1 is an other line")
        << QByteArray("  [x] = 1\n") << QStringList{"O|  [x] = 1"};
    QTest::newRow("key, value and comment")
        << QByteArray("audio_mode = 3 # word\n") << QStringList{"K|audio_mode|3| word"};
    // The value ends up empty, not missing the line: the key stays a key line and its comment is
    // still split off.
    QTest::newRow("blanks only value still takes the comment")
        << QByteArray("k =   # c\n") << QStringList{"K|k|| c"};
    QTest::newRow("value part empty before # keeps the comment")
        << QByteArray("k=# c\n") << QStringList{"K|k|| c"};
    QTest::newRow("key without = keeps its comment")
        << QByteArray("k # c\n") << QStringList{"K|k|| c"};
    QTest::newRow("# inside a value opens the comment")
        << QByteArray("url=http://host/page#anchor\n")
        << QStringList{"K|url|http://host/page|anchor"};
    QTest::newRow("tab before = ends the key word")
        << QByteArray("key\t= v\n") << QStringList{"K|key|v|"};
    // Blanks around a value are trimmed but tabs are not. A lookup of this key therefore returns
    // the tabs as part of the value.
    QTest::newRow("tabs around the value stay")
        << QByteArray("k =\tv\t\n") << QStringList{"K|k|\tv\t|"};
    QTest::newRow("key part of two words is an other line")
        << QByteArray("two words = 1\n") << QStringList{"O|two words = 1"};
    QTest::newRow("bare words are an other line")
        << QByteArray("just some words\n") << QStringList{"O|just some words"};
    QTest::newRow("blanks before = are an other line")
        << QByteArray("  = 1\n") << QStringList{"O|  = 1"};
    QTest::newRow("line of blanks is dropped")
        << QByteArray("   \n\t\v\f\nk=1\n") << QStringList{"K|k|1|"};
    QTest::newRow("blanks before # make an other line")
        << QByteArray("  # kept\n") << QStringList{"O|  # kept"};
    QTest::newRow("; comment is an other line")
        << QByteArray("; note = 1\n") << QStringList{"O|; note = 1"};
    QTest::newRow(";key=value is an other line")
        << QByteArray(";extension=bz2\n") << QStringList{"O|;extension=bz2"};
    QTest::newRow("indented ; comment is an other line")
        << QByteArray("\t;  x\n") << QStringList{"O|\t;  x"};
    QTest::newRow("comment line is an other line")
        << QByteArray("# note = 1\n") << QStringList{"O|# note = 1"};
    QTest::newRow("= at the start is an other line") << QByteArray("=x\n") << QStringList{"O|=x"};
    QTest::newRow("empty lines are dropped")
        << QByteArray("\n\n\r\n\rk=1\n\n") << QStringList{"K|k|1|"};
    QTest::newRow("lone CR separates lines")
        << QByteArray("a=1\rb=2\r") << QStringList{"K|a|1|", "K|b|2|"};
    // The length is passed explicitly because QByteArray would otherwise stop at the NUL inside
    // the literal. The x after the NUL is not seen by the grammar, so the value is 1.
    QTest::newRow("a NUL byte ends what the grammar reads")
        << QByteArray("k=1\0x\n", 6) << QStringList{"K|k|1|"};
    QTest::newRow("a NUL byte after blanks is an other line")
        << QByteArray(" \0x\n", 4) << QStringList{"O| "};

    QTest::newRow("section name of 300 characters, comment still found")
        << QByteArray("[" + a300 + "] #c\n") << QStringList{"S|" + a300 + "|c"};
    // The fields hold at most 511 characters. A section name or a header comment beyond that is
    // cut, and what follows the name is still found.
    QTest::newRow("section name longer than 511 is cut")
        << QByteArray("[" + a600 + "] #c\n") << QStringList{"S|" + a511 + "|c"};
    QTest::newRow("key of 511 characters, value still found")
        << QByteArray(a511 + "=v\n") << QStringList{"K|" + a511 + "|v|"};
    // Unlike a section name, a key over the limit is not cut, since a cut key could be taken for a
    // different one. The line becomes an other line, of which the list shows the first 511
    // characters.
    QTest::newRow("key longer than 511 is an other line")
        << QByteArray(a600 + "=v\n") << QStringList{"O|" + a511};
    QTest::newRow("value of 511 characters and comment of 511")
        << QByteArray("k= " + a511 + " #" + a511 + "\n") << QStringList{"K|k|" + a511 + "|" + a511};
    // An overlong value turns the whole line into an other line, so a lookup does not find k at
    // all. The shown text is cut to 511: 2 characters for "k=" and 509 of the value.
    QTest::newRow("value longer than 511 is an other line")
        << QByteArray("k=" + a600 + "\n") << QStringList{"O|k=" + QByteArray(509, 'a')};
    // The same rule holds for a key's comment, even though the value would fit: 5 characters for
    // "k=v #" and 506 of the comment make 511.
    QTest::newRow("comment longer than 511 is an other line")
        << QByteArray("k=v #" + a600 + "\n") << QStringList{"O|k=v #" + QByteArray(506, 'a')};
    QTest::newRow("header comment longer than 511 is cut")
        << QByteArray("[s] #" + a600 + "\n") << QStringList{"S|s|" + a511};
    // The rest of the long line must not appear as a second entry. The key after it shows that
    // reading resumes at the next real line.
    QTest::newRow("line longer than 511 reads as one")
        << QByteArray("#" + QByteArray(599, 'x') + "\nk=1\n")
        << QStringList{"O|#" + QString(510, 'x'), "K|k|1|"};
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
    // Lines frees the list even when the comparison below fails and returns early.
    Lines list(readText(dir, input));
    QCOMPARE(dump(list.get()), lines);
}

void TestConfigFile::noLinesGiveDefaultList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    // A null content means that no file is written, which is how the missing file differs from the
    // empty one.
    QTest::newRow("missing file") << "missing.cfg" << QByteArray();
    QTest::newRow("empty file") << "empty.cfg" << QByteArray("");
    QTest::newRow("only line ends") << "ends.cfg" << QByteArray("\n\r\n\r\n\n");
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
    // When there is nothing to read, the reader still gives a list with one other line. Callers
    // can set values in it straight away, as newFileWithOneKey does.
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
    // readBytes returns an empty array when it cannot open the file, so this check reports a
    // missing fixture as such.
    QVERIFY(!want.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ConfigLine* lines = cfgReadFile(QFile::encodeName(input).constData());
    // The sets that the fixture's first lines name.
    cfgSetValue(lines, "MPA Settings", "audio_mode", "4");
    cfgSetValue(lines, "MPA Settings", "spaced", "two  words");
    cfgSetValue(lines, "MPA Settings", "added", "new");
    // writeText hands the list to the writer, which frees it, so lines must not be used from here
    // on.
    const QByteArray got = writeText(dir, lines, aligned);
    if (got != want) {
        // Name the first line that differs.
        const QList<QByteArray> g = got.split('\n');
        const QList<QByteArray> w = want.split('\n');
        // The first unequal line ends the test with a short message. If one text is merely longer,
        // all shared lines match and the comparison after this block fails instead.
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

void TestConfigFile::rewriteIsStable()
{
    QFETCH(QString, input);
    QFETCH(int, aligned);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The first pass may differ from the input, because empty lines are dropped on reading and an
    // empty line is put before each header on writing. From then on the text must not change, or a
    // file would grow or shift with every save.
    const QByteArray once = rewrite(dir, readBytes(input), aligned);
    const QByteArray twice = rewrite(dir, once, aligned);
    QCOMPARE(twice, once);
    QCOMPARE(rewrite(dir, twice, aligned), once);
}

void TestConfigFile::crlfReadsLikeLf_data()
{
    QTest::addColumn<QByteArray>("lf");

    QTest::newRow("odd lines fixture") << readBytes(fixturePath("odd_lines.cfg"));
    // The lengths lie around 511, the longest piece that a capacity of 512 allows. At 510 the CR
    // still fits into the first piece, at 511 the text fills it and the CR comes separately, and
    // at 600 the text itself is split. The list must be the same in all these cases as with plain
    // line feeds.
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
        // Each readText call overwrites the same input file, so the first list has to stand on its
        // own once it has been read.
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
    QTest::addColumn<QByteArray>("key"); // set in section "S" to value; none when empty
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("aligned");
    QTest::addColumn<QByteArray>("output");

    const QByteArray none;
    QTest::newRow("header is preceded by an empty line, also at the start")
        << QByteArray("[A]\n[B] #c\n") << none << none << 1 << QByteArray("\n[A]\n\n[B] #c\n");
    // The words after the ] are no comment and do not show up in the list's fields, yet the writer
    // gives them back.
    QTest::newRow("header keeps the text after its ]")
        << QByteArray("[T] trailing words\n") << none << none << 1
        << QByteArray("\n[T] trailing words\n");
    QTest::newRow("key line not set comes back as read")
        << QByteArray("[S]\n\t k =  v\t # c  \n") << none << none << 1
        << QByteArray("\n[S]\n\t k =  v\t # c  \n");
    // K finds k, so keys match without regard to letter case. As the value is the same, the line
    // is not rewritten: it keeps its own spelling and stays unaligned even though alignment is on.
    QTest::newRow("key set to the value it has comes back as read")
        << QByteArray("[S]\nk=v\n") << QByteArray("K") << QByteArray("v") << 1
        << QByteArray("\n[S]\nk=v\n");
    // The key has 1 character and gets 30 blanks, which makes 31. The comment keeps the blank
    // before its # and its own leading blank.
    QTest::newRow("set key aligned, padded to 31, comment kept")
        << QByteArray("[S]\nk=3 # word\n") << QByteArray("k") << QByteArray("4") << 1
        << QByteArray("\n[S]\nk" + QByteArray(30, ' ') + " = 4 # word\n");
    QTest::newRow("set key of 31 characters aligned")
        << QByteArray("[S]\n" + QByteArray(31, 'k') + "=1\n") << QByteArray(31, 'k')
        << QByteArray("2") << 1 << QByteArray("\n[S]\n" + QByteArray(31, 'k') + " = 2\n");
    // 31 is a minimum width. A key of 40 characters gets no padding and is written whole, since
    // cutting it would store the value under another key.
    QTest::newRow("set longer key aligned is not cut")
        << QByteArray("[S]\n" + QByteArray(40, 'k') + "=1\n") << QByteArray(40, 'k')
        << QByteArray("2") << 1 << QByteArray("\n[S]\n" + QByteArray(40, 'k') + " = 2\n");
    // Without alignment a set key is written as k=w, so the blanks that the old line had around
    // the = are lost. The comment and the blank before it stay.
    QTest::newRow("set key plain") << QByteArray("[S]\nk = v #c\n") << QByteArray("k")
                                   << QByteArray("w") << 0 << QByteArray("\n[S]\nk=w #c\n");
    // A bare word counts as a key with an empty value, so setting it fills in the = on the same
    // line and adds no second line. The 6 characters of the key and 25 blanks make 31.
    QTest::newRow("set key without = aligned")
        << QByteArray("[S]\nlonely\n") << QByteArray("lonely") << QByteArray("x") << 1
        << QByteArray("\n[S]\nlonely" + QByteArray(25, ' ') + " = x\n");
    QTest::newRow("other line verbatim")
        << QByteArray("#  spaced  \n") << none << none << 0 << QByteArray("#  spaced  \n");
    // The list's text field shows at most 511 characters of such a line, but all 600 must be
    // written back.
    QTest::newRow("line longer than the line buffer comes back whole")
        << QByteArray("#" + QByteArray(599, 'c') + "\n") << none << none << 0
        << QByteArray("#" + QByteArray(599, 'c') + "\n");
    // The explicit length keeps the two NUL bytes in the array. The output is one byte longer than
    // the input because of the empty line before the header. The line that holds a lone NUL is
    // kept, not dropped as empty.
    QTest::newRow("NUL bytes come back") << QByteArray("[S]\nk=1\0x\n\0\n", 12) << none << none << 0
                                         << QByteArray("\n[S]\nk=1\0x\n\0\n", 13);
}

void TestConfigFile::writesEachKind()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(int, aligned);
    QFETCH(QByteArray, output);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ConfigLine* lines = readText(dir, input);
    // An empty key stands for a row that sets nothing, so that the list is written just as it was
    // read.
    if (!key.isEmpty())
        cfgSetValue(lines, "S", key.constData(), value.constData());
    QCOMPARE(writeText(dir, lines, aligned), output);
}

// The lines of other programs' INI files that a save used to change or lose: each comes back
// byte for byte when another key of its section is set, and none of them is a key.
void TestConfigFile::foreignLinesSurviveASave_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("key");   // a key the line could be mistaken for
    QTest::addColumn<QByteArray>("value"); // what a lookup of it finds; null: not found

    // A null value means that the lookup must fail, which is not the same as finding an empty
    // value.
    const QByteArray notFound;
    QTest::newRow("; a comment") << QByteArray("; a comment") << QByteArray(";") << notFound;
    QTest::newRow("bare words") << QByteArray("just some words") << QByteArray("just") << notFound;
    QTest::newRow("indented # comment")
        << QByteArray("   # indented comment") << QByteArray("") << notFound;
    QTest::newRow("key of two words") << QByteArray("my key = 5") << QByteArray("my") << notFound;
    QTest::newRow("value longer than 255") << QByteArray("long = " + QByteArray(400, 'v'))
                                           << QByteArray("long") << QByteArray(400, 'v');
    QTest::newRow("comment longer than 255")
        << QByteArray("long = 1 #" + QByteArray(400, 'c')) << QByteArray("long") << QByteArray("1");
    // The # and 520 dashes take up 521 characters, so " tail = 1" lies entirely beyond the first
    // 511. If the rest of a long line were read as a line of its own, tail would wrongly become a
    // key.
    QTest::newRow("line longer than 511, no bogus key from its rest")
        << QByteArray("#" + QByteArray(520, '-') + " tail = 1") << QByteArray("tail") << notFound;
    // The line has 1007 characters, but value and comment have about 500 each. The limit of 511
    // applies to the parts and not to the line, so k is still found.
    QTest::newRow("key line longer than 511")
        << QByteArray("k = " + QByteArray(500, 'v') + " # " + QByteArray(500, 'c'))
        << QByteArray("k") << QByteArray(500, 'v');
    QTest::newRow("# inside a value gains no blank")
        << QByteArray("url=http://host/page#anchor") << QByteArray("url")
        << QByteArray("http://host/page");
    QTest::newRow("# right after a value gains no blank")
        << QByteArray("selchars=a-z&#:_") << QByteArray("selchars") << QByteArray("a-z&");
}

void TestConfigFile::foreignLinesSurviveASave()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ConfigLine* lines = readText(dir, "[S]\n" + line + "\n");
    const char* found = cfgFindValue(lines, "S", key.constData());
    // Both sides are yes or no: this fails when a key is found that should not be, and also when
    // one is missing.
    QCOMPARE(found != nullptr, !value.isNull());
    // The found text is compared before the list is changed by the next set and freed by the
    // write.
    if (found)
        QCOMPARE(QByteArray(found), value);
    cfgSetValue(lines, "S", "set_key", "1");
    // The line under test sits between the header and the added key, so a lost, altered or split
    // line shows up in the comparison. The added key has 7 characters and 24 blanks, 31 together.
    QCOMPARE(writeText(dir, lines, 1),
             "\n[S]\n" + line + "\nset_key" + QByteArray(24, ' ') + " = 1\n");
}

// A file this module wrote comes back byte-identical from a load and a save of the same values,
// with values and comments of every length that a line can hold.
void TestConfigFile::writtenFileComesBackIdentical()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath("own.cfg"));
    // The comment already has the full 511 characters, and the set below brings the value to 511
    // as well. With the padded key of 31, " = " and " #" the written line has 1058 characters, the
    // longest that a key of up to 31 characters can give.
    ConfigLine* lines = readText(dir, "[S]\nlong = x #" + QByteArray(511, 'c') + "\n");
    cfgSetValue(lines, "S", "long", QByteArray(511, 'v').constData());
    cfgSetValue(lines, "S", "short", "1");
    // Neither the section New nor the key exists yet, so this set creates both. The outer and
    // doubled blanks of the value must come through the second save unchanged.
    cfgSetValue(lines, "New", "spaced", "  a  b  ");
    QCOMPARE(cfgWriteFile(lines, path.constData(), 1), 0);
    const QByteArray written = writtenLines(readBytes(QFile::decodeName(path)));
    QVERIFY(written.contains(" = " + QByteArray(511, 'v') + " #" + QByteArray(511, 'c') + "\n"));

    // The write above freed the old list, so the variable takes a new one, read from the file just
    // written.
    lines = cfgReadFile(path.constData());
    QCOMPARE(QByteArray(cfgFindValue(lines, "S", "long")), QByteArray(511, 'v'));
    // Setting the values that the file already holds must leave its lines as they are. The key
    // spaced is not set again, so it also covers an untouched line.
    cfgSetValue(lines, "S", "long", QByteArray(511, 'v').constData());
    cfgSetValue(lines, "S", "short", "1");
    QCOMPARE(cfgWriteFile(lines, path.constData(), 1), 0);
    QCOMPARE(writtenLines(readBytes(QFile::decodeName(path))), written);
}

void TestConfigFile::newFileWithOneKey()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath("new.cfg"));
    // The file does not exist yet, so the list starts as the default one. Its "# config file" line
    // becomes the first line of the new file, and the write creates the file.
    ConfigLine* lines = cfgReadFile(path.constData());
    cfgSetValue(lines, "MPA Settings", "audio_mode", "3");
    QCOMPARE(cfgWriteFile(lines, path.constData(), 1), 0);
    QCOMPARE(
        writtenLines(readBytes(QFile::decodeName(path))),
        QByteArray("# config file\n\n[MPA Settings]\naudio_mode" + QByteArray(21, ' ') + " = 3\n"));
}

// The tests need no window, so this main function runs them without a GUI application and they
// work on a machine without a display.
QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_config_file.moc"
