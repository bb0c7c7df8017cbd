// SPDX-License-Identifier: MIT
// MPAEncoderDlg's presets: the list by name and number, choosing and restoring a preset, the
// locked list, and the normalisation of stream types that are no preset number.
#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "dialog_fixture.h"
#include "presets.h"

// Follows a preset from name to number and back: the list supplies names, a state change carries
// the name into the dialog, and the working record holds the number. Two fallbacks must be kept
// apart: a name that is not in the list gives MPEG-1, while a number that is neither a preset nor
// in the stream type table gives MPEG-2. Expected check counts rely on dialogs built without
// FileButtonsFlag, which run no check on construction.
class DialogPresetsTest : public DialogFixture
{
    Q_OBJECT

private slots:
    void presetListShowsTwentyPresetsByName();
    void coincidingTranslationsKeepTheLaterPreset();
    void choosingPresetChangesOnlyAudioType();
    void activatingCurrentPresetStillChecks();
    void restorePresetFillsDefaults();
    void restoreWinsOverOtherKeys();
    void restoreWithoutCurrentPresetUsesMpeg1();
    void unknownPresetNameGivesMpeg1();
    void lockedPresetList();
    void streamTypeNormalisation_data();
    void streamTypeNormalisation();
    void streamTypeTableLandsOnPresets();
    void hostStreamTypeIsNormalised_data();
    void hostStreamTypeIsNormalised();
    void normalisedTwiceOverTwoRefreshes();
};

void DialogPresetsTest::presetListShowsTwentyPresetsByName()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    const QStringList expected{"AVC HD",           "MPEG-1",           "MPEG-1 DVD",
                               "MPEG-1 DVD-VR",    "MPEG-1 VideoCD",   "MPEG-2",
                               "MPEG-2 ATSC",      "MPEG-2 ATSC high", "MPEG-2 Blu-ray Disc",
                               "MPEG-2 CableLabs", "MPEG-2 D10",       "MPEG-2 DVB",
                               "MPEG-2 DVD",       "MPEG-2 DVD-VR",    "MPEG-2 DVHS",
                               "MPEG-2 HD DVD",    "MPEG-2 HDV HD1",   "MPEG-2 HDV HD2",
                               "MPEG-2 MICROMV",   "MPEG-2 SuperVCD"};
    QCOMPARE(itemTexts(child<QComboBox>(&dlg, "presetList")), expected);
    // Runs parallel to the names above, in name order rather than number order: AVC HD is 44,
    // MPEG-1 is 0, MPEG-1 DVD is 13.
    const QList<int32_t> numbers{44, 0, 13, 15, 1,  2,  11, 12, 27, 24,
                                 23, 8, 4,  14, 10, 25, 18, 19, 9,  3};
    QCOMPARE(DlgAccess::presetIds(dlg).values(), numbers);
    // The two widgets need different keys because choosing a preset and restoring one lead to
    // different changes of the record.
    QCOMPARE(DlgAccess::controlKeys(dlg).value(child<QComboBox>(&dlg, "presetList")),
             StateKey::AudioType);
    QCOMPARE(DlgAccess::controlKeys(dlg).value(child<QPushButton>(&dlg, "presetButton")),
             StateKey::RestorePreset);
}

namespace {
// A translation under which "MPEG-1 DVD" and "MPEG-2 DVD" both read "DVD".
class DvdTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "MPAEncoderDlg") == 0 &&
            (qstrcmp(sourceText, "MPEG-1 DVD") == 0 || qstrcmp(sourceText, "MPEG-2 DVD") == 0))
            return QStringLiteral("DVD");
        // A null string tells Qt that there is no translation here, so the source text is used and
        // the other names stay as they are.
        return QString();
    }
    // A translator without a loaded file counts as empty by default; this one holds its
    // translation in code and must say otherwise.
    bool isEmpty() const override { return false; }
};
} // namespace

