// SPDX-License-Identifier: MIT
// MPAEncoderDlg's construction: what its flags build, the first check, a dialog without a
// record, its fixed width, the named icon buttons and the Tab order.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "dialog_fixture.h"

// Builds MPAEncoderDlg with various flags and records and inspects the resulting widgets, while a
// fake encoder control counts the checks and keeps the arguments of the last one. One test runs
// once per row of a flag table; the others construct a dialog of their own. Check counts are
// compared with absolute numbers, so the counter has to be zero when a test or row starts. Widgets
// are looked up by object name, which ties these tests to the names in the form. Where a record is
// used it is declared before its dialog, so it is destroyed after it.
class DialogConstructionTest : public DialogFixture
{
    Q_OBJECT

private slots:
    void constructionFollowsFlags_data();
    void constructionFollowsFlags();
    void initialCheckFillsInfoWindow();
    void constructionWithoutRecord();
    void widthIsFixedAt400();
    void iconButtonsAreNamed();
    void tabKeyReachesPageBeforeButtons();
};

void DialogConstructionTest::constructionFollowsFlags_data()
{
    // Each streamed value must have exactly its column's type, which is why the rows write 0u or
    // cast the flags to unsigned: a plain 0 is an int and would trip Qt Test's assertion.
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<bool>("fileButtons");
    QTest::addColumn<bool>("banner");
    QTest::addColumn<bool>("presetEnabled");
    QTest::addColumn<int>("checks");

    // With no flags the banner shows and the preset list is enabled, because the flags for these
    // two take something away instead of adding it.
    QTest::newRow("flags 0: nothing but the preset list") << 0u << 0 << false << true << true << 0;
    QTest::newRow("basic page tab") << unsigned(BasicPageFlag) << 1 << false << true << true << 0;
    QTest::newRow("file buttons run the first check")
        << unsigned(FileButtonsFlag) << 0 << true << true << true << 1;
    // Against the row above, only the check count drops from 1 to 0; the buttons stay.
    QTest::newRow("file buttons without the first check")
        << unsigned(FileButtonsFlag | NoInitialCheckFlag) << 0 << true << true << true << 0;
    QTest::newRow("no first check without file buttons")
        << unsigned(NoInitialCheckFlag) << 0 << false << true << true << 0;
    QTest::newRow("banner hidden") << unsigned(HideBannerFlag) << 0 << false << false << true << 0;
    QTest::newRow("preset locked") << unsigned(LockPresetFlag) << 0 << false << true << false << 0;
    // NoInitialCheckFlag is left out here, so one check is still expected. ColouredMessagesFlag
    // has no column: it must not disturb the other results.
    QTest::newRow("everything") << unsigned(BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag |
                                            HideBannerFlag | LockPresetFlag)
                                << 1 << true << false << false << 1;
}

