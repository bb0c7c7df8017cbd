// SPDX-License-Identifier: MIT
#include "info_window_access.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QtMath>

namespace {

constexpr int kSeverityProperty = QTextFormat::UserProperty + 0x51;
const char* const kInfoWindowMark = "qb_infoWindow";
const char* const kNotificationName = "infoNotification";

// ---- The accessible text: each line with its kind in words --------------------------------

// One block of the document and where it sits in the spoken text.
struct Segment
{
    int documentStart; // the block's first position in the document
    int spokenStart;   // where its words begin in the spoken text
    int prefix;        // length of the words in front of the line
    int length;        // the line's own length
};

QList<Segment> segmentsOf(const QTextDocument* document, QString* spoken)
{
    QList<Segment> segments;
    spoken->clear();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            spoken->append(QLatin1Char('\n'));
        const QString prefix = InfoWindowAccess::severityPrefix(messageSeverity(block));
        segments.append(
            {block.position(), int(spoken->size()), int(prefix.size()), block.length() - 1});
        spoken->append(prefix + block.text());
    }
    return segments;
}

int toSpoken(const QList<Segment>& segments, int position)
{
    for (const Segment& s : segments) {
        if (position >= s.documentStart && position <= s.documentStart + s.length)
            return s.spokenStart + s.prefix + (position - s.documentStart);
    }
    return 0;
}

int toDocument(const QList<Segment>& segments, int offset)
{
    for (const Segment& s : segments) {
        if (offset >= s.spokenStart && offset <= s.spokenStart + s.prefix + s.length)
            return s.documentStart + qMax(0, offset - s.spokenStart - s.prefix);
    }
    return 0;
}

// The info window to assistive technology: a read-only multi-line text whose text carries each
// line's kind in words; what it shows is unchanged.
class InfoWindowAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit InfoWindowAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.editable = false;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return spoken();
        return QAccessibleWidget::text(t);
    }

    // QAccessibleTextInterface, over the spoken text.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override
    {
        QString text;
        return toSpoken(segmentsOf(edit()->document(), &text), edit()->textCursor().position());
    }
    void setCursorPosition(int position) override
    {
        QString text;
        QTextCursor cursor(edit()->document());
        cursor.setPosition(toDocument(segmentsOf(edit()->document(), &text), position));
        edit()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override
    {
        return spoken().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(spoken().size()); }
    QRect characterRect(int offset) const override
    {
        QString text;
        QTextCursor cursor(edit()->document());
        cursor.setPosition(toDocument(segmentsOf(edit()->document(), &text), offset));
        const QRect r = edit()->cursorRect(cursor);
        return QRect(edit()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        QString text;
        const QPoint local = edit()->viewport()->mapFromGlobal(point);
        return toSpoken(segmentsOf(edit()->document(), &text),
                        edit()->cursorForPosition(local).position());
    }
    void scrollToSubstring(int startIndex, int) override
    {
        setCursorPosition(startIndex);
        edit()->ensureCursorVisible();
    }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    QTextEdit* edit() const { return static_cast<QTextEdit*>(widget()); }
    QString spoken() const { return InfoWindowAccess::spokenText(edit()->document()); }
};

QAccessibleInterface* infoWindowAccessible(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QTextEdit") && object->property(kInfoWindowMark).toBool())
        return new InfoWindowAccessible(widget);
    // The notification object says what changed; its name and description are the words.
    if (className == QLatin1String("QWidget") &&
        object->objectName() == QLatin1String(kNotificationName))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    return nullptr;
}

// The factory lives in this library; it is removed again when the library is unloaded, so that
// a host's application object never calls into a library that is gone.
struct FactoryRegistration
{
    FactoryRegistration() { QAccessible::installFactory(infoWindowAccessible); }
    ~FactoryRegistration() { QAccessible::removeFactory(infoWindowAccessible); }
    FactoryRegistration(const FactoryRegistration&) = delete;
    FactoryRegistration& operator=(const FactoryRegistration&) = delete;
};

// ---- The severity marks ---------------------------------------------------------------------

// The side of a mark for the window's font: a little below the height of its capitals.
qreal markSide(const QTextEdit* window)
{
    return qMax<qreal>(7.0, qRound(QFontMetricsF(window->font()).height() * 0.7));
}

// Draws a mark of its kind, in the line's colour, centred in box: a cross cut out of a disc for
// an error, a triangle with an exclamation mark for a warning, a ring with a dot for
// information. The shapes tell the kinds apart where the colours do not.
void drawMark(QPainter& p, MessageSeverity severity, const QRectF& box, const QColor& colour)
{
    const qreal side = box.width();
    const QColor ground(Qt::black); // the window's own background
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (severity) {
    case MessageSeverity::Error: {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(box);
        const qreal in = side * 0.3;
        p.setPen(QPen(ground, qMax<qreal>(1.5, side / 6.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(box.topLeft() + QPointF(in, in), box.bottomRight() - QPointF(in, in));
        p.drawLine(box.topRight() + QPointF(-in, in), box.bottomLeft() + QPointF(in, -in));
        break;
    }
    case MessageSeverity::Warning: {
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top());
        triangle.lineTo(box.right(), box.bottom());
        triangle.lineTo(box.left(), box.bottom());
        triangle.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(triangle);
        const qreal x = box.center().x();
        p.setPen(QPen(ground, qMax<qreal>(1.5, side / 7.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, box.top() + side * 0.38), QPointF(x, box.top() + side * 0.66));
        p.drawPoint(QPointF(x, box.top() + side * 0.84));
        break;
    }
    case MessageSeverity::Information: {
        const qreal pen = qMax<qreal>(1.2, side / 8.0);
        p.setPen(QPen(colour, pen));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(box.center(), side * 0.14, side * 0.14);
        break;
    }
    case MessageSeverity::None:
        break;
    }
    p.restore();
}

// Paints the marks over the window's viewport, left of each line that has a kind, in the
// margin the window keeps free for them.
class SeverityMarks : public QWidget
{
public:
    explicit SeverityMarks(QTextEdit* window) : QWidget(window->viewport()), window_(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->viewport()->rect());
        window->viewport()->installEventFilter(this);
        connect(window->document(), &QTextDocument::contentsChanged, this,
                qOverload<>(&QWidget::update));
        connect(window->verticalScrollBar(), &QScrollBar::valueChanged, this,
                qOverload<>(&QWidget::update));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_->viewport() && event->type() == QEvent::Resize)
            setGeometry(window_->viewport()->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QTextDocument* document = window_->document();
        const QPointF scroll(window_->horizontalScrollBar()->value(),
                             window_->verticalScrollBar()->value());
        const qreal side = markSide(window_);
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const MessageSeverity severity = messageSeverity(block);
            if (severity == MessageSeverity::None || !block.layout() ||
                block.layout()->lineCount() == 0)
                continue;
            const QRectF bounds = document->documentLayout()->blockBoundingRect(block);
            const QRectF line =
                block.layout()->lineAt(0).rect().translated(bounds.topLeft() - scroll);
            if (line.bottom() < 0 || line.top() > height())
                continue;
            const QRectF box(line.left() - side - side * 0.45, line.center().y() - side / 2.0, side,
                             side);
            QColor colour = window_->palette().color(QPalette::Text);
            const QTextBlock::iterator first = block.begin();
            if (!first.atEnd())
                colour = first.fragment().charFormat().foreground().color();
            drawMark(p, severity, box, colour);
        }
    }

private:
    QTextEdit* window_;
};

} // namespace

void setMessageSeverity(QTextBlockFormat& format, MessageSeverity severity)
{
    format.setProperty(kSeverityProperty, int(severity));
}

MessageSeverity messageSeverity(const QTextBlock& block)
{
    return MessageSeverity(block.blockFormat().intProperty(kSeverityProperty));
}

InfoWindowAccess::InfoWindowAccess(QTextEdit* window) : QObject(window), window_(window)
{
    static FactoryRegistration registration;

    // Room for the marks left of the lines.
    QTextFrame* root = window->document()->rootFrame();
    QTextFrameFormat frame = root->frameFormat();
    frame.setLeftMargin(qCeil(markSide(window) * 1.6));
    root->setFrameFormat(frame);
    overlay_ = new SeverityMarks(window);
    overlay_->show();

    window->setProperty(kInfoWindowMark, true);
    // The interface may have been made before the mark was set: start afresh.
    QAccessible::deleteAccessibleInterface(
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(window)));

    notification_ = new QWidget(window->parentWidget() ? window->parentWidget() : window);
    notification_->setObjectName(QLatin1String(kNotificationName));
    notification_->setFocusPolicy(Qt::NoFocus);
    notification_->setAttribute(Qt::WA_TransparentForMouseEvents);
    notification_->setGeometry(0, 0, 0, 0);
    notification_->hide();
}

