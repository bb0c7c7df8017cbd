// SPDX-License-Identifier: MIT
// MPEGAudioPage: the form, the lists after initLists, the state shown by setState (which emits
// nothing), and the change set of every user action.
#include <QtTest>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "mpeg_audio_page.h"
#include "page_test_support.h"

// Drives a lone MPEGAudioPage in both directions. States go in through setState and are read back
// from the lists and boxes; user actions go in as key presses and clicks and are read back as
// change sets caught by a QSignalSpy. Each test starts with a page from init() whose lists are
// filled, except for the bitrate list, which depends on the frequency and layer of a state. Most
// states come from AudioSettings, which also plays the dialog's part in the test of the full round
// trip. The metatype declaration lets value<ConfigState>() read the spied arguments.
Q_DECLARE_METATYPE(ConfigState)

namespace {

// Built from the code point, so the comparison does not depend on how the compiler reads the
// source file's encoding.
const QString micro = QString(QChar(0x00B5));

// The four lists hold the expected rows in display order. A stored bitrate is the row plus one, so
// the default index 12 is row 11 of mpeg1Layer2, "256".
const QStringList mpeg1Layer1{"32",  "64",  "96",  "128", "160", "192", "224",
                              "256", "288", "320", "352", "384", "416", "448"};
const QStringList mpeg1Layer2{"32",  "48",  "56",  "64",  "80",  "96",  "112",
                              "128", "160", "192", "224", "256", "320", "384"};
// The two lsf lists are expected for 16000, 22050 and 24000 Hz only; setStateBuildsBitrateList
// shows that even 8000 Hz gets the lists above.
const QStringList lsfLayer1{"32",  "48",  "56",  "64",  "80",  "96",  "112",
                            "128", "144", "160", "176", "192", "224", "256"};
const QStringList lsfLayer2{"8",  "16", "24", "32",  "40",  "48",  "56",
                            "64", "80", "96", "112", "128", "144", "160"};

// The only entry of a change set caught by a spy.
ConfigState changeSet(const QSignalSpy& spy, int i = 0)
{
    // A spy holds one argument list per emission: i picks the emission, and the second index its
    // only argument.
    return spy.at(i).at(0).value<ConfigState>();
}

} // namespace

class TestMpegAudioPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form_data();
    void form();
    void initListsShowsFirstRows();
    void setStateSelectsRows_data();
    void setStateSelectsRows();
    void setStateBuildsBitrateList_data();
    void setStateBuildsBitrateList();
    void setStateChecksBoxes_data();
    void setStateChecksBoxes();
    void setStateEnablesControls_data();
    void setStateEnablesControls();
    void setStateEmitsNothing();
    void userChoiceSendsChangeSet_data();
    void userChoiceSendsChangeSet();
    void choosingCurrentRowStillSends();
    void userToggleSendsChangeSet_data();
    void userToggleSendsChangeSet();
    void senderOutsideMapGivesEmptyKey();
    void layerChangeAtLowerFrequency();
    void rowsTranslatedLikeTheTextConstants();

private:
    template <typename T> T* control(const char* name)
    {
        T* widget = page->findChild<T*>(QLatin1String(name));
        // qFatal ends the whole run, so callers may use the result without a null check. A control
        // that was renamed or has another type stops here with its name.
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }

    // Lives for one test function: init() creates it and cleanup() deletes it, also after a failed
    // check.
    MPEGAudioPage* page = nullptr;
};

void TestMpegAudioPage::init()
{
    page = new MPEGAudioPage;
    // Called by hand here, as the constructor is not relied on to fill the lists. Rows exist from
    // now on, bitrates only after the first setState.
    page->initLists();
}

void TestMpegAudioPage::cleanup()
{
    delete page;
    page = nullptr;
}

