// SPDX-License-Identifier: MIT
// The settings check's messages: get_resource, the handlers with their cut, the info window's
// order and colours, and the message boxes while the info window is hidden.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <optional>

#include "dialog_test_support.h"

namespace {

// Answers every message box that opens while the guard lives, noting what it showed.
class MessageBoxAnswerer : public QObject
{
public:
    // Values are copied out of the box because it may be gone once it is answered. The parent
    // pointer serves for comparing addresses and need not be dereferenced. The field order
    // matters: the constructor's lambda fills this struct by position, so a field moved here must
    // move there too.
    struct Seen
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QWidget* parent;
        bool modal;
        int buttons;
        bool hasDefault;
    };

    // Works by polling: a modal box blocks its caller in a nested event loop, and the timer keeps
    // firing inside that loop. The guard must therefore exist before the call that opens a box, or
    // the test would hang in it.
    MessageBoxAnswerer()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            // The cast gives null both when no modal widget is active and when the active one is
            // not a message box, so other modal windows are left alone.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The box is recorded before it is answered, since answering closes it.
            seen.append({box->icon(), box->windowTitle(), box->text(), box->parentWidget(),
                         box->isModal(), int(box->buttons().size()),
                         box->defaultButton() != nullptr});
            // A box without an OK button is rejected instead, so that an unexpected kind of box
            // fails the comparisons rather than blocking the run for good.
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        });
        // The timer repeats, so boxes opened one after another are each answered on a later tick,
        // about 10 ms after they appear.
        timer.start(10);
    }

    QList<Seen> seen;

private:
    QTimer timer;
};

} // namespace

// Drives the message handlers in two ways: called directly, when they write to the log of this
// object's scope, and through a dialog's check, when the fake encoder plays back queued messages
// into the dialog's own log. The fake and its binding last for the whole run, while the queue, the
// log and the scope are renewed around every test. Tests that look at a dialog's messages must
// read them through DlgAccess, as the member log stays untouched by a check.
class DialogMessagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void getResourceAnswersSixNames_data();
    void getResourceAnswersSixNames();
    void handlersFormatAndCollect();
    void longMessagesAreCut();
    void progressHandlerDoesNothing();
    void handlersReachTheLogOfTheScopeInForce();

    void infoWindowOrderAndColours_data();
    void infoWindowOrderAndColours();
    void checkWithoutMessagesLeavesWindowEmpty();
    void messagesAreShownAsPlainText();
    void everyCheckStartsAfresh();
    void sameMessagesAfterOtherWritingAreShownAgain();
    void suppressedCheckDoesNothing();

    void hiddenInfoWindowShowsMessageBoxes();
    void unshownDialogStillCollects();

private:
    FakeEncoder fake;
    // Made after the fake library has been opened and released in cleanupTestCase. Declared after
    // the fake, it would also be destroyed before it.
    std::unique_ptr<BindingGuard> binding;
    // The log the handlers reach when a test calls them itself, as during a check.
    MessageLog log;
    // Optional, so that a test can end the scope and start it again midway. It refers to the log
    // and is declared after it, so it is destroyed first.
    std::optional<MessageLogScope> scope;
};

// The order counts: the library has to be open before the binding is made. A failed QVERIFY here
// returns at once, and Qt Test then skips the test functions.
void DialogMessagesTest::initTestCase()
{
    QVERIFY2(fake.open(), "the stand-in encoder library is not on the library path");
    binding = std::make_unique<BindingGuard>();
    QVERIFY(fake.isBound());
}

// The log is a member that outlives a single test, so it is emptied before the scope puts it in
// force; otherwise texts from the previous test would show up in the comparisons.
void DialogMessagesTest::init()
{
    fake.reset();
    log.clear();
    scope.emplace(log);
}

// Qt Test calls this after a failed test as well, so a scope left in force by an early return from
// QCOMPARE does not reach into the next test.
void DialogMessagesTest::cleanup()
{
    scope.reset();
}

void DialogMessagesTest::cleanupTestCase()
{
    binding.reset();
}

