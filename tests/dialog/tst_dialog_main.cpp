// SPDX-License-Identifier: MIT
// MPAEncoderDlg: construction under its flags, the state exchange between the working copy and
// the controls, presets, OK and Cancel, and the skins.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "presets.h"
#include "dialog_test_support.h"

// Runs an encoder settings dialog against a fake encoder and checks what each user action does to
// the dialog's working copy of the host's record. Most tests follow one path: build a record,
// construct the dialog on it, act on a control or send a change set, then read the working copy,
// the fake's call counters and the controls. Changes travel as a ConfigState of key and value
// pairs, and controls are refreshed from the working copy. The host's record is expected to change
// only when OK passes its check. The fake is shared by all tests, so its counters must be reset
// before each one.
class DialogMainTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void constructionFollowsFlags_data();
    void constructionFollowsFlags();
    void initialCheckFillsInfoWindow();
    void constructionWithoutRecord();
    void presetListShowsTwentyPresetsByName();
    void widthIsFixedAt400();
    void iconButtonsAreNamed();
    void tabKeyReachesPageBeforeButtons();

    void userActionTravelsUpAndBack_data();
    void userActionTravelsUpAndBack();
    void keyboardChoiceIsOneChangeSet();
    void bitrateIndexRule_data();
    void bitrateIndexRule();
    void unmatchedBitrateKeepsIndex();
    void emptyBitrateIndexShowsNoRow();
    void changeSetWithoutKnownKeyChangesNothing();

    void choosingPresetChangesOnlyAudioType();
    void activatingCurrentPresetStillChecks();
    void restorePresetFillsDefaults();
    void restoreWinsOverOtherKeys();
    void restoreWithoutCurrentPresetUsesMpeg1();
    void unknownPresetNameGivesMpeg1();
    void lockedPresetList();
    void streamTypeNormalisation_data();
    void streamTypeNormalisation();
    void hostStreamTypeIsNormalised_data();
    void hostStreamTypeIsNormalised();
    void normalisedTwiceOverTwoRefreshes();

    void cancelLeavesHostRecord();
    void escapeRejects();
    void okCopiesOnlyEncoderBlock();
    void okWaitsForPassingCheck();
    void returnPressesOk();

    void skinsReplaceWhole();
    void skinKeysWorkFromChildControls();
    void buttonSizesFollowSkin();
    void hiddenBannerStaysHiddenInBothSkins();
    void metalThenDefaultRestoresLayout();

private:
    // Shared by every test. It is declared before the guard, and members are destroyed in reverse
    // order, so the fake outlives the guard even if cleanupTestCase has not run.
    FakeEncoder fake;
    std::unique_ptr<BindingGuard> binding;
};

// Runs once before all tests. The library is opened first, the guard is created second, and
// isBound is asked last, because the tests rely on the dialog's calls reaching the fake. A failing
// QVERIFY here makes Qt Test skip the test functions instead of running them without an encoder.
void DialogMainTest::initTestCase()
{
    QVERIFY2(fake.open(), "the stand-in encoder library is not on the library path");
    binding = std::make_unique<BindingGuard>();
    QVERIFY(fake.isBound());
}

// Qt Test calls this before every test function and again before every data row. The tests compare
// exact call counts such as one check, and some leave a verdict, messages or default values
// behind. restoreWinsOverOtherKeys, for instance, expects all-zero defaults although
// restorePresetFillsDefaults has set them earlier in the same run.
void DialogMainTest::init()
{
    fake.reset();
}

// Drops the guard while the fake is still alive, and before the test object itself is destroyed.
void DialogMainTest::cleanupTestCase()
{
    binding.reset();
}

// Each row gives a flag combination and what construction must show for it. The rows mostly set
// one flag at a time, so a failing row names the flag at fault.
void DialogMainTest::constructionFollowsFlags_data()
{
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<bool>("fileButtons");
    QTest::addColumn<bool>("banner");
    QTest::addColumn<bool>("presetEnabled");
    QTest::addColumn<int>("checks");

    QTest::newRow("flags 0: nothing but the preset list") << 0u << 0 << false << true << true << 0;
    QTest::newRow("basic page tab") << unsigned(BasicPageFlag) << 1 << false << true << true << 0;
    // The first check is tied to the file buttons: this row expects one call, the next turns it
    // off with NoInitialCheckFlag, and the one after shows that this flag alone makes no
    // difference. The other rows without FileButtonsFlag expect no check either.
    QTest::newRow("file buttons run the first check")
        << unsigned(FileButtonsFlag) << 0 << true << true << true << 1;
    QTest::newRow("file buttons without the first check")
        << unsigned(FileButtonsFlag | NoInitialCheckFlag) << 0 << true << true << true << 0;
    QTest::newRow("no first check without file buttons")
        << unsigned(NoInitialCheckFlag) << 0 << false << true << true << 0;
    QTest::newRow("banner hidden") << unsigned(HideBannerFlag) << 0 << false << false << true << 0;
    QTest::newRow("preset locked") << unsigned(LockPresetFlag) << 0 << false << true << false << 0;
    // NoInitialCheckFlag is left out of this combination, which is why one check is still
    // expected.
    QTest::newRow("everything") << unsigned(BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag |
                                            HideBannerFlag | LockPresetFlag)
                                << 1 << true << false << false << 1;
}

