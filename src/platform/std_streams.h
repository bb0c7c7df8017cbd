// SPDX-License-Identifier: MIT
// The process's standard streams: reading a stream a character at a time under one lock, and
// standard error sent nowhere for a while (a library that writes what is no message of ours),
// the program's arguments in UTF-8, streams of bytes on standard input and output.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qb::platform {

// Holds the lock of a stdio stream, so that a run of getCharUnlocked calls takes it once.
class StreamLock
{
public:
    explicit StreamLock(std::FILE* file);
    ~StreamLock();
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    std::FILE* file_;
};

// getc on a stream whose lock the caller holds (StreamLock).
int getCharUnlocked(std::FILE* file);

// While it lives, standard error (descriptor 2) writes into the null device; it is restored
// after. Not for two threads at once: the descriptor is the process's.
class QuietStandardError
{
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

// The program's arguments, argv[0] first, in UTF-8: on Windows taken from the UTF-16 command
// line (the argv of main is in the ANSI code page there, where "日本" arrives as "??").
std::vector<std::string> programArguments(int argc, char** argv);

// Makes stream carry bytes as they are: on Windows no "\n" becomes "\r\n" on output and no
// Ctrl-Z ends the input (for encoded streams and audio on standard input and output).
void useBinaryMode(std::FILE* stream);

// Whether the stream is a terminal (a console on Windows).
bool isTerminal(std::FILE* stream);

} // namespace qb::platform