void TestMpegAudioPage::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("layer label") << "layerLabel" << "QLabel" << "Layer:";
    QTest::newRow("mode label") << "modeLabel" << "QLabel" << "Mode:";
    QTest::newRow("bitrate label") << "bitrateLabel" << "QLabel" << "Bitrate (kbps):";
    QTest::newRow("psych label") << "psychLabel" << "QLabel" << "Psychoacoustic Model:";
    QTest::newRow("emphasis label") << "label_2" << "QLabel" << "Emphasis:";
    // The empty text of the lists and of the separator is never compared; form() looks at the text
    // of labels and check boxes only.
    QTest::newRow("layer list") << "layerList" << "QComboBox" << "";
    QTest::newRow("mode list") << "modeList" << "QComboBox" << "";
    QTest::newRow("bitrate list") << "bitrateList" << "QComboBox" << "";
    QTest::newRow("psych list") << "psychList" << "QComboBox" << "";
    QTest::newRow("emphasis list") << "emphasisList" << "QComboBox" << "";
    QTest::newRow("private") << "privateCheck" << "QCheckBox" << "Set private bit";
    QTest::newRow("copyright") << "copyrightCheck" << "QCheckBox" << "Set copyright bit";
    QTest::newRow("error protection") << "crcCheck" << "QCheckBox" << "Set error protection bit";
    QTest::newRow("original") << "originalCheck" << "QCheckBox" << "Set original bit";
    QTest::newRow("separator") << "frame" << "QFrame" << "";
    // clang-format on
}

void TestMpegAudioPage::form()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);

    // The metal skin styles "ToolBox QFrame#IMPEGAudioPage", so the page's name matters.
    QCOMPARE(page->objectName(), QStringLiteral("IMPEGAudioPage"));
    QCOMPARE(page->metaObject()->className(), "MPEGAudioPage");
    QCOMPARE(page->windowTitle(), QStringLiteral("MPEG Audio Page"));
    QCOMPARE(page->frameShape(), QFrame::Panel);

    // Looked up as a plain QWidget so that one test serves every row; the exact class is compared
    // by name afterwards, which a subclass would not pass.
    QWidget* widget = page->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->metaObject()->className(), className.toLatin1());
    // The texts carry a mnemonic: an ampersand before the letter that Alt takes.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(withoutMnemonic(label->text()), text);
        // mnemonic() is empty for a text without a marked letter, so this fails if the ampersand
        // is lost, which the comparison without it cannot notice.
        QVERIFY(!QKeySequence::mnemonic(label->text()).isEmpty());
    }
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QCOMPARE(withoutMnemonic(box->text()), text);
        QVERIFY(!QKeySequence::mnemonic(box->text()).isEmpty());
    }
    if (qobject_cast<QComboBox*>(widget)) {
        QCOMPARE(widget->minimumSize(), QSize(70, 20));
        // At least 70 wide, and as wide as its rows need, so that no row text is cut with
        // the system's fonts; the height stays 20.
        QCOMPARE(widget->maximumSize(), QSize(QWIDGETSIZE_MAX, 20));
    }
}

void TestMpegAudioPage::initListsShowsFirstRows()
{
    QCOMPARE(itemTexts(control<QComboBox>("layerList")), (QStringList{"Layer 1", "Layer 2"}));
    QCOMPARE(itemTexts(control<QComboBox>("modeList")),
             (QStringList{"Stereo", "Joint Stereo", "Dual Channel", "Mono"}));
    QCOMPARE(itemTexts(control<QComboBox>("psychList")), (QStringList{"Model 1", "Model 2"}));
    QCOMPARE(itemTexts(control<QComboBox>("emphasisList")),
             (QStringList{"Off", "50/15 " + micro + "s", "CCITT J.17"}));

    QCOMPARE(control<QComboBox>("layerList")->currentText(), QStringLiteral("Layer 1"));
    QCOMPARE(control<QComboBox>("modeList")->currentText(), QStringLiteral("Stereo"));
    QCOMPARE(control<QComboBox>("psychList")->currentText(), QStringLiteral("Model 1"));
    QCOMPARE(control<QComboBox>("emphasisList")->currentText(), QStringLiteral("Off"));
    QCOMPARE(control<QComboBox>("bitrateList")->count(), 0);
    // -1 is Qt's index for no selection, here because the list has no rows yet.
    QCOMPARE(control<QComboBox>("bitrateList")->currentIndex(), -1);
    for (const char* name : {"privateCheck", "copyrightCheck", "crcCheck", "originalCheck"})
        QVERIFY2(!control<QCheckBox>(name)->isChecked(), name);

    // Filling again gives the same lists, not doubled ones.
    QSignalSpy spy(page, &MPEGAudioPage::stateChanged);
    page->initLists();
    // Four rows again, not eight: initLists has to clear before it fills, and it must do so
    // without sending a change set.
    QCOMPARE(control<QComboBox>("modeList")->count(), 4);
    QCOMPARE(spy.count(), 0);
}