// Constructs the dialog without showing it and compares its parts with the row. The last lines
// cover what must hold under every flag combination: the title, the preset name, the load and save
// folders, and the info window pointer.
void DialogMainTest::constructionFollowsFlags()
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
    if (tabs) {
        QCOMPARE(tabWidget->tabText(0), QStringLiteral("Basic Settings"));
        QVERIFY(qobject_cast<BasicPage*>(tabWidget->widget(0)));
    }
    QCOMPARE(DlgAccess::basicPage(dlg) != nullptr, bool(flags & BasicPageFlag));
    // isHidden reports an explicit hide and works on a dialog that was never shown. isVisible
    // would be false for every child here and could not tell the rows apart.
    QCOMPARE(child<QPushButton>(&dlg, "buttonLoad")->isHidden(), !fileButtons);
    QCOMPARE(child<QPushButton>(&dlg, "buttonSave")->isHidden(), !fileButtons);
    QCOMPARE(child<QLabel>(&dlg, "bannerFrame")->isHidden(), !banner);
    QCOMPARE(child<QComboBox>(&dlg, "presetList")->isEnabled(), presetEnabled);
    // The button has to stay usable in the rows with LockPresetFlag too: locking applies to the
    // choice of preset, not to restoring its defaults.
    QVERIFY(child<QPushButton>(&dlg, "presetButton")->isEnabled());
    QCOMPARE(fake.control->checkCalls, checks);
    QCOMPARE(child<QComboBox>(&dlg, "presetList")->currentText(), QStringLiteral("MPEG-2"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Quillbarrow MPEG-1/2 Audio Encoder Dialog"));
    // infoWindow is reached from outside the dialog object, so construction has to point it at
    // this dialog's own text box. A pointer left from an earlier row would fail here.
    QCOMPARE(infoWindow.data(), child<QTextEdit>(&dlg, "errorLog"));
    QCOMPARE(DlgAccess::loadDir(dlg), QStringLiteral("./"));
    QCOMPARE(DlgAccess::saveDir(dlg), QStringLiteral("./"));
    QVERIFY(tabWidget->acceptDrops());
    if (!checks)
        QVERIFY(child<QTextEdit>(&dlg, "errorLog")->toPlainText().isEmpty());
}

// Queues two messages before construction, so that the check run by the constructor delivers them,
// and then reads text and colour back from the info window.
void DialogMainTest::initialCheckFillsInfoWindow()
{
    fake.addMessage("err_printf", "bitrate %d kbit/s is not allowed", FakeIntArg, 448);
    fake.addMessage("wrn_printf", "layer %d is unusual", FakeIntArg, 1);
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, FileButtonsFlag | ColouredMessagesFlag);
    // The first fill of the controls runs no check of its own.
    QCOMPARE(fake.control->checkCalls, 1);
    // The check must get its values from the host's record: preset MPEG-2 and 48000 Hz. The
    // reserved arguments have to be zero and null.
    QCOMPARE(fake.control->lastCheckPreset, MPA_PRESET_MPEG2);
    QCOMPARE(fake.control->lastCheckFrequency, 48000);
    QCOMPARE(fake.control->lastCheckReserved, 0);
    QVERIFY(!fake.control->lastCheckReservedPtr);

    const QList<ColouredLine> lines = colouredLines(child<QTextEdit>(&dlg, "errorLog"));
    QCOMPARE(lines.size(), 2);
    // The warning was queued second but stands first, so the window shows the two messages in the
    // reverse of the order they were added. The colours are tied to the kind of message: yellow
    // for wrn_printf, red for err_printf.
    QCOMPARE(lines[0].text, QStringLiteral("layer 1 is unusual"));
    QCOMPARE(lines[0].color, QColor(235, 192, 0));
    QCOMPARE(lines[1].text, QStringLiteral("bitrate 448 kbit/s is not allowed"));
    QCOMPARE(lines[1].color, QColor(235, 0, 0));
    // The info window is light on black.
    const QPalette palette = child<QTextEdit>(&dlg, "errorLog")->palette();
    // A palette holds separate colours for the active, inactive and disabled state, so a
    // background set for only one group would change when the dialog loses focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(palette.color(group, QPalette::Base), QColor(Qt::black));
}

// A null record is a legal argument. The dialog still gets its preset names, skin and icons, but
// BasicPageFlag and FileButtonsFlag have no effect on the page or the first check.
void DialogMainTest::constructionWithoutRecord()
{
    MPAEncoderDlg dlg(nullptr, BasicPageFlag | FileButtonsFlag);
    auto* presetList = child<QComboBox>(&dlg, "presetList");
    QCOMPARE(presetList->count(), 20);
    QVERIFY(!dlg.styleSheet().isEmpty());
    QVERIFY(!child<QPushButton>(&dlg, "buttonOk")->icon().isNull());
    // No page, no preset connections, the form's placeholder tab left in place.
    QVERIFY(!DlgAccess::basicPage(dlg));
    QCOMPARE(child<QTabWidget>(&dlg, "tabWidget")->count(), 1);
    // The spy is attached after construction, so it counts only what the preset choice below
    // causes. The expected count is zero, since choosing a preset has no record to act on.
    QSignalSpy changes(&dlg, DlgAccess::stateChangedSignal());
    activate(presetList, QStringLiteral("MPEG-2 DVD"));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(fake.control->checkCalls, 0);
    QVERIFY(DlgAccess::loadDir(dlg).isEmpty());
    // OK without a record writes nowhere.
    dlg.slotAccept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

// Pins both the visible names and the numbers behind them. Adding or renaming a preset means
// changing the two lists here together.
void DialogMainTest::presetListShowsTwentyPresetsByName()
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
    // The numbers stand in the same order as the names above: 44 belongs to AVC HD, 0 to MPEG-1, 4
    // to MPEG-2 DVD and 3 to MPEG-2 SuperVCD. They are what ends up in audio_type, so they have to
    // match exactly.
    const QList<int32_t> numbers{44, 0, 13, 15, 1,  2,  11, 12, 27, 24,
                                 23, 8, 4,  14, 10, 25, 18, 19, 9,  3};
    QCOMPARE(DlgAccess::presetIds(dlg).values(), numbers);
    // The control keys map each sending control to the key its change is filed under. The list and
    // the button both send a preset name, and only the key tells a plain choice from a restore.
    QCOMPARE(DlgAccess::controlKeys(dlg).value(child<QComboBox>(&dlg, "presetList")),
             StateKey::AudioType);
    QCOMPARE(DlgAccess::controlKeys(dlg).value(child<QPushButton>(&dlg, "presetButton")),
             StateKey::RestorePreset);
}

