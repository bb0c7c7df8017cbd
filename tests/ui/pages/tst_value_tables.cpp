// SPDX-License-Identifier: MIT
// The value tables: row texts, the settings value of every row in both directions, the odd
// values that have no row of their own, and the bitrate-list rule.
#include <QtTest>

#include "value_tables.h"

namespace {

// Selects one of the four tables, so that one test body can serve them all through a data column.
// A new table needs a case in tableRows, textFor and valueFrom as well as its own data rows.
enum class Table { Layer, Mode, PsychModel, Emphasis };

// The row arrays carry no length; a null pointer ends them. The array pointer itself must not be
// null, so the fallback result of tableRows may not be passed in.
QStringList rowsOf(const char* const* rows)
{
    QStringList texts;
    for (int r = 0; rows[r]; ++r)
        texts << rowText(rows[r]);
    return texts;
}

// The switch has no default, which lets a compiler warn when a table is added without a case. The
// return after it is reached only by a value outside the enum.
const char* const* tableRows(Table table)
{
    switch (table) {
    case Table::Layer:
        return kLayerRows;
    case Table::Mode:
        return kModeRows;
    case Table::PsychModel:
        return kPsychModelRows;
    case Table::Emphasis:
        return kEmphasisRows;
    }
    return nullptr;
}

QString textFor(Table table, int32_t value)
{
    switch (table) {
    case Table::Layer:
        return layerTextFor(value);
    case Table::Mode:
        return modeTextFor(value);
    case Table::PsychModel:
        return psychModelTextFor(value);
    case Table::Emphasis:
        return emphasisTextFor(value);
    }
    return QString();
}

// The fallback of -1 is not expected by any data row, so a table that was not handled fails its
// comparison.
int32_t valueFrom(Table table, const QString& text)
{
    switch (table) {
    case Table::Layer:
        return layerValueFrom(text);
    case Table::Mode:
        return modeValueFrom(text);
    case Table::PsychModel:
        return psychModelValueFrom(text);
    case Table::Emphasis:
        return emphasisValueFrom(text);
    }
    return -1;
}

// Built from the code point, so the expected texts do not depend on the encoding in which a
// compiler reads this source file.
const QString micro = QString(QChar(0x00B5));

// Marks every text of the general context, so that a text that missed the translator shows.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override
    {
        // A null string tells Qt that this translator has no entry, and the lookup goes on to the
        // next translator or to the source text.
        if (qstrcmp(context, "QObject") != 0)
            return QString();
        // The source text arrives as UTF-8, so it has to be decoded as such for the micro sign to
        // survive as one character.
        return QStringLiteral("<") + QString::fromUtf8(sourceText) + QStringLiteral(">");
    }
    // A QTranslator without loaded data counts as empty, and installTranslator then returns false,
    // which would fail the QVERIFY around that call.
    bool isEmpty() const override { return false; }
};

} // namespace

// Lets Table travel through the test data, which is stored by meta type. The macro has to stand at
// global scope and before the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(Table)

class TestValueTables : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the one of the same name ending in _data: that one fills the
    // table, and the test then runs once for each of its rows.
    void rowsInDisplayOrder_data();
    void rowsInDisplayOrder();
    void microSignIsOneLatin1Byte();
    void settingsToText_data();
    void settingsToText();
    void textToSettings_data();
    void textToSettings();
    void everyRowRoundTrips_data();
    void everyRowRoundTrips();
    void textsFollowTheTranslatorInstalledNow_data();
    void textsFollowTheTranslatorInstalledNow();
    void bitrateListRule_data();
    void bitrateListRule();
    void bitrateText_data();
    void bitrateText();
    void bitrateIndex_data();
    void bitrateIndex();
    void everyBitrateRowRoundTrips();
};