void TestMpegAudioPage::setStateSelectsRows_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");

    QTest::newRow("Layer 2") << "layerList" << StateKey::Layer << "Layer 2" << 1;
    QTest::newRow("Joint Stereo") << "modeList" << StateKey::Mode << "Joint Stereo" << 1;
    QTest::newRow("Mono") << "modeList" << StateKey::Mode << "Mono" << 3;
    QTest::newRow("Model 2") << "psychList" << StateKey::PsychModel << "Model 2" << 1;
    QTest::newRow("50/15 us") << "emphasisList" << StateKey::Emphasis
                              << QString("50/15 " + micro + "s") << 1;
    QTest::newRow("CCITT J.17") << "emphasisList" << StateKey::Emphasis << "CCITT J.17" << 2;
    QTest::newRow("bitrate 384") << "bitrateList" << StateKey::Bitrate << "384" << 13;
    QTest::newRow("bitrate 32") << "bitrateList" << StateKey::Bitrate << "32" << 0;
    // 448 exists only in the Layer 1 list, while the test's base state is Layer 2 at 48 kHz. The
    // text is a real bitrate, but not one of the rows in force.
    QTest::newRow("bitrate not in the list") << "bitrateList" << StateKey::Bitrate << "448" << -1;
    QTest::newRow("empty bitrate") << "bitrateList" << StateKey::Bitrate << "" << -1;
    QTest::newRow("unknown layer") << "layerList" << StateKey::Layer << "Layer 3" << -1;
    QTest::newRow("match is case-sensitive") << "modeList" << StateKey::Mode << "mono" << -1;
    // fromLatin1 turns the two UTF-8 bytes into two characters, so the text is one character
    // longer than the row and must not match.
    QTest::newRow("micro sign as UTF-8 bytes")
        << "emphasisList" << StateKey::Emphasis << QString::fromLatin1("50/15 \xC2\xB5s") << -1;
}

void TestMpegAudioPage::setStateSelectsRows()
{
    QFETCH(QString, list);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, row);

    ConfigState state = AudioSettings{}.state(); // 48 kHz, Layer 2
    // Replaces one entry of a complete state, so the other controls keep valid values and the
    // bitrate list is built for 48 kHz.
    state.insert(key, text);
    page->setState(state);
    auto* combo = control<QComboBox>(list.toLatin1());
    QCOMPARE(combo->currentIndex(), row);
    // A text without a row must clear the selection. For the lists that initLists set to row 0,
    // this also proves that the old row does not stay.
    QCOMPARE(combo->currentText(), row < 0 ? QString() : text);
}

void TestMpegAudioPage::setStateBuildsBitrateList_data()
{
    QTest::addColumn<QVariant>("frequency");
    QTest::addColumn<QVariant>("layer");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("48 kHz Layer 1") << QVariant(48000) << QVariant("Layer 1") << mpeg1Layer1;
    QTest::newRow("48 kHz Layer 2") << QVariant(48000) << QVariant("Layer 2") << mpeg1Layer2;
    // An invalid QVariant means that the entry is left out of the state. Without a frequency the
    // MPEG-1 lists are used, without a layer those of Layer 2.
    QTest::newRow("no frequency, Layer 1") << QVariant() << QVariant("Layer 1") << mpeg1Layer1;
    QTest::newRow("no frequency, Layer 2") << QVariant() << QVariant("Layer 2") << mpeg1Layer2;
    QTest::newRow("8 kHz Layer 2") << QVariant(8000) << QVariant("Layer 2") << mpeg1Layer2;
    QTest::newRow("16 kHz Layer 2") << QVariant(16000) << QVariant("Layer 2") << lsfLayer2;
    QTest::newRow("22.05 kHz Layer 2") << QVariant(22050) << QVariant("Layer 2") << lsfLayer2;
    QTest::newRow("24 kHz Layer 2") << QVariant(24000) << QVariant("Layer 2") << lsfLayer2;
    QTest::newRow("22.05 kHz Layer 1") << QVariant(22050) << QVariant("Layer 1") << lsfLayer1;
    QTest::newRow("no layer counts as Layer 2") << QVariant(22050) << QVariant() << lsfLayer2;
}