// Equal minimum and maximum width make Qt clamp any resize: asking for 640 or for 200 both give
// 400. The height is free above its minimum of 500, so 600 is taken as asked.
void DialogMainTest::widthIsFixedAt400()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    QCOMPARE(dlg.minimumWidth(), 400);
    QCOMPARE(dlg.maximumWidth(), 400);
    QCOMPARE(dlg.minimumHeight(), 500);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.resize(640, 600);
    QCOMPARE(dlg.width(), 400);
    dlg.resize(200, 600);
    QCOMPARE(dlg.width(), 400);
    QCOMPARE(dlg.height(), 600);
}

// These buttons show an icon and no text, so the accessible name is what a screen reader can
// announce and the tool tip is what a user can read. Both must be set by hand.
void DialogMainTest::iconButtonsAreNamed()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, FileButtonsFlag);
    const QList<QPair<const char*, QString>> named{{"buttonLoad", "Load settings"},
                                                   {"buttonSave", "Save settings"},
                                                   {"buttonOk", "OK"},
                                                   {"buttonCancel", "Cancel"}};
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
    // QAbstractButton takes a shortcut from an ampersand in its text and replaces the shortcut
    // whenever the text is set. With empty text these two have to be set explicitly, after any
    // call to setText.
    QCOMPARE(child<QPushButton>(&dlg, "buttonLoad")->shortcut(), QKeySequence("Alt+L"));
    QCOMPARE(child<QPushButton>(&dlg, "buttonSave")->shortcut(), QKeySequence("Alt+S"));
    QVERIFY(child<QPushButton>(&dlg, "buttonOk")->isDefault());
}

// Walks the real focus chain with Tab key presses, starting at the preset list, and checks the
// order in which the widgets are reached: file buttons, page controls, Cancel, OK.
void DialogMainTest::tabKeyReachesPageBeforeButtons()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QApplication::setActiveWindow(&dlg);
    child<QComboBox>(&dlg, "presetList")->setFocus();
    // Window activation and focus arrive through the event loop, so the test waits for them. The
    // loop below sends keys to the focus widget and would dereference null if there were none.
    QTRY_COMPARE(QApplication::focusWidget(), child<QComboBox>(&dlg, "presetList"));
    // The names of the widgets that Tab reaches, once round the dialog.
    QStringList reached;
    // The walk normally ends when focus is back at the preset list, which is not recorded. The
    // limit of 40 keeps a chain that never returns there from hanging the test.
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
    const qsizetype first = reached.indexOf(QStringLiteral("layerList"));
    // indexOf gives -1 for a name that was not reached. If layerList is missing, first is -1 and
    // cannot be greater than any index, so the check fails and prints the names that were reached.
    QVERIFY2(first > reached.indexOf(QStringLiteral("buttonSave")), qPrintable(reached.join(' ')));
    // The nine page controls must follow each other without a gap, in this order, so an extra
    // focusable widget between them fails the test as well.
    QCOMPARE(reached.mid(first, pageControls.size()), pageControls);
    // Cancel and OK close the round, after the page.
    const qsizetype cancel = reached.indexOf(QStringLiteral("buttonCancel"));
    QVERIFY2(cancel > first, qPrintable(reached.join(' ')));
    QVERIFY2(reached.indexOf(QStringLiteral("buttonOk")) > cancel, qPrintable(reached.join(' ')));
}

// Each row is one user action: the control, the text to choose, and the field and value it must
// produce. Lists on the page store numbers, not texts: Joint Stereo is 1, Dual Channel 2, Mono 3.
void DialogMainTest::userActionTravelsUpAndBack_data()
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
    // The stored bitrate is a one-based index into the list of the current layer and frequency,
    // not a rate. At 48 kHz in Layer II, 256 is the twelfth rate and 32 the first.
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

