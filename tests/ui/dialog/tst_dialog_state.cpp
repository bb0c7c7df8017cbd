// SPDX-License-Identifier: MIT
// MPAEncoderDlg's state exchange: a user's action travels up as one change set, is applied to the
// working copy and comes back down to the controls; the bitrate index rule.
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

#include "dialog_fixture.h"

// Builds an MPAEncoderDlg on a settings record, changes it through a control, a key press, a
// hand-made change set or a slot, and compares the result with the dialog's working copy. Changes
// made at a control are watched with a signal spy on the page, while hand-made sets go in through
// DlgAccess and skip the controls. Bitrates are covered in both directions, from stored index to
// shown text and from text back to index, since their meaning depends on layer and frequency. Test
// functions with a _data partner run once per row of its table.
class DialogStateTest : public DialogFixture
{
    Q_OBJECT

private slots:
    void userActionTravelsUpAndBack_data();
    void userActionTravelsUpAndBack();
    void keyboardChoiceIsOneChangeSet();
    void bitrateIndexRule_data();
    void bitrateIndexRule();
    void unmatchedBitrateKeepsIndex();
    void emptyBitrateIndexShowsNoRow();
    void changeSetWithoutKnownKeyChangesNothing();
};

// A row must choose something the record does not already hold, or the test could pass without any
// change being applied. Check box rows leave the choice empty and expect 1, so those bits have to
// start cleared: the single click must leave the box checked.
void DialogStateTest::userActionTravelsUpAndBack_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("choice"); // empty for a check box: it is clicked
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");

    QTest::newRow("Layer 1") << "layerList"
                             << "Layer 1"
                             << "audio_layer" << 1;
    QTest::newRow("Joint Stereo") << "modeList"
                                  << "Joint Stereo"
                                  << "audio_mode" << 1;
    QTest::newRow("Dual Channel") << "modeList"
                                  << "Dual Channel"
                                  << "audio_mode" << 2;
    QTest::newRow("Mono") << "modeList"
                          << "Mono"
                          << "audio_mode" << 3;
    QTest::newRow("bitrate 256 is index 12 of Layer II") << "bitrateList"
                                                         << "256"
                                                         << "audio_bitrate" << 12;
    QTest::newRow("bitrate 32 is index 1") << "bitrateList"
                                           << "32"
                                           << "audio_bitrate" << 1;
    QTest::newRow("Model 2") << "psychList"
                             << "Model 2"
                             << "psych_model" << 2;
    QTest::newRow("emphasis 50/15")
        << "emphasisList" << QString::fromUtf8("50/15 µs") << "emphasis" << 1;
    // The last row stores 3, not its position 2, because the emphasis rows stand for the values 0,
    // 1 and 3.
    QTest::newRow("emphasis CCITT") << "emphasisList"
                                    << "CCITT J.17"
                                    << "emphasis" << 3;
    QTest::newRow("private bit") << "privateCheck"
                                 << ""
                                 << "extension" << 1;
    QTest::newRow("copyright bit") << "copyrightCheck"
                                   << ""
                                   << "copyright" << 1;
    QTest::newRow("error protection bit") << "crcCheck"
                                          << ""
                                          << "error_protection" << 1;
    QTest::newRow("original bit") << "originalCheck"
                                  << ""
                                  << "original" << 1;
}

void DialogStateTest::userActionTravelsUpAndBack()
{
    QFETCH(QString, control);
    QFETCH(QString, choice);
    QFETCH(QString, field);
    QFETCH(int, value);

    MPASettings record = hostRecord();
    // Index 5 and model 1 are set so that the rows choosing 256 (index 12) and Model 2 bring a
    // real change.
    record.audio_bitrate = 5;
    record.psych_model = 1;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    BasicPage* page = DlgAccess::basicPage(dlg);
    // The spy is attached after the dialog is built, so it counts only what the user's action
    // emits.
    QSignalSpy up(page, &BasicPage::stateChanged);
    const MPASettings before = DlgAccess::settings(dlg);

    QWidget* widget = dlg.findChild<QWidget*>(control);
    QVERIFY(widget);
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
        QVERIFY2(list->findText(choice) >= 0, qPrintable(itemTexts(list).join(", ")));
        activate(list, choice);
    } else {
        qobject_cast<QCheckBox*>(widget)->click();
    }

    // One change set holding the one entry, applied, checked once.
    QCOMPARE(up.count(), 1);
    // The first argument of the first emission is the change set. Its size of 1 shows that the
    // page sends just the touched entry, not the state of all its controls.
    const auto change = up.at(0).at(0).value<ConfigState>();
    QCOMPARE(change.size(), 1);
    QCOMPARE(fieldValue(DlgAccess::settings(dlg), field), value);
    QCOMPARE(fake.control->checkCalls, 1);
    // Nothing else of the working copy moved.
    MPASettings expected = before;
    MPASettings after = DlgAccess::settings(dlg);
    // The first 36 bytes are copied over from the result, so the memcmp can only fail on bytes
    // behind them. The fields named in the loop below are compared one by one instead, leaving out
    // the one that was meant to change.
    std::memcpy(reinterpret_cast<char*>(&expected), &after, 36);
    QCOMPARE(std::memcmp(&expected, &after, sizeof after), 0);
    for (const char* other :
         {"audio_mode", "audio_layer", "psych_model", "audio_bitrate", "emphasis", "extension",
          "error_protection", "copyright", "original"}) {
        if (field != QLatin1String(other))
            QCOMPARE(fieldValue(after, other), fieldValue(before, other));
    }

    // The state came back down: the control shows the value, and no new change set followed.
    if (auto* list = qobject_cast<QComboBox*>(widget))
        QCOMPARE(list->currentText(), choice);
    else
        QVERIFY(qobject_cast<QCheckBox*>(widget)->isChecked());
    // Refreshing the controls from the working copy must not look like a user's action. If it
    // emitted stateChanged, the count would rise to 2 and each refresh could start another round.
    DlgAccess::updateControls(dlg);
    QCOMPARE(up.count(), 1);
}

