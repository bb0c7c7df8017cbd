// SPDX-License-Identifier: MIT
// BasicPage: the "Audio Format" section around the MPEG audio page, change sets passed up
// unchanged, states passed down.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "basic_page.h"
#include "mpeg_audio_page.h"
#include "page_test_support.h"
#include "tool_box.h"

// Checks a BasicPage from outside, through its child widgets and its one signal. Each test gets a
// fresh page from init(), and small finders reach the section's button, its title and the audio
// page inside it. Change sets are followed upwards, from the audio page's stateChanged to the
// page's own, and states downwards, from setState to the single controls. The metatype declaration
// lets the tests read a ConfigState back from the QVariants that QSignalSpy records.
Q_DECLARE_METATYPE(ConfigState)

class TestBasicPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void audioPageSitsInOpenSection();
    void fonts();
    void sectionClosesAndOpens();
    void relaysChangeSetsUnchanged();
    void relaysUserActions();
    void setStateReachesEveryControl();
    void sectionTitleTranslatedInPageContext();

private:
    MPEGAudioPage* audioPage() const { return page->findChild<MPEGAudioPage*>(); }
    ToolBox* toolBox() const { return page->findChild<ToolBox*>(); }
    // findChild searches the whole subtree, audio page included, so this is the section's button
    // only while the box holds a single QPushButton; audioPageSitsInOpenSection checks that count.
    QPushButton* sectionButton() const { return toolBox()->findChild<QPushButton*>(); }
    QLabel* sectionTitle() const
    {
        // The title is the ToolBox's own label, not one of the audio page's.
        for (QLabel* label : toolBox()->findChildren<QLabel*>()) {
            if (!audioPage()->isAncestorOf(label))
                return label;
        }
        // Callers use the result at once, so a missing title ends in a null dereference rather
        // than a failed comparison.
        return nullptr;
    }

    // Owned by the fixture: created in init(), deleted and reset to null in cleanup().
    BasicPage* page = nullptr;
};

void TestBasicPage::init()
{
    // No initLists() call follows, yet audioPageSitsInOpenSection expects two layer rows:
    // constructing the page has to fill the lists.
    page = new BasicPage;
}

void TestBasicPage::cleanup()
{
    delete page;
    page = nullptr;
}

void TestBasicPage::form()
{
    QCOMPARE(page->metaObject()->className(), "BasicPage");
    QCOMPARE(page->objectName(), QStringLiteral("IBasicPage"));
    QCOMPARE(page->windowTitle(), QStringLiteral("Basic Page"));
    QCOMPARE(page->size(), QSize(410, 328));
    QVERIFY(!page->autoFillBackground());
    QVERIFY(page->styleSheet().isEmpty());

    auto* collectionFrame = page->findChild<QFrame*>(QStringLiteral("collectionFrame"));
    QVERIFY(collectionFrame);
    QCOMPARE(collectionFrame->frameShape(), QFrame::NoFrame);
    QVERIFY(collectionFrame->layout());
    // A default QMargins is zero on all four sides, so the tool box fills the frame up to its
    // edge.
    QCOMPARE(collectionFrame->layout()->contentsMargins(), QMargins());
    QCOMPARE(collectionFrame->layout()->count(), 1);
    QCOMPARE(collectionFrame->layout()->itemAt(0)->widget(), toolBox());
}

void TestBasicPage::audioPageSitsInOpenSection()
{
    QVERIFY(audioPage());
    QVERIFY(toolBox());
    QVERIFY(toolBox()->isAncestorOf(audioPage()));
    QCOMPARE(toolBox()->findChildren<QPushButton*>().size(), 1); // one section
    QCOMPARE(sectionTitle()->text(), QStringLiteral("&Audio Format"));
    // Checked stands for open; sectionClosesAndOpens clicks the same button to close the section.
    QVERIFY(sectionButton()->isChecked());

    // The lists were filled; the bitrate list waits for the first state.
    auto* layerList = audioPage()->findChild<QComboBox*>(QStringLiteral("layerList"));
    QCOMPARE(layerList->count(), 2);
    QCOMPARE(layerList->currentText(), QStringLiteral("Layer 1"));
    QCOMPARE(audioPage()->findChild<QComboBox*>(QStringLiteral("bitrateList"))->count(), 0);
}

void TestBasicPage::fonts()
{
    // The section header is bold, the audio page's own labels, lists and boxes normal.
    QCOMPARE(toolBox()->font().weight(), QFont::Bold);
    QCOMPARE(sectionTitle()->font().weight(), QFont::Bold);
    // Qt hands a parent's font down to its children, so the bold of the tool box would reach these
    // labels and boxes if the audio page did not set a normal weight.
    QCOMPARE(audioPage()->font().weight(), QFont::Normal);
    QCOMPARE(audioPage()->findChild<QLabel*>(QStringLiteral("layerLabel"))->font().weight(),
             QFont::Normal);
    QCOMPARE(audioPage()->findChild<QCheckBox*>(QStringLiteral("crcCheck"))->font().weight(),
             QFont::Normal);
}

