// SPDX-License-Identifier: MIT
// Typed values: every type word as a scalar and as an array, on load and on save.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>

#include "config_test_support.h"
#include "config_value.h"
#include "require_tool.h"

using namespace cfgtest;

namespace {

// The element type is spelled out at each call because it fixes the width: bytesOf<int16_t>({5,
// 6}) gives 4 bytes, while two plain int literals would give 8. The bytes are in the machine's own
// order, so the result can serve as caller memory on save and as the expected memory on load.
template <typename T> QByteArray bytesOf(std::initializer_list<T> values)
{
    // The byte copy has no separators or padding, so element i starts at i * sizeof(T), just as in
    // a C array.
    QByteArray out;
    for (T v : values)
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

// These two names also stand as literal text in the files the tests build, such as "[Values]\nv =
// old\n". Change them here and there together, or the saves and lookups no longer meet the line
// that was read.
const char* const Section = "Values";
const char* const Key = "v";

// Guard bytes around the caller's memory show that nothing beyond the element is written.
constexpr char Guard = char(0xAB);

// A list with one section holding the key with the given value text.
ConfigLine* listWithValue(const QTemporaryDir& dir, const QByteArray& text)
{
    // The text comes from a file with the section alone and the value is set afterwards, so a
    // row's text does not pass through the file syntax. The callers put the returned raw pointer
    // into a Lines holder.
    ConfigLine* lines = readText(dir, "[Values]\n");
    cfgSetValue(lines, Section, Key, text.constData());
    return lines;
}

// Restores the numeric locale and LOCPATH.
class NumericLocaleGuard
{
public:
    // setlocale with a null name asks for the current locale without changing it. Its result may
    // be overwritten by the next setlocale call, so it is copied before the test switches locales.
    NumericLocaleGuard()
        : locale_(std::setlocale(LC_NUMERIC, nullptr)), locPath_(qgetenv("LOCPATH")),
          hadLocPath_(qEnvironmentVariableIsSet("LOCPATH"))
    {
    }
    // Runs on every way out of the test, including the early return of a failed QCOMPARE.
    ~NumericLocaleGuard()
    {
        // The environment goes back before the locale does, because the C library may look at
        // LOCPATH when it loads a locale by name. With the test's directory still in place, the
        // saved name could be looked up there.
        if (hadLocPath_)
            qputenv("LOCPATH", locPath_);
        else
            qunsetenv("LOCPATH");
        std::setlocale(LC_NUMERIC, locale_.constData());
    }

private:
    // An own copy of the name, not the pointer that setlocale returned.
    QByteArray locale_;
    QByteArray locPath_;
    // Tells an unset LOCPATH from an empty one. The saved text is empty in both cases, and putting
    // back an empty variable would not be the same as removing it.
    bool hadLocPath_;
};

} // namespace

// Each test drives cfgValue, where the mode word picks the direction, the type word picks the
// element width, and the last argument picks the shape: null for a scalar, a pointer to a count
// for an array. Save tests look at the stored text through cfgFindValue, load tests at the
// caller's memory. Qt Test runs a slot once for each row of the slot with the same name plus
// _data, so the two names must stay paired. Each test builds its own list in its own temporary
// directory and depends on no other test having run.
class TestConfigValue : public QObject
{
    Q_OBJECT

private slots:
    void saveScalar_data();
    void saveScalar();
    void loadScalar_data();
    void loadScalar();
    void saveArray_data();
    void saveArray();
    void saveArrayKeepsWholeElements();
    void loadArray_data();
    void loadArray();
    void loadArrayCountsWithoutData();
    void strScalar();
    void strArray();
    void wrongWordsAndMissingKeys_data();
    void wrongWordsAndMissingKeys();
    void roundTripThroughFile();
    void numbersIgnoreTheLocale();
};

// The data column holds the caller's memory and must be at least as wide as the type word says,
// since nothing tells cfgValue its size.
void TestConfigValue::saveScalar_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("int -7") << QByteArray("int") << bytesOf<int32_t>({-7}) << QByteArray("-7");
    QTest::newRow("int32 lowest") << QByteArray("int32") << bytesOf<int32_t>({INT32_MIN})
                                  << QByteArray("-2147483648");
    // The four bytes are the same as those of int32 -1, so a signed conversion would store "-1"
    // here.
    QTest::newRow("uint32 highest is unsigned")
        << QByteArray("uint32") << bytesOf<uint32_t>({UINT32_MAX}) << QByteArray("4294967295");
    QTest::newRow("byte 255") << QByteArray("byte") << bytesOf<uint8_t>({255}) << QByteArray("255");
    QTest::newRow("uint8 200") << QByteArray("uint8") << bytesOf<uint8_t>({200})
                               << QByteArray("200");
    // The single byte is 0x80. Widened without its sign it would be stored as 128.
    QTest::newRow("int8 widened with sign")
        << QByteArray("int8") << bytesOf<int8_t>({-128}) << QByteArray("-128");
    QTest::newRow("short -32768") << QByteArray("short") << bytesOf<int16_t>({-32768})
                                  << QByteArray("-32768");
    QTest::newRow("int16 -1") << QByteArray("int16") << bytesOf<int16_t>({-1}) << QByteArray("-1");
    // The two bytes are 0xFFFF, the counterpart of the int16 -1 row. Here the sign must not be
    // extended, or the text would be "-1".
    QTest::newRow("uint16 widened without sign")
        << QByteArray("uint16") << bytesOf<uint16_t>({65535}) << QByteArray("65535");
    QTest::newRow("int64 beyond 32 bits")
        << QByteArray("int64") << bytesOf<int64_t>({5000000000LL}) << QByteArray("5000000000");
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. A conversion by
    // way of double would store 9007199254740992.
    QTest::newRow("int64 beyond 2^53 keeps every digit")
        << QByteArray("int64") << bytesOf<int64_t>({9007199254740993LL})
        << QByteArray("9007199254740993");
    QTest::newRow("int64 lowest") << QByteArray("int64")
                                  << bytesOf<int64_t>({std::numeric_limits<int64_t>::min()})
                                  << QByteArray("-9223372036854775808");
    QTest::newRow("dbl 0.5") << QByteArray("dbl") << bytesOf<double>({0.5})
                             << QByteArray("0.5000000000");
    // The digits after the tenth decimal are rounded, not cut: ...78901|6 becomes ...78902, where
    // cutting would leave ...78901.
    QTest::newRow("dbl negative, rounded to 10 decimals")
        << QByteArray("dbl") << bytesOf<double>({-1.23456789016}) << QByteArray("-1.2345678902");
    // Type words are matched with their case, so "Int" is not "int". A scalar save still sets the
    // key, to an empty text, and reports 0; the array save with the same word leaves the key out.
    QTest::newRow("unknown type word stores an empty value")
        << QByteArray("Int") << bytesOf<int32_t>({5}) << QByteArray("");
}