// Functions are passed as plain addresses, so a row matches only if get_resource hands out the
// very function this program sees under that name. A null pointer stands for a name that gets no
// answer.
void DialogMessagesTest::getResourceAnswersSixNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<void*>("function");

    QTest::newRow("malloc") << QByteArray("malloc") << reinterpret_cast<void*>(&std::malloc);
    QTest::newRow("free") << QByteArray("free") << reinterpret_cast<void*>(&std::free);
    QTest::newRow("err_printf") << QByteArray("err_printf") << reinterpret_cast<void*>(&err_printf);
    QTest::newRow("prg_printf") << QByteArray("prg_printf") << reinterpret_cast<void*>(&prg_printf);
    QTest::newRow("wrn_printf") << QByteArray("wrn_printf") << reinterpret_cast<void*>(&wrn_printf);
    QTest::newRow("inf_printf") << QByteArray("inf_printf") << reinterpret_cast<void*>(&inf_printf);
    QTest::newRow("letter case counts") << QByteArray("Malloc") << static_cast<void*>(nullptr);
    // The trailing space is deliberate: a comparison limited to the length of a known name would
    // accept it.
    QTest::newRow("whole name only") << QByteArray("err_printf ") << static_cast<void*>(nullptr);
    QTest::newRow("prefix is no name") << QByteArray("err") << static_cast<void*>(nullptr);
    QTest::newRow("empty name") << QByteArray("") << static_cast<void*>(nullptr);
    QTest::newRow("dbg_printf is not offered")
        << QByteArray("dbg_printf") << static_cast<void*>(nullptr);
}

void DialogMessagesTest::getResourceAnswersSixNames()
{
    QFETCH(QByteArray, name);
    QFETCH(void*, function);
    QCOMPARE(get_resource(name.constData()), function);
}

// Messages are sorted by kind, not by time: the second error comes after the information line but
// joins the first error's text. Each handler adds the line break itself, as none of the formats
// has one.
void DialogMessagesTest::handlersFormatAndCollect()
{
    err_printf("bitrate %d kbit/s is not allowed at %s", 448, "48 kHz");
    wrn_printf("psychoacoustic model %d", 1);
    inf_printf("%s", "target: DVD");
    err_printf("second error");
    QCOMPARE(log.errorText(),
             QStringLiteral("bitrate 448 kbit/s is not allowed at 48 kHz\nsecond error\n"));
    QCOMPARE(log.warningText(), QStringLiteral("psychoacoustic model 1\n"));
    QCOMPARE(log.infoText(), QStringLiteral("target: DVD\n"));
    // Narrow texts are the local 8-bit encoding (UTF-8 here).
    inf_printf("%s", "50/15 \xC2\xB5s");
    // In the literal above, the s ends the hex escape because it is no hex digit. The check looks
    // at the end of the text since "target: DVD" is still collected in front of it.
    QVERIFY(log.infoText().endsWith(QString::fromUtf8("50/15 µs\n")));
}

// Covers both sides of the limit: 2000 characters are cut, while a text of exactly
// kMessageTextLimit passes whole. The line break is added after the cut and does not count towards
// the limit, hence the + 1 in the sizes. The test needs a limit below 2000 to mean anything.
void DialogMessagesTest::longMessagesAreCut()
{
    const QByteArray longText(2000, 'x');
    err_printf("%s", longText.constData());
    QCOMPARE(log.errorText().size(), kMessageTextLimit + 1);
    QCOMPARE(log.errorText(), QString(kMessageTextLimit, QLatin1Char('x')) + QLatin1Char('\n'));

    const QByteArray exact(kMessageTextLimit, 'y');
    wrn_printf("%s", exact.constData());
    QCOMPARE(log.warningText(), QString::fromLatin1(exact) + QLatin1Char('\n'));

    // Through the library as well, with a format that expands past the limit.
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    // The limit applies to the formatted text: "12345: " takes 7 characters, so kMessageTextLimit
    // - 7 of the x characters remain.
    fake.addMessage("inf_printf", "%d: %s", FakeIntAndTextArgs, 12345, longText.constData());
    QVERIFY(DlgAccess::checkSettings(dlg));
    QCOMPARE(DlgAccess::messages(dlg).infoText().size(), kMessageTextLimit + 1);
    QVERIFY(DlgAccess::messages(dlg).infoText().startsWith(QStringLiteral("12345: xxx")));
}