void DialogPresetsTest::coincidingTranslationsKeepTheLaterPreset()
{
    DvdTranslator translator;
    QCoreApplication::installTranslator(&translator);
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    // Removed as soon as the dialog is built, so it does not affect later tests; the names used
    // below are those taken during construction.
    QCoreApplication::removeTranslator(&translator);

    // One item for the name both share, carrying the number of the preset defined later.
    auto* presetList = child<QComboBox>(&dlg, "presetList");
    // Twenty presets with two sharing a name leave 19 items.
    QCOMPARE(presetList->count(), 19);
    QCOMPARE(presetList->findText(QStringLiteral("DVD")), 1); // after "AVC HD"
    // The name keeps number 4, from MPEG-2 DVD; 13, from MPEG-1 DVD, is overwritten.
    QCOMPARE(DlgAccess::presetIds(dlg).value(QStringLiteral("DVD")), MPA_PRESET_MPEG2_DVD);
    QCOMPARE(presetList->findText(QStringLiteral("MPEG-1 DVD")), -1);
    ConfigState change;
    change.insert(StateKey::AudioType, QStringLiteral("DVD"));
    DlgAccess::sendChange(dlg, change);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, MPA_PRESET_MPEG2_DVD);
    // The earlier preset has no item of its own: a record that holds it shows no current item.
    DlgAccess::settings(dlg).audio_type = MPA_PRESET_MPEG1_DVD;
    DlgAccess::updateControls(dlg);
    // With 13 no longer among the listed numbers, the refresh treats it as a stream type. The
    // table has no code 13, so the result is MPEG-2.
    QCOMPARE(DlgAccess::settings(dlg).audio_type, MPA_PRESET_MPEG2);
}

void DialogPresetsTest::choosingPresetChangesOnlyAudioType()
{
    MPASettings record = hostRecord();
    // Set to a value that differs from the fake's zero defaults, so an unwanted restore would show
    // up as a changed layer.
    record.audio_layer = 1;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    // A copy, not a reference: it has to keep the state from before the choice.
    const MPASettings before = DlgAccess::settings(dlg);
    QSignalSpy changes(&dlg, DlgAccess::stateChangedSignal());
    activate(child<QComboBox>(&dlg, "presetList"), QStringLiteral("MPEG-2 DVD"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<ConfigState>().value(StateKey::AudioType).toString(),
             QStringLiteral("MPEG-2 DVD"));
    QCOMPARE(DlgAccess::settings(dlg).audio_type, MPA_PRESET_MPEG2_DVD);
    // The encoder block stays identical while audio_type, which lies outside it, has changed.
    QCOMPARE(std::memcmp(&before, &DlgAccess::settings(dlg), MPA_ENCODER_BLOCK_SIZE), 0);
    QCOMPARE(child<QComboBox>(&dlg, "layerList")->currentText(), QStringLiteral("Layer 1"));
    QCOMPARE(fake.control->checkCalls, 1);
    QCOMPARE(fake.control->lastCheckPreset, MPA_PRESET_MPEG2_DVD);
    QCOMPARE(fake.control->lastCheckLayer, 1);
    QCOMPARE(fake.control->defaultsCalls, 0);
}

// The index does not change here, so the dialog cannot depend on an index change to notice the
// choice. No check ran on construction, which makes this the first.
void DialogPresetsTest::activatingCurrentPresetStillChecks()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    auto* presetList = child<QComboBox>(&dlg, "presetList");
    activate(presetList, presetList->currentText());
    QCOMPARE(fake.control->checkCalls, 1);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, MPA_PRESET_MPEG2);
}