void TestValueTables::rowsInDisplayOrder_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("layer") << Table::Layer << QStringList{"Layer 1", "Layer 2"};
    QTest::newRow("mode") << Table::Mode
                          << QStringList{"Stereo", "Joint Stereo", "Dual Channel", "Mono"};
    QTest::newRow("psychoacoustic model") << Table::PsychModel << QStringList{"Model 1", "Model 2"};
    QTest::newRow("emphasis") << Table::Emphasis
                              << QStringList{"Off", "50/15 " + micro + "s", "CCITT J.17"};
}

void TestValueTables::rowsInDisplayOrder()
{
    QFETCH(Table, table);
    QFETCH(QStringList, rows);
    // Comparing whole lists checks number and order of the rows as well as their texts.
    QCOMPARE(rowsOf(tableRows(table)), rows);
}

void TestValueTables::microSignIsOneLatin1Byte()
{
    // The source row is narrow Latin-1; the text constant was translated from its UTF-8 form.
    // Both must show the same eight characters, the seventh the micro sign.
    QCOMPARE(qstrlen(kEmphasisRows[1]), 8u);
    // Where char is signed, the byte 0xB5 reads as -75, so it is cast before the comparison.
    QCOMPARE(static_cast<unsigned char>(kEmphasisRows[1][6]), 0xB5u);
    const QString shown = rowText(kEmphasisRows[1]);
    QCOMPARE(shown.size(), 8);
    QCOMPARE(shown.at(6), QChar(0x00B5));
    QCOMPARE(textEmphasis5015(), shown);
}

// The fallback for values without a row differs by table. Layer and psychoacoustic model fall back
// to their second row and mode to its first; emphasis shows Off for 2 and its last row for the
// other values tried here.
void TestValueTables::settingsToText_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("layer 1") << Table::Layer << 1 << "Layer 1";
    QTest::newRow("layer 2") << Table::Layer << 2 << "Layer 2";
    QTest::newRow("layer 0 shows Layer 2") << Table::Layer << 0 << "Layer 2";
    QTest::newRow("layer 3 shows Layer 2") << Table::Layer << 3 << "Layer 2";

    QTest::newRow("mode 0") << Table::Mode << 0 << "Stereo";
    QTest::newRow("mode 1") << Table::Mode << 1 << "Joint Stereo";
    QTest::newRow("mode 2") << Table::Mode << 2 << "Dual Channel";
    QTest::newRow("mode 3") << Table::Mode << 3 << "Mono";
    QTest::newRow("mode 5 shows Stereo") << Table::Mode << 5 << "Stereo";
    QTest::newRow("mode -1 shows Stereo") << Table::Mode << -1 << "Stereo";

    QTest::newRow("model 1") << Table::PsychModel << 1 << "Model 1";
    QTest::newRow("model 2") << Table::PsychModel << 2 << "Model 2";
    QTest::newRow("model 0 shows Model 2") << Table::PsychModel << 0 << "Model 2";
    QTest::newRow("model 3 shows Model 2") << Table::PsychModel << 3 << "Model 2";

    QTest::newRow("emphasis 0") << Table::Emphasis << 0 << "Off";
    // The explicit QString keeps the type equal to that of the column, even if the build makes +
    // return a string builder. Plain literals are turned into QString by the stream operator.
    QTest::newRow("emphasis 1") << Table::Emphasis << 1 << QString("50/15 " + micro + "s");
    // This value does not survive a round trip: 2 is shown as Off, and Off is stored as 0.
    QTest::newRow("reserved emphasis 2 shows Off") << Table::Emphasis << 2 << "Off";
    QTest::newRow("emphasis 3") << Table::Emphasis << 3 << "CCITT J.17";
    QTest::newRow("emphasis 4 shows CCITT") << Table::Emphasis << 4 << "CCITT J.17";
    QTest::newRow("emphasis -1 shows CCITT") << Table::Emphasis << -1 << "CCITT J.17";
}

void TestValueTables::settingsToText()
{
    QFETCH(Table, table);
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(textFor(table, value), text);
}