void TestMpegAudioPage::setStateBuildsBitrateList()
{
    QFETCH(QVariant, frequency);
    QFETCH(QVariant, layer);
    QFETCH(QStringList, rows);

    ConfigState state;
    // Inserting an invalid value would still create the key, and the test would no longer cover a
    // missing entry.
    if (frequency.isValid())
        state.insert(StateKey::AudioFrequency, frequency);
    if (layer.isValid())
        state.insert(StateKey::Layer, layer);
    page->setState(state);
    QCOMPARE(itemTexts(control<QComboBox>("bitrateList")), rows);

    // A second state rebuilds the list rather than appending to it.
    page->setState(state);
    // With the default Layer 2 list, appending would give 28 rows instead of 14.
    QCOMPARE(control<QComboBox>("bitrateList")->count(), rows.size());
}

void TestMpegAudioPage::setStateChecksBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("checked");

    const struct
    {
        const char* box;
        QString key;
    } boxes[] = {{"privateCheck", StateKey::Private},
                 {"copyrightCheck", StateKey::Copyright},
                 {"crcCheck", StateKey::ErrorProtection},
                 {"originalCheck", StateKey::Original}};
    // Six rows for each box: the flags may come as numbers, where any nonzero value such as 7
    // counts as set, or as truth values, and a missing entry clears the box.
    for (const auto& b : boxes) {
        QTest::addRow("%s: field 1", b.box) << b.box << b.key << QVariant(1) << true;
        QTest::addRow("%s: nonzero field", b.box) << b.box << b.key << QVariant(7) << true;
        QTest::addRow("%s: field 0", b.box) << b.box << b.key << QVariant(0) << false;
        QTest::addRow("%s: true", b.box) << b.box << b.key << QVariant(true) << true;
        QTest::addRow("%s: false", b.box) << b.box << b.key << QVariant(false) << false;
        QTest::addRow("%s: absent", b.box) << b.box << b.key << QVariant() << false;
    }
}

void TestMpegAudioPage::setStateChecksBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, checked);

    auto* check = control<QCheckBox>(box.toLatin1());
    // Start from the opposite, so that the state has to change the box.
    check->setChecked(!checked);
    ConfigState state;
    if (value.isValid())
        state.insert(key, value);
    // Created after setChecked, so that whatever the preparation sends is not counted; only
    // setState has to be silent.
    QSignalSpy spy(page, &MPEGAudioPage::stateChanged);
    page->setState(state);
    QCOMPARE(check->isChecked(), checked);
    QCOMPARE(spy.count(), 0);
}

void TestMpegAudioPage::setStateEnablesControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");

    QTest::newRow("layer") << "layerList" << StateKey::Layer;
    QTest::newRow("mode") << "modeList" << StateKey::Mode;
    QTest::newRow("bitrate") << "bitrateList" << StateKey::Bitrate;
    QTest::newRow("psych model") << "psychList" << StateKey::PsychModel;
    QTest::newRow("emphasis") << "emphasisList" << StateKey::Emphasis;
    QTest::newRow("private") << "privateCheck" << StateKey::Private;
    QTest::newRow("copyright") << "copyrightCheck" << StateKey::Copyright;
    QTest::newRow("error protection") << "crcCheck" << StateKey::ErrorProtection;
    QTest::newRow("original") << "originalCheck" << StateKey::Original;
}