void DialogPresetsTest::restorePresetFillsDefaults()
{
    // The leading 3 is what the mode list shows as Mono below. The values differ from plain zeros
    // so that the controls visibly move.
    const int32_t defaults[9] = {3, 1, 1, 6, 1, 1, 1, 0, 1};
    std::memcpy(fake.control->defaults, defaults, sizeof defaults);
    fake.control->defaultsFill = 0x5a;

    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    activate(child<QComboBox>(&dlg, "presetList"), QStringLiteral("MPEG-1 VideoCD"));
    QCOMPARE(fake.control->checkCalls, 1);
    // Created after the preset was chosen, so it counts the restore alone.
    QSignalSpy changes(&dlg, DlgAccess::stateChangedSignal());
    QTest::mouseClick(child<QPushButton>(&dlg, "presetButton"), Qt::LeftButton);

    QCOMPARE(changes.count(), 1);
    const auto change = changes.at(0).at(0).value<ConfigState>();
    QCOMPARE(change.size(), 1);
    QCOMPARE(change.value(StateKey::RestorePreset).toString(), QStringLiteral("MPEG-1 VideoCD"));
    QCOMPARE(fake.control->defaultsCalls, 1);
    QCOMPARE(fake.control->lastDefaultsPreset, MPA_PRESET_MPEG1_VCD);
    // One check for choosing the preset and one for restoring it; the single click must not cause
    // more, although several controls are refilled.
    QCOMPARE(fake.control->checkCalls, 2);
    const MPASettings& s = DlgAccess::settings(dlg);
    // Compares the nine leading 32-bit values, 36 bytes, with what the fake supplied.
    QCOMPARE(std::memcmp(&s, defaults, sizeof defaults), 0);
    // A byte well behind those nine values shows that the fill reached the private part too.
    QCOMPARE(s.encoder_private[100], uint8_t(0x5a));
    QCOMPARE(s.audio_type, MPA_PRESET_MPEG1_VCD);
    QCOMPARE(s.audio_frequency, 48000);
    // The controls show the restored values.
    QCOMPARE(child<QComboBox>(&dlg, "modeList")->currentText(), QStringLiteral("Mono"));
    QCOMPARE(child<QComboBox>(&dlg, "layerList")->currentText(), QStringLiteral("Layer 1"));
    QCOMPARE(child<QComboBox>(&dlg, "bitrateList")->currentText(), QStringLiteral("192"));
    QCOMPARE(child<QComboBox>(&dlg, "psychList")->currentText(), QStringLiteral("Model 1"));
    QVERIFY(child<QCheckBox>(&dlg, "privateCheck")->isChecked());
    QVERIFY(!child<QCheckBox>(&dlg, "copyrightCheck")->isChecked());
    QCOMPARE(child<QComboBox>(&dlg, "presetList")->currentText(), QStringLiteral("MPEG-1 VideoCD"));
}

// One change carries three keys that contradict each other. The restore is carried out for its own
// preset and the other two are dropped, so neither the layer nor AVC HD may appear in the record.
void DialogPresetsTest::restoreWinsOverOtherKeys()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    ConfigState change;
    change.insert(StateKey::RestorePreset, QStringLiteral("MPEG-2 DVD"));
    change.insert(StateKey::Layer, QStringLiteral("Layer 1"));
    change.insert(StateKey::AudioType, QStringLiteral("AVC HD"));
    DlgAccess::sendChange(dlg, change);
    QCOMPARE(fake.control->lastDefaultsPreset, MPA_PRESET_MPEG2_DVD);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, MPA_PRESET_MPEG2_DVD);
    // The defaults of the stand-in are all zero: Layer 1 was not applied.
    QCOMPARE(DlgAccess::settings(dlg).audio_layer, 0);
}

void DialogPresetsTest::restoreWithoutCurrentPresetUsesMpeg1()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    auto* presetList = child<QComboBox>(&dlg, "presetList");
    // Leaves the list without a current item and thus without a name to restore; MPEG-1, number 0,
    // takes its place, and the list shows it afterwards.
    presetList->setCurrentIndex(-1);
    QTest::mouseClick(child<QPushButton>(&dlg, "presetButton"), Qt::LeftButton);
    QCOMPARE(fake.control->lastDefaultsPreset, MPA_PRESET_MPEG1);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, MPA_PRESET_MPEG1);
    QCOMPARE(presetList->currentText(), QStringLiteral("MPEG-1"));
}