// Text that matches no row still gives a value, the same one for every unknown text of a table: 2
// for layer and model, 0 for mode and 3 for emphasis.
void TestValueTables::textToSettings_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("Layer 1") << Table::Layer << "Layer 1" << 1;
    QTest::newRow("Layer 2") << Table::Layer << "Layer 2" << 2;
    QTest::newRow("empty layer text stores 2") << Table::Layer << "" << 2;
    QTest::newRow("layer match is case-sensitive") << Table::Layer << "layer 1" << 2;

    QTest::newRow("Stereo") << Table::Mode << "Stereo" << 0;
    QTest::newRow("Joint Stereo") << Table::Mode << "Joint Stereo" << 1;
    QTest::newRow("Dual Channel") << Table::Mode << "Dual Channel" << 2;
    QTest::newRow("Mono") << Table::Mode << "Mono" << 3;
    QTest::newRow("unknown mode stores 0") << Table::Mode << "Surround" << 0;
    QTest::newRow("mode match is case-sensitive") << Table::Mode << "mono" << 0;

    QTest::newRow("Model 1") << Table::PsychModel << "Model 1" << 1;
    QTest::newRow("Model 2") << Table::PsychModel << "Model 2" << 2;
    QTest::newRow("unknown model stores 2") << Table::PsychModel << "" << 2;

    QTest::newRow("Off") << Table::Emphasis << "Off" << 0;
    QTest::newRow("50/15 us") << Table::Emphasis << QString("50/15 " + micro + "s") << 1;
    QTest::newRow("CCITT J.17") << Table::Emphasis << "CCITT J.17" << 3;
    // Read as Latin-1, the two UTF-8 bytes become two characters, so the text has nine characters
    // instead of eight and falls through to 3. The s is no hexadecimal digit, so it does not
    // extend the escape before it.
    QTest::newRow("micro sign read as UTF-8 bytes is no match")
        << Table::Emphasis << QString::fromLatin1("50/15 \xC2\xB5s") << 3;
    // Only the case differs from "Off", yet the result is 3 and not 0.
    QTest::newRow("unknown emphasis stores 3") << Table::Emphasis << "off" << 3;
}

void TestValueTables::textToSettings()
{
    QFETCH(Table, table);
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(valueFrom(table, text), value);
}

void TestValueTables::everyRowRoundTrips_data()
{
    QTest::addColumn<Table>("table");
    QTest::newRow("layer") << Table::Layer;
    QTest::newRow("mode") << Table::Mode;
    QTest::newRow("psychoacoustic model") << Table::PsychModel;
    QTest::newRow("emphasis") << Table::Emphasis;
}

void TestValueTables::everyRowRoundTrips()
{
    // Choosing a row and building the state from the stored value shows the same row again.
    QFETCH(Table, table);
    // The stored value is not the row number: the emphasis row "CCITT J.17" is the third, is
    // stored as 3, and 3 has to lead back to it. The reverse does not hold for values without a
    // row, such as layer 0, which comes back as 2.
    for (const QString& row : rowsOf(tableRows(table)))
        QCOMPARE(textFor(table, valueFrom(table, row)), row);
}

void TestValueTables::textsFollowTheTranslatorInstalledNow_data()
{
    // The columns and rows go to whichever test is being prepared, so calling the other data slot
    // directly is enough to share them.
    everyRowRoundTrips_data();
}

void TestValueTables::textsFollowTheTranslatorInstalledNow()
{
    // A translator installed after the module was loaded (as the dialog's is) reaches the
    // texts of both sides: the rows a list shows and the texts the dialog logic makes and
    // reads. Every translated row stands for the value its English row stands for.
    QFETCH(Table, table);
    const char* const* rows = tableRows(table);
    // The values are collected before the translator is installed, because afterwards the English
    // texts no longer match. For emphasis the list is 0, 1, 3.
    QList<int32_t> english;
    for (int r = 0; rows[r]; ++r)
        english << valueFrom(table, rowText(rows[r]));

    MarkingTranslator marking;
    // Should a check below fail and leave the function early, the destructor of the translator
    // takes it out of the application, so later tests still see English.
    QVERIFY(QCoreApplication::installTranslator(&marking));
    for (int r = 0; rows[r]; ++r) {
        // translatedRow asks the translator, while rowText keeps giving the source text. For the
        // first mode row, shown is "<Stereo>"; it must be read as 0, and 0 must be shown as
        // "<Stereo>" again.
        const QString shown = translatedRow(rows[r]);
        QCOMPARE(shown, QStringLiteral("<") + rowText(rows[r]) + QStringLiteral(">"));
        QCOMPARE(valueFrom(table, shown), english.at(r));
        QCOMPARE(textFor(table, english.at(r)), shown);
    }
    QVERIFY(QCoreApplication::removeTranslator(&marking));

    // Without it the texts are English again.
    for (int r = 0; rows[r]; ++r)
        QCOMPARE(textFor(table, english.at(r)), rowText(rows[r]));
}