// Follows one action the whole way round: the control makes the page emit a change set, the dialog
// applies it to the working copy and runs a check, and the refreshed control shows the result.
void DialogMainTest::userActionTravelsUpAndBack()
{
    QFETCH(QString, control);
    QFETCH(QString, choice);
    QFETCH(QString, field);
    QFETCH(int, value);

    MPASettings record = hostRecord();
    // Start values that none of the rows choose: index 5 is neither 12 nor 1, and model 1 is not
    // model 2. An action that had no effect would otherwise pass unnoticed.
    record.audio_bitrate = 5;
    record.psych_model = 1;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    BasicPage* page = DlgAccess::basicPage(dlg);
    QSignalSpy up(page, &BasicPage::stateChanged);
    const MPASettings before = DlgAccess::settings(dlg);

    QWidget* widget = dlg.findChild<QWidget*>(control);
    QVERIFY(widget);
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
        // Makes sure the text exists in the list before it is activated; on failure the message
        // shows the entries that do.
        QVERIFY2(list->findText(choice) >= 0, qPrintable(itemTexts(list).join(", ")));
        activate(list, choice);
    } else {
        qobject_cast<QCheckBox*>(widget)->click();
    }

    // One change set holding the one entry, applied, checked once.
    QCOMPARE(up.count(), 1);
    const auto change = up.at(0).at(0).value<ConfigState>();
    QCOMPARE(change.size(), 1);
    QCOMPARE(fieldValue(DlgAccess::settings(dlg), field), value);
    QCOMPARE(fake.control->checkCalls, 1);
    // Nothing else of the working copy moved.
    MPASettings expected = before;
    MPASettings after = DlgAccess::settings(dlg);
    // The first 36 bytes are the nine 32-bit fields that the controls edit. Copying them over
    // makes both records equal there, so the memcmp after it compares everything behind them. The
    // nine fields themselves are compared one by one in the loop, leaving out the one that was
    // meant to change.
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
    // Refreshing the controls sets their values from code. If that raised another change set,
    // every refresh would trigger an update and a further refresh, so the count has to stay at 1.
    DlgAccess::updateControls(dlg);
    QCOMPARE(up.count(), 1);
}

// Choosing with the arrow key takes a different route through QComboBox than picking an entry from
// the popup, yet it must give exactly one change set. Down moves one row from the start value to
// Joint Stereo, stored as 1.
void DialogMainTest::keyboardChoiceIsOneChangeSet()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* modeList = child<QComboBox>(&dlg, "modeList");
    QSignalSpy up(DlgAccess::basicPage(dlg), &BasicPage::stateChanged);
    modeList->setFocus();
    QTest::keyClick(modeList, Qt::Key_Down);
    QCOMPARE(up.count(), 1);
    QCOMPARE(up.at(0).at(0).value<ConfigState>().value(StateKey::Mode).toString(),
             QStringLiteral("Joint Stereo"));
    QCOMPARE(DlgAccess::settings(dlg).audio_mode, 1);
    QCOMPARE(modeList->currentText(), QStringLiteral("Joint Stereo"));
}

// The list shown depends on layer and frequency, and the same index means different rates: at 48
// kHz index 12 is 384 in Layer 1 and 256 in Layer 2. The rows at 16, 22.05 and 24 kHz use the
// lower lists, while 8 kHz and layer 0 pin the fallback choices.
void DialogMainTest::bitrateIndexRule_data()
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
    QTest::newRow("layer 0 reads as Layer 2") << 44100 << 0 << 13 << "320"
                                              << "32"
                                              << "384";
}

void DialogMainTest::bitrateIndexRule()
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
    // Each list has 14 rows, and index n is shown at row n - 1. Index 14 is therefore the last
    // row, as in the 22.05 kHz rows where the shown rate equals the last one.
    QCOMPARE(bitrateList->count(), 14);
    QCOMPARE(bitrateList->itemText(0), first);
    QCOMPARE(bitrateList->itemText(13), last);
}

// Sends change sets straight to the dialog to reach combinations that the controls cannot produce
// in one action. The steps build on each other: each one starts from the working copy that the
// previous one left.
void DialogMainTest::unmatchedBitrateKeepsIndex()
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
    both.insert(StateKey::Bitrate, QStringLiteral("448"));
    // 448 exists in the Layer 1 list as entry 14 but not in the Layer 2 list. Looked up before the
    // layer was applied, it would find nothing and the index would stay at 12.
    DlgAccess::sendChange(dlg, both);
    QCOMPARE(DlgAccess::settings(dlg).audio_layer, 1);
    QCOMPARE(DlgAccess::settings(dlg).audio_bitrate, 14);

    // So is a frequency that comes with it.
    ConfigState lsf;
    lsf.insert(StateKey::AudioFrequency, 24000);
    lsf.insert(StateKey::Bitrate, QStringLiteral("144"));
    // The layer is still 1 from the step before. At 24 kHz its list has 144 as entry 9; the 48 kHz
    // list has no 144, so the frequency must be applied before the bitrate is looked up.
    DlgAccess::sendChange(dlg, lsf);
    QCOMPARE(DlgAccess::settings(dlg).audio_frequency, 24000);
    QCOMPARE(DlgAccess::settings(dlg).audio_bitrate, 9);

    ConfigState notANumber;
    notANumber.insert(StateKey::AudioFrequency, QStringLiteral("fast"));
    DlgAccess::sendChange(dlg, notANumber);
    // Text that does not convert to a number is stored as 0 and not ignored, so the previous 24000
    // is lost.
    QCOMPARE(DlgAccess::settings(dlg).audio_frequency, 0);
}

// Index 0 has no row, so the list shows no selection. Changing the mode must not write anything
// from that empty list back: the index stays 0 until the user picks a rate, here 192, which is
// entry 10 of the Layer II list.
void DialogMainTest::emptyBitrateIndexShowsNoRow()
{
    MPASettings record = hostRecord();
    record.audio_bitrate = 0;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    auto* bitrateList = child<QComboBox>(&dlg, "bitrateList");
    QCOMPARE(bitrateList->currentIndex(), -1);
    ConfigState mode;
    mode.insert(StateKey::Mode, QStringLiteral("Mono"));
    DlgAccess::sendChange(dlg, mode);
    QCOMPARE(DlgAccess::settings(dlg).audio_bitrate, 0);
    QCOMPARE(bitrateList->currentIndex(), -1);
    activate(bitrateList, QStringLiteral("192"));
    QCOMPARE(DlgAccess::settings(dlg).audio_bitrate, 10);
}