void TestConfigValue::saveScalar()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The key starts with a value so that a save which writes an empty text can be told from one
    // that leaves the line alone.
    Lines lines(readText(dir, "[Values]\nv = old\n"));
    QCOMPARE(cfgValue(lines.get(), "save", Section, Key, type.constData(), data.data(), nullptr),
             0);
    // The pointer is checked first because a QByteArray made from null equals an empty one. A
    // missing key would otherwise pass the row that expects an empty value.
    const char* value = cfgFindValue(lines.get(), Section, Key);
    QVERIFY(value);
    QCOMPARE(QByteArray(value), text);
}

// The size of the data column is part of the expectation: loadScalar takes it as the number of
// bytes the load may change.
void TestConfigValue::loadScalar_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("int decimal") << QByteArray("int") << QByteArray("-7") << bytesOf<int32_t>({-7});
    QTest::newRow("int hex 0x1F") << QByteArray("int") << QByteArray("0x1F")
                                  << bytesOf<int32_t>({31});
    QTest::newRow("int hex 0X1f") << QByteArray("int32") << QByteArray("0X1f")
                                  << bytesOf<int32_t>({31});
    QTest::newRow("int stops at the first non-digit")
        << QByteArray("int") << QByteArray("12abc") << bytesOf<int32_t>({12});
    QTest::newRow("int without digits is 0")
        << QByteArray("int") << QByteArray("abc") << bytesOf<int32_t>({0});
    QTest::newRow("int empty is 0") << QByteArray("int") << QByteArray("") << bytesOf<int32_t>({0});
    QTest::newRow("int bare prefix is 0")
        << QByteArray("int") << QByteArray("0x") << bytesOf<int32_t>({0});
    QTest::newRow("int leading tab and plus sign")
        << QByteArray("int") << QByteArray("\t+5") << bytesOf<int32_t>({5});
    // The hex prefix counts only at the very start of the number. After the sign the text is read
    // as decimal, which takes "-0" and stops at the x.
    QTest::newRow("int sign before hex prefix reads decimal")
        << QByteArray("int") << QByteArray("-0x10") << bytesOf<int32_t>({0});
    QTest::newRow("int above range is the highest")
        << QByteArray("int") << QByteArray("99999999999") << bytesOf<int32_t>({INT32_MAX});
    QTest::newRow("int below range is the lowest")
        << QByteArray("int") << QByteArray("-99999999999") << bytesOf<int32_t>({INT32_MIN});
    // 0xFFFFFFFF is 4294967295, above the signed 32-bit range, so it ends at 2147483647 and does
    // not wrap to -1. The int64 rows below treat hex digits as a bit pattern instead.
    QTest::newRow("hex above the signed range is the highest")
        << QByteArray("int") << QByteArray("0xFFFFFFFF") << bytesOf<int32_t>({INT32_MAX});
    // Types narrower than 32 bits wrap where int is held at its limits: 300 - 256 = 44.
    QTest::newRow("byte keeps the low 8 bits of 300")
        << QByteArray("byte") << QByteArray("300") << bytesOf<uint8_t>({44});
    QTest::newRow("uint8 -1 is 255")
        << QByteArray("uint8") << QByteArray("-1") << bytesOf<uint8_t>({255});
    // 200 is 0xC8, and as a signed byte that is 200 - 256 = -56.
    QTest::newRow("int8 200 is -56")
        << QByteArray("int8") << QByteArray("200") << bytesOf<int8_t>({-56});
    // 70000 - 65536 = 4464, the part that fits in 16 bits.
    QTest::newRow("short keeps the low 16 bits")
        << QByteArray("short") << QByteArray("70000") << bytesOf<int16_t>({4464});
    QTest::newRow("uint16 -1 is 65535")
        << QByteArray("uint16") << QByteArray("-1") << bytesOf<uint16_t>({65535});
    QTest::newRow("int16 hex") << QByteArray("int16") << QByteArray("0x7fff")
                               << bytesOf<int16_t>({32767});
    // The number is held to the signed 32-bit range before it is stored as unsigned, so the result
    // is 2147483647. Full 32-bit patterns are reached through negative text, as the next row
    // shows.
    QTest::newRow("uint32 4294967295 is limited to the signed range")
        << QByteArray("uint32") << QByteArray("4294967295") << bytesOf<uint32_t>({2147483647u});
    QTest::newRow("uint32 -1 is all bits")
        << QByteArray("uint32") << QByteArray("-1") << bytesOf<uint32_t>({UINT32_MAX});
    QTest::newRow("int64 -42") << QByteArray("int64") << QByteArray("-42")
                               << bytesOf<int64_t>({-42});
    QTest::newRow("int64 hex 0x10")
        << QByteArray("int64") << QByteArray("0x10") << bytesOf<int64_t>({16});
    QTest::newRow("int64 beyond 2^53") << QByteArray("int64") << QByteArray("9007199254740993")
                                       << bytesOf<int64_t>({9007199254740993LL});
    QTest::newRow("int64 above range is the highest")
        << QByteArray("int64") << QByteArray("99999999999999999999")
        << bytesOf<int64_t>({std::numeric_limits<int64_t>::max()});
    // The top bit alone is the lowest int64. Hex is taken as 64 raw bits here, not limited to the
    // highest signed value as in the 32-bit case.
    QTest::newRow("int64 hex is the 64 bits")
        << QByteArray("int64") << QByteArray("0x8000000000000000")
        << bytesOf<int64_t>({std::numeric_limits<int64_t>::min()});
    // A 1 followed by sixteen F digits needs 65 bits. The expected result is all 64 bits set,
    // which reads as -1.
    QTest::newRow("int64 hex with more than 64 bits is all bits")
        << QByteArray("int64") << QByteArray("0x1FFFFFFFFFFFFFFFF") << bytesOf<int64_t>({-1});
    QTest::newRow("int64 hex stops at a non-digit")
        << QByteArray("int64") << QByteArray("0xfg") << bytesOf<int64_t>({15});
    QTest::newRow("int64 bare prefix is 0")
        << QByteArray("int64") << QByteArray("0X") << bytesOf<int64_t>({0});
    QTest::newRow("int64 decimal stops at a non-digit")
        << QByteArray("int64") << QByteArray("12abc") << bytesOf<int64_t>({12});
    QTest::newRow("dbl 0.5") << QByteArray("dbl") << QByteArray("0.5") << bytesOf<double>({0.5});
    QTest::newRow("dbl exponent") << QByteArray("dbl") << QByteArray("-1e3")
                                  << bytesOf<double>({-1000});
    QTest::newRow("dbl as far as it is a number")
        << QByteArray("dbl") << QByteArray("2.5 apples") << bytesOf<double>({2.5});
    QTest::newRow("dbl without a number is 0")
        << QByteArray("dbl") << QByteArray("none") << bytesOf<double>({0});
    // The empty data column makes loadScalar demand that all 16 guard bytes survive. The call
    // itself still reports 0.
    QTest::newRow("unknown type word stores nothing")
        << QByteArray("Int") << QByteArray("5") << QByteArray();
}