void TestBasicPage::sectionClosesAndOpens()
{
    page->show();
    // isVisible() is true only once the window and all parents of the widget are shown, so the
    // page must be on screen before the checks.
    QVERIFY(QTest::qWaitForWindowExposed(page));
    QVERIFY(audioPage()->isVisible());

    QTest::mouseClick(sectionButton(), Qt::LeftButton);
    QVERIFY(!audioPage()->isVisible());
    QVERIFY(sectionTitle()->isVisible());

    QTest::mouseClick(sectionButton(), Qt::LeftButton);
    QVERIFY(audioPage()->isVisible());
}

void TestBasicPage::relaysChangeSetsUnchanged()
{
    QSignalSpy spy(page, &BasicPage::stateChanged);
    ConfigState change;
    change.insert(StateKey::Layer, QStringLiteral("Layer 2"));
    // The set mixes an ordinary entry, one with its enabled flag off and one under an empty key,
    // so a relay that rebuilt or filtered the set would fail the comparison.
    change.insert(StateKey::Private, true, false);
    change.insert(QString(), 7);
    emit audioPage()->stateChanged(change);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<ConfigState>(), change);
}

void TestBasicPage::relaysUserActions()
{
    // Defaults give mode 0 (Stereo) and original 0, so End moves to the last row, Mono, and the
    // space bar switches the box on.
    page->setState(AudioSettings{}.state());
    QSignalSpy spy(page, &BasicPage::stateChanged);
    QTest::keyClick(audioPage()->findChild<QComboBox*>(QStringLiteral("modeList")), Qt::Key_End);
    QTest::keyClick(audioPage()->findChild<QCheckBox*>(QStringLiteral("originalCheck")),
                    Qt::Key_Space);
    QCOMPARE(spy.count(), 2);

    // Comparing whole sets also proves that no second entry travels with the changed one.
    ConfigState mode;
    mode.insert(StateKey::Mode, QStringLiteral("Mono"));
    ConfigState original;
    original.insert(StateKey::Original, true);
    QCOMPARE(spy.at(0).first().value<ConfigState>(), mode);
    QCOMPARE(spy.at(1).first().value<ConfigState>(), original);
}

void TestBasicPage::setStateReachesEveryControl()
{
    AudioSettings settings;
    settings.layer = 1;
    settings.mode = 1;
    settings.frequency = 24000;
    settings.bitrate = 14;
    settings.psychModel = 2;
    settings.emphasis = 3;
    settings.extension = settings.copyright = 1;
    ConfigState state = settings.state();
    // Replaces the entry state() made from original = 0: now checked but disabled, which tells the
    // value and the flag apart.
    state.insert(StateKey::Original, 1, false);

    QSignalSpy spy(page, &BasicPage::stateChanged);
    QSignalSpy audioSpy(audioPage(), &MPEGAudioPage::stateChanged);
    page->setState(state);
    // Showing a state must stay silent on both levels, since a listener that answers a change set
    // with setState would otherwise be called again.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(audioSpy.count(), 0);

    const auto list = [this](const char* name) {
        return audioPage()->findChild<QComboBox*>(QLatin1String(name));
    };
    const auto box = [this](const char* name) {
        return audioPage()->findChild<QCheckBox*>(QLatin1String(name));
    };
    QCOMPARE(list("layerList")->currentText(), QStringLiteral("Layer 1"));
    QCOMPARE(list("modeList")->currentText(), QStringLiteral("Joint Stereo"));
    // Index 14 counts from one: at 24000 Hz and Layer 1 the fourteenth bitrate is 256.
    QCOMPARE(list("bitrateList")->currentText(), QStringLiteral("256"));
    QCOMPARE(list("psychList")->currentText(), QStringLiteral("Model 2"));
    QCOMPARE(list("emphasisList")->currentText(), QStringLiteral("CCITT J.17"));
    QVERIFY(box("privateCheck")->isChecked());
    QVERIFY(box("copyrightCheck")->isChecked());
    QVERIFY(!box("crcCheck")->isChecked());
    QVERIFY(box("originalCheck")->isChecked());
    QVERIFY(!box("originalCheck")->isEnabled());
    QVERIFY(box("crcCheck")->isEnabled());
}

void TestBasicPage::sectionTitleTranslatedInPageContext()
{
    TableTranslator translator;
    translator.add("BasicPage", "&Audio Format", QStringLiteral("A&udioformat"));
    translator.add("IBasicPage", "Basic Page", QStringLiteral("Grundseite"));
    // The guard must precede the new page, because texts are looked up while the page is built;
    // the page from init() is too old for this test. Locals die in reverse order, so the
    // translator is removed before it is destroyed.
    const TranslatorGuard guard(&translator);

    BasicPage translated;
    const QList<QLabel*> labels = translated.findChild<ToolBox*>()->findChildren<QLabel*>();
    const bool found = std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == QStringLiteral("A&udioformat");
    });
    QVERIFY(found);
    QCOMPARE(translated.windowTitle(), QStringLiteral("Grundseite"));
}

// Widgets need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestBasicPage)
#include "tst_basic_page.moc"