// Only layer and frequency choose the list. The frequencies 16000, 22050 and 24000 lead to the
// lower lists; the others tried, including 0 and the near miss 22000, lead to the MPEG-1 lists.
void TestValueTables::bitrateListRule_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<bool>("layer1");
    QTest::addColumn<QStringList>("rows");

    // ISO/IEC 11172-3 and 13818-3, bitrate_index 1 to 14.
    const QStringList mpeg1Layer1{"32",  "64",  "96",  "128", "160", "192", "224",
                                  "256", "288", "320", "352", "384", "416", "448"};
    const QStringList mpeg1Layer2{"32",  "48",  "56",  "64",  "80",  "96",  "112",
                                  "128", "160", "192", "224", "256", "320", "384"};
    const QStringList lsfLayer1{"32",  "48",  "56",  "64",  "80",  "96",  "112",
                                "128", "144", "160", "176", "192", "224", "256"};
    const QStringList lsfLayer2{"8",  "16", "24", "32",  "40",  "48",  "56",
                                "64", "80", "96", "112", "128", "144", "160"};

    QTest::newRow("48 kHz Layer 1") << 48000 << true << mpeg1Layer1;
    QTest::newRow("48 kHz Layer 2") << 48000 << false << mpeg1Layer2;
    QTest::newRow("44.1 kHz Layer 2") << 44100 << false << mpeg1Layer2;
    QTest::newRow("32 kHz Layer 1") << 32000 << true << mpeg1Layer1;
    QTest::newRow("16 kHz Layer 1") << 16000 << true << lsfLayer1;
    QTest::newRow("16 kHz Layer 2") << 16000 << false << lsfLayer2;
    QTest::newRow("22.05 kHz Layer 1") << 22050 << true << lsfLayer1;
    QTest::newRow("22.05 kHz Layer 2") << 22050 << false << lsfLayer2;
    QTest::newRow("24 kHz Layer 1") << 24000 << true << lsfLayer1;
    QTest::newRow("24 kHz Layer 2") << 24000 << false << lsfLayer2;
    QTest::newRow("8 kHz takes the MPEG-1 lists") << 8000 << false << mpeg1Layer2;
    QTest::newRow("no frequency takes the MPEG-1 lists") << 0 << true << mpeg1Layer1;
    QTest::newRow("22 kHz is no lower frequency") << 22000 << false << mpeg1Layer2;
}

void TestValueTables::bitrateListRule()
{
    QFETCH(int, frequency);
    QFETCH(bool, layer1);
    QFETCH(QStringList, rows);
    // The chosen array ends with a null pointer like the other tables, so a list with a row too
    // many or too few fails here too.
    QCOMPARE(rowsOf(bitrateRowsFor(frequency, layer1)), rows);
}