InfoWindowAccess::~InfoWindowAccess() = default;

QString InfoWindowAccess::severityPrefix(MessageSeverity severity)
{
    switch (severity) {
    case MessageSeverity::Error:
        //: Spoken by a screen reader before an error message of the info window.
        return tr("Error: ");
    case MessageSeverity::Warning:
        //: Spoken by a screen reader before a warning of the info window.
        return tr("Warning: ");
    case MessageSeverity::Information:
        //: Spoken by a screen reader before an information message of the info window.
        return tr("Information: ");
    case MessageSeverity::None:
        break;
    }
    return QString();
}

QString InfoWindowAccess::spokenText(const QTextDocument* document)
{
    QString spoken;
    segmentsOf(document, &spoken);
    return spoken;
}

void InfoWindowAccess::announceChanges()
{
    if (!window_)
        return;
    const QString spoken = spokenText(window_->document());
    if (spoken == lastTold_)
        return;
    const bool hadMessages = !lastTold_.isEmpty();
    lastTold_ = spoken;
    if (!spoken.isEmpty())
        announce(window_->accessibleName(), spoken);
    else if (hadMessages)
        announce(window_->accessibleName(), tr("No messages."));
}

void InfoWindowAccess::presentRefusal()
{
    if (!window_)
        return;
    const QString spoken = spokenText(window_->document());
    lastTold_ = spoken;
    // The focus goes to the window, on its first error (else its first line), so that the
    // reasons can be read line by line; then the reason is said as a whole.
    QTextBlock target = window_->document()->begin();
    for (QTextBlock block = target; block.isValid(); block = block.next()) {
        if (messageSeverity(block) == MessageSeverity::Error) {
            target = block;
            break;
        }
    }
    window_->setTextCursor(QTextCursor(target));
    window_->ensureCursorVisible();
    window_->setFocus(Qt::OtherFocusReason);
    announce(tr("The settings were not accepted."), spoken.isEmpty() ? tr("No messages.") : spoken);
}

QString InfoWindowAccess::announcedName() const
{
    return notification_->accessibleName();
}

QString InfoWindowAccess::announcedText() const
{
    return notification_->accessibleDescription();
}

void InfoWindowAccess::announce(const QString& name, const QString& text)
{
    // Showing the notification object is what a screen reader speaks (AT-SPI: "showing" of a
    // notification); it is hidden first, so that each announcement shows it anew.
    notification_->hide();
    notification_->setAccessibleName(name);
    notification_->setAccessibleDescription(text);
    notification_->show();
}
