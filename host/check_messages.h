// SPDX-License-Identifier: MIT
// Where the encoder library's messages go: the message handlers of encoder_library.cpp hand each
// one here. Printed one line a message (on standard output for check, on standard error with
// the tool's prefix for encode), or collected (check --json, the warnings of set). A German or
// Japanese user gets them through the localization library gui_mpa_localize.so beside the
// module, as the dialog shows them.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

struct CheckMessage
{
    std::string level; // "error", "warning" or "info"
    std::string text;
};

// Starts collecting the messages instead of printing them.
void collectCheckMessages();
// Stops collecting and hands over what was collected.
std::vector<CheckMessage> takeCheckMessages();
// Leaves out the info: lines when printing (encode --quiet).
void dropInfoMessages(bool drop);

// Binds the localization library of the folder (the module's) for the user's language, once.
void setupMessageLocalization(const std::string& folder);
// The user's language from LC_ALL, LC_MESSAGES or LANG: 7 German, 17 Japanese, 0 any other.
int userLanguage();

// One message from the handlers: format and arguments as the library passed them.
void deliverCheckMessage(bool toStdout, const char* level, const char* format, va_list args);