void TestValueTables::bitrateText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("layer");
    QTest::addColumn<QString>("text");

    QTest::newRow("48 kHz Layer 1 index 12") << 12 << 48000 << 1 << "384";
    QTest::newRow("same index after the change to Layer 2") << 12 << 48000 << 2 << "256";
    QTest::newRow("index 1 is the first row") << 1 << 44100 << 2 << "32";
    QTest::newRow("index 14 is the last row") << 14 << 44100 << 1 << "448";
    QTest::newRow("22.05 kHz Layer 2 first row") << 1 << 22050 << 2 << "8";
    QTest::newRow("22.05 kHz Layer 2 last row") << 14 << 22050 << 2 << "160";
    QTest::newRow("22.05 kHz Layer 1 first row") << 1 << 22050 << 1 << "32";
    QTest::newRow("22.05 kHz Layer 1 last row") << 14 << 22050 << 1 << "256";
    QTest::newRow("layer 0 uses the Layer II list") << 14 << 48000 << 0 << "384";
    QTest::newRow("layer 3 uses the Layer II list") << 1 << 22050 << 3 << "8";
    QTest::newRow("8 kHz uses the MPEG-1 list") << 1 << 8000 << 2 << "32";
    // Indexes outside 1 to 14 have no row and must give an empty text on either side of the range,
    // without reading past the list.
    QTest::newRow("free format index 0 is empty") << 0 << 48000 << 2 << "";
    QTest::newRow("forbidden index 15 is empty") << 15 << 48000 << 2 << "";
    QTest::newRow("negative index is empty") << -1 << 48000 << 1 << "";
    QTest::newRow("large index is empty") << 1000 << 48000 << 1 << "";
}

void TestValueTables::bitrateText()
{
    QFETCH(int, index);
    QFETCH(int, frequency);
    QFETCH(int, layer);
    QFETCH(QString, text);
    QCOMPARE(bitrateTextFor(index, frequency, layer), text);
}

// The reverse lookup searches only the list for the given frequency and layer, so 384 is index 12
// for Layer 1 and 14 for Layer 2. A result of 0 means that no row matched, which cannot be
// confused with a row because rows start at 1.
void TestValueTables::bitrateIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("index");

    QTest::newRow("384 in the Layer I list") << "384" << 48000 << 1 << 12;
    QTest::newRow("384 in the Layer II list") << "384" << 48000 << 2 << 14;
    QTest::newRow("448 is not in the Layer II list") << "448" << 48000 << 2 << 0;
    QTest::newRow("8 is not in the MPEG-1 lists") << "8" << 44100 << 2 << 0;
    QTest::newRow("8 at 22.05 kHz Layer 2") << "8" << 22050 << 2 << 1;
    QTest::newRow("160 at 22.05 kHz Layer 2") << "160" << 22050 << 2 << 14;
    QTest::newRow("256 at 24 kHz Layer 1") << "256" << 24000 << 1 << 14;
    QTest::newRow("empty text matches no row") << "" << 48000 << 2 << 0;
    // The leading space is not trimmed, so the text is not taken for "32".
    QTest::newRow("match is exact") << " 32" << 48000 << 2 << 0;
}

void TestValueTables::bitrateIndex()
{
    QFETCH(QString, text);
    QFETCH(int, frequency);
    QFETCH(int, layer);
    QFETCH(int, index);
    QCOMPARE(bitrateIndexFrom(text, frequency, layer), index);
}

void TestValueTables::everyBitrateRowRoundTrips()
{
    // One pair for each of the four lists; further frequencies would only repeat a list.
    const struct
    {
        int frequency;
        int layer;
    } pairs[] = {{48000, 1}, {48000, 2}, {22050, 1}, {22050, 2}};
    for (const auto& pair : pairs) {
        // The upper bound is included because the index counts from 1. The round trip relies on no
        // bitrate appearing twice in a list, since a repeated text could lead back to only one of
        // its indexes.
        for (int index = 1; index <= kBitrateRows; ++index) {
            const QString text = bitrateTextFor(index, pair.frequency, pair.layer);
            // Separates an index without a row from a text that is found at the wrong place.
            QVERIFY(!text.isEmpty());
            QCOMPARE(bitrateIndexFrom(text, pair.frequency, pair.layer), index);
        }
    }
}

// Only texts and translators are used, so a QCoreApplication without a display is enough. The
// application object has to exist for installTranslator to work.
QTEST_GUILESS_MAIN(TestValueTables)
#include "tst_value_tables.moc"