void DialogPresetsTest::unknownPresetNameGivesMpeg1()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    ConfigState change;
    // Differs from a real item only in letter case, so the lookup by name has to be
    // case-sensitive.
    change.insert(StateKey::AudioType, QStringLiteral("mpeg-2 dvd"));
    DlgAccess::sendChange(dlg, change);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, MPA_PRESET_MPEG1);
    QCOMPARE(child<QComboBox>(&dlg, "presetList")->currentText(), QStringLiteral("MPEG-1"));
}

// The lock covers the list but not the restore button, which still works on the preset shown. Both
// the restore and the mode change refresh the controls, and neither refresh may enable the list
// again.
void DialogPresetsTest::lockedPresetList()
{
    MPASettings record = hostRecord();
    record.audio_type = MPA_PRESET_MPEG1_VCD;
    MPAEncoderDlg dlg(&record, BasicPageFlag | LockPresetFlag);
    auto* presetList = child<QComboBox>(&dlg, "presetList");
    auto* presetButton = child<QPushButton>(&dlg, "presetButton");
    QVERIFY(!presetList->isEnabled());
    QVERIFY(presetButton->isEnabled());
    QTest::mouseClick(presetButton, Qt::LeftButton);
    QCOMPARE(fake.control->lastDefaultsPreset, MPA_PRESET_MPEG1_VCD);
    QVERIFY(!presetList->isEnabled());
    activate(child<QComboBox>(&dlg, "modeList"), QStringLiteral("Mono"));
    QVERIFY(!presetList->isEnabled());
    QVERIFY(presetButton->isEnabled());
}

void DialogPresetsTest::streamTypeNormalisation_data()
{
    QTest::addColumn<int>("streamType");
    QTest::addColumn<int>("preset");
    // Every code of the format's table and the number it stands for, as the format documents
    // them. Six codes land on codes that are no preset number (16, 17, 20, 21, 22, 26) and reach
    // a preset at the next normalisation; 22 is unlisted, hence MPEG-2.
    const QStringList table =
        QStringLiteral("16:14 17:15 20:23 21:23 23:23 26:27 "
                       "0x1000:1 0x1001:3 0x1010:4 0x1011:13 0x1012:14 0x1013:15 0x1014:16 "
                       "0x1015:17 0x1020:8 0x1021:9 0x1022:10 0x1023:11 0x1024:12 0x1025:24 "
                       "0x1030:18 0x1031:19 0x1040:20 0x1041:21 0x1042:22 0x1043:23 "
                       "0x2000:25 0x2800:44 0x3000:26 0x3001:27")
            .split(QLatin1Char(' '));
    // Guards the string above: a missing or doubled space would change the number of entries.
    QCOMPARE(table.size(), 30);
    for (const QString& entry : table) {
        // Base 0 lets the prefix decide: "0x1000" is read as 4096 and "16" as sixteen.
        const int streamType = entry.section(QLatin1Char(':'), 0, 0).toInt(nullptr, 0);
        const int preset = entry.section(QLatin1Char(':'), 1, 1).toInt();
        // Each row is named for the preset it gives (the untranslated name).
        QByteArray name = "code " + QByteArray::number(preset) + ", no preset";
        for (int i = 0; i < kPresetDefinitionCount; ++i) {
            if (kPresetDefinitions[i].number == preset)
                name = kPresetDefinitions[i].name;
        }
        QTest::addRow("%s is %s", entry.section(QLatin1Char(':'), 0, 0).toLatin1().constData(),
                      name.constData())
            << streamType << preset;
    }
    // Codes the table does not list give MPEG-2.
    for (int type : {7, -1, 0, 4118, 0x7fffffff})
        QTest::addRow("unlisted %d is MPEG-2", type) << type << MPA_PRESET_MPEG2;
}

void DialogPresetsTest::streamTypeNormalisation()
{
    QFETCH(int, streamType);
    QFETCH(int, preset);
    // Tests a single step, so 0x1014 is expected to give 16 and not the 14 that a second step
    // would reach.
    QCOMPARE(normalizeStreamType(streamType), preset);
}

