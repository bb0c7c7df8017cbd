// SPDX-License-Identifier: MIT
// The process's standard streams: reading a stream a character at a time under one lock, and
// standard error sent nowhere for a while (a library that writes what is no message of ours),
// the program's arguments in UTF-8, streams of bytes on standard input and output, closed
// standard streams held, UTF-8 text and escape codes on a console.
#pragma once

#include <cstddef>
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

// Writes all of data to standard output past stdio's buffer (bytes as they are once
// useBinaryMode(stdout) was called); false with errno telling why. An interrupted write goes on.
bool writeStandardOutput(const void* data, std::size_t size);

// Whether a write to standard output that failed with error (errno) failed because its reader
// went away (a pipe closed at its other end): EPIPE; on Windows, whose C runtime does not always
// say EPIPE then (nor anything), any failed write when standard output is a pipe.
bool standardOutputReaderGone(int error);

// Called first thing in main: a standard input, output or error that the program was started
// with closed is held open on the null device the other way round (a read or write then fails
// as it would on the closed one), so that the next file opened cannot take its number and get
// what was meant for the terminal. The C runtime of Windows keeps the three numbers taken
// whatever it was given, so there it has nothing to do.
void holdClosedStandardStreams();

// A console that shows standard output or error shows the UTF-8 text the program writes: on
// Windows its output code page is UTF-8 until the program ends (then the old one is back).
// Terminals elsewhere take the bytes as they are.
void useUtf8Console();

// Whether escape codes (ESC [ K clears to the end of the line) work on stream, a terminal: on
// Windows the console is asked to process them (ENABLE_VIRTUAL_TERMINAL_PROCESSING), false when
// it will not (an older console would print them as text).
bool enableTerminalEscapes(std::FILE* stream);

} // namespace qb::platform
