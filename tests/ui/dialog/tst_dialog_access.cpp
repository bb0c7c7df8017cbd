// SPDX-License-Identifier: MIT
// The dialog for keyboard and screen-reader users, in the user's language: what assistive
// technology is told about each control (role, name, the label that names a list, states), the
// mnemonics (one per list, check box and button, none twice), the Tab order from control to
// control in reading order, where the skin keys are told, each message's kind in words, and
// what is announced when the messages change and when OK is refused. CTest runs it once per user
// language (English, German, Japanese).
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <memory>

#include "dialog_test_support.h"
#include "language_run.h"
#include "mnemonic_text.h"
#include "tool_box.h"

namespace {

QString translated(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}

// The section header button of the settings page.
QPushButton* sectionButton(const MPAEncoderDlg& dlg)
{
    auto* box = dlg.findChild<ToolBox*>();
    return box ? box->findChild<QPushButton*>() : nullptr;
}

// A control by name; "section" is the section header button, "tab bar" the tab widget's bar.
QWidget* control(const MPAEncoderDlg& dlg, const QString& name)
{
    if (name == QLatin1String("section"))
        return sectionButton(dlg);
    if (name == QLatin1String("tab bar"))
        return child<QTabWidget>(&dlg, "tabWidget")->tabBar();
    return dlg.findChild<QWidget*>(name);
}

QString nameOf(const MPAEncoderDlg& dlg, const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    if (widget == sectionButton(dlg))
        return QStringLiteral("section");
    if (widget == child<QTabWidget>(&dlg, "tabWidget")->tabBar())
        return QStringLiteral("tab bar");
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// The key that reaches a control: its own shortcut, the mnemonic of its text, or that of the
// label whose buddy it is.
QKeySequence keyOf(const QWidget* widget)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!button->shortcut().isEmpty())
            return button->shortcut();
        if (!button->text().isEmpty())
            return QKeySequence::mnemonic(button->text());
    }
    const QWidget* window = widget->window();
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() == widget)
            return QKeySequence::mnemonic(label->text());
    }
    return QKeySequence();
}

} // namespace

Q_DECLARE_METATYPE(QAccessible::Role)

class DialogAccessTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void controlsAreNamed_data();
    void controlsAreNamed();
    void sectionButtonExpandsAndCollapses();
    void mnemonicsAreUniqueAndReachTheirControls();
    void tabOrder_data();
    void tabOrder();
    void skinKeysAreTold();
    void messageLinesCarryTheirKind();
    void newMessagesAreAnnounced();
    void refusedOkSaysWhy();

private:
    // The dialog as a user gets it, shown and active, focus on the preset list.
    std::unique_ptr<MPAEncoderDlg> openDialog();

    FakeEncoder fake;
    std::unique_ptr<BindingGuard> binding;
    LanguageRun language;
    MPASettings record{};
};

void DialogAccessTest::initTestCase()
{
    QString why;
    QVERIFY2(language.setUp(&why), qPrintable(why));
    QVERIFY2(fake.open(), "the stand-in encoder library is not on the library path");
    binding = std::make_unique<BindingGuard>();
}

void DialogAccessTest::cleanupTestCase()
{
    binding.reset();
    releaseLocalizationLibrary();
}

void DialogAccessTest::init()
{
    fake.reset();
    record = hostRecord();
}

std::unique_ptr<MPAEncoderDlg> DialogAccessTest::openDialog()
{
    auto dlg = std::make_unique<MPAEncoderDlg>(&record, BasicPageFlag | FileButtonsFlag);
    dlg->show();
    if (!QTest::qWaitForWindowExposed(dlg.get()))
        return nullptr;
    QApplication::setActiveWindow(dlg.get());
    child<QComboBox>(dlg.get(), "presetList")->setFocus(Qt::TabFocusReason);
    return dlg;
}