void TestMpegAudioPage::setStateEnablesControls()
{
    QFETCH(QString, name);
    QFETCH(QString, key);

    const ConfigState full = AudioSettings{}.state();
    ConfigState disabled = full;
    // Same value, enabled flag off: the state differs from the full one in this flag alone.
    disabled.insert(key, full.value(key), false);
    page->setState(disabled);

    const QList<QWidget*> controls = page->findChildren<QWidget*>();
    for (QWidget* widget : controls) {
        // findChildren also returns labels, the separator and the inner widgets of the lists; only
        // the lists and boxes themselves follow the flags.
        if (!qobject_cast<QComboBox*>(widget) && !qobject_cast<QCheckBox*>(widget))
            continue;
        // Checks both sides at once: the named control is disabled and each of the others stays
        // enabled, so a flag applied to the wrong control fails.
        QCOMPARE(widget->isEnabled(), widget->objectName() != name);
    }

    // A later state with the flag true enables it again ...
    page->setState(full);
    QVERIFY(control<QWidget>(name.toLatin1())->isEnabled());

    // ... and so does a state without the entry.
    page->setState(disabled);
    QVERIFY(!control<QWidget>(name.toLatin1())->isEnabled());
    // An empty state has no flag for the control, and a missing entry counts as enabled. Disabling
    // therefore lasts only until the next state.
    page->setState(ConfigState());
    QVERIFY(control<QWidget>(name.toLatin1())->isEnabled());
}

void TestMpegAudioPage::setStateEmitsNothing()
{
    QSignalSpy spy(page, &MPEGAudioPage::stateChanged);
    AudioSettings settings;
    // The first state gives the page something to change from, so the second one moves each list
    // to another row and switches each box on.
    page->setState(settings.state());

    // A state that changes every selection and every box.
    settings.layer = 1;
    settings.mode = 3;
    settings.frequency = 22050;
    settings.bitrate = 3;
    settings.psychModel = 2;
    settings.emphasis = 3;
    settings.extension = settings.errorProtection = settings.copyright = settings.original = 1;
    page->setState(settings.state());
    QCOMPARE(control<QComboBox>("modeList")->currentText(), QStringLiteral("Mono"));
    // At 22050 Hz and Layer 1 the list starts 32, 48, 56, so the one-based index 3 shows 56.
    QCOMPARE(control<QComboBox>("bitrateList")->currentText(), QStringLiteral("56"));
    QVERIFY(control<QCheckBox>("originalCheck")->isChecked());

    // The empty state removes selections and clears boxes again, which must be just as silent.
    page->setState(ConfigState());
    QCOMPARE(spy.count(), 0);
}

void TestMpegAudioPage::userChoiceSendsChangeSet_data()
{
    QTest::addColumn<QString>("list");
    // The key travels as an int and is cast back to Qt::Key in the test.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("value");

    // The settings of the fixture show row 1 of layer, row 0 of mode, row 11 ("256") of the
    // MPEG-1 Layer II bitrates, row 0 of model and emphasis.
    QTest::newRow("layer up to Layer 1")
        << "layerList" << int(Qt::Key_Up) << StateKey::Layer << "Layer 1";
    QTest::newRow("mode down to Joint Stereo")
        << "modeList" << int(Qt::Key_Down) << StateKey::Mode << "Joint Stereo";
    QTest::newRow("bitrate down to 320")
        << "bitrateList" << int(Qt::Key_Down) << StateKey::Bitrate << "320";
    QTest::newRow("bitrate up to 224")
        << "bitrateList" << int(Qt::Key_Up) << StateKey::Bitrate << "224";
    QTest::newRow("psych model down to Model 2")
        << "psychList" << int(Qt::Key_Down) << StateKey::PsychModel << "Model 2";
    QTest::newRow("emphasis down to 50/15 us")
        << "emphasisList" << int(Qt::Key_Down) << StateKey::Emphasis
        << QString("50/15 " + micro + "s");
    QTest::newRow("emphasis to the last row")
        << "emphasisList" << int(Qt::Key_End) << StateKey::Emphasis << "CCITT J.17";
}