// Unknown keys are skipped one by one, and the whole working copy must stay the same byte for
// byte. The check runs all the same: every change set leads to one, whether or not it changed a
// field.
void DialogMainTest::changeSetWithoutKnownKeyChangesNothing()
{
    MPASettings record = patternedRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    const MPASettings before = DlgAccess::settings(dlg);
    ConfigState unknown;
    unknown.insert(QString(), QStringLiteral("Mono"));
    unknown.insert(QStringLiteral("layer"), QStringLiteral("Layer 1")); // keys are exact
    DlgAccess::sendChange(dlg, unknown);
    QCOMPARE(std::memcmp(&before, &DlgAccess::settings(dlg), sizeof before), 0);
    QCOMPARE(fake.control->checkCalls, 1);

    // A preset slot called other than by its control carries the empty key.
    QSignalSpy changes(&dlg, DlgAccess::stateChangedSignal());
    dlg.slotChangePreset(QStringLiteral("MPEG-2 DVD"));
    QCOMPARE(changes.count(), 1);
    QVERIFY(changes.at(0).at(0).value<ConfigState>().contains(QString()));
    QCOMPARE(DlgAccess::settings(dlg).audio_type, before.audio_type);
}

// Choosing a preset sets the target that the settings are checked against and leaves the encoder
// settings alone, so Layer 1 survives. Only the restore button asks the encoder for defaults,
// hence zero default calls at the end.
void DialogMainTest::choosingPresetChangesOnlyAudioType()
{
    MPASettings record = hostRecord();
    record.audio_layer = 1;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    const MPASettings before = DlgAccess::settings(dlg);
    QSignalSpy changes(&dlg, DlgAccess::stateChangedSignal());
    activate(child<QComboBox>(&dlg, "presetList"), QStringLiteral("MPEG-2 DVD"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<ConfigState>().value(StateKey::AudioType).toString(),
             QStringLiteral("MPEG-2 DVD"));
    QCOMPARE(DlgAccess::settings(dlg).audio_type, MPA_PRESET_MPEG2_DVD);
    QCOMPARE(std::memcmp(&before, &DlgAccess::settings(dlg), MPA_ENCODER_BLOCK_SIZE), 0);
    QCOMPARE(child<QComboBox>(&dlg, "layerList")->currentText(), QStringLiteral("Layer 1"));
    QCOMPARE(fake.control->checkCalls, 1);
    QCOMPARE(fake.control->lastCheckPreset, MPA_PRESET_MPEG2_DVD);
    QCOMPARE(fake.control->lastCheckLayer, 1);
    QCOMPARE(fake.control->defaultsCalls, 0);
}

// Picking the entry that is already selected changes no value, but it still runs a check, so the
// user can ask for a fresh verdict this way.
void DialogMainTest::activatingCurrentPresetStillChecks()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    auto* presetList = child<QComboBox>(&dlg, "presetList");
    activate(presetList, presetList->currentText());
    QCOMPARE(fake.control->checkCalls, 1);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, MPA_PRESET_MPEG2);
}

void DialogMainTest::restorePresetFillsDefaults()
{
    const int32_t defaults[9] = {3, 1, 1, 6, 1, 1, 1, 0, 1};
    std::memcpy(fake.control->defaults, defaults, sizeof defaults);
    // A recognisable byte for the rest of the block, so the test can see that encoder_private is
    // filled as well and not only the nine visible fields.
    fake.control->defaultsFill = 0x5a;

    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    activate(child<QComboBox>(&dlg, "presetList"), QStringLiteral("MPEG-1 VideoCD"));
    QCOMPARE(fake.control->checkCalls, 1);
    QSignalSpy changes(&dlg, DlgAccess::stateChangedSignal());
    QTest::mouseClick(child<QPushButton>(&dlg, "presetButton"), Qt::LeftButton);

    QCOMPARE(changes.count(), 1);
    const auto change = changes.at(0).at(0).value<ConfigState>();
    QCOMPARE(change.size(), 1);
    QCOMPARE(change.value(StateKey::RestorePreset).toString(), QStringLiteral("MPEG-1 VideoCD"));
    QCOMPARE(fake.control->defaultsCalls, 1);
    QCOMPARE(fake.control->lastDefaultsPreset, MPA_PRESET_MPEG1_VCD);
    // One check came from choosing the preset and one from the restore, which must be checked
    // again because the encoder fields have changed.
    QCOMPARE(fake.control->checkCalls, 2);
    const MPASettings& s = DlgAccess::settings(dlg);
    QCOMPARE(std::memcmp(&s, defaults, sizeof defaults), 0);
    QCOMPARE(s.encoder_private[100], uint8_t(0x5a));
    QCOMPARE(s.audio_type, MPA_PRESET_MPEG1_VCD);
    // The frequency lies outside the defaults, so the host's 48000 has to survive a restore.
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

// When a change set holds RestorePreset, the other keys in it are ignored: the type becomes MPEG-2
// DVD and not AVC HD.
void DialogMainTest::restoreWinsOverOtherKeys()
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

void DialogMainTest::restoreWithoutCurrentPresetUsesMpeg1()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    auto* presetList = child<QComboBox>(&dlg, "presetList");
    // Setting the index from code does not count as a user choice, so no change set is sent here.
    // The button then finds no current name, and an empty name is treated like an unknown one:
    // MPEG-1.
    presetList->setCurrentIndex(-1);
    QTest::mouseClick(child<QPushButton>(&dlg, "presetButton"), Qt::LeftButton);
    QCOMPARE(fake.control->lastDefaultsPreset, MPA_PRESET_MPEG1);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, MPA_PRESET_MPEG1);
    QCOMPARE(presetList->currentText(), QStringLiteral("MPEG-1"));
}

