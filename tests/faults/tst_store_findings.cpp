// SPDX-License-Identifier: MIT
// Regressions of what fuzzing the configuration store found, each at the smallest call that
// shows it.
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include "config/config_line.h"
#include "config/config_value.h"

namespace {

// Frees a list however the test leaves.
struct Lines
{
    ConfigLine* first;
    ~Lines() { cfgFreeLines(first); }
};

} // namespace

class TestStoreFindings : public QObject
{
    Q_OBJECT

private slots:
    // A "str" scalar is saved from the text that data points to. The store once read the first
    // bytes of that text as a pointer to the text, which overran a short text and wrote garbage.
    void strScalarSaveTakesTheTextItself_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("short literal") << QByteArray("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("blanks inside") << QByteArray("a b  c");
        QTest::newRow("longer than a value's room is cut") << QByteArray(600, 'x');
    }
    void strScalarSaveTakesTheTextItself()
    {
        QFETCH(QByteArray, text);
        Lines lines{cfgReadFile("/nonexistent/qb_store_findings.cfg")};
        // A heap copy of exactly the text's length, so that a read past it is an overrun the
        // sanitizer build reports.
        QScopedArrayPointer<char> copy(new char[size_t(text.size()) + 1]);
        std::memcpy(copy.data(), text.constData(), size_t(text.size()) + 1);
        QCOMPARE(cfgValue(lines.first, "save", "Sec", "name", "str", copy.data(), nullptr), 0);
        const char* stored = cfgFindValue(lines.first, "Sec", "name");
        QVERIFY(stored != nullptr);
        QCOMPARE(QByteArray(stored), text.left(CfgFieldSize - 1));

        // And it loads back as a pointer to the value text in the list.
        const char* loaded = nullptr;
        QCOMPARE(cfgValue(lines.first, "load", "Sec", "name", "str", &loaded, nullptr), 0);
        QCOMPARE(loaded, stored);
    }

    // Files whose rewrites once did not settle at the first: a key beginning with "[" came back
    // as a section header, a value of 255 characters lost its last one, and a key line that the
    // writer made longer than the reader's line came back as two lines. Each is now given back
    // as it was read, and set lines of any length read back whole.
    void rewriteGivesBackTheFile_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("setValue"); // set as "S"/"k" when not null
        QTest::addColumn<QByteArray>("output");

        const QByteArray v255(255, 'v');
        const QByteArray v511(511, 'v');
        const QByteArray c511(511, 'c');
        QTest::newRow("lone [") << QByteArray("[\n") << QByteArray() << QByteArray("[\n");
        QTest::newRow("[ before a section")
            << QByteArray("[S]\n[\nk=1\n") << QByteArray() << QByteArray("\n[S]\n[\nk=1\n");
        QTest::newRow("value of 255 characters")
            << QByteArray("[S]\nk=" + v255 + "\n") << QByteArray()
            << QByteArray("\n[S]\nk=" + v255 + "\n");
        QTest::newRow("set value of 511 characters with a comment of 511")
            << QByteArray("[S]\nk=1 #" + c511 + "\n") << v511
            << QByteArray("\n[S]\nk" + QByteArray(30, ' ') + " = " + v511 + " #" + c511 + "\n");
    }
    void rewriteGivesBackTheFile()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, setValue);
        QFETCH(QByteArray, output);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray path = QFile::encodeName(dir.filePath("findings.cfg"));
        QByteArray text = input;
        for (int pass = 0; pass < 2; ++pass) {
            QFile in(QFile::decodeName(path));
            QVERIFY(in.open(QIODevice::WriteOnly));
            in.write(text);
            in.close();
            ConfigLine* lines = cfgReadFile(path.constData());
            if (!setValue.isNull())
                cfgSetValue(lines, "S", "k", setValue.constData());
            QCOMPARE(cfgWriteFile(lines, path.constData(), 1), 0);
            QVERIFY(in.open(QIODevice::ReadOnly));
            text = in.readAll();
            QCOMPARE(text, output);
        }
    }
};

QTEST_APPLESS_MAIN(TestStoreFindings)
#include "tst_store_findings.moc"