void TestMpegAudioPage::userChoiceSendsChangeSet()
{
    QFETCH(QString, list);
    QFETCH(int, key);
    QFETCH(QString, entry);
    QFETCH(QString, value);

    AudioSettings settings;
    settings.psychModel = 1;
    page->setState(settings.state());

    QSignalSpy spy(page, &MPEGAudioPage::stateChanged);
    // The key moves the selection the way a user does. Setting the index from code would not do,
    // because Qt sends textActivated only for user actions.
    QTest::keyClick(control<QComboBox>(list.toLatin1()), Qt::Key(key));
    QCOMPARE(spy.count(), 1);
    const ConfigState change = changeSet(spy);
    // A change set names the changed entry alone; the rest of the state is left to the receiver.
    QCOMPARE(change.keys(), QStringList{entry});
    QCOMPARE(change.value(entry).toString(), value);
    QVERIFY(change.enabled(entry));
}

void TestMpegAudioPage::choosingCurrentRowStillSends()
{
    AudioSettings settings;
    settings.mode = 2;
    page->setState(settings.state());
    // The popup belongs to a window, so the page must really be shown here, unlike in the key
    // tests above.
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));

    // The user opens the list and takes the row that is already current.
    auto* list = control<QComboBox>("modeList");
    QSignalSpy spy(page, &MPEGAudioPage::stateChanged);
    list->showPopup();
    // The popup may appear and vanish with a delay, so both checks poll instead of looking once.
    QTRY_VERIFY(list->view()->isVisible());
    QCOMPARE(list->view()->currentIndex().row(), 2);
    QTest::keyClick(list->view(), Qt::Key_Return);
    QTRY_VERIFY(!list->view()->isVisible());

    // The selection does not change here, so a page listening for index changes would send
    // nothing. It has to react to the activation itself.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(changeSet(spy).keys(), QStringList{StateKey::Mode});
    QCOMPARE(changeSet(spy).value(StateKey::Mode).toString(), QStringLiteral("Dual Channel"));
    QCOMPARE(list->currentIndex(), 2);
}

void TestMpegAudioPage::userToggleSendsChangeSet_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("entry");

    QTest::newRow("private") << "privateCheck" << StateKey::Private;
    QTest::newRow("copyright") << "copyrightCheck" << StateKey::Copyright;
    QTest::newRow("error protection") << "crcCheck" << StateKey::ErrorProtection;
    QTest::newRow("original") << "originalCheck" << StateKey::Original;
}

void TestMpegAudioPage::userToggleSendsChangeSet()
{
    QFETCH(QString, box);
    QFETCH(QString, entry);

    page->setState(AudioSettings{}.state());
    // Shown so that the box has its final size when the position of the indicator is worked out.
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));

    auto* check = control<QCheckBox>(box.toLatin1());
    QSignalSpy spy(page, &MPEGAudioPage::stateChanged);

    // A mouse click on the box's indicator checks it ...
    QStyleOptionButton option;
    // Carries the box's size and state to the style, which alone knows where it draws the
    // indicator. A click at a guessed position could miss the clickable part in another style.
    option.initFrom(check);
    const QRect indicator =
        check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    QTest::mouseClick(check, Qt::LeftButton, {}, indicator.center());
    QCOMPARE(spy.count(), 1);
    ConfigState change = changeSet(spy);
    QCOMPARE(change.keys(), QStringList{entry});
    // The flags go up as truth values; the dialog stores 1 or 0.
    QCOMPARE(change.value(entry).typeId(), QMetaType::Bool);
    QCOMPARE(change.value(entry).toBool(), true);
    QVERIFY(change.enabled(entry));

    // ... and the space bar clears it again.
    QTest::keyClick(check, Qt::Key_Space);
    QCOMPARE(spy.count(), 2);
    change = changeSet(spy, 1);
    QCOMPARE(change.keys(), QStringList{entry});
    QCOMPARE(change.value(entry).typeId(), QMetaType::Bool);
    QCOMPARE(change.value(entry).toBool(), false);
}