void TestConfigValue::loadScalar()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, data);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Lines lines(listWithValue(dir, text));
    // Sixteen bytes leave at least eight guard bytes behind the widest scalar, an int64 or a
    // double.
    QByteArray memory(16, Guard);
    QCOMPARE(cfgValue(lines.get(), "load", Section, Key, type.constData(), memory.data(), nullptr),
             0);
    // The memory is checked in two parts. For an int16 row the first 2 bytes must be the value and
    // the other 14 must still be guard bytes, so a store of the wrong width fails even when the
    // low bytes are right.
    QCOMPARE(memory.left(data.size()), data);
    QCOMPARE(memory.mid(data.size()), QByteArray(16 - data.size(), Guard));
}

// The count column is separate from the size of the data, so rows can ask for fewer elements than
// the memory holds, or for none.
void TestConfigValue::saveArray_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("text"); // null: the key is not stored

    QTest::newRow("int 1,-2,3") << QByteArray("int") << bytesOf<int32_t>({1, -2, 3}) << 3
                                << QByteArray("{1,-2,3}");
    QTest::newRow("int16 5,6") << QByteArray("int16") << bytesOf<int16_t>({5, 6}) << 2
                               << QByteArray("{5,6}");
    QTest::newRow("uint8 7,8,9") << QByteArray("uint8") << bytesOf<uint8_t>({7, 8, 9}) << 3
                                 << QByteArray("{7,8,9}");
    QTest::newRow("byte one element")
        << QByteArray("byte") << bytesOf<uint8_t>({250}) << 1 << QByteArray("{250}");
    QTest::newRow("int8 widened with sign")
        << QByteArray("int8") << bytesOf<int8_t>({-1, 1}) << 2 << QByteArray("{-1,1}");
    QTest::newRow("short") << QByteArray("short") << bytesOf<int16_t>({-300, 300}) << 2
                           << QByteArray("{-300,300}");
    QTest::newRow("uint16") << QByteArray("uint16") << bytesOf<uint16_t>({65535, 0}) << 2
                            << QByteArray("{65535,0}");
    // As in the scalar case, these bytes would read -1 as a signed number.
    QTest::newRow("uint32 unsigned") << QByteArray("uint32") << bytesOf<uint32_t>({UINT32_MAX}) << 1
                                     << QByteArray("{4294967295}");
    QTest::newRow("int32") << QByteArray("int32") << bytesOf<int32_t>({INT32_MIN, 0}) << 2
                           << QByteArray("{-2147483648,0}");
    QTest::newRow("int64") << QByteArray("int64") << bytesOf<int64_t>({1, -5000000000LL}) << 2
                           << QByteArray("{1,-5000000000}");
    QTest::newRow("dbl") << QByteArray("dbl") << bytesOf<double>({0.5, 1}) << 2
                         << QByteArray("{0.5000000000,1.0000000000}");
    // The count decides how much is saved: the third element is in memory but not in the text.
    QTest::newRow("count below the data")
        << QByteArray("int") << bytesOf<int32_t>({1, 2, 3}) << 2 << QByteArray("{1,2}");
    // On save a count of 0 means no elements, and the key is not created, not even as "{}". On
    // load the same 0 means no limit.
    QTest::newRow("count 0 stores nothing")
        << QByteArray("int") << bytesOf<int32_t>({1}) << 0 << QByteArray();
    QTest::newRow("negative count stores nothing")
        << QByteArray("int") << bytesOf<int32_t>({1}) << -1 << QByteArray();
    QTest::newRow("unknown type word stores nothing")
        << QByteArray("Int") << bytesOf<int32_t>({1}) << 1 << QByteArray();
    QTest::newRow("null data stores nothing")
        << QByteArray("int") << QByteArray() << 3 << QByteArray();
}

