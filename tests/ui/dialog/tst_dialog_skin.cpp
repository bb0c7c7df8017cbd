// SPDX-License-Identifier: MIT
// MPAEncoderDlg's skins: F6 and F5 put on "metal" and "default" whole, from any control; the
// button sizes follow the skin, a hidden banner stays hidden, and the layout comes back.
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

#include "dialog_fixture.h"

class DialogSkinTest : public DialogFixture
{
    Q_OBJECT

private slots:
    void skinsReplaceWhole();
    void skinKeysWorkFromChildControls();
    void buttonSizesFollowSkin();
    void hiddenBannerStaysHiddenInBothSkins();
    void metalThenDefaultRestoresLayout();
    void sizesNoSkinGivesAreTheForms();
};

namespace {
QString skinText(const char* name)
{
    QFile file(QStringLiteral(":/dlg_mpa/skins/%1.qss").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}
} // namespace

void DialogSkinTest::skinsReplaceWhole()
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

void DialogSkinTest::skinKeysWorkFromChildControls()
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
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).size();
}
} // namespace

void DialogSkinTest::buttonSizesFollowSkin()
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

void DialogSkinTest::hiddenBannerStaysHiddenInBothSkins()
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

namespace {
// Every widget's place and size after construction, by object name (unnamed ones by class and
// order).
QStringList layoutOf(QWidget* dialog)
{
    QStringList lines;
    const QList<QWidget*> widgets = dialog->findChildren<QWidget*>();
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget* w = widgets[i];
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
} // namespace

void DialogSkinTest::metalThenDefaultRestoresLayout()
{
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The look as built, once every posted polish and layout request has been handled (on a
    // slow machine some are still pending when the window is first exposed).
    QStringList initial;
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
    QVERIFY(layoutOf(&dlg) != initial);
    QTest::keyClick(&dlg, Qt::Key_F5);
    QTRY_COMPARE(layoutOf(&dlg), initial);
}

void DialogSkinTest::sizesNoSkinGivesAreTheForms()
{
    // "metal" sizes the combo boxes and the buttons; once a skin without those rules is on, each
    // has its form's (or its builder's) minimum and maximum again, not the toolkit's default.
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    // Shown or not: a skin is polished in when it is set.
    auto* modeList = child<QComboBox>(&dlg, "modeList");
    auto* buttonOk = child<QPushButton>(&dlg, "buttonOk");
    const QSize modeMinimum = modeList->minimumSize();
    const QSize modeMaximum = modeList->maximumSize();
    QCOMPARE(modeMinimum, QSize(70, 20));
    QCOMPARE(modeMaximum.height(), 20);
    // The section button of the ToolBox: its sizes are set in code, not by a form.
    QPushButton* sectionButton = nullptr;
    for (QPushButton* button : DlgAccess::basicPage(dlg)->findChildren<QPushButton*>())
        sectionButton = button->isCheckable() ? button : sectionButton;
    QVERIFY(sectionButton);

    QTest::keyClick(&dlg, Qt::Key_F6);
    QVERIFY(modeList->minimumWidth() > 70); // "metal": at least 6em
    dlg.setSkin(QStringLiteral("missing"));
    QVERIFY(dlg.styleSheet().isEmpty());
    QCOMPARE(modeList->minimumSize(), modeMinimum);
    QCOMPARE(modeList->maximumSize(), modeMaximum);
    QCOMPARE(buttonOk->minimumSize(), QSize(24, 24));
    QCOMPARE(buttonOk->maximumSize(), QSize(24, 24));
    QCOMPARE(sectionButton->minimumSize(), QSize(20, 20));
    QCOMPARE(sectionButton->maximumSize(), QSize(20, 20));
    QCOMPARE(dlg.minimumWidth(), 400);
    QCOMPARE(dlg.maximumWidth(), 400);
}

QTEST_MAIN(DialogSkinTest)
#include "tst_dialog_skin.moc"
