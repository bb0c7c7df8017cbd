// SPDX-License-Identifier: MIT
// MPAEncoderDlg's OK and Cancel: Cancel and Escape leave the host's record alone, OK copies the
// encoder parameter block back only once the check passes, Return presses OK.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "dialog_fixture.h"

// Compares the host's record byte by byte around a dialog's life. Controls change a working copy
// inside the dialog; closing with OK moves part of that copy back, any other way out moves
// nothing. The dialogs are opened with open, which returns at once, so the test can go on to click
// and type.
class DialogOkCancelTest : public DialogFixture
{
    Q_OBJECT

private slots:
    void cancelLeavesHostRecord();
    void escapeRejects();
    void okCopiesOnlyEncoderBlock();
    void okWaitsForPassingCheck();
    void returnPressesOk();
};

void DialogOkCancelTest::cancelLeavesHostRecord()
{
    MPASettings record = patternedRecord();
    const MPASettings original = record;
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    dlg.open();
    activate(child<QComboBox>(&dlg, "modeList"), QStringLiteral("Mono"));
    activate(child<QComboBox>(&dlg, "presetList"), QStringLiteral("MPEG-2 DVD"));
    // Restoring rewrites the encoder block of the working copy, so Cancel has a large change to
    // discard, not just single fields.
    QTest::mouseClick(child<QPushButton>(&dlg, "presetButton"), Qt::LeftButton);
    child<QCheckBox>(&dlg, "originalCheck")->click();
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonCancel"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    // The whole structure is compared, so a stray write to any field would be noticed.
    QCOMPARE(std::memcmp(&record, &original, sizeof record), 0);
}

void DialogOkCancelTest::escapeRejects()
{
    MPASettings record = patternedRecord();
    const MPASettings original = record;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    dlg.open();
    // The key is sent only once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    activate(child<QComboBox>(&dlg, "modeList"), QStringLiteral("Mono"));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(std::memcmp(&record, &original, sizeof record), 0);
}

void DialogOkCancelTest::okCopiesOnlyEncoderBlock()
{
    // None of the nine values is 3, so the audio_mode of 3 checked below can only come from
    // choosing Mono.
    const int32_t defaults[9] = {1, 1, 2, 9, 0, 0, 1, 1, 0};
    std::memcpy(fake.control->defaults, defaults, sizeof defaults);
    fake.control->defaultsFill = 0xc3;
    MPASettings record = patternedRecord();
    const MPASettings original = record;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    dlg.open();
    activate(child<QComboBox>(&dlg, "presetList"), QStringLiteral("MPEG-2 DVD"));
    QTest::mouseClick(child<QPushButton>(&dlg, "presetButton"), Qt::LeftButton);
    // Mono is chosen after the restore, since the restore would overwrite it.
    activate(child<QComboBox>(&dlg, "modeList"), QStringLiteral("Mono"));
    // A copy taken before the click, to compare with what OK writes to the host.
    const MPASettings working = DlgAccess::settings(dlg);
    QCOMPARE(working.audio_type, MPA_PRESET_MPEG2_DVD);

    QTest::mouseClick(child<QPushButton>(&dlg, "buttonOk"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(std::memcmp(&record, &working, MPA_ENCODER_BLOCK_SIZE), 0);
    QCOMPARE(record.audio_mode, 3);
    // Everything behind the encoder block must stay as the host had it.
    QCOMPARE(std::memcmp(reinterpret_cast<const char*>(&record) + MPA_ENCODER_BLOCK_SIZE,
                         reinterpret_cast<const char*>(&original) + MPA_ENCODER_BLOCK_SIZE,
                         MPA_SETTINGS_SIZE - MPA_ENCODER_BLOCK_SIZE),
             0);
    // The preset number lies outside the block: the working copy says MPEG-2 DVD, but the host
    // still sees MPEG-2.
    QCOMPARE(record.audio_type, MPA_PRESET_MPEG2);
}

void DialogOkCancelTest::okWaitsForPassingCheck()
{
    fake.control->verdict = 1;
    fake.addMessage("err_printf", "Layer %d is not allowed for this target", FakeIntArg, 1);
    MPASettings record = hostRecord();
    const MPASettings original = record;
    MPAEncoderDlg dlg(&record, BasicPageFlag | ColouredMessagesFlag);
    dlg.open();
    activate(child<QComboBox>(&dlg, "modeList"), QStringLiteral("Mono"));
    // Counted after the mode change, which runs a check of its own, so the difference of 1 belongs
    // to OK.
    const int checks = fake.control->checkCalls;
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonOk"), Qt::LeftButton);
    QCOMPARE(fake.control->checkCalls, checks + 1);
    QVERIFY(dlg.isVisible());
    QCOMPARE(std::memcmp(&record, &original, sizeof record), 0);
    QCOMPARE(child<QTextEdit>(&dlg, "errorLog")->toPlainText().trimmed(),
             QStringLiteral("Layer 1 is not allowed for this target"));

    fake.control->verdict = 0;
    fake.control->messageCount = 0;
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonOk"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The Mono choice made before the refused OK is still in the working copy and arrives with the
    // second click.
    QCOMPARE(record.audio_mode, 3);
}

void DialogOkCancelTest::returnPressesOk()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    dlg.open();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Focus goes to the dialog itself so that no focused child takes the key.
    dlg.setFocus();
    QTest::keyClick(&dlg, Qt::Key_Return);
    QCOMPARE(fake.control->checkCalls, 1);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Had Return pressed the preset button instead, the defaults would have been fetched.
    QCOMPARE(fake.control->defaultsCalls, 0);
}

QTEST_MAIN(DialogOkCancelTest)
#include "tst_dialog_ok_cancel.moc"
