// SPDX-License-Identifier: MIT
// The encoder library's messages: the module-wide collected texts and colours, the info window
// they go to, the handlers the library calls through get_resource, and their display.
// Module-wide state without locks: one dialog at a time, on the host's thread.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTextEdit>

// Messages of the current check, each ending with a line feed; emptied when a check starts.
extern QString errorText;
extern QString warningText;
extern QString infoText;

// Colours of the three kinds; set by each dialog's constructor.
extern QColor errorColor;
extern QColor warningColor;
extern QColor infoColor;

// The dialog's info window; null when no dialog is open. While it is explicitly hidden the
// handlers show each message in a message box instead of collecting it.
extern QPointer<QTextEdit> infoWindow;

// A message is cut to this many characters before its line feed is appended.
constexpr int kMessageTextLimit = 542;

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

// Replaces the window's content: warnings, then errors, then information, each in its colour.
void showCollectedMessages(QTextEdit* window);
// Appends one paragraph in the given colour.
void appendMessageParagraph(QTextEdit* window, const QString& text, const QColor& color);