void DialogMessagesTest::progressHandlerDoesNothing()
{
    prg_printf("%d%%", 50);
    // A null format shows that the handler does not even look at its arguments; formatting it
    // would be undefined.
    prg_printf(nullptr);
    QVERIFY(log.errorText().isEmpty() && log.warningText().isEmpty() && log.infoText().isEmpty());
}

// Walks through nested scopes, no scope, and a dialog's check inside a scope. The numbers and
// texts differ per step, so a message landing in the wrong log shows in the comparison.
void DialogMessagesTest::handlersReachTheLogOfTheScopeInForce()
{
    // Scopes nest: the inner log collects while it lives, the outer one before and after.
    MessageLog inner;
    {
        // The braces end this scope before the next message, which must then go to the outer log
        // again.
        const MessageLogScope innerScope(inner);
        QCOMPARE(MessageLogScope::current(), &inner);
        err_printf("inner %d", 1);
    }
    QCOMPARE(MessageLogScope::current(), &log);
    err_printf("outer %d", 2);
    QCOMPARE(inner.errorText(), QStringLiteral("inner 1\n"));
    QCOMPARE(log.errorText(), QStringLiteral("outer 2\n"));

    // Outside every scope the handlers reach no log: the message is dropped, and no box shows
    // for it either.
    scope.reset();
    QVERIFY(!MessageLogScope::current());
    // No event loop runs in this stretch unless a handler opens a blocking box, so anything the
    // guard has seen would come from such a box.
    MessageBoxAnswerer answerer;
    err_printf("nobody's");
    wrn_printf("nobody's");
    inf_printf("nobody's");
    QVERIFY(answerer.seen.isEmpty());
    QCOMPARE(log.errorText(), QStringLiteral("outer 2\n"));
    QVERIFY(inner.errorText() == QStringLiteral("inner 1\n") && inner.warningText().isEmpty());

    // A dialog's check reaches its own log, never the one of the scope around it.
    scope.emplace(log);
    fake.addMessage("err_printf", "the dialog's");
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    DlgAccess::checkSettings(dlg);
    QCOMPARE(DlgAccess::messages(dlg).errorText(), QStringLiteral("the dialog's\n"));
    QCOMPARE(log.errorText(), QStringLiteral("outer 2\n"));
    QCOMPARE(MessageLogScope::current(), &log);
}

void DialogMessagesTest::infoWindowOrderAndColours_data()
{
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QColor>("warning");
    QTest::addColumn<QColor>("error");
    QTest::addColumn<QColor>("information");

    // Only warnings and errors change with the flag; information has the same colour in both rows.
    QTest::newRow("coloured") << unsigned(ColouredMessagesFlag) << QColor(235, 192, 0)
                              << QColor(235, 0, 0) << QColor(235, 255, 255);
    QTest::newRow("one colour without the flag")
        << 0u << QColor(235, 255, 255) << QColor(235, 255, 255) << QColor(235, 255, 255);
}

// The messages are queued in an order that matches neither the display order nor a plain grouping,
// so a window that merely appended them as they arrived would fail.
void DialogMessagesTest::infoWindowOrderAndColours()
{
    QFETCH(unsigned, flags);
    QFETCH(QColor, warning);
    QFETCH(QColor, error);
    QFETCH(QColor, information);

    // Reported as information, error, warning, error: shown warnings, errors, information.
    fake.addMessage("inf_printf", "information one");
    fake.addMessage("err_printf", "error %d", FakeIntArg, 1);
    fake.addMessage("wrn_printf", "warning %s", FakeTextArg, 0, "one");
    fake.addMessage("err_printf", "error %d", FakeIntArg, 2);
    // A non-zero verdict makes the check return false; the messages must be displayed all the
    // same.
    fake.control->verdict = 1;

    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, flags | BasicPageFlag);
    // The colours are compared before any check has been asked for, so they have to be set by the
    // constructor from the flags.
    QCOMPARE(DlgAccess::messages(dlg).errorColor(), error);
    QCOMPARE(DlgAccess::messages(dlg).warningColor(), warning);
    QCOMPARE(DlgAccess::messages(dlg).infoColor(), information);
    QVERIFY(!DlgAccess::checkSettings(dlg));

    // Lines are read with their colours. The two errors must keep their reporting order within
    // their group.
    const QList<ColouredLine> lines = colouredLines(child<QTextEdit>(&dlg, "errorLog"));
    QStringList texts;
    for (const ColouredLine& line : lines)
        texts << line.text;
    QCOMPARE(texts, QStringList({"warning one", "error 1", "error 2", "information one"}));
    // One line per message, no empty lines between the kinds.
    QCOMPARE(child<QTextEdit>(&dlg, "errorLog")->toPlainText(),
             QStringLiteral("warning one\nerror 1\nerror 2\ninformation one"));
    // Indexing is possible because the comparison of the texts has already returned from the test
    // if there were not exactly four lines.
    QCOMPARE(lines[0].color, warning);
    QCOMPARE(lines[1].color, error);
    QCOMPARE(lines[2].color, error);
    QCOMPARE(lines[3].color, information);
}

