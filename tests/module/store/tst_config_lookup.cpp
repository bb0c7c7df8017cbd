// SPDX-License-Identifier: MIT
// Lookup and insert-or-replace by section and key in the line list.
#include <QTemporaryDir>
#include <QTest>

#include "config_line.h"
#include "config_test_support.h"

using namespace cfgtest;

namespace {

// Checks that lookup goes through the repeated blocks of a section in order, ignores case and
// returns a writable pointer, and that setting a value edits the list. Rows from the data slots
// feed the test slots of the same name, which turn text into a line list through a temporary
// folder, call the store and compare a lookup result or the text written back. The text below
// serves both tables: one section occurs twice in different case with another between them, so the
// value found or the place of a new line shows which block was used.
const QByteArray twoBlocks = "[MPA Settings]\n"
                             "a = 1\n"
                             "[Other]\n"
                             "a = other\n"
                             "b = other\n"
                             "[mpa settings]\n"
                             "a = second\n"
                             "only_second = 2\n";

} // namespace

class TestConfigLookup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a data slot with its test by the _data suffix, so the two names must change
    // together.
    void findValue_data();
    void findValue();
    void findValueIsWritable();
    void findValueRefusesNull();
    void setValue_data();
    void setValue();
    void setValueCutsLongValues_data();
    void setValueCutsLongValues();
    void setValueRefusesNull();
};

void TestConfigLookup::findValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    // Kept apart from the value column because a null QByteArray compares equal to an empty one,
    // so the value alone could not tell a missing key from an empty value.
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("exact") << twoBlocks << QByteArray("MPA Settings") << QByteArray("a") << true
                           << QByteArray("1");
    QTest::newRow("section and key ignore case")
        << twoBlocks << QByteArray("mPa SETTINGS") << QByteArray("A") << true << QByteArray("1");
    QTest::newRow("other section's key is not found")
        << twoBlocks << QByteArray("MPA Settings") << QByteArray("b") << false << QByteArray();
    // The first block has no such key, so the search must go on past [Other] to the block whose
    // header is spelled in lower case.
    QTest::newRow("second block of a section is searched")
        << twoBlocks << QByteArray("MPA Settings") << QByteArray("only_second") << true
        << QByteArray("2");
    QTest::newRow("first block wins")
        << twoBlocks << QByteArray("mpa settings") << QByteArray("a") << true << QByteArray("1");
    QTest::newRow("missing section")
        << twoBlocks << QByteArray("Nowhere") << QByteArray("a") << false << QByteArray();
    // An empty section name must not act as a name for the lines above the first header.
    QTest::newRow("keys before the first header are never found")
        << QByteArray("a = orphan\n[S]\n") << QByteArray("") << QByteArray("a") << false
        << QByteArray();
    // The stored name starts with a blank here, so the same name without it does not match.
    QTest::newRow("blanks in the brackets are part of the name")
        << QByteArray("[ MPA Settings]\na = 1\n") << QByteArray("MPA Settings") << QByteArray("a")
        << false << QByteArray();
    QTest::newRow("section without a closing bracket")
        << QByteArray("[Open\na = 1\n") << QByteArray("open") << QByteArray("A") << true
        << QByteArray("1");
    // The key is the whole text before the equals sign, here "two words", and a match on a leading
    // part does not count.
    QTest::newRow("key of two words is not found by its first word")
        << QByteArray("[S]\ntwo words = x\n") << QByteArray("S") << QByteArray("two") << false
        << QByteArray();
}

void TestConfigLookup::findValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(bool, found);
    QFETCH(QByteArray, value);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Lines lines(readText(dir, file));
    const char* got = cfgFindValue(lines.get(), section.constData(), key.constData());
    // Presence is compared first, so the value check below runs on a non-null pointer.
    QCOMPARE(got != nullptr, found);
    if (found)
        QCOMPARE(QByteArray(got), value);
}

void TestConfigLookup::findValueIsWritable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ConfigLine* lines = readText(dir, "[S]\nk = old # note\n");
    char* value = cfgFindValue(lines, "S", "k");
    QVERIFY(value);
    // The new text is as long as the old one, so it fits where the old value stood. The write goes
    // through the returned pointer without cfgSetValue, and the output "k=new" instead of "k =
    // new" shows that the writer formats the line anew when its value has changed.
    std::strcpy(value, "new");
    QCOMPARE(writeText(dir, lines, 0), QByteArray("\n[S]\nk=new # note\n"));
}

