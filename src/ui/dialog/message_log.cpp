// SPDX-License-Identifier: MIT
#include "message_log.h"

#include <QBrush>
#include <QMessageBox>
#include <QObject>
#include <QPalette>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "localization.h"

namespace {

// The one link from the C handlers, which carry no context of their own, to a log: set and reset
// only by MessageLogScope, on the thread that runs the check.
thread_local MessageLog* activeLog = nullptr;

void showMessageBox(MessageKind kind, const QString& message, QWidget* parent)
{
    const QMessageBox::Icon icons[] = {QMessageBox::Critical, QMessageBox::Warning,
                                       QMessageBox::Information};
    // One OK button and no default button; modal over the info window's parent.
    QMessageBox box(icons[int(kind)], QObject::tr("Quillbarrow MPEG-1/2 Audio Encoder"), message,
                    QMessageBox::Ok, parent);
    box.exec();
}

// Each message of text as a line of its own in color; a message's closing line feed ends its
// line, it adds no empty one. Each line's block is marked with its kind, which the info window
// shows as a mark and says in words (info_window_access.h).
void insertMessages(QTextCursor& cursor, const QString& text, const QColor& color,
                    MessageSeverity severity)
{
    QTextCharFormat format;
    format.setForeground(color);
    QString lines = text;
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    if (lines.isEmpty())
        return;
    QTextBlockFormat block;
    setMessageSeverity(block, severity);
    if (!cursor.atStart())
        cursor.insertBlock(block, format);
    else
        cursor.setBlockFormat(block);
    // Plain text: a message is never read as markup. The lines it holds keep the kind.
    cursor.insertText(lines, format);
}

void handleMessage(MessageKind kind, const char* format, va_list args)
{
    MessageLog* log = activeLog;
    if (!format || !log)
        return;
    const char* converted = localizeMessageFormat(format);
    // The buffer holds the longest message and its terminating zero; vsnprintf cuts the rest.
    char buffer[kMessageTextLimit + 1];
    const int written = std::vsnprintf(buffer, sizeof buffer, converted ? converted : format, args);
    if (written < 0)
        buffer[0] = '\0';
    // The encoder and localization libraries write their texts in UTF-8 on every system (the
    // 8-bit code page of Windows would garble them).
    log->add(kind, QString::fromUtf8(buffer) + QLatin1Char('\n'));
}

} // namespace

void MessageLog::attach(QTextEdit* window, bool coloured)
{
    window_ = window;
    // The info window: light text on black.
    QPalette palette = window->palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Base, QBrush(Qt::black, Qt::SolidPattern));
    window->setPalette(palette);
    // A style sheet replaces the palette's background; the window's own rule keeps it black
    // under every skin, since the message colours are light.
    window->setStyleSheet(QStringLiteral("QTextEdit#errorLog { background-color: #000000; }"));
    // Each line's kind as a mark and in words, and the messages announced (a child of the
    // window; once per window).
    access_ = window->findChild<InfoWindowAccess*>();
    if (!access_)
        access_ = new InfoWindowAccess(window);
    // The message colours: all light, errors red and warnings amber when coloured.
    const QColor errorRed(235, 0, 0);
    const QColor warningAmber(235, 192, 0);
    const QColor informationWhite(235, 255, 255);
    if (coloured)
        setColors(errorRed, warningAmber, informationWhite);
    else
        setColors(informationWhite, informationWhite, informationWhite);
}

void MessageLog::setColors(const QColor& error, const QColor& warning, const QColor& info)
{
    errorColor_ = error;
    warningColor_ = warning;
    infoColor_ = info;
}

void MessageLog::clear()
{
    errorText_.clear();
    warningText_.clear();
    infoText_.clear();
}

void MessageLog::add(MessageKind kind, const QString& message)
{
    if (window_ && window_->isHidden()) {
        showMessageBox(kind, message, window_->parentWidget());
        return;
    }
    switch (kind) {
    case MessageKind::Error:
        errorText_ += message;
        break;
    case MessageKind::Warning:
        warningText_ += message;
        break;
    case MessageKind::Information:
        infoText_ += message;
        break;
    }
}

void MessageLog::appendParagraph(const QString& text, const QColor& color)
{
    if (!window_)
        return;
    QTextCursor cursor(window_->document());
    cursor.movePosition(QTextCursor::End);
    insertMessages(cursor, text, color, MessageSeverity::Error);
}

bool MessageLog::shownMatches() const
{
    return window_->document()->revision() == shown_.revision && shown_.warnings == warningText_ &&
           shown_.errors == errorText_ && shown_.infos == infoText_ &&
           shown_.warningColor == warningColor_ && shown_.errorColor == errorColor_ &&
           shown_.infoColor == infoColor_;
}

void MessageLog::showCollected()
{
    if (!window_)
        return;
    if (!shownMatches()) {
        QTextCursor cursor(window_->document());
        // One edit block: the document is laid out once, not after every step.
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(QTextBlockFormat());
        insertMessages(cursor, warningText_, warningColor_, MessageSeverity::Warning);
        insertMessages(cursor, errorText_, errorColor_, MessageSeverity::Error);
        insertMessages(cursor, infoText_, infoColor_, MessageSeverity::Information);
        cursor.endEditBlock();
        shown_ = {window_->document()->revision(),
                  warningText_,
                  errorText_,
                  infoText_,
                  warningColor_,
                  errorColor_,
                  infoColor_};
    }
    // The first message, the most important, in view.
    window_->moveCursor(QTextCursor::Start);
    window_->ensureCursorVisible();
    // New messages reach a screen-reader user wherever the focus is.
    if (access_)
        access_->announceChanges();
}

void MessageLog::presentRefusal()
{
    if (window_ && access_)
        access_->presentRefusal();
}

MessageLogScope::MessageLogScope(MessageLog& log) : previous_(activeLog)
{
    activeLog = &log;
}

MessageLogScope::~MessageLogScope()
{
    activeLog = previous_;
}

MessageLog* MessageLogScope::current()
{
    return activeLog;
}

extern "C" {

void err_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    handleMessage(MessageKind::Error, format, args);
    va_end(args);
}

void wrn_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    handleMessage(MessageKind::Warning, format, args);
    va_end(args);
}

void inf_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    handleMessage(MessageKind::Information, format, args);
    va_end(args);
}

void prg_printf(const char*, ...) {}

void* get_resource(const char* name)
{
    if (!name)
        return nullptr;
    struct Resource
    {
        const char* name;
        void* function;
    };
    const Resource resources[] = {
        {"malloc", reinterpret_cast<void*>(&std::malloc)},
        {"free", reinterpret_cast<void*>(&std::free)},
        {"err_printf", reinterpret_cast<void*>(&err_printf)},
        {"prg_printf", reinterpret_cast<void*>(&prg_printf)},
        {"wrn_printf", reinterpret_cast<void*>(&wrn_printf)},
        {"inf_printf", reinterpret_cast<void*>(&inf_printf)},
    };
    for (const Resource& resource : resources) {
        if (std::strcmp(name, resource.name) == 0)
            return resource.function;
    }
    return nullptr;
}

} // extern "C"
