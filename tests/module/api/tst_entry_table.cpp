// SPDX-License-Identifier: MIT
// The module as a host sees it: the entry table and the information codes, through dlopen.
#include <QFile>
#include <QSet>
#include <QTest>
#include <cstring>

#include "module_host.h"

// Calls the module's entry table and its information and dialog entries directly and checks both
// the results and the bytes left in the caller's buffers. One ModuleHost serves the whole run: Qt
// Test calls initTestCase first and skips the other slots if it fails, so they use the module
// without checking it again. The _data slots supply the rows that the slots of the same name
// fetch. The last slot inspects the libraries mapped into the whole process, so a companion
// library loaded by an earlier slot and still mapped would fail it too.
class TestEntryTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void unknownNumbersGiveNull_data();
    void unknownNumbersGiveNull();
    void fourDistinctEntries();
    void informationCodes_data();
    void informationCodes();
    void informationRefusals();
    void dialogRefusesNullRecord();

private:
    ModuleHost module;
};

void TestEntryTable::initTestCase()
{
    QVERIFY2(module.isValid(), qPrintable(module.error()));
}

void TestEntryTable::unknownNumbersGiveNull_data()
{
    QTest::addColumn<quint32>("id");
    for (quint32 id : {0u, 2u, 0x2000u, 0x2003u, 0x2007u, 0x2009u, 0x8001u, 0xFFFFFFFFu})
        QTest::newRow(qPrintable(QStringLiteral("0x%1").arg(id, 0, 16))) << id;
}

void TestEntryTable::unknownNumbersGiveNull()
{
    QFETCH(quint32, id);
    QVERIFY(module.getApi(id) == nullptr);
}

void TestEntryTable::fourDistinctEntries()
{
    QSet<quintptr> seen;
    for (quint32 id : {MPA_ENTRY_INFO, MPA_ENTRY_LOAD, MPA_ENTRY_SAVE, MPA_ENTRY_DIALOG}) {
        const auto p = reinterpret_cast<quintptr>(module.getApi(id));
        QVERIFY(p != 0);
        seen.insert(p);
        QCOMPARE(reinterpret_cast<quintptr>(module.getApi(id)), p); // stable
    }
    // A set drops duplicates, so two numbers sharing one function would leave 3 here.
    QCOMPARE(seen.size(), 4);
}

void TestEntryTable::informationCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<char>("fill");
    QTest::addColumn<QByteArray>("written");

    const int32_t zero = 0, one = 1;
    const QByteArray name("Quillbarrow MPEG-1/2 Audio Encoder Configuration Module");
    // The zero fill alone would hide a terminating zero written after the name; the 0xFF row
    // exposes it.
    QTest::newRow("1 name on zeros") << 1 << '\0' << name;
    QTest::newRow("1 name on 0xFF") << 1 << '\xFF' << name;
    // With a zero fill, an integer 0 could not be told from a buffer nobody wrote to.
    QTest::newRow("2 integer 0") << 2 << '\xFF'
                                 << QByteArray(reinterpret_cast<const char*>(&zero), 4);
    QTest::newRow("3 integer 1") << 3 << '\xFF'
                                 << QByteArray(reinterpret_cast<const char*>(&one), 4);
    QTest::newRow("4 version on 0xFF") << 4 << '\xFF' << QByteArray("8.5.0.14577");
    QTest::newRow("5 platform") << 5 << '\xAA' << QByteArray("QBPLATFORM_X64");
}

void TestEntryTable::informationCodes()
{
    QFETCH(int, code);
    QFETCH(char, fill);
    QFETCH(QByteArray, written);
    // Must be longer than the longest item: the 55-byte name leaves 9 fill bytes to check.
    QByteArray buffer(64, fill);
    QCOMPARE(module.info(code, buffer.data()), 0);
    // Exactly the item's bytes, no terminating zero; the rest untouched.
    QCOMPARE(buffer.left(written.size()), written);
    QCOMPARE(buffer.mid(written.size()), QByteArray(64 - written.size(), fill));
    if (code == 1)
        QCOMPARE(written.size(), 55);
}

void TestEntryTable::informationRefusals()
{
    QByteArray buffer(16, '\x11');
    for (int code : {0, 6, -1, 1000}) {
        QCOMPARE(module.info(code, buffer.data()), 1);
        QCOMPARE(buffer, QByteArray(16, '\x11'));
    }
    // Codes 1 to 5 succeed with a buffer in the rows above, so the null pointer alone causes the
    // refusal.
    for (int code = 1; code <= 5; ++code)
        QCOMPARE(module.info(code, nullptr), 1);
}

void TestEntryTable::dialogRefusesNullRecord()
{
    // 0x1234 points to no object, so a module that followed the host pointer before checking the
    // record would probably crash here.
    for (quint32 flags : {0u, 0x51u, HostApplicationFlag, 0xFFFFFFFFu})
        QCOMPARE(module.dialog(nullptr, flags, reinterpret_cast<void*>(0x1234)),
                 MPA_DIALOG_NOT_SHOWN);
    // Nothing was bound: no companion library is mapped into the process.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* name : {"qb_enc_mpa", "qb_mpgaout", "qb_mpegin", "qb_mfimport"})
        QVERIFY2(!mapped.contains(name), name);
}

QTEST_GUILESS_MAIN(TestEntryTable)
#include "tst_entry_table.moc"