void TestConfigLookup::findValueRefusesNull()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Lines lines(readText(dir, "[S]\nk = v\n"));
    // One argument is null in each call while the other two would find the key, so a null result
    // comes from that argument.
    QCOMPARE(cfgFindValue(nullptr, "S", "k"), nullptr);
    QCOMPARE(cfgFindValue(lines.get(), nullptr, "k"), nullptr);
    QCOMPARE(cfgFindValue(lines.get(), "S", nullptr), nullptr);
}

void TestConfigLookup::setValue_data()
{
    QTest::addColumn<QByteArray>("file");
    // Each entry: "section|key|value".
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QByteArray>("expected");

    // Lines that no call set come back as they were read; set and added lines are formatted.
    QTest::newRow("replace keeps the comment and the key's spelling")
        << QByteArray("[S]\nKey = old # note\n") << QStringList{"s|KEY|new"}
        << QByteArray("\n[S]\nKey=new # note\n");
    // The end of the block is after its last line of any kind: c=3 lands below the comment and
    // above the header [T].
    QTest::newRow("new key goes to the end of the section's block")
        << QByteArray("[S]\na = 1\n# note\n[T]\nb = 2\n") << QStringList{"S|c|3"}
        << QByteArray("\n[S]\na = 1\n# note\nc=3\n\n[T]\nb = 2\n");
    QTest::newRow("new key in the last section goes to the end of the file")
        << QByteArray("[S]\na = 1\n[T]\nb = 2\n") << QStringList{"T|c|3"}
        << QByteArray("\n[S]\na = 1\n\n[T]\nb = 2\nc=3\n");
    QTest::newRow("header directly followed by a header")
        << QByteArray("[S]\n[T]\nb = 2\n") << QStringList{"S|a|1"}
        << QByteArray("\n[S]\na=1\n\n[T]\nb = 2\n");
    QTest::newRow("header as the last line")
        << QByteArray("# top\n[S] # c\n") << QStringList{"S|a|1"}
        << QByteArray("# top\n\n[S] # c\na=1\n");
    // The first call creates the section, and the third must find it again in spite of the
    // different case; otherwise a second header would appear in the output.
    QTest::newRow("new section at the end, keys in call order")
        << QByteArray("[S]\na = 1\n")
        << QStringList{"MPA Settings|z|1", "MPA Settings|y|2", "mpa settings|x|3"}
        << QByteArray("\n[S]\na = 1\n\n[MPA Settings]\nz=1\ny=2\nx=3\n");
    QTest::newRow("duplicate section: new key goes to the first block")
        << twoBlocks << QStringList{"MPA Settings|new|9"}
        << QByteArray("\n[MPA Settings]\na = 1\nnew=9\n\n[Other]\na = other\nb = other\n\n"
                      "[mpa settings]\na = second\nonly_second = 2\n");
    // Setting looks for the key in the first block alone, unlike lookup, which searches later
    // blocks too. The old value 2 therefore stays in the second block, and a lookup now returns 3
    // because the first block wins.
    QTest::newRow("duplicate section: key only in the second block is added to the first")
        << twoBlocks << QStringList{"MPA Settings|only_second|3"}
        << QByteArray("\n[MPA Settings]\na = 1\nonly_second=3\n\n[Other]\na = other\nb = other\n\n"
                      "[mpa settings]\na = second\nonly_second = 2\n");
    QTest::newRow("keys before the first header are not replaced")
        << QByteArray("a = orphan\n") << QStringList{"S|a|1"}
        << QByteArray("a = orphan\n\n[S]\na=1\n");
    QTest::newRow("the default list of a missing file")
        << QByteArray() << QStringList{"MPA Settings|audio_mode|3"}
        << QByteArray("# config file\n\n[MPA Settings]\naudio_mode=3\n");
    QTest::newRow("empty value") << QByteArray("[S]\na = 1\n") << QStringList{"S|a|"}
                                 << QByteArray("\n[S]\na=\n");
    // Without the cut, the text after the line end would be written as a header and a key of its
    // own. A lone carriage return ends the value as well, so "x\ry" is stored as "x".
    QTest::newRow("value ends at its first line end")
        << QByteArray("[S]\n") << QStringList{"S|a|1\n[Injected]\nb=2", "S|c|x\ry"}
        << QByteArray("\n[S]\na=1\nc=x\n");
}