void TestConfigValue::saveArray()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    QFETCH(QByteArray, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The section starts without the key, so finding no value afterwards proves that nothing was
    // stored.
    Lines lines(readText(dir, "[Values]\n"));
    int32_t n = count;
    // QByteArray::data() does not return null even for a null array, so the null pointer has to be
    // passed by hand for the row that needs it.
    QCOMPARE(cfgValue(lines.get(), "save", Section, Key, type.constData(),
                      data.isNull() ? nullptr : data.data(), &n),
             0);
    // On save the count is input alone and comes back unchanged, unlike on load.
    QCOMPARE(n, count);
    const char* value = cfgFindValue(lines.get(), Section, Key);
    // Presence is compared before the text, as a null QByteArray and an empty one are equal under
    // ==.
    QCOMPARE(value != nullptr, !text.isNull());
    if (value)
        QCOMPARE(QByteArray(value), text);
}

void TestConfigValue::saveArrayKeepsWholeElements()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Lines lines(readText(dir, "[Values]\n"));
    // 100 elements of 11 characters: only 42 fit in 511 with the braces and commas.
    QList<int32_t> many(100, INT32_MIN);
    // With braces and commas, k elements of 11 characters take 11k + (k - 1) + 2 = 12k + 1
    // characters. 42 elements need 505; a 43rd would need 517.
    int32_t n = many.size();
    QCOMPARE(cfgValue(lines.get(), "save", Section, Key, "int", many.data(), &n), 0);
    const QByteArray value(cfgFindValue(lines.get(), Section, Key));
    QVERIFY(value.size() <= 511);
    QVERIFY(value.startsWith("{-2147483648,"));
    // The last element before the brace must be complete. A text cut at the limit would load as a
    // different number.
    QVERIFY(value.endsWith(",-2147483648}"));
    // 42 elements have 41 commas between them.
    QCOMPARE(value.count(','), 41);

    // Doubles of 320 characters: one fits, the second does not.
    const double big[] = {1.7e308, 1.7e308};
    // 1.7e308 has 309 digits before the point, and the point and ten decimals make 320. One
    // element with braces takes 322 characters, two would take 643.
    n = 2;
    // The data parameter is not const because a load writes through it, hence the cast for this
    // constant array.
    QCOMPARE(cfgValue(lines.get(), "save", Section, Key, "dbl", const_cast<double*>(big), &n), 0);
    const QByteArray doubles(cfgFindValue(lines.get(), Section, Key));
    QVERIFY(doubles.startsWith("{1"));
    QVERIFY(doubles.size() > 300);
    QVERIFY(doubles.endsWith(".0000000000}"));
    QCOMPARE(doubles.count(','), 0);
}

