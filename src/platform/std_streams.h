// SPDX-License-Identifier: MIT
// The process's standard streams: reading a stream a character at a time under one lock, and
// standard error sent nowhere for a while (a library that writes what is no message of ours).
#pragma once

#include <cstdio>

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

} // namespace qb::platform