void DialogAccessTest::controlsAreNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");
    // The name a screen reader says, in the user's language: a list's comes from the label
    // that labels it (on Linux a list's own name is its current row, and AT-SPI names the label
    // by the LABELLED_BY relation).
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<QString>("label"); // the label that names it, if any

    struct List
    {
        const char* name;
        const char* label;
        const char* context;
        const char* text;
    };
    const List lists[] = {
        {"presetList", "presetLabel", "IMPAEncoderDlg", "&Preset:"},
        {"layerList", "layerLabel", "IMPEGAudioPage", "La&yer:"},
        {"modeList", "modeLabel", "IMPEGAudioPage", "&Mode:"},
        {"bitrateList", "bitrateLabel", "IMPEGAudioPage", "&Bitrate (kbps):"},
        {"psychList", "psychLabel", "IMPEGAudioPage", "Psyc&hoacoustic Model:"},
        {"emphasisList", "label_2", "IMPEGAudioPage", "&Emphasis:"},
    };
    // A list is named by its label, so that a screen reader says what it is for.
    for (const List& list : lists)
        QTest::addRow("%s is named by its label", list.name)
            << list.name << QAccessible::ComboBox
            << withoutMnemonic(translated(list.context, list.text)) << list.label;
    const QPair<const char*, const char*> boxes[] = {
        {"privateCheck", "Set pri&vate bit"},
        {"copyrightCheck", "Set copyri&ght bit"},
        {"crcCheck", "Set error pro&tection bit"},
        {"originalCheck", "Set orig&inal bit"},
    };
    for (const auto& [box, text] : boxes)
        QTest::addRow("%s is named by its text", box)
            << box << QAccessible::CheckBox << withoutMnemonic(translated("IMPEGAudioPage", text))
            << QString();
    const QPair<const char*, const char*> buttons[] = {
        {"presetButton", "Restore preset"},
        {"buttonLoad", "Load settings"},
        {"buttonSave", "Save settings"},
        {"buttonCancel", "Cancel"},
        {"buttonOk", "OK"},
    };
    for (const auto& [button, text] : buttons)
        QTest::addRow("%s is named for its icon", button)
            << button << QAccessible::Button << translated("MPAEncoderDlg", text) << QString();
    QTest::newRow("the info window is named")
        << "errorLog" << QAccessible::EditableText << translated("IMPAEncoderDlg", "Info Window")
        << QString();
    QTest::newRow("the banner says the product it shows")
        << "bannerFrame" << QAccessible::StaticText
        << translated("IMPAEncoderDlg", "Quillbarrow MPEG-1/2 Audio Encoder") << QString();
    QTest::newRow("the section header is a button named by its title")
        << "section" << QAccessible::Button
        << withoutMnemonic(translated("BasicPage", "&Audio Format")) << QString();
}

void DialogAccessTest::controlsAreNamed()
{
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, spoken);
    QFETCH(QString, label);

    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    QWidget* widget = control(dlg, name);
    QVERIFY(widget);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    QCOMPARE(iface->role(), role);
    QVERIFY(!spoken.isEmpty());
    if (label.isEmpty()) {
        QCOMPARE(iface->text(QAccessible::Name), spoken);
    } else {
        auto* labelWidget = child<QLabel>(&dlg, label.toLatin1().constData());
        QCOMPARE(labelWidget->buddy(), widget);
        // Each side names the other: the label is the list's Label (AT-SPI LABELLED_BY) and the
        // list is the label's Labelled (LABEL_FOR).
        bool labelled = false;
        for (const auto& [other, relation] : iface->relations(QAccessible::Label))
            labelled = labelled || other->object() == labelWidget;
        QVERIFY2(labelled, "the list is not labelled by its label");
        QCOMPARE(QAccessible::queryAccessibleInterface(labelWidget)->text(QAccessible::Name),
                 spoken);
        // The list's own name is the row it shows where the label relation carries the label
        // (AT-SPI); Qt names it by its label where the screen readers have no such relation
        // (Windows).
        const bool namedByLabel = QSysInfo::kernelType() == QLatin1String("winnt");
        QCOMPARE(iface->text(QAccessible::Name),
                 namedByLabel ? spoken : qobject_cast<QComboBox*>(widget)->currentText());
        bool labels = false;
        QAccessibleInterface* labelIface = QAccessible::queryAccessibleInterface(labelWidget);
        for (const auto& [other, relation] : labelIface->relations(QAccessible::Labelled))
            labels = labels || other->object() == widget;
        QVERIFY2(labels, "the label does not name the list");
    }
}

void DialogAccessTest::sectionButtonExpandsAndCollapses()
{
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    QPushButton* button = sectionButton(dlg);
    QVERIFY(button);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    QVERIFY(iface);
    // Not a check box that is checked: a button that is expanded ...
    QAccessible::State state = iface->state();
    QVERIFY(state.expandable);
    QVERIFY(state.expanded);
    QVERIFY(!state.collapsed);
    QVERIFY(!state.checkable);
    QVERIFY(!state.checked);
    // ... and its press, the action a screen reader offers, closes the section.
    QAccessibleActionInterface* actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!button->isChecked());
    state = iface->state();
    QVERIFY(state.collapsed);
    QVERIFY(!state.expanded);
    QVERIFY(state.expandable);
    QVERIFY(!state.checked);
    // Its key is the title's mnemonic.
    QCOMPARE(QKeySequence(iface->text(QAccessible::Accelerator)),
             QKeySequence::mnemonic(translated("BasicPage", "&Audio Format")));
}