// Capacity is what the count holds before the call and count what it must hold after. A capacity
// of 0 or less sets no limit, so the caller's memory has to be large enough for the elements in
// the text.
void TestConfigValue::loadArray_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("blanks after commas")
        << QByteArray("int") << QByteArray("{1, 2 ,3}") << 0 << 3 << bytesOf<int32_t>({1, 2, 3});
    QTest::newRow("empty braces") << QByteArray("int") << QByteArray("{}") << 0 << 0
                                  << QByteArray();
    QTest::newRow("no opening brace")
        << QByteArray("int") << QByteArray("1,2") << 0 << 0 << QByteArray();
    QTest::newRow("opening brace alone")
        << QByteArray("int") << QByteArray("{") << 0 << 0 << QByteArray();
    // Blanks and commas in a row act as one delimiter, so no empty elements arise between them and
    // the count is 0.
    QTest::newRow("only delimiters")
        << QByteArray("int") << QByteArray("{ , ,}") << 0 << 0 << QByteArray();
    QTest::newRow("no closing brace")
        << QByteArray("int") << QByteArray("{4,5") << 0 << 2 << bytesOf<int32_t>({4, 5});
    QTest::newRow("stops at the first closing brace")
        << QByteArray("int") << QByteArray("{1,2}3,4}") << 0 << 2 << bytesOf<int32_t>({1, 2});
    // "1\t2" stays one element. Reading it stops at the tab and gives 1, so the result is two
    // elements and the 2 is gone.
    QTest::newRow("tab is not a delimiter")
        << QByteArray("int") << QByteArray("{1\t2,3}") << 0 << 2 << bytesOf<int32_t>({1, 3});
    // A malformed element still takes its place as 0, which keeps the later elements at their
    // positions.
    QTest::newRow("hex, negative and malformed elements")
        << QByteArray("int") << QByteArray("{0x10,-1,abc}") << 0 << 3
        << bytesOf<int32_t>({16, -1, 0});
    QTest::newRow("byte keeps low bits")
        << QByteArray("byte") << QByteArray("{300,1}") << 0 << 2 << bytesOf<uint8_t>({44, 1});
    QTest::newRow("int8") << QByteArray("int8") << QByteArray("{-1,127}") << 0 << 2
                          << bytesOf<int8_t>({-1, 127});
    QTest::newRow("uint16") << QByteArray("uint16") << QByteArray("{65535,1}") << 0 << 2
                            << bytesOf<uint16_t>({65535, 1});
    QTest::newRow("short") << QByteArray("short") << QByteArray("{-2,2}") << 0 << 2
                           << bytesOf<int16_t>({-2, 2});
    QTest::newRow("uint32") << QByteArray("uint32") << QByteArray("{0xff}") << 0 << 1
                            << bytesOf<uint32_t>({255});
    QTest::newRow("int64") << QByteArray("int64") << QByteArray("{-42,0x10,5000000000}") << 0 << 3
                           << bytesOf<int64_t>({-42, 16, 5000000000LL});
    QTest::newRow("dbl") << QByteArray("dbl") << QByteArray("{0.5, 2}") << 0 << 2
                         << bytesOf<double>({0.5, 2});
    // The count comes back as 2, the number stored, not as the 4 elements in the text.
    QTest::newRow("capacity limits the elements stored")
        << QByteArray("int") << QByteArray("{1,2,3,4}") << 2 << 2 << bytesOf<int32_t>({1, 2});
    QTest::newRow("capacity above the elements found")
        << QByteArray("int16") << QByteArray("{1,2}") << 4 << 2 << bytesOf<int16_t>({1, 2});
    QTest::newRow("negative capacity means no limit")
        << QByteArray("int") << QByteArray("{1,2,3}") << -5 << 3 << bytesOf<int32_t>({1, 2, 3});
    // The count is set even though no element is converted, so a count above 0 alone does not show
    // that memory was filled.
    QTest::newRow("unknown type word counts but stores nothing")
        << QByteArray("Int") << QByteArray("{1,2}") << 0 << 2 << QByteArray();
}