// The table as a whole: each code once, and every result a preset after at most one more step
// (16, 17, 20, 21, 22 and 26 are codes again), with the codes the format documents where they
// should land.
void DialogPresetsTest::streamTypeTableLandsOnPresets()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    const QList<int32_t> presets = DlgAccess::presetIds(dlg).values();
    QSet<int32_t> codes;
    for (int i = 0; i < kStreamTypeMappingCount; ++i) {
        const StreamTypeMapping& m = kStreamTypeMappings[i];
        // A code listed twice would have two possible results; the message names the code.
        QVERIFY2(!codes.contains(m.streamType), qPrintable(QString::number(m.streamType)));
        codes.insert(m.streamType);
        const int32_t once = m.preset;
        // Only a result that is no preset goes round again: 0x1014 gives 16 and then 14, while
        // 0x1000 gives 1 and stops. Repeating the step on 1 would wrongly turn it into MPEG-2, as
        // 1 is not a listed code.
        const int32_t twice = presets.contains(once) ? once : normalizeStreamType(once);
        QVERIFY2(presets.contains(twice),
                 qPrintable(QString("%1 -> %2 -> %3").arg(m.streamType).arg(once).arg(twice)));
    }
    QCOMPARE(kStreamTypeMappingCount, 30);
    QCOMPARE(normalizeStreamType(0x1000), MPA_PRESET_MPEG1_VCD);
    // Nested on purpose: the inner call yields 16, the outer one 14.
    QCOMPARE(normalizeStreamType(normalizeStreamType(0x1014)), MPA_PRESET_MPEG2_DVD_VR);
    QCOMPARE(normalizeStreamType(0x2800), MPA_PRESET_AVC_HD);
}

void DialogPresetsTest::hostStreamTypeIsNormalised_data()
{
    QTest::addColumn<int>("streamType");
    QTest::addColumn<int>("workingType");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a preset number stays") << 25 << 25 << "MPEG-2 HD DVD";
    QTest::newRow("4096 is VideoCD") << 4096 << 1 << "MPEG-1 VideoCD";
    QTest::newRow("unlisted 7 is MPEG-2") << 7 << 2 << "MPEG-2";
    // 4116 is 0x1014. A refresh takes one step, so reaching 14 requires two normalisations before
    // the constructor returns.
    QTest::newRow("4116 to 16 to 14 over construction") << 4116 << 14 << "MPEG-2 DVD-VR";
    QTest::newRow("10240 is AVC HD") << 10240 << 44 << "AVC HD";
}

// The working copy gets the normalised number while the host's record keeps the value it came
// with, for instance 4096 next to a working 1.
void DialogPresetsTest::hostStreamTypeIsNormalised()
{
    QFETCH(int, streamType);
    QFETCH(int, workingType);
    QFETCH(QString, shown);

    MPASettings record = hostRecord();
    record.audio_type = streamType;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, workingType);
    QCOMPARE(child<QComboBox>(&dlg, "presetList")->currentText(), shown);
    // The host's record is not touched by construction.
    QCOMPARE(record.audio_type, streamType);
}

void DialogPresetsTest::normalisedTwiceOverTwoRefreshes()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    auto* presetList = child<QComboBox>(&dlg, "presetList");
    // As a loaded file would leave it: once per refresh, 4116 to 16, then 16 to 14.
    DlgAccess::settings(dlg).audio_type = 4116;
    DlgAccess::updateControls(dlg);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, 16);
    // After the first refresh 16 has no item, so the list shows none. It must not keep the
    // previous preset selected.
    QCOMPARE(presetList->currentIndex(), -1);
    DlgAccess::updateControls(dlg);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, 14);
    QCOMPARE(presetList->currentText(), QStringLiteral("MPEG-2 DVD-VR"));
}

QTEST_MAIN(DialogPresetsTest)
#include "tst_dialog_presets.moc"