void DialogStateTest::keyboardChoiceIsOneChangeSet()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* modeList = child<QComboBox>(&dlg, "modeList");
    QSignalSpy up(DlgAccess::basicPage(dlg), &BasicPage::stateChanged);
    modeList->setFocus();
    // Down on the closed list moves one row and counts as a choice at once, without a popup or
    // Enter.
    QTest::keyClick(modeList, Qt::Key_Down);
    QCOMPARE(up.count(), 1);
    // The change set carries the row's text. Turning "Joint Stereo" into the stored 1 happens on
    // the way into the working copy.
    QCOMPARE(up.at(0).at(0).value<ConfigState>().value(StateKey::Mode).toString(),
             QStringLiteral("Joint Stereo"));
    QCOMPARE(DlgAccess::settings(dlg).audio_mode, 1);
    QCOMPARE(modeList->currentText(), QStringLiteral("Joint Stereo"));
}

// The stored index counts from 1: at 48 kHz in Layer 1, index 12 is the twelfth rate, 384, and
// index 14 would be the last, 448.
void DialogStateTest::bitrateIndexRule_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("48 kHz Layer 1 index 12") << 48000 << 1 << 12 << "384"
                                             << "32"
                                             << "448";
    QTest::newRow("48 kHz Layer 2 index 12") << 48000 << 2 << 12 << "256"
                                             << "32"
                                             << "384";
    QTest::newRow("22.05 kHz Layer 2") << 22050 << 2 << 14 << "160"
                                       << "8"
                                       << "160";
    QTest::newRow("22.05 kHz Layer 1") << 22050 << 1 << 14 << "256"
                                       << "32"
                                       << "256";
    QTest::newRow("16 kHz Layer 2") << 16000 << 2 << 1 << "8"
                                    << "8"
                                    << "160";
    QTest::newRow("24 kHz Layer 1") << 24000 << 1 << 9 << "144"
                                    << "32"
                                    << "256";
    QTest::newRow("8 kHz takes the MPEG-1 lists") << 8000 << 2 << 1 << "32"
                                                  << "32"
                                                  << "384";
    // Index 13 tells the layers apart: Layer 2 has 320 there, while Layer 1 would show 416.
    QTest::newRow("layer 0 reads as Layer 2") << 44100 << 0 << 13 << "320"
                                              << "32"
                                              << "384";
}

void DialogStateTest::bitrateIndexRule()
{
    QFETCH(int, frequency);
    QFETCH(int, layer);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QFETCH(QString, first);
    QFETCH(QString, last);

    MPASettings record = hostRecord();
    record.audio_frequency = frequency;
    record.audio_layer = layer;
    record.audio_bitrate = index;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    auto* bitrateList = child<QComboBox>(&dlg, "bitrateList");
    QCOMPARE(bitrateList->currentText(), shown);
    // Fourteen rows stand for indexes 1 to 14, so row 0 is index 1 and row 13 is index 14. Index 0
    // has no row.
    QCOMPARE(bitrateList->count(), 14);
    QCOMPARE(bitrateList->itemText(0), first);
    QCOMPARE(bitrateList->itemText(13), last);
}

