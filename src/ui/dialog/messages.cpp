// SPDX-License-Identifier: MIT
#include "messages.h"

#include <QMessageBox>
#include <QObject>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "localization.h"

QString errorText;
QString warningText;
QString infoText;

QColor errorColor;
QColor warningColor;
QColor infoColor;

QPointer<QTextEdit> infoWindow;

namespace {

enum class MessageKind { Error, Warning, Information };

void showMessageBox(MessageKind kind, const QString& message)
{
    const QMessageBox::Icon icons[] = {QMessageBox::Critical, QMessageBox::Warning,
                                       QMessageBox::Information};
    // One OK button and no default button; modal over the info window's parent.
    QMessageBox box(icons[int(kind)], QObject::tr("Quillbarrow MPEG-1/2 Audio Encoder"), message,
                    QMessageBox::Ok, infoWindow ? infoWindow->parentWidget() : nullptr);
    box.exec();
}

void handleMessage(MessageKind kind, const char* format, va_list args)
{
    if (!format)
        return;
    const char* converted = localizeMessageFormat(format);
    // The buffer holds the longest message and its terminating zero; vsnprintf cuts the rest.
    char buffer[kMessageTextLimit + 1];
    const int written = std::vsnprintf(buffer, sizeof buffer, converted ? converted : format, args);
    if (written < 0)
        buffer[0] = '\0';
    const QString message = QString::fromLocal8Bit(buffer) + QLatin1Char('\n');

    if (infoWindow && infoWindow->isHidden()) {
        showMessageBox(kind, message);
        return;
    }
    switch (kind) {
    case MessageKind::Error:
        errorText += message;
        break;
    case MessageKind::Warning:
        warningText += message;
        break;
    case MessageKind::Information:
        infoText += message;
        break;
    }
}

} // namespace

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

namespace {

// Each message of text as a line of its own in color; a message's closing line feed ends its
// line, it adds no empty one.
void insertMessages(QTextCursor& cursor, const QString& text, const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(color);
    QString lines = text;
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    if (lines.isEmpty())
        return;
    if (!cursor.atStart())
        cursor.insertBlock(QTextBlockFormat(), format);
    // Plain text: a message is never read as markup.
    cursor.insertText(lines, format);
}

} // namespace

void appendMessageParagraph(QTextEdit* window, const QString& text, const QColor& color)
{
    QTextCursor cursor(window->document());
    cursor.movePosition(QTextCursor::End);
    insertMessages(cursor, text, color);
}

namespace {

// What the info window shows since our last rewrite, so that a check whose messages are the same
// as before does not lay the whole document out again (most user actions leave them as they
// are). The document's revision tells whether anything else wrote to it since.
struct ShownMessages
{
    const QTextEdit* window = nullptr;
    int revision = -1;
    QString warnings, errors, infos;
    QColor warningColor, errorColor, infoColor;

    bool matches(const QTextEdit* w) const
    {
        return w == window && w->document()->revision() == revision && warnings == warningText &&
               errors == errorText && infos == infoText && warningColor == ::warningColor &&
               errorColor == ::errorColor && infoColor == ::infoColor;
    }
};

ShownMessages shown;

} // namespace

void showCollectedMessages(QTextEdit* window)
{
    if (!window)
        return;
    if (!shown.matches(window)) {
        QTextCursor cursor(window->document());
        // One edit block: the document is laid out once, not after every step.
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(QTextBlockFormat());
        insertMessages(cursor, warningText, warningColor);
        insertMessages(cursor, errorText, errorColor);
        insertMessages(cursor, infoText, infoColor);
        cursor.endEditBlock();
        shown = {window,      window->document()->revision(),
                 warningText, errorText,
                 infoText,    warningColor,
                 errorColor,  infoColor};
    }
    // The first message, the most important, in view.
    window->moveCursor(QTextCursor::Start);
    window->ensureCursorVisible();
}