void TestConfigLookup::setValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, calls);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A null file, as opposed to an empty one, stands for a path that does not exist, and
    // cfgReadFile then supplies the default list that starts with a comment line.
    ConfigLine* lines = file.isNull()
                            ? cfgReadFile(QFile::encodeName(dir.filePath("none.cfg")).constData())
                            : readText(dir, file);
    for (const QString& call : calls) {
        // Empty parts are kept by split, so "S|a|" still gives three parts, the last one being the
        // empty value.
        const QStringList parts = call.split('|');
        QCOMPARE(parts.size(), 3);
        // The temporary byte arrays live until the end of this statement, so their pointers hold
        // for the duration of the call.
        cfgSetValue(lines, parts[0].toLatin1().constData(), parts[1].toLatin1().constData(),
                    parts[2].toLatin1().constData());
    }
    // After the calls the value set last for each key is what a lookup finds.
    const QStringList last = calls.last().split('|');
    // The section and key arrays are gone after this statement, but the result points into the
    // line list and stays usable.
    const char* found =
        cfgFindValue(lines, last[0].toLatin1().constData(), last[1].toLatin1().constData());
    QVERIFY(found);
    // A prefix test, because a value can be cut at a line end: for the call "S|c|x\ry" the lookup
    // gives "x". The comparison of the whole text below checks the exact value.
    QVERIFY(last[2].toLatin1().startsWith(found));
    QCOMPARE(writeText(dir, lines, 0), expected);
}

void TestConfigLookup::setValueCutsLongValues_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("existing");

    // These two lengths lie on either side of the limit of 511 characters, and the third row takes
    // the replace path with a value far beyond it.
    QTest::newRow("511 characters fit, new key") << 511 << false;
    QTest::newRow("512 characters are cut, new key") << 512 << false;
    QTest::newRow("2000 characters are cut, replaced key") << 2000 << true;
}

void TestConfigLookup::setValueCutsLongValues()
{
    QFETCH(int, length);
    QFETCH(bool, existing);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Lines lines(readText(dir, existing ? "[S]\nk = short\n" : "[S]\n"));
    QByteArray value(length, 'v');
    // The last character differs from the rest, so the comparison shows which end was cut: at
    // length 511 the E is kept at index 510, at length 512 it sits at index 511 and is dropped.
    value[length - 1] = 'E';
    cfgSetValue(lines.get(), "S", "k", value.constData());
    const char* stored = cfgFindValue(lines.get(), "S", "k");
    QVERIFY(stored);
    QCOMPARE(QByteArray(stored), value.left(511));

    // A key or section longer than the field is cut too, and the line list stays intact.
    const QByteArray longName(700, 'n');
    // No section has this name, so the call adds a header line and a key line, both with names
    // that must be cut.
    cfgSetValue(lines.get(), longName.constData(), longName.constData(), "x");
    int count = 0;
    for (ConfigLine* line = lines.get(); line; line = line->next) {
        QVERIFY(std::strlen(line->name) <= 511);
        ++count;
    }
    // The header [S], its key k, the new header and the new key. The count is the same whether k
    // was read from the file or added.
    QCOMPARE(count, 4);
}

void TestConfigLookup::setValueRefusesNull()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ConfigLine* lines = readText(dir, "[S]\nk = v\n");
    cfgSetValue(nullptr, "S", "k", "x");
    cfgSetValue(lines, nullptr, "k", "x");
    cfgSetValue(lines, "S", nullptr, "x");
    cfgSetValue(lines, "S", "k", nullptr);
    // The blanks around the equals sign are still there, so the refused calls did not even mark
    // the line as changed.
    QCOMPARE(writeText(dir, lines, 0), QByteArray("\n[S]\nk = v\n"));
}

QTEST_GUILESS_MAIN(TestConfigLookup)
#include "tst_config_lookup.moc"