// Names are matched with their exact case, so the lower-case spelling is not found. The type falls
// back to MPEG-1 instead of keeping the previous one.
void DialogMainTest::unknownPresetNameGivesMpeg1()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    ConfigState change;
    change.insert(StateKey::AudioType, QStringLiteral("mpeg-2 dvd"));
    DlgAccess::sendChange(dlg, change);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, MPA_PRESET_MPEG1);
    QCOMPARE(child<QComboBox>(&dlg, "presetList")->currentText(), QStringLiteral("MPEG-1"));
}

// Each change refreshes the controls, and a refresh must not enable the list again. The lock is
// therefore checked after a restore and again after a mode change.
void DialogMainTest::lockedPresetList()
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

void DialogMainTest::streamTypeNormalisation_data()
{
    QTest::addColumn<int>("streamType");
    QTest::addColumn<int>("preset");
    // Pairs of stream type and resulting preset number. Some results are inputs themselves: 4116
    // gives 16, and 16 gives 14, so applying the function twice can differ from applying it once.
    // Numbers without an entry of their own, such as 7, -1 and 0x7fffffff, give 2, which is
    // MPEG-2.
    const QList<QPair<int, int>> table{
        {16, 14},    {17, 15},    {20, 23},   {21, 23},   {23, 23},   {26, 27},   {4096, 1},
        {4097, 3},   {4112, 4},   {4113, 13}, {4114, 14}, {4115, 15}, {4116, 16}, {4117, 17},
        {4128, 8},   {4129, 9},   {4130, 10}, {4131, 11}, {4132, 12}, {4133, 24}, {4144, 18},
        {4145, 19},  {4160, 20},  {4161, 21}, {4162, 22}, {4163, 23}, {8192, 25}, {10240, 44},
        {12288, 26}, {12289, 27}, {7, 2},     {-1, 2},    {0, 2},     {4118, 2},  {0x7fffffff, 2}};
    for (const auto& [type, preset] : table)
        QTest::addRow("%d", type) << type << preset;
}

// Tests the bare function. It maps 0 to 2 although 0 is the number of the MPEG-1 preset, and other
// tests keep 0 in the working copy across a refresh, so the dialog must not pass numbers already
// in its preset list through it.
void DialogMainTest::streamTypeNormalisation()
{
    QFETCH(int, streamType);
    QFETCH(int, preset);
    QCOMPARE(normalizeStreamType(streamType), preset);
}

// The same mapping seen through the dialog. The row for 4116 ends at 14 because construction
// normalises twice; a change in the number of refreshes during construction would show up here.
void DialogMainTest::hostStreamTypeIsNormalised_data()
{
    QTest::addColumn<int>("streamType");
    QTest::addColumn<int>("workingType");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a preset number stays") << 25 << 25 << "MPEG-2 HD DVD";
    QTest::newRow("4096 is VideoCD") << 4096 << 1 << "MPEG-1 VideoCD";
    QTest::newRow("unlisted 7 is MPEG-2") << 7 << 2 << "MPEG-2";
    QTest::newRow("4116 to 16 to 14 over construction") << 4116 << 14 << "MPEG-2 DVD-VR";
    QTest::newRow("10240 is AVC HD") << 10240 << 44 << "AVC HD";
}

void DialogMainTest::hostStreamTypeIsNormalised()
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

// Takes the two steps apart. After the first refresh the type is 16, which has no entry in the
// preset list, so no row is selected. The second refresh turns it into 14 and finds MPEG-2 DVD-VR.
void DialogMainTest::normalisedTwiceOverTwoRefreshes()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    auto* presetList = child<QComboBox>(&dlg, "presetList");
    // As a loaded file would leave it: once per refresh, 4116 to 16, then 16 to 14.
    DlgAccess::settings(dlg).audio_type = 4116;
    DlgAccess::updateControls(dlg);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, 16);
    QCOMPARE(presetList->currentIndex(), -1);
    DlgAccess::updateControls(dlg);
    QCOMPARE(DlgAccess::settings(dlg).audio_type, 14);
    QCOMPARE(presetList->currentText(), QStringLiteral("MPEG-2 DVD-VR"));
}

// Changes fields through lists, a preset restore and a check box before cancelling, then compares
// the whole host record with a copy taken beforehand. Nothing may be written to it before OK.
void DialogMainTest::cancelLeavesHostRecord()
{
    MPASettings record = patternedRecord();
    const MPASettings original = record;
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    // open returns at once, unlike exec, so the test can go on working the dialog while it is
    // shown modally.
    dlg.open();
    activate(child<QComboBox>(&dlg, "modeList"), QStringLiteral("Mono"));
    activate(child<QComboBox>(&dlg, "presetList"), QStringLiteral("MPEG-2 DVD"));
    QTest::mouseClick(child<QPushButton>(&dlg, "presetButton"), Qt::LeftButton);
    child<QCheckBox>(&dlg, "originalCheck")->click();
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonCancel"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(std::memcmp(&record, &original, sizeof record), 0);
}

