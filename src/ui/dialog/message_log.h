// SPDX-License-Identifier: MIT
// The encoder library's messages in the dialog: MessageLog collects the texts of one check in
// three kinds, holds their colours and writes them into the info window; MessageLogScope routes
// the library's C message handlers (reached by name through get_resource) to one log for the
// length of a check. Everything runs on the dialog's thread.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTextEdit>

#include "info_window_access.h"

// A message is cut to this many characters before its line feed is appended.
constexpr int kMessageTextLimit = 542;

enum class MessageKind { Error, Warning, Information };

class MessageLog
{
public:
    MessageLog() = default;
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // Makes window the info window: light text on black, errors red and warnings amber when
    // coloured, every kind in the information colour otherwise.
    void attach(QTextEdit* window, bool coloured);
    // The info window; null before attach() and once the window is gone.
    QTextEdit* infoWindow() const { return window_; }

    // Messages of the current check, each ending with a line feed.
    const QString& errorText() const { return errorText_; }
    const QString& warningText() const { return warningText_; }
    const QString& infoText() const { return infoText_; }
    const QColor& errorColor() const { return errorColor_; }
    const QColor& warningColor() const { return warningColor_; }
    const QColor& infoColor() const { return infoColor_; }
    void setColors(const QColor& error, const QColor& warning, const QColor& info);

    // Empties the three texts; a check starts with it.
    void clear();
    // One formatted message with its line feed. While the info window is explicitly hidden it
    // shows in a message box over the window's parent at once and is not collected.
    void add(MessageKind kind, const QString& message);

    // Replaces the info window's content: warnings, then errors, then information, each in its
    // colour, and brings the first line into view.
    void showCollected();
    // Appends one paragraph in the given colour to the info window, as an error.
    void appendParagraph(const QString& text, const QColor& color);
    // Tells why OK was refused: the messages shown are said as the reason, and the focus goes
    // to the info window at its first error.
    void presentRefusal();

private:
    QPointer<QTextEdit> window_;
    QPointer<InfoWindowAccess> access_; // the window's marks, spoken text and announcements
    QString errorText_;
    QString warningText_;
    QString infoText_;
    QColor errorColor_;
    QColor warningColor_;
    QColor infoColor_;

    // What showCollected() last wrote, so that a check whose messages are the same as before
    // does not lay the whole document out again (most user actions leave them as they are). The
    // document's revision tells whether anything else wrote to it since.
    struct Shown
    {
        int revision = -1;
        QString warnings, errors, infos;
        QColor warningColor, errorColor, infoColor;
    };
    Shown shown_;
    bool shownMatches() const;
};

// While it lives, the encoder library's message handlers add to log; before and after, they reach
// the log that was in force before it (none outside a check), so that scopes nest. Messages that
// come while no scope lives are dropped.
class MessageLogScope
{
public:
    explicit MessageLogScope(MessageLog& log);
    ~MessageLogScope();
    MessageLogScope(const MessageLogScope&) = delete;
    MessageLogScope& operator=(const MessageLogScope&) = delete;

    // The log the handlers write to now, or null.
    static MessageLog* current();

private:
    MessageLog* previous_;
};

extern "C" {
// The module's function of that name ("malloc", "free", "err_printf", "prg_printf",
// "wrn_printf", "inf_printf"), or null for any other name.
void* get_resource(const char* name);
// printf-style handlers of errors, warnings and information.
void err_printf(const char* format, ...);
void wrn_printf(const char* format, ...);
void inf_printf(const char* format, ...);
// Progress: accepts anything and does nothing.
void prg_printf(const char* format, ...);
}