void DialogMessagesTest::checkWithoutMessagesLeavesWindowEmpty()
{
    fake.addMessage("err_printf", "an error");
    MPASettings record = hostRecord();
    // With FileButtonsFlag and without NoInitialCheckFlag the constructor itself runs a check, so
    // the window holds the error before checkSettings is called here.
    MPAEncoderDlg dlg(&record, FileButtonsFlag);
    auto* window = child<QTextEdit>(&dlg, "errorLog");
    QVERIFY(!window->toPlainText().trimmed().isEmpty());
    // Empties the fake's queue while leaving its verdict alone, so the next check passes silently.
    // The window must then be cleared, not left with the old error.
    fake.control->messageCount = 0;
    QVERIFY(DlgAccess::checkSettings(dlg));
    QVERIFY(window->toPlainText().trimmed().isEmpty());
    QVERIFY(colouredLines(window).isEmpty());
}

// If the text were taken as HTML, the b tags would vanish into formatting and the ampersand could
// be read as an entity.
void DialogMessagesTest::messagesAreShownAsPlainText()
{
    fake.addMessage("err_printf", "%s", FakeTextArg, 0, "<b>bitrate</b> < 32 & > 448");
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    DlgAccess::checkSettings(dlg);
    QCOMPARE(child<QTextEdit>(&dlg, "errorLog")->toPlainText().trimmed(),
             QStringLiteral("<b>bitrate</b> < 32 & > 448"));
}

// The fake repeats its queued message on every check. Without clearing the log first, the second
// check would leave "warned" in it twice.
void DialogMessagesTest::everyCheckStartsAfresh()
{
    fake.addMessage("wrn_printf", "warned");
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag);
    DlgAccess::checkSettings(dlg);
    DlgAccess::checkSettings(dlg);
    QCOMPARE(DlgAccess::messages(dlg).warningText(), QStringLiteral("warned\n"));
    QCOMPARE(colouredLines(child<QTextEdit>(&dlg, "errorLog")).size(), 1);
}

void DialogMessagesTest::sameMessagesAfterOtherWritingAreShownAgain()
{
    // A check whose messages equal the last ones leaves the window alone, unless something else
    // wrote to it since (a failed save's line, a user edit): then it is rewritten as usual.
    fake.addMessage("wrn_printf", "warned");
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, FileButtonsFlag | ColouredMessagesFlag);
    auto* window = child<QTextEdit>(&dlg, "errorLog");
    // This one line comes from the constructor's check and is what the later check compares its
    // messages with.
    QCOMPARE(colouredLines(window).size(), 1);
    DlgAccess::messages(dlg).appendParagraph(QStringLiteral("written by someone else"),
                                             DlgAccess::messages(dlg).errorColor());
    QCOMPARE(colouredLines(window).size(), 2);
    // The messages equal the previous ones, yet the window now has two lines. Comparing the
    // messages alone would skip the rewrite and leave the foreign line standing.
    DlgAccess::checkSettings(dlg);
    const QList<ColouredLine> lines = colouredLines(window);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].text, QStringLiteral("warned"));
    QCOMPARE(lines[0].color, QColor(235, 192, 0));
    // Other colours with the same texts are other messages too.
    DlgAccess::messages(dlg).setColors(QColor(235, 255, 255), QColor(235, 255, 255),
                                       QColor(235, 255, 255));
    DlgAccess::checkSettings(dlg);
    // value(0) gives a default entry for an empty list, so an emptied window fails the comparison
    // instead of indexing out of range.
    QCOMPARE(colouredLines(window).value(0).color, QColor(235, 255, 255));
}