void DialogConstructionTest::constructionFollowsFlags()
{
    QFETCH(unsigned, flags);
    QFETCH(int, tabs);
    QFETCH(bool, fileButtons);
    QFETCH(bool, banner);
    QFETCH(bool, presetEnabled);
    QFETCH(int, checks);

    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, flags);
    auto* tabWidget = child<QTabWidget>(&dlg, "tabWidget");
    QCOMPARE(tabWidget->count(), tabs);
    // With no tabs, widget(0) would be null, so the page is looked at only when one is expected. A
    // count of 0 also shows that the form's placeholder tab, which a dialog without a record
    // keeps, has been removed.
    if (tabs) {
        QCOMPARE(tabWidget->tabText(0), QStringLiteral("Basic Settings"));
        QVERIFY(qobject_cast<BasicPage*>(tabWidget->widget(0)));
    }
    QCOMPARE(DlgAccess::basicPage(dlg) != nullptr, bool(flags & BasicPageFlag));
    // The dialog is not shown in this test, so isVisible() would be false for every child.
    // isHidden() still tells an explicitly hidden button from one that merely waits for its
    // window.
    QCOMPARE(child<QPushButton>(&dlg, "buttonLoad")->isHidden(), !fileButtons);
    QCOMPARE(child<QPushButton>(&dlg, "buttonSave")->isHidden(), !fileButtons);
    QCOMPARE(child<QLabel>(&dlg, "bannerFrame")->isHidden(), !banner);
    QCOMPARE(child<QComboBox>(&dlg, "presetList")->isEnabled(), presetEnabled);
    // Holds in the locked row too: LockPresetFlag disables the list but not the button beside it.
    QVERIFY(child<QPushButton>(&dlg, "presetButton")->isEnabled());
    QCOMPARE(fake.control->checkCalls, checks);
    QCOMPARE(child<QComboBox>(&dlg, "presetList")->currentText(), QStringLiteral("MPEG-2"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Quillbarrow MPEG-1/2 Audio Encoder Dialog"));
    QCOMPARE(DlgAccess::messages(dlg).infoWindow(), child<QTextEdit>(&dlg, "errorLog"));
    QCOMPARE(DlgAccess::loadDir(dlg), QStringLiteral("./"));
    QCOMPARE(DlgAccess::saveDir(dlg), QStringLiteral("./"));
    QVERIFY(tabWidget->acceptDrops());
    // Limited to rows without a check, since a check may write to this window.
    if (!checks)
        QVERIFY(child<QTextEdit>(&dlg, "errorLog")->toPlainText().isEmpty());
}

void DialogConstructionTest::initialCheckFillsInfoWindow()
{
    // The check runs inside the constructor, so its messages have to be queued before the dialog
    // exists.
    fake.addMessage("err_printf", "bitrate %d kbit/s is not allowed", FakeIntArg, 448);
    fake.addMessage("wrn_printf", "layer %d is unusual", FakeIntArg, 1);
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, FileButtonsFlag | ColouredMessagesFlag);
    // The first fill of the controls runs no check of its own.
    QCOMPARE(fake.control->checkCalls, 1);
    // The check must receive the record's preset and frequency, and zero and null for the reserved
    // arguments.
    QCOMPARE(fake.control->lastCheckPreset, MPA_PRESET_MPEG2);
    QCOMPARE(fake.control->lastCheckFrequency, 48000);
    QCOMPARE(fake.control->lastCheckReserved, 0);
    QVERIFY(!fake.control->lastCheckReservedPtr);

    const QList<ColouredLine> lines = colouredLines(child<QTextEdit>(&dlg, "errorLog"));
    // The order is the reverse of the queueing: the layer warning, added second, comes first in
    // yellow, and the bitrate error, added first, follows in red.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text, QStringLiteral("layer 1 is unusual"));
    QCOMPARE(lines[0].color, QColor(235, 192, 0));
    QCOMPARE(lines[1].text, QStringLiteral("bitrate 448 kbit/s is not allowed"));
    QCOMPARE(lines[1].color, QColor(235, 0, 0));
    // The info window is light on black.
    const QPalette palette = child<QTextEdit>(&dlg, "errorLog")->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(palette.color(group, QPalette::Base), QColor(Qt::black));
}

void DialogConstructionTest::constructionWithoutRecord()
{
    MPAEncoderDlg dlg(nullptr, BasicPageFlag | FileButtonsFlag);
    auto* presetList = child<QComboBox>(&dlg, "presetList");
    // The preset list, the style sheet and the icons do not depend on a record, so they must be
    // there even when the pointer is null.
    QCOMPARE(presetList->count(), 20);
    QVERIFY(!dlg.styleSheet().isEmpty());
    QVERIFY(!child<QPushButton>(&dlg, "buttonOk")->icon().isNull());
    // No page, no preset connections, the form's placeholder tab left in place.
    QVERIFY(!DlgAccess::basicPage(dlg));
    QCOMPARE(child<QTabWidget>(&dlg, "tabWidget")->count(), 1);
    // The spy is attached after construction, so it can count only what the activation below sets
    // off.
    QSignalSpy changes(&dlg, DlgAccess::stateChangedSignal());
    activate(presetList, QStringLiteral("MPEG-2 DVD"));
    QCOMPARE(changes.count(), 0);
    // FileButtonsFlag would normally bring one check, as the flag table shows; without a record
    // there is none.
    QCOMPARE(fake.control->checkCalls, 0);
    // With a record this directory is "./"; here it stays empty.
    QVERIFY(DlgAccess::loadDir(dlg).isEmpty());
    // OK without a record writes nowhere.
    dlg.slotAccept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void DialogConstructionTest::widthIsFixedAt400()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    QCOMPARE(dlg.minimumWidth(), 400);
    QCOMPARE(dlg.maximumWidth(), 400);
    QCOMPARE(dlg.minimumHeight(), 500);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Minimum and maximum width are equal, so 640 is cut to 400 and, further down, 200 is raised
    // to 400. The height of 600 lies above the minimum of 500 and is taken as asked.
    dlg.resize(640, 600);
    QCOMPARE(dlg.width(), 400);
    dlg.resize(200, 600);
    QCOMPARE(dlg.width(), 400);
    QCOMPARE(dlg.height(), 600);
}