void TestConfigValue::loadArray()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, text);
    QFETCH(int, capacity);
    QFETCH(int, count);
    QFETCH(QByteArray, data);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Lines lines(listWithValue(dir, text));
    // The widest row loads three int64 values, 24 bytes, which leaves at least 40 guard bytes
    // behind the data.
    QByteArray memory(64, Guard);
    int32_t n = capacity;
    QCOMPARE(cfgValue(lines.get(), "load", Section, Key, type.constData(), memory.data(), &n), 0);
    QCOMPARE(n, count);
    QCOMPARE(memory.left(data.size()), data);
    QCOMPARE(memory.mid(data.size()), QByteArray(64 - data.size(), Guard));
    // The value text in the list is left as it was.
    QCOMPARE(QByteArray(cfgFindValue(lines.get(), Section, Key)), text);
}

// With null data a load just counts, so a caller can ask for the number of elements, make room and
// load again.
void TestConfigValue::loadArrayCountsWithoutData()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Lines lines(listWithValue(dir, "{1,2,3}"));
    int32_t n = 0;
    QCOMPARE(cfgValue(lines.get(), "load", Section, Key, "int", nullptr, &n), 0);
    QCOMPARE(n, 3);
    // The capacity holds without data too: the text has three elements, the count comes back as 2.
    // The type word "str" takes the same null data as "int".
    n = 2;
    QCOMPARE(cfgValue(lines.get(), "load", Section, Key, "str", nullptr, &n), 0);
    QCOMPARE(n, 2);
}

// For "str" the data argument differs by direction: a save takes the text itself, a load takes the
// address of a const char* to fill in.
void TestConfigValue::strScalar()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Lines lines(readText(dir, "[Values]\n"));
    char text[] = "two words";
    QCOMPARE(cfgValue(lines.get(), "save", Section, Key, "str", text, nullptr), 0);
    QCOMPARE(QByteArray(cfgFindValue(lines.get(), Section, Key)), QByteArray("two words"));

    // Load hands out the value field itself.
    const char* loaded = nullptr;
    QCOMPARE(cfgValue(lines.get(), "load", Section, Key, "str", &loaded, nullptr), 0);
    QCOMPARE(loaded, cfgFindValue(lines.get(), Section, Key));

    // A text longer than the value's room is cut at 511 characters.
    QByteArray longText(700, 's');
    // The cut is not reported as a failure: the call still returns 0, so a caller who needs the
    // whole text must check its length beforehand.
    QCOMPARE(cfgValue(lines.get(), "save", Section, Key, "str", longText.data(), nullptr), 0);
    QCOMPARE(QByteArray(cfgFindValue(lines.get(), Section, Key)), QByteArray(511, 's'));
}

void TestConfigValue::strArray()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ConfigLine* lines = readText(dir, "[Values]\n");
    // A null entry is saved as an empty element, which gives the two commas in a row in the
    // expected text.
    const char* saved[] = {"one", "two", nullptr, "four"};
    int32_t n = 4;
    QCOMPARE(cfgValue(lines, "save", Section, Key, "str", saved, &n), 0);
    QCOMPARE(QByteArray(cfgFindValue(lines, Section, Key)), QByteArray("{one,two,,four}"));

    cfgSetValue(lines, Section, Key, "{alpha, beta ,gamma}");
    // One entry more than the text has elements: the fourth must still be null after the load.
    const char* loaded[4] = {nullptr, nullptr, nullptr, nullptr};
    n = 0;
    QCOMPARE(cfgValue(lines, "load", Section, Key, "str", loaded, &n), 0);
    QCOMPARE(n, 3);
    QCOMPARE(QByteArray(loaded[0]), QByteArray("alpha"));
    QCOMPARE(QByteArray(loaded[1]), QByteArray("beta"));
    QCOMPARE(QByteArray(loaded[2]), QByteArray("gamma"));
    QCOMPARE(loaded[3], nullptr);

    // A second load with a capacity, then a new value: the first texts stay as they were, and
    // the value in the list is unchanged by the splitting.
    const char* second[1] = {nullptr};
    // The count is set again before this load because the first one left its result, 3, in it.
    n = 1;
    QCOMPARE(cfgValue(lines, "load", Section, Key, "str", second, &n), 0);
    QCOMPARE(n, 1);
    QCOMPARE(QByteArray(second[0]), QByteArray("alpha"));
    QCOMPARE(QByteArray(cfgFindValue(lines, Section, Key)), QByteArray("{alpha, beta ,gamma}"));
    // Setting a new value after both loads shows that the loaded texts do not live in the value
    // field that is replaced here.
    cfgSetValue(lines, Section, Key, "{replaced}");
    QCOMPARE(QByteArray(loaded[2]), QByteArray("gamma"));
    QCOMPARE(QByteArray(second[0]), QByteArray("alpha"));

    // The kept texts do not reach the file.
    QCOMPARE(writeText(dir, lines, 0), QByteArray("\n[Values]\nv={replaced}\n"));
}