void DialogMessagesTest::suppressedCheckDoesNothing()
{
    // The constructor's own fill of the controls runs no check; a check while it runs fails.
    MPASettings record = hostRecord();
    // FileButtonsFlag would normally bring an initial check, so it is set here to give
    // NoInitialCheckFlag something to suppress. A call counted now could only come from filling
    // the controls.
    MPAEncoderDlg dlg(&record, BasicPageFlag | NoInitialCheckFlag | FileButtonsFlag);
    QCOMPARE(fake.control->checkCalls, 0);
    QVERIFY(child<QTextEdit>(&dlg, "errorLog")->toPlainText().isEmpty());
}

// Hiding the info window redirects messages to one modal box per kind, in the order error,
// warning, information. That differs from the window's own order, which puts warnings first.
void DialogMessagesTest::hiddenInfoWindowShowsMessageBoxes()
{
    fake.addMessage("err_printf", "error %d", FakeIntArg, 7);
    fake.addMessage("wrn_printf", "a warning");
    fake.addMessage("inf_printf", "some information");

    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, BasicPageFlag | ColouredMessagesFlag);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* window = child<QTextEdit>(&dlg, "errorLog");
    // The window is hidden explicitly after the dialog is on screen; a window that is merely not
    // shown yet still collects, as the last test checks.
    window->hide();

    MessageBoxAnswerer answerer;
    // The check returns true although an error was reported: the fake's verdict decides the
    // result, not the kinds of message.
    QVERIFY(DlgAccess::checkSettings(dlg));
    QCOMPARE(answerer.seen.size(), 3);
    const QMessageBox::Icon icons[] = {QMessageBox::Critical, QMessageBox::Warning,
                                       QMessageBox::Information};
    // The texts keep the closing line break that the handlers add.
    const QString texts[] = {"error 7\n", "a warning\n", "some information\n"};
    for (int i = 0; i < 3; ++i) {
        const auto& seen = answerer.seen[i];
        QCOMPARE(seen.icon, icons[i]);
        QCOMPARE(seen.text, texts[i]);
        QCOMPARE(seen.title, QStringLiteral("Quillbarrow MPEG-1/2 Audio Encoder"));
        // The box belongs to the widget around the info window, not to the hidden window itself.
        QCOMPARE(seen.parent, window->parentWidget());
        QVERIFY(seen.modal);
        QCOMPARE(seen.buttons, 1);
        QVERIFY(!seen.hasDefault);
    }
    // Shown, so not collected.
    QVERIFY(DlgAccess::messages(dlg).errorText().isEmpty() &&
            DlgAccess::messages(dlg).warningText().isEmpty() &&
            DlgAccess::messages(dlg).infoText().isEmpty());
    QVERIFY(window->toPlainText().trimmed().isEmpty());
}

// isVisible is false for any child of an unshown dialog, whereas isHidden is true only after an
// explicit hide or setVisible(false). The choice between window and boxes has to rest on isHidden,
// or checks made before show would open boxes.
void DialogMessagesTest::unshownDialogStillCollects()
{
    // Not on screen is not hidden: the window of a dialog not yet shown collects.
    fake.addMessage("err_printf", "collected");
    MPASettings record = hostRecord();
    MPAEncoderDlg dlg(&record, 0);
    QVERIFY(!child<QTextEdit>(&dlg, "errorLog")->isVisible());
    QVERIFY(!child<QTextEdit>(&dlg, "errorLog")->isHidden());
    DlgAccess::checkSettings(dlg);
    QCOMPARE(DlgAccess::messages(dlg).errorText(), QStringLiteral("collected\n"));
}

// Provides main with a QApplication. The moc include after it is needed because the Q_OBJECT class
// is defined in a source file, not a header.
QTEST_MAIN(DialogMessagesTest)
#include "tst_dialog_messages.moc"