void DialogAccessTest::mnemonicsAreUniqueAndReachTheirControls()
{
    const std::unique_ptr<MPAEncoderDlg> dlg = openDialog();
    QVERIFY(dlg);
    const QStringList controls{"presetList", "presetButton",  "buttonLoad",   "buttonSave",
                               "section",    "layerList",     "modeList",     "bitrateList",
                               "psychList",  "emphasisList",  "privateCheck", "copyrightCheck",
                               "crcCheck",   "originalCheck", "buttonCancel", "buttonOk"};
    QMap<QKeySequence, QString> taken;
    for (const QString& name : controls) {
        QWidget* widget = control(*dlg, name);
        QVERIFY2(widget, qPrintable(name));
        const QKeySequence key = keyOf(widget);
        QVERIFY2(!key.isEmpty(), qPrintable(name + " has no mnemonic"));
        QVERIFY2(
            !taken.contains(key),
            qPrintable(
                QStringLiteral("%1 and %2 share %3").arg(taken.value(key), name, key.toString())));
        taken.insert(key, name);
    }
    // The file buttons keep their keys in every language.
    QCOMPARE(taken.value(QKeySequence(QStringLiteral("Alt+L"))), QStringLiteral("buttonLoad"));
    QCOMPARE(taken.value(QKeySequence(QStringLiteral("Alt+S"))), QStringLiteral("buttonSave"));

    // A list's key puts the focus on it (the menu key of a label goes to its buddy).
    for (const char* list :
         {"layerList", "modeList", "bitrateList", "psychList", "emphasisList", "presetList"}) {
        QWidget* widget = control(*dlg, QLatin1String(list));
        child<QPushButton>(dlg.get(), "buttonOk")->setFocus();
        const QKeyCombination key = keyOf(widget)[0];
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        QTRY_COMPARE(nameOf(*dlg, QApplication::focusWidget()), QString::fromLatin1(list));
    }
    // A check box's key toggles it; the section's key closes and opens the section.
    auto* privateCheck = child<QCheckBox>(dlg.get(), "privateCheck");
    const bool before = privateCheck->isChecked();
    const QKeyCombination privateKey = keyOf(privateCheck)[0];
    QTest::keyClick(QApplication::focusWidget(), privateKey.key(), privateKey.keyboardModifiers());
    QTRY_COMPARE(privateCheck->isChecked(), !before);
    QCOMPARE(DlgAccess::settings(*dlg).extension, before ? 0 : 1);
    const QKeyCombination sectionKey = keyOf(sectionButton(*dlg))[0];
    QTest::keyClick(QApplication::focusWidget(), sectionKey.key(), sectionKey.keyboardModifiers());
    QTRY_VERIFY(!sectionButton(*dlg)->isChecked());
    QVERIFY(!privateCheck->isVisible());
}

void DialogAccessTest::tabOrder_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Reading order, top to bottom and left to right; the section header before what it opens;
    // only controls, neither the dialog nor the scroll area; back to the start after OK.
    const QStringList order{"presetList",   "presetButton",   "buttonLoad", "buttonSave",
                            "errorLog",     "tab bar",        "section",    "layerList",
                            "modeList",     "bitrateList",    "psychList",  "emphasisList",
                            "privateCheck", "copyrightCheck", "crcCheck",   "originalCheck",
                            "buttonCancel", "buttonOk"};
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString& next = order.at((i + 1) % order.size());
        QTest::addRow("%s, then %s", qPrintable(order.at(i)), qPrintable(next))
            << order.at(i) << next;
    }
}

void DialogAccessTest::tabOrder()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    const std::unique_ptr<MPAEncoderDlg> dlg = openDialog();
    QVERIFY(dlg);
    QWidget* start = control(*dlg, from);
    QVERIFY(start);
    start->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(nameOf(*dlg, QApplication::focusWidget()), from);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(nameOf(*dlg, QApplication::focusWidget()), to);
    // Shift+Tab goes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(nameOf(*dlg, QApplication::focusWidget()), from);
}