void DialogConstructionTest::iconButtonsAreNamed()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, FileButtonsFlag);
    const QList<QPair<const char*, QString>> named{{"buttonLoad", "Load settings"},
                                                   {"buttonSave", "Save settings"},
                                                   {"buttonOk", "OK"},
                                                   {"buttonCancel", "Cancel"}};
    // These buttons show only an icon, so the accessible name is what a screen reader can announce
    // and the tooltip is what a mouse user can read.
    for (const auto& [name, text] : named) {
        auto* button = child<QPushButton>(&dlg, name);
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->accessibleName(), text);
        QCOMPARE(button->toolTip(), text);
    }
    auto* presetButton = child<QPushButton>(&dlg, "presetButton");
    QVERIFY(!presetButton->accessibleName().isEmpty());
    QCOMPARE(presetButton->toolTip(),
             QStringLiteral("Click this button to load/restore the default settings for "
                            "selected preset."));
    // A button without text has no & mnemonic to derive a shortcut from, so these have to be set
    // explicitly.
    QCOMPARE(child<QPushButton>(&dlg, "buttonLoad")->shortcut(), QKeySequence("Alt+L"));
    QCOMPARE(child<QPushButton>(&dlg, "buttonSave")->shortcut(), QKeySequence("Alt+S"));
    // The default button is the one that Enter presses from elsewhere in the dialog.
    QVERIFY(child<QPushButton>(&dlg, "buttonOk")->isDefault());
}

void DialogConstructionTest::tabKeyReachesPageBeforeButtons()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Keyboard focus is only given inside the active window, and it may arrive late, so the
    // comparison below keeps processing events until the list has it.
    QApplication::setActiveWindow(&dlg);
    child<QComboBox>(&dlg, "presetList")->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(&dlg, "presetList"));
    // The names of the widgets that Tab reaches, once round the dialog.
    QStringList reached;
    // The walk ends when Tab comes back to presetList, which is therefore not in the list. The
    // limit of 40 ends it if focus gets caught in a loop that leaves presetList out.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString name = QApplication::focusWidget()->objectName();
        if (name == QLatin1String("presetList"))
            break;
        reached.append(name);
    }
    const QStringList pageControls{"layerList",      "modeList",     "bitrateList",
                                   "psychList",      "emphasisList", "privateCheck",
                                   "copyrightCheck", "crcCheck",     "originalCheck"};
    // indexOf() gives -1 for a name that was not reached, so a missing layerList fails the next
    // comparison instead of passing unnoticed.
    const qsizetype first = reached.indexOf(QStringLiteral("layerList"));
    QVERIFY2(first > reached.indexOf(QStringLiteral("buttonSave")), qPrintable(reached.join(' ')));
    // Takes nine names in a row from layerList on, so a wrong order fails, and so does a stray
    // stop between two page controls.
    QCOMPARE(reached.mid(first, pageControls.size()), pageControls);
    // Cancel and OK close the round, after the page.
    const qsizetype cancel = reached.indexOf(QStringLiteral("buttonCancel"));
    QVERIFY2(cancel > first, qPrintable(reached.join(' ')));
    QVERIFY2(reached.indexOf(QStringLiteral("buttonOk")) > cancel, qPrintable(reached.join(' ')));
}

QTEST_MAIN(DialogConstructionTest)
#include "tst_dialog_construction.moc"