// Each row must be refused with 1. The mode word is matched whole and with its case, so "save "
// with its blank is no save.
void TestConfigValue::wrongWordsAndMissingKeys_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("array");
    QTest::addColumn<int>("result");

    QTest::newRow("Load with a capital") << QByteArray("Load") << QByteArray("v") << false << 1;
    QTest::newRow("LOAD in capitals") << QByteArray("LOAD") << QByteArray("v") << true << 1;
    QTest::newRow("Save with a capital") << QByteArray("Save") << QByteArray("v") << false << 1;
    QTest::newRow("mode with a trailing blank")
        << QByteArray("save ") << QByteArray("v") << true << 1;
    QTest::newRow("empty mode") << QByteArray("") << QByteArray("v") << false << 1;
    QTest::newRow("load of a missing key")
        << QByteArray("load") << QByteArray("absent") << false << 1;
    QTest::newRow("array load of a missing key")
        << QByteArray("load") << QByteArray("absent") << true << 1;
}

void TestConfigValue::wrongWordsAndMissingKeys()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, key);
    QFETCH(bool, array);
    QFETCH(int, result);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The blanks around the equals sign and the remark make a rewrite visible: a line that has
    // been set is written as "v={replaced}", without them.
    ConfigLine* lines = readText(dir, "[Values]\nv = {1,2} # kept\n");
    // Values that the text {1,2} does not contain, so a load that stored anything would show.
    int32_t data[2] = {77, 88};
    int32_t n = 5;
    QCOMPARE(cfgValue(lines, mode.constData(), Section, key.constData(), "int", data,
                      array ? &n : nullptr),
             result);
    QCOMPARE(data[0], 77);
    QCOMPARE(data[1], 88);
    // The count keeps its input on failure. A caller has to look at the return value, as a
    // leftover 5 would pass for five elements.
    QCOMPARE(n, 5);
    // The line is given back as it was read: nothing set it.
    QCOMPARE(writeText(dir, lines, 0), QByteArray("\n[Values]\nv = {1,2} # kept\n"));
}

// The values pass through a real file between two separate lists, so the second list can know
// nothing but what was written.
void TestConfigValue::roundTripThroughFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath("values.cfg"));

    int32_t i = -12345;
    int64_t big = -9007199254740993LL;
    // 3.25 is exact in binary and needs two decimals, so the text with ten decimals brings back
    // the same double and d2 can be compared for equality.
    double d = 3.25;
    uint8_t bytes[] = {0, 128, 255};
    int16_t shorts[] = {-32768, 32767};
    char text[] = "hello world";
    {
        // Neither the file nor the section "Typed" exists yet. The list must still accept the
        // saves and create both.
        ConfigLine* lines = cfgReadFile(path.constData());
        int32_t n = 3;
        QCOMPARE(cfgValue(lines, "save", "Typed", "i", "int", &i, nullptr), 0);
        QCOMPARE(cfgValue(lines, "save", "Typed", "big", "int64", &big, nullptr), 0);
        QCOMPARE(cfgValue(lines, "save", "Typed", "d", "dbl", &d, nullptr), 0);
        QCOMPARE(cfgValue(lines, "save", "Typed", "bytes", "uint8", bytes, &n), 0);
        n = 2;
        QCOMPARE(cfgValue(lines, "save", "Typed", "shorts", "short", shorts, &n), 0);
        QCOMPARE(cfgValue(lines, "save", "Typed", "text", "str", text, nullptr), 0);
        // An array that fills the value's 511 characters comes back whole.
        QList<int32_t> many(100, INT32_MIN);
        // The count goes in as 100, but 42 elements fit into the text, as worked out in
        // saveArrayKeepsWholeElements.
        n = many.size();
        QCOMPARE(cfgValue(lines, "save", "Typed", "many", "int", many.data(), &n), 0);
        QCOMPARE(cfgWriteFile(lines, path.constData(), 1), 0);
    }
    Lines lines(cfgReadFile(path.constData()));
    int32_t i2 = 0;
    int64_t big2 = 0;
    double d2 = 0;
    uint8_t bytes2[3] = {};
    int16_t shorts2[2] = {};
    const char* text2 = nullptr;
    // Each array load takes its capacity from n and puts its result there, so n is set again
    // before the next one.
    int32_t n = 3;
    QCOMPARE(cfgValue(lines.get(), "load", "Typed", "i", "int", &i2, nullptr), 0);
    QCOMPARE(cfgValue(lines.get(), "load", "Typed", "big", "int64", &big2, nullptr), 0);
    QCOMPARE(cfgValue(lines.get(), "load", "Typed", "d", "dbl", &d2, nullptr), 0);
    QCOMPARE(cfgValue(lines.get(), "load", "Typed", "bytes", "uint8", bytes2, &n), 0);
    QCOMPARE(n, 3);
    n = 2;
    QCOMPARE(cfgValue(lines.get(), "load", "Typed", "shorts", "short", shorts2, &n), 0);
    QCOMPARE(n, 2);
    QCOMPARE(cfgValue(lines.get(), "load", "Typed", "text", "str", &text2, nullptr), 0);
    QCOMPARE(i2, i);
    QCOMPARE(big2, big);
    QCOMPARE(d2, d);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(bytes2), 3),
             QByteArray(reinterpret_cast<char*>(bytes), 3));
    QCOMPARE(shorts2[0], shorts[0]);
    QCOMPARE(shorts2[1], shorts[1]);
    QCOMPARE(QByteArray(text2), QByteArray(text));
    QList<int32_t> many2(100, 0);
    n = many2.size();
    QCOMPARE(cfgValue(lines.get(), "load", "Typed", "many", "int", many2.data(), &n), 0);
    // 42 and not 100: the elements dropped on save are absent from the file, and the count tells
    // the caller so.
    QCOMPARE(n, 42);
    QCOMPARE(many2.mid(0, 42), QList<int32_t>(42, INT32_MIN));
}