void DialogAccessTest::skinKeysAreTold()
{
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    const QString told = translated("MPAEncoderDlg", "F5: default skin, F6: metal skin");
    QVERIFY(told.contains(QLatin1String("F5")) && told.contains(QLatin1String("F6")));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&dlg);
    QCOMPARE(iface->text(QAccessible::Description), told);
    QCOMPARE(child<QLabel>(&dlg, "bannerFrame")->toolTip(), told);
    QCOMPARE(child<QTabWidget>(&dlg, "tabWidget")->tabToolTip(0), told);
}

void DialogAccessTest::messageLinesCarryTheirKind()
{
    // Without coloured messages all lines share one colour: the kind is in the marks and words.
    fake.addMessage("err_printf", "bitrate %d kbit/s is not allowed", FakeIntArg, 448);
    fake.addMessage("wrn_printf", "layer %d is unusual", FakeIntArg, 1);
    fake.addMessage("inf_printf", "Frame size %d bytes", FakeIntArg, 768);
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag);
    auto* errorLog = child<QTextEdit>(&dlg, "errorLog");
    const QList<ColouredLine> lines = colouredLines(errorLog);
    QCOMPARE(lines.size(), 3);
    for (const ColouredLine& line : lines)
        QCOMPARE(line.color, QColor(235, 255, 255));
    // What the window shows stays the messages alone; what a screen reader reads carries the
    // kind of each, in the user's language.
    const QString error = translated("InfoWindowAccess", "Error: ");
    const QString warning = translated("InfoWindowAccess", "Warning: ");
    const QString information = translated("InfoWindowAccess", "Information: ");
    if (language.translated())
        QVERIFY(error != QLatin1String("Error: "));
    const QString spoken =
        warning + lines[0].text + '\n' + error + lines[1].text + '\n' + information + lines[2].text;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(errorLog);
    QVERIFY(iface->textInterface());
    QCOMPARE(iface->textInterface()->text(0, iface->textInterface()->characterCount()), spoken);
    QCOMPARE(iface->text(QAccessible::Name), translated("IMPAEncoderDlg", "Info Window"));
}

void DialogAccessTest::newMessagesAreAnnounced()
{
    MPAEncoderDlg dlg(&record, BasicPageFlag | FileButtonsFlag | ColouredMessagesFlag);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* notification = dlg.findChild<QWidget*>(QStringLiteral("infoNotification"));
    QVERIFY(notification);
    QCOMPARE(QAccessible::queryAccessibleInterface(notification)->role(),
             QAccessible::Notification);

    // A change that brings a message: the notification says it, with its kind.
    fake.addMessage("err_printf", "bitrate %d kbit/s is not allowed", FakeIntArg, 448);
    activate(child<QComboBox>(&dlg, "modeList"), child<QComboBox>(&dlg, "modeList")->itemText(3));
    QVERIFY(notification->isVisible());
    QCOMPARE(notification->accessibleName(), translated("IMPAEncoderDlg", "Info Window"));
    QCOMPARE(notification->accessibleDescription(),
             translated("InfoWindowAccess", "Error: ") +
                 QStringLiteral("bitrate 448 kbit/s is not allowed"));
    // The focus stays where the user is.
    QVERIFY(!child<QTextEdit>(&dlg, "errorLog")->hasFocus());
}

void DialogAccessTest::refusedOkSaysWhy()
{
    const std::unique_ptr<MPAEncoderDlg> dlg = openDialog();
    QVERIFY(dlg);
    fake.control->verdict = 1;
    fake.addMessage("wrn_printf", "layer %d is unusual", FakeIntArg, 1);
    fake.addMessage("err_printf", "bitrate %d kbit/s is not allowed", FakeIntArg, 448);
    child<QPushButton>(dlg.get(), "buttonOk")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->result(), 0);
    // The reason is said, and the focus is on it: the info window at its first error.
    auto* errorLog = child<QTextEdit>(dlg.get(), "errorLog");
    auto* notification = dlg->findChild<QWidget*>(QStringLiteral("infoNotification"));
    QCOMPARE(notification->accessibleName(),
             translated("InfoWindowAccess", "The settings were not accepted."));
    QVERIFY(notification->accessibleDescription().contains(
        translated("InfoWindowAccess", "Error: ") + QStringLiteral("bitrate 448")));
    QTRY_COMPARE(QApplication::focusWidget(), errorLog);
    QCOMPARE(errorLog->textCursor().block().text(),
             QStringLiteral("bitrate 448 kbit/s is not allowed"));
    // A second refusal is said again, though the messages are the same.
    notification->hide();
    child<QPushButton>(dlg.get(), "buttonOk")->click();
    QVERIFY(notification->isVisible());
}

QTEST_MAIN(DialogAccessTest)
#include "tst_dialog_access.moc"
