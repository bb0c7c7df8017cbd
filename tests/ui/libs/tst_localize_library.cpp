// SPDX-License-Identifier: MIT
// gui_mpa_localize.so as the module sees it: every message format of the encoder library has a
// German and a Japanese text with the same conversions in the same order; nothing else does.
#include <QLibrary>
#include <QTest>

#include "build_files.h"
#include "enc_messages.h"
#include "gui_mpa_localize.h"

// Loads the built library, resolves its two functions by name and calls them through plain
// pointers. The library keeps the chosen language between calls, so order matters: QtTest runs the
// slots as declared, and the check made before a language is chosen must precede the data-driven
// tests, which call setLanguage for each row. The formats to translate come from the encoder
// library's own table.
class TestLocalizeLibrary : public QObject
{
    Q_OBJECT

    QLibrary library{QString::fromLocal8Bit(qgetenv("QB_BUILD_DIR")) +
                     "/lib/gui_mpa_localize" QB_LIBRARY_SUFFIX};
    MPALocalizeSetLanguageFn setLanguage = nullptr;
    MPALocalizeConvertStrFn convert = nullptr;

private slots:
    void initTestCase()
    {
        // resolve() loads the library on first use and gives null when the file or the symbol is
        // not found. The cast checks nothing, so the function types must match what the library
        // exports.
        setLanguage =
            reinterpret_cast<MPALocalizeSetLanguageFn>(library.resolve("localizeSetLanguage"));
        convert = reinterpret_cast<MPALocalizeConvertStrFn>(library.resolve("localizeConvertStr"));
        // A failure here makes QtTest skip the other test functions, which call both pointers
        // without a check.
        QVERIFY2(setLanguage && convert, qPrintable(library.errorString()));
    }

    void nothingBeforeALanguageIsChosen()
    {
        QCOMPARE(convert(qb::enc::kMessageFormats[qb::enc::InfFrameSize]),
                 static_cast<const char*>(nullptr));
    }

    void everyMessageTranslated_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("message");
        for (int language : {MPA_LANGUAGE_GERMAN, MPA_LANGUAGE_JAPANESE}) {
            for (int m = 0; m < qb::enc::MessageCount; ++m) {
                QTest::addRow("%s %s", language == MPA_LANGUAGE_GERMAN ? "de" : "jp",
                              qb::enc::kMessageNames[m])
                    << language << m;
            }
        }
    }
    void everyMessageTranslated()
    {
        QFETCH(int, language);
        QFETCH(int, message);
        setLanguage(language);
        const char* format = qb::enc::kMessageFormats[message];
        const char* text = convert(format);
        QVERIFY(text);
        // The same conversions in the same order, and nothing the handlers could not format.
        const int count = qb::enc::formatConversionCount(format);
        // Comparing the counts first keeps every n below valid for both strings.
        QCOMPARE(qb::enc::formatConversionCount(text), count);
        for (int n = 0; n < count; ++n)
            QCOMPARE(qb::enc::formatConversion(text, n), qb::enc::formatConversion(format, n));
        // Valid UTF-8, one line, no line feed of its own (the handlers add it).
        const QString decoded = QString::fromUtf8(text);
        // fromUtf8 puts U+FFFD in place of malformed bytes, so a damaged text does not come back
        // the same.
        QCOMPARE(decoded.toUtf8(), QByteArray(text));
        QVERIFY(!decoded.contains(QChar::ReplacementCharacter));
        QVERIFY(!decoded.contains('\n'));
        if (language == MPA_LANGUAGE_JAPANESE)
            QVERIFY2(QString::fromUtf8(text) != QString::fromUtf8(format), text);
    }

    void unknownFormatsAndLanguages_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("German, unknown text") << 7 << QByteArray("Frame size %d byte");
        QTest::newRow("German, trailing line feed") << 7 << QByteArray("Frame size %d bytes\n");
        QTest::newRow("Japanese, empty text") << 17 << QByteArray("");
        QTest::newRow("English") << 9
                                 << QByteArray(qb::enc::kMessageFormats[qb::enc::InfFrameSize]);
        QTest::newRow("French") << 12 << QByteArray(qb::enc::kMessageFormats[qb::enc::ErrLayer]);
        // 0x100 | 7 is 263. Its low byte alone would be German, so the expected null shows that
        // the whole value counts.
        QTest::newRow("German with high bits")
            << (0x100 | 7) << QByteArray(qb::enc::kMessageFormats[qb::enc::ErrLayer]);
    }
    void unknownFormatsAndLanguages()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, format);
        setLanguage(language);
        // constData() of an empty array still points to a terminator, so the empty text and the
        // null pointer are separate cases.
        QCOMPARE(convert(format.constData()), static_cast<const char*>(nullptr));
        QCOMPARE(convert(nullptr), static_cast<const char*>(nullptr));
    }
};

QTEST_GUILESS_MAIN(TestLocalizeLibrary)
#include "tst_localize_library.moc"
