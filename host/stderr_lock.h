// SPDX-License-Identifier: MIT
// One lock over standard error. Every line mpa-config writes there takes it, and the audio
// decoders' own chatter while a file opens is sent to the null device under it, so that the
// parallel encodes of a batch neither mix their lines nor lose them.
#pragma once

#include <mutex>

#include "std_streams.h"

class StderrLock
{
public:
    StderrLock();
    ~StderrLock();
    StderrLock(const StderrLock&) = delete;
    StderrLock& operator=(const StderrLock&) = delete;

private:
    std::unique_lock<std::recursive_mutex> lock_;
};

// Holds the lock with standard error on the null device for its lifetime (for calls into
// libraries that print debug lines of their own).
class StderrSilenced
{
public:
    StderrSilenced();
    ~StderrSilenced();
    StderrSilenced(const StderrSilenced&) = delete;
    StderrSilenced& operator=(const StderrSilenced&) = delete;

private:
    StderrLock lock_; // taken first, released last
    qb::platform::QuietStandardError quiet_;
};
