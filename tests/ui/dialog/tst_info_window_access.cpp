// SPDX-License-Identifier: MIT
// The info window for users who do not see colour and for screen-reader users: each line's kind
// drawn as a mark of its own shape, said in words in the window's accessible text, and the
// messages announced through a notification when they change and when OK is refused.
#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "info_window_access.h"

namespace {

struct Line
{
    QString text;
    MessageSeverity severity;
};

// Writes the lines the way the check does: one block each, its kind on the block, in a colour.
void writeLines(QTextEdit* window, const QList<Line>& lines, const QColor& colour)
{
    QTextCursor cursor(window->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    QTextCharFormat text;
    text.setForeground(colour);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QTextBlockFormat block;
        setMessageSeverity(block, lines[i].severity);
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, text);
        cursor.insertText(lines[i].text, text);
    }
}

// Counts a widget's show events. The toolkit tells assistive technology of a widget that is
// shown (ObjectShow, on AT-SPI "showing") in the same step as it sends the show event; a bridge
// needs a platform with accessibility, which the test's offscreen platform is not.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget* watched) { watched->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        shows += event->type() == QEvent::Show;
        return false;
    }
};

// A window in a frame, shown: the info window as the dialog has it.
struct Fixture
{
    QWidget frame;
    QTextEdit* window = nullptr;
    InfoWindowAccess* access = nullptr;

    Fixture()
    {
        auto* layout = new QVBoxLayout(&frame);
        window = new QTextEdit(&frame);
        window->setReadOnly(true);
        window->setAccessibleName(QStringLiteral("Info Window"));
        QPalette palette = window->palette();
        palette.setColor(QPalette::Base, Qt::black);
        window->setPalette(palette);
        layout->addWidget(window);
        access = new InfoWindowAccess(window);
        frame.resize(400, 160);
    }
};

const QList<Line> threeKinds = {
    {QStringLiteral("layer 1 is unusual"), MessageSeverity::Warning},
    {QStringLiteral("bitrate too high"), MessageSeverity::Error},
    {QStringLiteral("frame size 768 bytes"), MessageSeverity::Information}};

} // namespace

class InfoWindowAccessTest : public QObject
{
    Q_OBJECT

private slots:
    void linesAreSaidWithTheirKind();
    void accessibleTextIsTheSpokenText();
    void marksTellTheKindsApartWithoutColour();
    void changedMessagesAreAnnounced();
    void refusalIsAnnouncedAndTakesTheFocus();
};

void InfoWindowAccessTest::linesAreSaidWithTheirKind()
{
    Fixture f;
    writeLines(f.window, threeKinds, QColor(235, 255, 255));
    // What the window shows is the lines alone.
    QCOMPARE(f.window->toPlainText(),
             QStringLiteral("layer 1 is unusual\nbitrate too high\nframe size 768 bytes"));
    QCOMPARE(InfoWindowAccess::spokenText(f.window->document()),
             QStringLiteral("Warning: layer 1 is unusual\nError: bitrate too high\n"
                            "Information: frame size 768 bytes"));
    // A line that the check did not write (no kind) is said as it stands; an empty window says
    // nothing.
    writeLines(f.window, {{QStringLiteral("plain"), MessageSeverity::None}}, Qt::white);
    QCOMPARE(InfoWindowAccess::spokenText(f.window->document()), QStringLiteral("plain"));
    f.window->clear();
    QCOMPARE(InfoWindowAccess::spokenText(f.window->document()), QString());
}

void InfoWindowAccessTest::accessibleTextIsTheSpokenText()
{
    Fixture f;
    writeLines(f.window, threeKinds, QColor(235, 0, 0));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.window);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Info Window"));
    QVERIFY(iface->state().readOnly);
    QVERIFY(iface->state().multiLine);
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(text);
    const QString spoken = InfoWindowAccess::spokenText(f.window->document());
    QCOMPARE(text->characterCount(), int(spoken.size()));
    QCOMPARE(text->text(0, text->characterCount()), spoken);
    // The line a screen reader reads at the cursor carries the kind.
    QTextCursor cursor(f.window->document()->findBlockByNumber(1));
    f.window->setTextCursor(cursor);
    const int at = text->cursorPosition();
    QCOMPARE(spoken.mid(at - 7, 7), QStringLiteral("Error: "));
    int start = 0, end = 0;
    QCOMPARE(text->textAtOffset(at, QAccessible::LineBoundary, &start, &end).trimmed(),
             QStringLiteral("Error: bitrate too high"));
    // Moving the cursor by the spoken text moves it in the window.
    text->setCursorPosition(int(spoken.indexOf(QStringLiteral("frame"))));
    QCOMPARE(f.window->textCursor().blockNumber(), 2);
    QCOMPARE(f.window->textCursor().positionInBlock(), 0);
}

