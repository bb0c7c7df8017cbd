// SPDX-License-Identifier: MIT
// The info window for users who do not tell the messages apart by colour, and for screen-reader
// users. The window's texts and colours stay as the check writes them; this adds
// - a severity mark drawn left of each message line (a cross in a disc for an error, a triangle
//   for a warning, a ring for information), so that the kind shows without colour;
// - an accessible text in which each line starts with its kind in words ("Error: ..."), so that a
//   screen reader says it;
// - announcements: a notification object that assistive technology speaks when the messages
//   change, and when OK is refused (the focus then goes to the window, on its first error).
// The writer of the window marks each line's kind on its text block (setMessageSeverity).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextBlockFormat>

class QTextBlock;
class QTextDocument;
class QTextEdit;
class QWidget;

enum class MessageSeverity { None = 0, Error = 1, Warning = 2, Information = 3 };

// The kind of message a block of the info window holds, kept in its block format.
void setMessageSeverity(QTextBlockFormat& format, MessageSeverity severity);
MessageSeverity messageSeverity(const QTextBlock& block);

class InfoWindowAccess : public QObject
{
    Q_OBJECT

public:
    // Attaches to the window (and lives as its child): the marks' margin and overlay, the
    // accessible text, and the notification object beside the window.
    explicit InfoWindowAccess(QTextEdit* window);
    ~InfoWindowAccess() override;

    // The window's text as a screen reader gets it: each line with its kind in words in front.
    static QString spokenText(const QTextDocument* document);
    // The words in front of a line of that kind ("Error: "), translated; empty for None.
    static QString severityPrefix(MessageSeverity severity);

    // Tells assistive technology the messages the window shows now, when they differ from the
    // ones it was told last (after each check).
    void announceChanges();
    // Tells them now, as the reason why OK was refused, and puts the focus on the window at its
    // first error.
    void presentRefusal();

    // What the notification object says: its name and its description, the last announcement.
    QString announcedName() const;
    QString announcedText() const;

private:
    void announce(const QString& name, const QString& text);

    QPointer<QTextEdit> window_;
    QWidget* overlay_ = nullptr;      // child of the window's viewport, paints the marks
    QWidget* notification_ = nullptr; // zero-sized child beside the window, never painted
    QString lastTold_;                // the spoken text of the last announcement
};
