// SPDX-License-Identifier: MIT
// Every row of the layer, mode, psychoacoustic model and emphasis lists, chosen on the dialog's
// page in the user's language, sets the record field it sets in English; bitrate rows stay
// numbers. CTest runs it once per user language (English, German, Japanese); the rows come
// from the value tables, their texts from the installed translation.
#include <QTranslator>

#include "dialog_test_support.h"
#include "language_run.h"
#include "value_tables.h"

namespace {

using Rows = const char* const*;

} // namespace

Q_DECLARE_METATYPE(Rows)

class DialogRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void choosingARowSetsItsField_data();
    void choosingARowSetsItsField();
    void bitrateRowsStayNumbers();

private:
    FakeEncoder fake;
    std::unique_ptr<BindingGuard> binding;
    LanguageRun language;
};

void DialogRowsTest::initTestCase()
{
    QString why;
    QVERIFY2(language.setUp(&why), qPrintable(why));
    QVERIFY2(fake.open(), "the stand-in encoder library is not on the library path");
    binding = std::make_unique<BindingGuard>();
}

void DialogRowsTest::cleanupTestCase()
{
    binding.reset();
    releaseLocalizationLibrary();
}

void DialogRowsTest::init()
{
    fake.reset();
}

void DialogRowsTest::choosingARowSetsItsField_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");  // stored when the row is chosen
    QTest::addColumn<int>("before"); // the field's value before, shown by another row

    struct Table
    {
        const char* name;
        const char* list;
        Rows rows;
        const char* field;
        QList<int> values; // of each row, in table order
    };
    const Table tables[] = {
        {"layer", "layerList", kLayerRows, "audio_layer", {1, 2}},
        {"mode", "modeList", kModeRows, "audio_mode", {0, 1, 2, 3}},
        {"psychoacoustic model", "psychList", kPsychModelRows, "psych_model", {1, 2}},
        {"emphasis", "emphasisList", kEmphasisRows, "emphasis", {0, 1, 3}},
    };
    for (const Table& table : tables) {
        int count = 0;
        while (table.rows[count])
            ++count;
        QCOMPARE(count, table.values.size());
        for (int r = 0; r < count; ++r) {
            const QString tag =
                QStringLiteral("%1: %2").arg(QLatin1String(table.name), rowText(table.rows[r]));
            QTest::newRow(qPrintable(tag))
                << table.list << table.rows << r << table.field << table.values.at(r)
                << table.values.at((r + 1) % count);
        }
    }
}

void DialogRowsTest::choosingARowSetsItsField()
{
    QFETCH(QString, list);
    QFETCH(Rows, rows);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(int, before);

    MPASettings record = hostRecord();
    if (field == QLatin1String("audio_layer"))
        record.audio_layer = before;
    else if (field == QLatin1String("audio_mode"))
        record.audio_mode = before;
    else if (field == QLatin1String("psych_model"))
        record.psych_model = before;
    else
        record.emphasis = before;
    QCOMPARE(fieldValue(record, field), before);

    MPAEncoderDlg dlg(&record, BasicPageFlag);
    auto* box = child<QComboBox>(&dlg, qPrintable(list));
    QVERIFY(box);

    // The row as the user reads it: the translation's text in German and Japanese (which has
    // one for every row), the table's text in English.
    const QByteArray source = rowText(rows[row]).toUtf8();
    QString expected = rowText(rows[row]);
    if (language.translated()) {
        expected = localizationTranslator()->translate("QObject", source.constData());
        QVERIFY2(!expected.isEmpty(), "the translation has no text for this row");
    }
    QCOMPARE(box->itemText(row), expected);
    QVERIFY(box->currentIndex() != row);

    activate(box, box->itemText(row));
    QCOMPARE(fieldValue(DlgAccess::settings(dlg), field), value);
    // The dialog's answer shows the chosen row again.
    QCOMPARE(box->currentIndex(), row);

    // OK hands it to the host.
    dlg.slotAccept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(fieldValue(record, field), value);
}

void DialogRowsTest::bitrateRowsStayNumbers()
{
    MPASettings record = hostRecord(); // 48 kHz, Layer 2, index 12
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    auto* box = child<QComboBox>(&dlg, "bitrateList");
    QStringList numbers;
    for (Rows rows = bitrateRowsFor(48000, false); *rows; ++rows)
        numbers << rowText(*rows);
    QCOMPARE(itemTexts(box), numbers);
    QCOMPARE(box->currentText(), QStringLiteral("256"));

    activate(box, QStringLiteral("384"));
    QCOMPARE(DlgAccess::settings(dlg).audio_bitrate, 14);
}

QTEST_MAIN(DialogRowsTest)
#include "tst_dialog_rows.moc"