// The C functions for printing and reading numbers follow LC_NUMERIC. The test switches to a
// decimal comma and expects the value texts to keep the point in both directions.
void TestConfigValue::numbersIgnoreTheLocale()
{
    // Declared ahead of the first setlocale call, so the previous state is saved before anything
    // changes.
    NumericLocaleGuard guard;
#ifdef Q_OS_WIN
    // The C runtime of Windows names its locales by language and country.
    const char* const german = "German_Germany.1252";
    if (!std::setlocale(LC_NUMERIC, german))
        QB_MISSING_TOOL("no locale with a decimal comma is available");
#else
    const char* const german = "de_DE.UTF-8";
    QTemporaryDir locales;
    QVERIFY(locales.isValid());
    if (!std::setlocale(LC_NUMERIC, german)) {
        // Build the locale for this test when the system has its sources but not the locale.
        const QString localedef = QStandardPaths::findExecutable("localedef");
        if (localedef.isEmpty())
            QB_MISSING_TOOL("no locale with a decimal comma is available");
        // --no-archive makes localedef write a plain directory instead of adding to the system's
        // archive. The directory bears the locale's name, since the lookup under LOCPATH goes by
        // that name.
        QProcess::execute(localedef,
                          {"-i", "de_DE", "-f", "UTF-8", "--no-archive", locales.filePath(german)});
        // Must come before the second setlocale call, which otherwise would not look into the new
        // directory.
        qputenv("LOCPATH", QFile::encodeName(locales.path()));
        // The exit code of localedef is not examined; whether the locale can now be set is what
        // decides.
        if (!std::setlocale(LC_NUMERIC, german))
            QB_MISSING_TOOL("no locale with a decimal comma is available");
    }
#endif
    // Proves that the comma is really in force. Without this check the test could pass under a
    // locale that uses a point.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    QCOMPARE(QByteArray(probe), QByteArray("0,5"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Lines lines(readText(dir, "[Values]\n"));
    const double values[] = {0.5, -1.25};
    int32_t n = 2;
    QCOMPARE(cfgValue(lines.get(), "save", Section, Key, "dbl", const_cast<double*>(values), &n),
             0);
    // A decimal comma would also clash with the element separator: "{0,5000000000,..." would split
    // 0.5 into two elements.
    QCOMPARE(QByteArray(cfgFindValue(lines.get(), Section, Key)),
             QByteArray("{0.5000000000,-1.2500000000}"));
    double loaded[2] = {};
    n = 0;
    QCOMPARE(cfgValue(lines.get(), "load", Section, Key, "dbl", loaded, &n), 0);
    QCOMPARE(n, 2);
    QCOMPARE(loaded[0], 0.5);
    QCOMPARE(loaded[1], -1.25);

    double scalar = 0;
    // A reader that followed the locale would stop at the point and give 2 instead of 2.75.
    cfgSetValue(lines.get(), Section, "s", "2.75");
    QCOMPARE(cfgValue(lines.get(), "load", Section, "s", "dbl", &scalar, nullptr), 0);
    QCOMPARE(scalar, 2.75);
    QCOMPARE(cfgValue(lines.get(), "save", Section, "s", "dbl", &scalar, nullptr), 0);
    QCOMPARE(QByteArray(cfgFindValue(lines.get(), Section, "s")), QByteArray("2.7500000000"));
}

// The guiless main creates no window system connection, so the test runs without a display.
QTEST_GUILESS_MAIN(TestConfigValue)
#include "tst_config_value.moc"