void DialogMainTest::escapeRejects()
{
    MPASettings record = patternedRecord();
    const MPASettings original = record;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    dlg.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    activate(child<QComboBox>(&dlg, "modeList"), QStringLiteral("Mono"));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(std::memcmp(&record, &original, sizeof record), 0);
}

// OK writes back the first MPA_ENCODER_BLOCK_SIZE bytes of the working copy only. The preset is
// chosen and restored first so that both parts of the working copy differ from the host's record;
// otherwise copying too much would go unnoticed.
void DialogMainTest::okCopiesOnlyEncoderBlock()
{
    const int32_t defaults[9] = {1, 1, 2, 9, 0, 0, 1, 1, 0};
    std::memcpy(fake.control->defaults, defaults, sizeof defaults);
    fake.control->defaultsFill = 0xc3;
    MPASettings record = patternedRecord();
    const MPASettings original = record;
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    dlg.open();
    activate(child<QComboBox>(&dlg, "presetList"), QStringLiteral("MPEG-2 DVD"));
    QTest::mouseClick(child<QPushButton>(&dlg, "presetButton"), Qt::LeftButton);
    activate(child<QComboBox>(&dlg, "modeList"), QStringLiteral("Mono"));
    const MPASettings working = DlgAccess::settings(dlg);
    QCOMPARE(working.audio_type, MPA_PRESET_MPEG2_DVD);

    QTest::mouseClick(child<QPushButton>(&dlg, "buttonOk"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(std::memcmp(&record, &working, MPA_ENCODER_BLOCK_SIZE), 0);
    QCOMPARE(record.audio_mode, 3);
    // Everything behind the encoder block must still hold the host's bytes. audio_type lies there,
    // so the host keeps MPEG-2 although the user worked with MPEG-2 DVD.
    QCOMPARE(std::memcmp(reinterpret_cast<const char*>(&record) + MPA_ENCODER_BLOCK_SIZE,
                         reinterpret_cast<const char*>(&original) + MPA_ENCODER_BLOCK_SIZE,
                         MPA_SETTINGS_SIZE - MPA_ENCODER_BLOCK_SIZE),
             0);
    QCOMPARE(record.audio_type, MPA_PRESET_MPEG2);
}

// A verdict other than 0 means the check failed: OK then keeps the dialog open and leaves the
// host's record alone. Once the verdict is 0, the same click closes the dialog and copies the
// settings.
void DialogMainTest::okWaitsForPassingCheck()
{
    fake.control->verdict = 1;
    fake.addMessage("err_printf", "Layer %d is not allowed for this target", FakeIntArg, 1);
    MPASettings record = hostRecord();
    const MPASettings original = record;
    MPAEncoderDlg dlg(&record, BasicPageFlag | ColouredMessagesFlag);
    dlg.open();
    activate(child<QComboBox>(&dlg, "modeList"), QStringLiteral("Mono"));
    const int checks = fake.control->checkCalls;
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonOk"), Qt::LeftButton);
    QCOMPARE(fake.control->checkCalls, checks + 1);
    QVERIFY(dlg.isVisible());
    QCOMPARE(std::memcmp(&record, &original, sizeof record), 0);
    // Two checks have delivered this message by now, one for the mode change and one for OK, yet
    // it stands there once: a new check replaces the old text.
    QCOMPARE(child<QTextEdit>(&dlg, "errorLog")->toPlainText().trimmed(),
             QStringLiteral("Layer 1 is not allowed for this target"));

    fake.control->verdict = 0;
    fake.control->messageCount = 0;
    QTest::mouseClick(child<QPushButton>(&dlg, "buttonOk"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(record.audio_mode, 3);
}

// Focus is on the dialog itself, so Return goes to the default button. One check shows that OK was
// pressed, and zero default calls show that Return did not reach the preset button instead.
void DialogMainTest::returnPressesOk()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    dlg.open();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.setFocus();
    QTest::keyClick(&dlg, Qt::Key_Return);
    QCOMPARE(fake.control->checkCalls, 1);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(fake.control->defaultsCalls, 0);
}

namespace {
// Reads a skin from the compiled-in resources, the text the dialog is expected to use unchanged. A
// missing resource gives an empty string, so a caller comparing with it should first make sure
// that it is not empty.
QString skinText(const char* name)
{
    QFile file(QStringLiteral(":/dlg_mpa/skins/%1.qss").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}
} // namespace

// F6 selects metal and F5 selects default; they do not toggle, so a second F6 changes nothing.
// Comparing the complete text shows that a skin replaces the previous one and is not appended to
// it.
void DialogMainTest::skinsReplaceWhole()
{
    const QString defaultSkin = skinText("default");
    const QString metalSkin = skinText("metal");
    QVERIFY(!defaultSkin.isEmpty());
    QVERIFY(!metalSkin.isEmpty());

    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    const QString initial = dlg.styleSheet();
    QCOMPARE(initial, defaultSkin);
    QTest::keyClick(&dlg, Qt::Key_F6);
    QCOMPARE(dlg.styleSheet(), metalSkin);
    QTest::keyClick(&dlg, Qt::Key_F6);
    QCOMPARE(dlg.styleSheet(), metalSkin);
    QTest::keyClick(&dlg, Qt::Key_F5);
    QCOMPARE(dlg.styleSheet(), initial);
    // Other keys leave the skin alone.
    QTest::keyClick(&dlg, Qt::Key_F7);
    QCOMPARE(dlg.styleSheet(), initial);

    // A skin without a resource leaves no style sheet.
    dlg.setSkin(QStringLiteral("missing"));
    QVERIFY(dlg.styleSheet().isEmpty());
}

// The skin keys must work wherever the focus is. A combo box and a text edit handle many keys
// themselves, so both are tried with the key sent to the child and not to the dialog.
void DialogMainTest::skinKeysWorkFromChildControls()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* modeList = child<QComboBox>(&dlg, "modeList");
    modeList->setFocus();
    QTest::keyClick(modeList, Qt::Key_F6);
    QCOMPARE(dlg.styleSheet(), skinText("metal"));
    QTest::keyClick(child<QTextEdit>(&dlg, "errorLog"), Qt::Key_F5);
    QCOMPARE(dlg.styleSheet(), skinText("default"));
}

namespace {
// The box the skin gives a button's contents (inside its border), in pixels.
QSize buttonContents(QPushButton* button)
{
    // Asks the style itself for the area inside the border. The widget's size would include the
    // border, whose width depends on the style in use.
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).size();
}
} // namespace

void DialogMainTest::buttonSizesFollowSkin()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const char* names[] = {"presetButton", "buttonLoad", "buttonSave", "buttonOk", "buttonCancel"};
    QList<QPushButton*> buttons;
    for (const char* name : names)
        buttons << child<QPushButton>(&dlg, name);

    // 24 by 24 in "default", 20 by 20 in "metal", whatever the form says; the frame the style
    // draws around them comes on top, the same for every button.
    for (QPushButton* button : buttons) {
        QCOMPARE(buttonContents(button), QSize(24, 24));
        QCOMPARE(button->size(), buttons.first()->size());
    }
    const QSize defaultSize = buttons.first()->size();
    QTest::keyClick(&dlg, Qt::Key_F6);
    for (QPushButton* button : buttons) {
        // Polishing and layout after a skin change partly run through posted events, so the sizes
        // are polled until they settle. The first loop can compare directly because the window is
        // already exposed.
        QTRY_COMPARE(buttonContents(button), QSize(20, 20));
        QTRY_COMPARE(button->size(), buttons.first()->size());
    }
    QVERIFY(buttons.first()->width() < defaultSize.width());
    QTest::keyClick(&dlg, Qt::Key_F5);
    for (QPushButton* button : buttons) {
        QTRY_COMPARE(buttonContents(button), QSize(24, 24));
        QTRY_COMPARE(button->size(), defaultSize);
    }
}

// Applying a skin must not bring the banner back. The dialog is shown here, so isVisible is a real
// answer, and it is asked again after each switch of skin.
void DialogMainTest::hiddenBannerStaysHiddenInBothSkins()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | HideBannerFlag);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* banner = child<QLabel>(&dlg, "bannerFrame");
    QVERIFY(!banner->isVisible());
    QTest::keyClick(&dlg, Qt::Key_F6);
    QVERIFY(!banner->isVisible());
    QTest::keyClick(&dlg, Qt::Key_F5);
    QVERIFY(!banner->isVisible());
}