void InfoWindowAccessTest::marksTellTheKindsApartWithoutColour()
{
    Fixture f;
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    // All three in one colour, as without coloured messages: only the marks differ.
    const QColor colour(235, 255, 255);
    QList<Line> lines = threeKinds;
    lines.append({QStringLiteral("written by someone else"), MessageSeverity::None});
    writeLines(f.window, lines, colour);
    f.window->verticalScrollBar()->setValue(0);

    const QImage shot =
        f.window->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = shot.devicePixelRatio();
    // The mark of each line: the margin left of the line's text, as high as the line.
    auto markOf = [&](int blockNumber) {
        const QTextBlock block = f.window->document()->findBlockByNumber(blockNumber);
        const QRect line = f.window->cursorRect(QTextCursor(block));
        const QRect margin(0, line.top(), line.left(), line.height());
        return shot.copy(QRect(margin.topLeft() * ratio, margin.size() * ratio));
    };
    auto lit = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qGray(image.pixel(x, y)) > 96;
        return count;
    };
    const QImage warning = markOf(0), error = markOf(1), information = markOf(2), none = markOf(3);
    QVERIFY(!warning.isNull());
    QVERIFY2(lit(warning) > 8 && lit(error) > 8 && lit(information) > 8, "a mark is missing");
    QCOMPARE(lit(none), 0);
    // Three shapes: no two marks alike.
    QVERIFY(warning != error);
    QVERIFY(error != information);
    QVERIFY(warning != information);
    // The shown lines keep their one colour.
    for (QTextBlock block = f.window->document()->begin(); block.isValid(); block = block.next())
        QCOMPARE(block.begin().fragment().charFormat().foreground().color(), colour);
}

void InfoWindowAccessTest::changedMessagesAreAnnounced()
{
    Fixture f;
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QWidget* notification = f.frame.findChild<QWidget*>(QStringLiteral("infoNotification"));
    QVERIFY(notification);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(notification);
    QCOMPARE(iface->role(), QAccessible::Notification);
    QCOMPARE(notification->focusPolicy(), Qt::NoFocus);
    const ShowCounter counter(notification);
    const auto shown = [&] { return counter.shows; };

    writeLines(f.window, threeKinds, QColor(235, 0, 0));
    f.access->announceChanges();
    QCOMPARE(shown(), 1);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Info Window"));
    QCOMPARE(iface->text(QAccessible::Description),
             InfoWindowAccess::spokenText(f.window->document()));
    // The same messages once more (most user actions) say nothing new.
    writeLines(f.window, threeKinds, QColor(235, 0, 0));
    f.access->announceChanges();
    QCOMPARE(shown(), 1);
    // Another message is said; so is the end of all messages, once.
    writeLines(f.window, {{QStringLiteral("bitrate too low"), MessageSeverity::Error}}, Qt::red);
    f.access->announceChanges();
    QCOMPARE(shown(), 2);
    QCOMPARE(f.access->announcedText(), QStringLiteral("Error: bitrate too low"));
    f.window->clear();
    f.access->announceChanges();
    QCOMPARE(shown(), 3);
    QCOMPARE(f.access->announcedText(), QStringLiteral("No messages."));
    f.access->announceChanges();
    QCOMPARE(shown(), 3);
    // The notification takes no room and no focus.
    QVERIFY(notification->size().isEmpty());
}

void InfoWindowAccessTest::refusalIsAnnouncedAndTakesTheFocus()
{
    Fixture f;
    auto* other = new QTextEdit(&f.frame);
    f.frame.layout()->addWidget(other);
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    QApplication::setActiveWindow(&f.frame);
    other->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), other);

    writeLines(f.window, threeKinds, QColor(235, 0, 0));
    f.access->announceChanges();
    QWidget* notification = f.frame.findChild<QWidget*>(QStringLiteral("infoNotification"));
    const ShowCounter counter(notification);
    // Refused with the messages unchanged: still said, as the reason.
    f.access->presentRefusal();
    QCOMPARE(counter.shows, 1);
    QVERIFY(notification->isVisible());
    QCOMPARE(f.access->announcedName(), QStringLiteral("The settings were not accepted."));
    QCOMPARE(f.access->announcedText(), InfoWindowAccess::spokenText(f.window->document()));
    // The focus is on the window, on its first error.
    QTRY_COMPARE(QApplication::focusWidget(), f.window);
    QCOMPARE(f.window->textCursor().blockNumber(), 1);
}

QTEST_MAIN(InfoWindowAccessTest)
#include "tst_info_window_access.moc"