void TestMpegAudioPage::senderOutsideMapGivesEmptyKey()
{
    // The slots name the entry after the control that sent the signal, not after themselves.
    QComboBox foreignList;
    foreignList.addItem(QStringLiteral("Mono"));
    QCheckBox foreignBox;
    // These controls send to the page's slots but are not among the page's own, so no entry name
    // is known for them and the change set goes out under an empty key, with the value intact.
    connect(&foreignList, &QComboBox::textActivated, page, &MPEGAudioPage::slotChangeMode);
    connect(&foreignBox, &QCheckBox::toggled, page, &MPEGAudioPage::slotToggleOriginalBit);

    QSignalSpy spy(page, &MPEGAudioPage::stateChanged);
    emit foreignList.textActivated(QStringLiteral("Mono"));
    // The box starts unchecked, so this makes one toggled signal; setting it to false would make
    // none.
    foreignBox.setChecked(true);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(changeSet(spy, 0).keys(), QStringList{QString()});
    QCOMPARE(changeSet(spy, 0).value(QString()).toString(), QStringLiteral("Mono"));
    QCOMPARE(changeSet(spy, 1).keys(), QStringList{QString()});
    QCOMPARE(changeSet(spy, 1).value(QString()).toBool(), true);

    // The page's own emphasis list reaching the mode slot still sends "Emphasis".
    connect(control<QComboBox>("emphasisList"), &QComboBox::textActivated, page,
            &MPEGAudioPage::slotChangeMode);
    // The list now reaches two slots: its own connection from the page and the mode slot added
    // above. Each sends one set, which raises the count from 2 to 4.
    emit control<QComboBox>("emphasisList")->textActivated(QStringLiteral("Off"));
    QCOMPARE(spy.count(), 4); // once through each connection
    QCOMPARE(changeSet(spy, 2).keys(), QStringList{StateKey::Emphasis});
    QCOMPARE(changeSet(spy, 3).keys(), QStringList{StateKey::Emphasis});
}

void TestMpegAudioPage::layerChangeAtLowerFrequency()
{
    // A stand-in for the dialog: applies each change set to its settings and answers with the
    // full state, within the emit.
    AudioSettings settings;
    settings.frequency = 22050;
    settings.layer = 2;
    // One-based index 8 at 22050 Hz: "64" in the Layer 2 list, "128" in the Layer 1 list. The same
    // number must survive the layer change and show a different text.
    settings.bitrate = 8;
    page->setState(settings.state());

    auto* bitrateList = control<QComboBox>("bitrateList");
    QCOMPARE(itemTexts(bitrateList), lsfLayer2);
    QCOMPARE(bitrateList->currentText(), QStringLiteral("64"));

    QStringList shownDuringEmit;
    QList<ConfigState> changes;
    // The order inside matters: the rows are recorded before setState replaces them. setState runs
    // while the page is still emitting, so the page must cope with being called back. The lambda
    // refers to locals of this test, so nothing may be sent after the test returns.
    connect(page, &MPEGAudioPage::stateChanged, this, [&](const ConfigState& change) {
        shownDuringEmit = itemTexts(bitrateList);
        changes << change;
        settings.apply(change);
        page->setState(settings.state());
    });

    QTest::keyClick(control<QComboBox>("layerList"), Qt::Key_Up);

    QCOMPARE(changes.size(), 1); // the answer through setState sends nothing back
    QCOMPARE(changes.first().keys(), QStringList{StateKey::Layer});
    QCOMPARE(changes.first().value(StateKey::Layer).toString(), QStringLiteral("Layer 1"));
    // Until the dialog answers, the change set alone (no frequency) picks the MPEG-1 list.
    QCOMPARE(shownDuringEmit, mpeg1Layer1);
    // The answer shows the lower-frequency Layer I list with the kept index 8 selected.
    QCOMPARE(settings.layer, 1);
    // The change set held only the layer, so apply() left the index alone and state() turned it
    // into a new text.
    QCOMPARE(settings.bitrate, 8);
    QCOMPARE(itemTexts(bitrateList), lsfLayer1);
    // Index 8 is row 7, and row 7 of lsfLayer1 is "128".
    QCOMPARE(bitrateList->currentIndex(), 7);
    QCOMPARE(bitrateList->currentText(), QStringLiteral("128"));
    QCOMPARE(control<QComboBox>("layerList")->currentText(), QStringLiteral("Layer 1"));

    // A bitrate chosen next is stored as the index of its row in the list now in force.
    QTest::keyClick(bitrateList, Qt::Key_End);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.last().value(StateKey::Bitrate).toString(), QStringLiteral("256"));
    // End takes the last of 14 rows. apply() looks "256" up with the frequency and layer now
    // stored and gets 14; in mpeg1Layer1 the same text would be index 8.
    QCOMPARE(settings.bitrate, 14);
    QCOMPARE(bitrateList->currentText(), QStringLiteral("256"));
}