QTEST_MAIN(DialogMainTest)
// Every widget's place and size after construction, by object name (unnamed ones by class and
// order).
static QStringList layoutOf(QWidget* dialog)
{
    QStringList lines;
    const QList<QWidget*> widgets = dialog->findChildren<QWidget*>();
    // The number in each line is the widget's position among all children, hidden ones included. A
    // widget that becomes hidden therefore loses its own line without renumbering the others,
    // which keeps a difference between two snapshots readable.
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget* w = widgets[i];
        // isVisibleTo asks whether the widget would be visible if the dialog were, so the snapshot
        // does not depend on the dialog being on screen.
        if (!w->isVisibleTo(dialog))
            continue;
        const QRect r(w->mapTo(dialog, QPoint(0, 0)), w->size());
        lines.append(QStringLiteral("%1 %2 %3,%4 %5x%6")
                         .arg(i)
                         .arg(w->objectName().isEmpty()
                                  ? QString::fromLatin1(w->metaObject()->className())
                                  : w->objectName())
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height()));
    }
    return lines;
}

// Takes a snapshot of the default look, switches to metal and back, and expects the same geometry
// again. Sizes left over from the metal skin would show up as differing lines.
void DialogMainTest::metalThenDefaultRestoresLayout()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The look as built, once every posted polish and layout request has been handled (on a
    // slow machine some are still pending when the window is first exposed).
    QStringList initial;
    // Repeats until two snapshots in a row are equal. The first round compares with an empty list,
    // so at least two rounds are needed; the limit of 50 ends the loop if the layout never
    // settles.
    for (int round = 0; round < 50; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        dlg.layout()->activate();
        const QStringList now = layoutOf(&dlg);
        if (now == initial)
            break;
        initial = now;
    }
    QTest::keyClick(&dlg, Qt::Key_F6);
    // Without this check the test would also pass if F6 did nothing, since the layout would then
    // equal the first snapshot all along.
    QVERIFY(layoutOf(&dlg) != initial);
    QTest::keyClick(&dlg, Qt::Key_F5);
    QTRY_COMPARE(layoutOf(&dlg), initial);
}

#include "tst_dialog_main.moc"