// The steps share one dialog, and each starts from the layer, frequency and index the one before
// left, so their order matters.
void DialogStateTest::unmatchedBitrateKeepsIndex()
{
    MPASettings record = hostRecord();
    record.audio_layer = 1;
    record.audio_bitrate = 12;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    QCOMPARE(child<QComboBox>(&dlg, "bitrateList")->currentText(), QStringLiteral("384"));

    // A change of layer alone keeps the index: the same row of the Layer II list.
    ConfigState layer;
    layer.insert(StateKey::Layer, QStringLiteral("Layer 2"));
    DlgAccess::sendChange(dlg, layer);
    QCOMPARE(DlgAccess::settings(dlg).audio_layer, 2);
    QCOMPARE(DlgAccess::settings(dlg).audio_bitrate, 12);
    QCOMPARE(child<QComboBox>(&dlg, "bitrateList")->currentText(), QStringLiteral("256"));

    // 448 is no Layer II rate: the index stays.
    ConfigState bitrate;
    bitrate.insert(StateKey::Bitrate, QStringLiteral("448"));
    DlgAccess::sendChange(dlg, bitrate);
    QCOMPARE(DlgAccess::settings(dlg).audio_bitrate, 12);

    // Layer and bitrate in one change set: the bitrate is looked up in the new layer's list.
    ConfigState both;
    both.insert(StateKey::Layer, QStringLiteral("Layer 1"));
    // Looked up in the old Layer 2 list, 448 would find no match and the index would stay 12
    // instead of becoming 14.
    both.insert(StateKey::Bitrate, QStringLiteral("448"));
    DlgAccess::sendChange(dlg, both);
    QCOMPARE(DlgAccess::settings(dlg).audio_layer, 1);
    QCOMPARE(DlgAccess::settings(dlg).audio_bitrate, 14);

    // So is a frequency that comes with it.
    ConfigState lsf;
    lsf.insert(StateKey::AudioFrequency, 24000);
    // Layer 1 is still set from the step before. Its 24 kHz list has 144 at index 9, but its 48
    // kHz list has no 144, so the old frequency would leave the index at 14.
    lsf.insert(StateKey::Bitrate, QStringLiteral("144"));
    DlgAccess::sendChange(dlg, lsf);
    QCOMPARE(DlgAccess::settings(dlg).audio_frequency, 24000);
    QCOMPARE(DlgAccess::settings(dlg).audio_bitrate, 9);

    ConfigState notANumber;
    notANumber.insert(StateKey::AudioFrequency, QStringLiteral("fast"));
    DlgAccess::sendChange(dlg, notANumber);
    // Unlike an unmatched bitrate, a frequency that is no number does replace the old value: 24000
    // gives way to 0.
    QCOMPARE(DlgAccess::settings(dlg).audio_frequency, 0);
}

void DialogStateTest::emptyBitrateIndexShowsNoRow()
{
    MPASettings record = hostRecord();
    record.audio_bitrate = 0;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    auto* bitrateList = child<QComboBox>(&dlg, "bitrateList");
    QCOMPARE(bitrateList->currentIndex(), -1);
    ConfigState mode;
    mode.insert(StateKey::Mode, QStringLiteral("Mono"));
    // A change to another field refreshes the controls too. The empty bitrate selection must
    // survive that and not be written back as some row's index.
    DlgAccess::sendChange(dlg, mode);
    QCOMPARE(DlgAccess::settings(dlg).audio_bitrate, 0);
    QCOMPARE(bitrateList->currentIndex(), -1);
    activate(bitrateList, QStringLiteral("192"));
    // 192 is the tenth rate of the 48 kHz Layer 2 list, so a choice made from the empty state
    // stores 10.
    QCOMPARE(DlgAccess::settings(dlg).audio_bitrate, 10);
}

void DialogStateTest::changeSetWithoutKnownKeyChangesNothing()
{
    MPASettings record = patternedRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    const MPASettings before = DlgAccess::settings(dlg);
    ConfigState unknown;
    unknown.insert(QString(), QStringLiteral("Mono"));
    unknown.insert(QStringLiteral("layer"), QStringLiteral("Layer 1")); // keys are exact
    DlgAccess::sendChange(dlg, unknown);
    // The whole record is compared byte by byte, so a stray write to a field without a control
    // shows up as well.
    QCOMPARE(std::memcmp(&before, &DlgAccess::settings(dlg), sizeof before), 0);
    // The settings are still checked once, even though no entry of the set was applied.
    QCOMPARE(fake.control->checkCalls, 1);

    // A preset slot called other than by its control carries the empty key.
    QSignalSpy changes(&dlg, DlgAccess::stateChangedSignal());
    // Calling the slot directly means there is no sending control to take a key from. The signal
    // still goes out once, but the preset's name sits under the empty key and audio_type stays as
    // it was.
    dlg.slotChangePreset(QStringLiteral("MPEG-2 DVD"));
    QCOMPARE(changes.count(), 1);
    QVERIFY(changes.at(0).at(0).value<ConfigState>().contains(QString()));
    QCOMPARE(DlgAccess::settings(dlg).audio_type, before.audio_type);
}

QTEST_MAIN(DialogStateTest)
#include "tst_dialog_state.moc"