void TestMpegAudioPage::rowsTranslatedLikeTheTextConstants()
{
    // Each "wrong context" entry is a trap: it shows up in a row if the page looks that text up in
    // the other context.
    TableTranslator translator;
    // The rows of the four tables are the text constants, translated in the general context.
    translator.add("QObject", "Mono", QStringLiteral("Mono (1)"));
    // Rows reach the translation function in UTF-8.
    translator.add("QObject", "50/15 \xC2\xB5s", QStringLiteral("50/15 micro"));
    translator.add("QObject", "Layer 1", QStringLiteral("Schicht 1"));
    translator.add("MPEGAudioPage", "Stereo", QStringLiteral("wrong context"));
    // Bitrate rows are translated in the page's context.
    translator.add("MPEGAudioPage", "160", QStringLiteral("160 k"));
    translator.add("QObject", "128", QStringLiteral("wrong context"));
    // Form texts have the form's context.
    translator.add("IMPEGAudioPage", "La&yer:", QStringLiteral("Sc&hicht:"));
    const TranslatorGuard guard(&translator);

    // Built after the guard, as the page from init() was filled before the translator was
    // installed.
    MPEGAudioPage translated;
    translated.initLists();
    ConfigState state;
    state.insert(StateKey::AudioFrequency, 22050);
    // textLayer1() is called under the translator and gives "Schicht 1", the same text as the row,
    // so the state matches in the current language.
    state.insert(StateKey::Layer, textLayer1());
    translated.setState(state);

    auto* modeList = translated.findChild<QComboBox*>("modeList");
    // Only Mono has an entry in the right context. For the other rows the table returns a null
    // string, and Qt falls back to the source text.
    QCOMPARE(itemTexts(modeList),
             (QStringList{"Stereo", "Joint Stereo", "Dual Channel", "Mono (1)"}));
    QCOMPARE(modeList->itemText(3), textMono());
    QCOMPARE(translated.findChild<QComboBox*>("emphasisList")->itemText(1),
             QStringLiteral("50/15 micro"));
    // The translated "Layer 1" of the state is recognised: the Layer I list is in force.
    auto* layerList = translated.findChild<QComboBox*>("layerList");
    QCOMPARE(layerList->currentText(), QStringLiteral("Schicht 1"));
    auto* bitrateList = translated.findChild<QComboBox*>("bitrateList");
    // Row 13 tells the lists apart: "256" for Layer 1 at this frequency, "160" for Layer 2, "448"
    // for Layer 1 at 48 kHz.
    QCOMPARE(bitrateList->itemText(13), QStringLiteral("256"));
    // "128" stays as it is although the table has an entry for it, because that entry is in the
    // general context.
    QCOMPARE(bitrateList->itemText(7), QStringLiteral("128"));
    QCOMPARE(translated.findChild<QLabel*>("layerLabel")->text(), QStringLiteral("Sc&hicht:"));

    // At 48 kHz the Layer II list holds "160", which the page's context translates.
    state.insert(StateKey::AudioFrequency, 48000);
    // The table has no entry for Layer 2, so the state carries the plain text and still has to be
    // recognised.
    state.insert(StateKey::Layer, textLayer2());
    translated.setState(state);
    // Row 8 of mpeg1Layer2 is "160". The list is rebuilt by this second setState, so the
    // translation is applied when the rows are made.
    QCOMPARE(bitrateList->itemText(8), QStringLiteral("160 k"));
}

// Creates the QApplication that the widgets, key clicks and popup need.
QTEST_MAIN(TestMpegAudioPage)
#include "tst_mpeg_audio_page.moc"
