// SPDX-License-Identifier: MIT
// Regressions of what fuzzing the configuration store found, each at the smallest call that
// shows it.
#include <QtTest>

#include <cstring>

#include "config_line.h"
#include "config_value.h"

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
};

QTEST_APPLESS_MAIN(TestStoreFindings)
#include "tst_store_findings.moc"
